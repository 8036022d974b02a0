/*
 * Tests two wizard decorations, TBackdrop and TRotate3DLabel, against a canvas that records its
 * drawing operations. Each test creates them on a fresh form, clears the recording, triggers a
 * paint and compares the recorded FillRect or TextOut operations with values computed here. The
 * backdrop tests rebuild the gradient bands independently with MulDiv, then check coverage, system
 * colours, defaults, Assign and the Tag -1 main role held in MainBackdrop. The label tests check
 * when TLabelStyle setters notify, where each 3D style places its text passes, the opaque box, and
 * which properties are published and read from a textual form definition.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "rtl/numbers.h"
#include "vcl/forms.h"
#include "vcl/reader.h"
#include "vcl/std_ctrls.h"
#include "vcl/typinfo.h"
#include "vcl/streams.h"
#include "wizard/cmp_Rotate3DLabel.h"
#include "wizard/cmp_TBackDrop.h"

namespace wizard {
namespace {

using namespace vcl;

// One recorded FillRect reduced to rectangle and colour, so whole gradients compare with ==.
struct Band {
  TRect Rect;
  TColor Color;
  friend bool operator==(const Band&, const Band&) = default;
};

// Keeps only FillRect operations, in drawing order; any other recorded operation is ignored.
std::vector<Band> Bands(TCanvas* canvas) {
  std::vector<Band> bands;
  for (const TCanvasOperation& op : canvas->Drawn())
    if (op.Kind == "FillRect") bands.push_back({op.Rect, op.Color});
  return bands;
}

// Red goes in the low byte, green next and blue above it, so Rgb(0, 0, 254) is a near-full blue.
TColor Rgb(int r, int g, int b) { return MakeColor(static_cast<uint32_t>(r | g << 8 | b << 16)); }

// The bands as the gradient is defined: step i of n+1 has c1 + MulDiv(i, c2 - c1, n)
// per component and covers MulDiv(i, size, 256) to MulDiv(i + 1, size, 256).
std::vector<Band> ExpectedBands(TColor c1, TColor c2, bool horizontal, bool mirror, int width, int height) {
  auto part = [](TColor c, int shift) { return static_cast<int>((static_cast<uint32_t>(c) >> shift) & 0xFF); };
  // n is the last step index: 255 gives 256 bands; mirrored, 127 gives 128 steps each drawn twice,
  // again 256 bands, and size is the extent the bands advance along.
  int n = mirror ? 127 : 255, size = horizontal ? width : height;
  // Horizontal gradients cut the width into columns, vertical ones cut the height into rows.
  auto rect = [&](int from, int to) { return horizontal ? Rect(from, 0, to, height) : Rect(0, from, width, to); };
  std::vector<Band> bands;
  for (int i = 0; i <= n; ++i) {
    TColor color = Rgb(part(c1, 0) + rtl::MulDiv(i, part(c2, 0) - part(c1, 0), n),
                       part(c1, 8) + rtl::MulDiv(i, part(c2, 8) - part(c1, 8), n),
                       part(c1, 16) + rtl::MulDiv(i, part(c2, 16) - part(c1, 16), n));
    // Boundaries divide by 256 whatever n is, so with size 100, band 0 runs from MulDiv(0, 100,
    // 256) = 0 to MulDiv(1, 100, 256) = 0 and is empty.
    bands.push_back({rect(rtl::MulDiv(i, size, 256), rtl::MulDiv(i + 1, size, 256)), color});
    // The mirror copy of step i fills slot 255 - i from the far edge, so both halves end with c2
    // in the middle.
    if (mirror) bands.push_back({rect(rtl::MulDiv(255 - i, size, 256), rtl::MulDiv(256 - i, size, 256)), color});
  }
  return bands;
}

class DecorationsTest : public ::testing::Test {
protected:
  void SetUp() override { Form = TForm::Create(nullptr); }
  void TearDown() override { Form->Free(); }
  TForm* Form;
};

// --- backdrop ---

TEST_F(DecorationsTest, EveryDirectionPaintsItsBandsFromTheRightColours) {
  const TColor start = Rgb(0x10, 0x74, 0xE8), end = Rgb(0xF0, 0x20, 0x05);
  // Each direction fixes which colour starts, the axis and mirroring; for example, bdDown swaps
  // bdUp's colours and bdVertIn runs along the width.
  struct Case {
    TDirection direction;
    TColor c1, c2;
    bool horizontal, mirror;
  } cases[] = {{bdUp, start, end, false, false},      {bdDown, end, start, false, false},
               {bdLeft, start, end, true, false},     {bdRight, end, start, true, false},
               {bdHorzIn, end, start, false, true},   {bdHorzOut, start, end, false, true},
               {bdVertIn, start, end, true, true},    {bdVertOut, end, start, true, true}};
  auto* backdrop = TBackdrop::Create(Form);
  backdrop->SetBounds(0, 0, 333, 100);
  backdrop->SetStartColor(start);
  backdrop->SetEndColor(end);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.direction));
    // Cleared before SetDirection because that setter repaints, and only that paint is compared.
    backdrop->Canvas()->ClearOperations();
    backdrop->SetDirection(c.direction);  // repaints at once
    EXPECT_EQ(Bands(backdrop->Canvas()), ExpectedBands(c.c1, c.c2, c.horizontal, c.mirror, 333, 100));
    // The brush must be left solid after the bands are drawn.
    EXPECT_EQ(backdrop->Canvas()->Brush()->Style, bsSolid);
  }
}

TEST_F(DecorationsTest, BandsCoverEveryRowWithTheEndColoursAtTheEdges) {
  auto* backdrop = TBackdrop::Create(Form);
  backdrop->SetBounds(0, 0, 50, 100);
  backdrop->Canvas()->ClearOperations();
  backdrop->Repaint();
  std::vector<Band> bands = Bands(backdrop->Canvas());
  // 256 bands for 100 rows, so many bands are empty or one row tall.
  ASSERT_EQ(bands.size(), 256u);
  int next = 0;
  // The bands must tile the height: each starts where the last ended, spans the full width, and
  // the last ends at 100.
  for (const Band& band : bands) {
    EXPECT_EQ(band.Rect.Top, next);
    EXPECT_EQ(band.Rect.Width(), 50);
    next = band.Rect.Bottom;
  }
  EXPECT_EQ(next, 100);
  EXPECT_EQ(bands.front().Color, clBlue);  // default StartColor on top
  EXPECT_EQ(bands.back().Color, clBlack);
  // MulDiv(1, 100, 256) = 0: band 0 is empty, the top row gets the second step.
  EXPECT_EQ(bands[0].Rect.Height(), 0);
  EXPECT_EQ(bands[1], (Band{Rect(0, 0, 50, 1), Rgb(0, 0, 254)}));
  // Mirrored: both halves meet in the middle with the second colour.
  backdrop->Canvas()->ClearOperations();
  // bdHorzOut runs from blue at both edges to black in the middle; band 1 is the bottom copy of
  // step 0, empty at row 100.
  backdrop->SetDirection(bdHorzOut);
  bands = Bands(backdrop->Canvas());
  ASSERT_EQ(bands.size(), 256u);
  EXPECT_EQ(bands[0], (Band{Rect(0, 0, 50, 0), clBlue}));
  EXPECT_EQ(bands[1], (Band{Rect(0, 100, 50, 100), clBlue}));
  // Step 127 is empty in both copies at row 50, since MulDiv(127, 100, 256) and MulDiv(128, 100,
  // 256) both round to 50, and it carries the full second colour.
  EXPECT_EQ(bands[254], (Band{Rect(0, 50, 50, 50), clBlack}));
  EXPECT_EQ(bands[255], (Band{Rect(0, 50, 50, 50), clBlack}));
}

TEST_F(DecorationsTest, TheGradientOnAMemoryCanvasLeavesNoRowUnpainted) {
  const TColor untouched = clFuchsia;
  // Expected colours follow the band formula; for height 100, row 0 comes from step 1 (254), row
  // 50 from step 129 (255 - 129 = 126) and row 99 from step 254 (1), because their neighbours
  // round to empty bands.
  struct Case {
    TDirection direction;
    int height;
    TColor top, middle, bottom;
  } cases[] = {{bdUp, 256, clBlue, Rgb(0, 0, 127), clBlack},
               {bdDown, 512, clBlack, Rgb(0, 0, 128), clBlue},
               {bdHorzOut, 256, clBlue, clBlack, clBlue},
               {bdUp, 100, Rgb(0, 0, 254), Rgb(0, 0, 126), Rgb(0, 0, 1)}};
  auto* backdrop = TBackdrop::Create(Form);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    backdrop->SetBounds(0, 0, 20, c.height);
    // Prefilled with a colour no case paints, so any row still holding it was missed.
    TMemoryDevice pixels(20, c.height, untouched);
    backdrop->Canvas()->SetDevice(&pixels);
    backdrop->SetDirection(c.direction);
    backdrop->Repaint();
    // Detached before reading, so only this repaint reaches the pixels.
    backdrop->Canvas()->SetDevice(nullptr);
    for (int y = 0; y < c.height; ++y) {
      ASSERT_NE(pixels.Pixel(0, y), untouched) << y;
      // Comparing both ends of each row catches a band narrower than the width.
      ASSERT_EQ(pixels.Pixel(0, y), pixels.Pixel(19, y)) << y;
    }
    EXPECT_EQ(pixels.Pixel(5, 0), c.top);
    EXPECT_EQ(pixels.Pixel(5, c.height / 2), c.middle);
    EXPECT_EQ(pixels.Pixel(5, c.height - 1), c.bottom);
  }
}

TEST_F(DecorationsTest, SystemAndEqualColoursResolveToOneRgbValue) {
  auto* backdrop = TBackdrop::Create(Form);
  backdrop->SetBounds(0, 0, 20, 20);
  backdrop->SetEndColor(clWhite);
  backdrop->Canvas()->ClearOperations();
  backdrop->SetStartColor(clWindow);  // a system colour: its RGB value, white
  // Both ends resolve to the same RGB value, so every band has that one colour.
  for (const Band& band : Bands(backdrop->Canvas())) EXPECT_EQ(band.Color, clWhite);
  backdrop->SetStartColor(clBtnFace);
  std::vector<Band> bands = Bands(backdrop->Canvas());
  // No clear before this repaint, so the last 256 recorded bands belong to it; the first of them
  // carries the resolved start colour.
  EXPECT_EQ(bands[bands.size() - 256].Color, ColorToRGB(clBtnFace));
  EXPECT_EQ(ColorToRGB(clBtnFace), MakeColor(0xC0C0C0));
}

TEST_F(DecorationsTest, BackdropDefaultsAndAssignKeepTheTag) {
  auto* first = TBackdrop::Create(Form);
  EXPECT_EQ(first->Align(), alClient);
  EXPECT_EQ(first->Direction(), bdUp);
  EXPECT_EQ(first->StartColor(), clBlue);
  EXPECT_EQ(first->EndColor(), clBlack);
  EXPECT_EQ(first->Tag(), 0);  // not created in the designer
  EXPECT_EQ(MainBackdrop, nullptr);
  first->SetTag(-1);
  first->SetDirection(bdVertIn);
  first->SetStartColor(clRed);
  first->SetAlign(alTop);
  auto* second = TBackdrop::Create(Form);
  // Assign copies direction, colour and alignment but not the tag, so first keeps the main role it
  // took with SetTag(-1).
  second->Assign(first);
  EXPECT_EQ(second->Direction(), bdVertIn);
  EXPECT_EQ(second->StartColor(), clRed);
  EXPECT_EQ(second->Align(), alTop);
  EXPECT_EQ(second->Tag(), 0);
  EXPECT_EQ(MainBackdrop, first);
}

TEST_F(DecorationsTest, TheMainRoleMovesWithTagMinusOne) {
  // In design mode the first backdrop created takes Tag -1 and the main role; later ones get 0.
  Form->SetDesigning(true);
  auto* first = TBackdrop::Create(Form);
  auto* second = TBackdrop::Create(Form);
  EXPECT_EQ(first->Tag(), -1);  // the first in the designer takes the role
  EXPECT_EQ(second->Tag(), 0);
  EXPECT_EQ(MainBackdrop, first);
  // Setting -1 on another backdrop moves the role and resets the previous holder's tag to 0.
  second->SetTag(-1);
  EXPECT_EQ(first->Tag(), 0);
  EXPECT_EQ(MainBackdrop, second);
  // Leaving -1 clears MainBackdrop instead of passing the role on.
  second->SetTag(5);
  EXPECT_EQ(MainBackdrop, nullptr);
  first->SetTag(-1);
  first->Free();
  EXPECT_EQ(MainBackdrop, nullptr);

  // TRotate3DLabel follows the same rules through MainRotate3DLabel.
  auto* label = TRotate3DLabel::Create(Form);
  auto* other = TRotate3DLabel::Create(Form);
  EXPECT_EQ(MainRotate3DLabel, label);
  other->SetTag(-1);
  EXPECT_EQ(label->Tag(), 0);
  other->Free();
  EXPECT_EQ(MainRotate3DLabel, nullptr);
}

// --- label style ---

TEST_F(DecorationsTest, StyleSettersNormaliseAndNotifyOnlyOnChanges) {
  auto* style = TLabelStyle::Create();
  int notices = 0;
  style->OnChange = [&](TObject*) { ++notices; };
  struct Case {
    int set, read;
  } angles[] = {{90, 90}, {90, 90}, {359, 359}, {360, 0}, {45, 45}, {-90, 0}};
  // Running notice count: each change of the stored angle notifies once, so the repeated 90 adds
  // nothing, and 360 is stored as 0 while a negative angle reads as 0.
  int expected[] = {1, 1, 2, 3, 4, 5};
  for (size_t i = 0; i < std::size(angles); ++i) {
    style->SetAngle(angles[i].set);
    EXPECT_EQ(style->Angle(), angles[i].read) << angles[i].set;
    EXPECT_EQ(notices, expected[i]) << angles[i].set;
  }
  notices = 0;
  style->SetAHShadeOffSet(9);  // raised: no visible change, no notice
  style->SetAVShadeOffSet(2);
  EXPECT_EQ(notices, 0);
  EXPECT_EQ(style->AHShadeOffSet(), 9);
  // Once shadowed, the offset is visible: the style change, the offset 3 and the first navy shade
  // notify, and the repeats do not, giving 3.
  style->SetAStyle3D(A3dShadowed);
  style->SetAStyle3D(A3dShadowed);
  style->SetAHShadeOffSet(3);
  style->SetAShadeRightBottom(clNavy);
  style->SetAShadeRightBottom(clNavy);
  EXPECT_EQ(notices, 3);
  style->Free();
}

TEST_F(DecorationsTest, FixedLeftTopShadeIsKeptAsideUntilReleased) {
  auto* style = TLabelStyle::Create();
  int notices = 0;
  style->OnChange = [&](TObject*) { ++notices; };
  style->SetAShadeLeftTop(clRed);  // fixed to white: ignored
  EXPECT_EQ(style->AShadeLeftTop(), clWhite);
  EXPECT_EQ(notices, 0);
  // Releasing the fix alone keeps white and sends no notice; only afterwards does red take effect.
  style->SetAShadeLTSet(false);
  EXPECT_EQ(style->AShadeLeftTop(), clWhite);
  style->SetAShadeLeftTop(clRed);
  EXPECT_EQ(notices, 1);
  style->SetAShadeLTSet(true);  // keeps red aside: a raised look changes, notice
  EXPECT_EQ(style->AShadeLeftTop(), clWhite);
  EXPECT_EQ(notices, 2);
  style->SetAShadeLTSet(true);  // unchanged, but the kept colour is not white
  EXPECT_EQ(notices, 3);
  style->SetAShadeLTSet(false);  // no notice on release
  EXPECT_EQ(style->AShadeLeftTop(), clRed);
  EXPECT_EQ(notices, 3);
  style->SetAShadeLTSet(true);
  style->SetAStyle3D(A3dNormal);
  notices = 0;
  style->SetAShadeLTSet(true);  // plain text: no notice
  EXPECT_EQ(notices, 0);

  auto* copy = TLabelStyle::Create();
  int copyNotices = 0;
  copy->OnChange = [&](TObject*) { ++copyNotices; };
  style->SetAngle(30);
  // Assign copies angle and style and notifies the copy once.
  copy->Assign(style);
  EXPECT_EQ(copy->Angle(), 30);
  EXPECT_EQ(copy->AStyle3D(), A3dNormal);
  EXPECT_EQ(copyNotices, 1);
  copy->SetAShadeLTSet(false);  // the kept colour is not copied: still white
  EXPECT_EQ(copy->AShadeLeftTop(), clWhite);
  copy->Free();
  style->Free();
}

// --- label painting ---

struct Pass {
  TPoint At;
  TColor Color;
  friend bool operator==(const Pass& a, const Pass& b) {
    return a.At.X == b.At.X && a.At.Y == b.At.Y && a.Color == b.Color;
  }
};

// Collects each TextOut's start point and colour in drawing order, and checks that every pass used
// the given escapement, in tenths of a degree as callers pass angle * 10.
std::vector<Pass> Passes(TCanvas* canvas, int escapement) {
  std::vector<Pass> passes;
  for (const TCanvasOperation& op : canvas->Drawn())
    if (op.Kind == "TextOut") {
      EXPECT_EQ(op.Escapement, escapement);
      passes.push_back({op.Points[0], op.Color});
    }
  return passes;
}

class LabelTest : public DecorationsTest {
protected:
  void SetUp() override {
    DecorationsTest::SetUp();
    Label = TRotate3DLabel::Create(Form);
    // A 200x60 label puts the centre at (100, 30), from which the origin tests count.
    Label->SetBounds(0, 0, 200, 60);
    Label->Font()->SetHeight(-20);  // 10 pixels a character, 24 a line
    Label->Font()->SetColor(clNavy);
    Label->SetCaption("Demo");       // 40 x 24
  }
  // Cleared first so only this repaint's operations are inspected.
  std::vector<Pass> Paint(int escapement) {
    Label->Canvas()->ClearOperations();
    Label->Repaint();
    return Passes(Label->Canvas(), escapement);
  }
  TRotate3DLabel* Label;
};

TEST_F(LabelTest, EachStyleDrawsItsPassesAroundTheOrigin) {
  // Left-justified at 0 degrees: x 0, y = 30 - 12.
  struct Case {
    // Raised draws white at (-1, -1) and gray at (+1, +1) from the origin (0, 18), then the font
    // colour; A3dResit swaps the two shades; shadowed draws gray at (+5, -5) first.
    T3DEffectShort style;
    std::vector<Pass> passes;
  } cases[] = {
      {A3dRaised, {{{-1, 17}, clWhite}, {{1, 19}, clGray}, {{0, 18}, clNavy}}},
      {A3dResit, {{{1, 19}, clWhite}, {{-1, 17}, clGray}, {{0, 18}, clNavy}}},
      {A3dShadowed, {{{5, 13}, clGray}, {{0, 18}, clNavy}}},
      {A3dNormal, {{{0, 18}, clNavy}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    Label->LabelStyle()->SetAStyle3D(c.style);
    EXPECT_EQ(Paint(0), c.passes);
  }
  // No operation in the last paint fills a background behind the text.
  for (const TCanvasOperation& op : Label->Canvas()->Drawn()) EXPECT_EQ(op.Background, clNone);
  EXPECT_EQ(Label->Canvas()->Font()->Name(), "Arial");
  EXPECT_TRUE(Label->Canvas()->Font()->Style().Contains(fsBold));
}

TEST_F(LabelTest, OriginFollowsAlignmentAndAngle) {
  // Centred origins equal the centre minus half the width along the text plus half the height
  // toward its top; at 60 degrees that is (100 - 10 - 10.4, 30 + 17.3 - 6), about (80, 41).
  struct Case {
    TAlignment alignment;
    int angle;
    TPoint origin;
  } cases[] = {
      {taLeftJustify, 0, {0, 18}},    {taRightJustify, 0, {160, 18}}, {taCenter, 0, {80, 18}},
      {taCenter, 90, {88, 50}},        // reads upward through the centre (100, 30)
      {taCenter, 180, {120, 42}},     {taCenter, 60, {80, 41}},
  };
  // Plain style, so each paint records exactly one pass, at the origin itself.
  Label->LabelStyle()->SetAStyle3D(A3dNormal);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    Label->SetAlignment(c.alignment);
    Label->LabelStyle()->SetAngle(c.angle);
    std::vector<Pass> passes = Paint(c.angle * 10);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].At.X, c.origin.X);
    EXPECT_EQ(passes[0].At.Y, c.origin.Y);
  }
}

TEST_F(LabelTest, AnOpaqueLabelFillsARotatedBoxAndPaintsWithoutItsEffect) {
  Label->SetColor(clYellow);
  // Opaque mode draws only the plain text pass, although the stored style stays raised.
  Label->SetMyTransparent(false);
  EXPECT_EQ(Label->Color(), clYellow);
  EXPECT_EQ(Paint(0), (std::vector<Pass>{{{0, 18}, clNavy}}));
  // The first recorded operation is the background polygon in the label colour.
  const TCanvasOperation& box = Label->Canvas()->Drawn().front();
  ASSERT_EQ(box.Kind, "Polygon");
  EXPECT_EQ(box.Color, clYellow);
  // 50 x 31 around (100, 30): A = 25, F = 15.
  std::vector<std::pair<int, int>> corners;
  for (const TPoint& p : box.Points) corners.push_back({p.X, p.Y});
  // At 0 degrees the box is axis-aligned: (100 - 25, 30 - 15) to (100 + 25, 30 + 15).
  EXPECT_EQ(corners, (std::vector<std::pair<int, int>>{{75, 15}, {125, 15}, {125, 45}, {75, 45}}));
  // The text pass is drawn on the label colour instead of clNone.
  EXPECT_EQ(Label->Canvas()->Drawn().back().Background, clYellow);
  // The stored style survives the paint: transparent again, the label is raised again.
  EXPECT_EQ(Label->LabelStyle()->AStyle3D(), A3dRaised);
  Label->SetMyTransparent(true);
  EXPECT_EQ(Paint(0), (std::vector<Pass>{{{-1, 17}, clWhite}, {{1, 19}, clGray}, {{0, 18}, clNavy}}));
}

TEST_F(LabelTest, ChangesRepaintExceptInvisibleOnes) {
  Label->Canvas()->ClearOperations();
  Label->LabelStyle()->SetAHShadeOffSet(1);  // raised: nothing to show
  EXPECT_TRUE(Label->Canvas()->Drawn().empty());
  // Changes to the angle and to the alignment repaint at once.
  Label->LabelStyle()->SetAngle(10);
  EXPECT_FALSE(Label->Canvas()->Drawn().empty());
  Label->Canvas()->ClearOperations();
  Label->SetAlignment(taCenter);
  EXPECT_FALSE(Label->Canvas()->Drawn().empty());
}

// --- reading ---

TEST_F(DecorationsTest, EachPublishesWhatItsDescriptionLists) {
  // Gathers a class's published property names from its type information.
  auto names = [](TClass cls) {
    std::set<std::string> found;
    for (const TPropInfo* p : GetPropList(cls)) found.insert(p->Name);
    return found;
  };
  // An exact match, so adding or dropping a backdrop property fails.
  EXPECT_EQ(names(TBackdrop::StaticClass()),
            (std::set<std::string>{"Align", "BorderStyle", "BorderWidth", "Cursor", "Direction", "DragCursor",
                                   "DragMode", "Enabled", "EndColor", "Height", "HelpContext", "Hint", "Left",
                                   "Locked", "Name", "ParentShowHint", "PopupMenu", "ShowHint", "StartColor",
                                   "TabOrder", "TabStop", "Tag", "Top", "Visible", "Width"}));
  std::set<std::string> label = names(TRotate3DLabel::StaticClass());
  // Only presence is checked for the label, so extra published properties are allowed.
  for (const char* published :
       {"LabelStyle", "MyTransparent", "Alignment", "Tag", "Align", "Caption", "Color", "DragCursor", "DragMode",
        "Enabled", "FocusControl", "Font", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu",
        "ShowAccelChar", "ShowHint", "Visible", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag",
        "OnMouseDown", "OnMouseMove", "OnMouseUp"})
    EXPECT_TRUE(label.contains(published)) << published;
  // Hidden entirely: absent from the list and unknown to GetPropInfo.
  for (const char* hidden : {"AutoSize", "Transparent"}) {
    EXPECT_FALSE(label.contains(hidden)) << hidden;
    EXPECT_EQ(GetPropInfo(TRotate3DLabel::StaticClass(), hidden), nullptr) << hidden;
  }
  EXPECT_NE(GetPropInfo(TLabel::StaticClass(), "AutoSize"), nullptr);  // a plain label keeps it
}

TEST_F(DecorationsTest, BothReadFromAFormDefinition) {
  TMemoryStream* stream = TMemoryStream::Create();
  // The label is nested inside the backdrop; both carry Tag = -1 and take their main roles while
  // being read.
  stream->WriteString(
      "object Form1: TForm\n"
      "  object BackDrop: TBackdrop\n"
      "    Left = 0\n"
      "    Top = 0\n"
      "    Width = 688\n"
      "    Height = 453\n"
      "    Tag = -1\n"
      "    StartColor = 15234048\n"
      "    Direction = bdVertOut\n"
      "    object ProductLabel: TRotate3DLabel\n"
      "      Tag = -1\n"
      "      Align = alTop\n"
      "      Height = 60\n"
      "      Caption = 'Kelbonar 2000 Demo'\n"
      "      Alignment = taCenter\n"
      "      LabelStyle.Angle = 15\n"
      "      LabelStyle.AStyle3D = A3dShadowed\n"
      "    end\n"
      "  end\n"
      "end\n");
  // Rewound so the reader starts at the first byte written.
  stream->SetPosition(0);
  ReadComponentText(*stream, Form);
  stream->Free();
  // Both are found by name through the form, while the label's parent is the backdrop.
  auto* backdrop = static_cast<TBackdrop*>(Form->FindComponent("BackDrop"));
  auto* label = static_cast<TRotate3DLabel*>(Form->FindComponent("ProductLabel"));
  ASSERT_TRUE(backdrop && label);
  EXPECT_EQ(MainBackdrop, backdrop);
  EXPECT_EQ(MainRotate3DLabel, label);
  EXPECT_EQ(backdrop->StartColor(), MakeColor(15234048));
  // EndColor is not listed, so it keeps its default black.
  EXPECT_EQ(backdrop->EndColor(), clBlack);
  EXPECT_EQ(backdrop->Direction(), bdVertOut);
  EXPECT_EQ(label->Parent(), backdrop);
  EXPECT_EQ(label->Caption(), "Kelbonar 2000 Demo");
  EXPECT_EQ(label->Alignment(), taCenter);
  // Dotted names set properties of the nested LabelStyle object.
  EXPECT_EQ(label->LabelStyle()->Angle(), 15);
  EXPECT_EQ(label->LabelStyle()->AStyle3D(), A3dShadowed);
  EXPECT_TRUE(label->LabelStyle()->AShadeLTSet());  // not mentioned: True
  EXPECT_TRUE(label->MyTransparent());
  EXPECT_EQ(label->Width(), backdrop->ClientWidth());  // aligned to the top of the backdrop
}

}  // namespace
}  // namespace wizard
