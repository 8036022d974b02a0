// The control model: forms read from their text form, parents and fonts, alignment,
// the standard controls' behaviour, fonts and pictures.
#include <gtest/gtest.h>

#include "rtl/settings.h"
#include "vcl/buttons.h"
#include "vcl/com_ctrls.h"
#include "vcl/forms.h"
#include "vcl/owned.h"
#include "vcl/reader.h"
#include "vcl/streams.h"
#include "vcl/writer.h"

namespace vcl {
namespace {

// Header takes the top 40 pixels and Footer the bottom 30, and Body fills what lies between them.
// Body reads its own font name with ParentFont off, while Choices is unaligned and sorted.
constexpr const char* kForm = R"(object Page: TForm
  Left = 10
  Top = 20
  BorderStyle = bsDialog
  Caption = 'Setup'
  ClientHeight = 200
  ClientWidth = 300
  Font.Charset = EASTEUROPE_CHARSET
  Font.Height = -13
  Font.Name = 'Arial'
  object Header: TPanel
    Align = alTop
    Height = 40
    object Title: TLabel
      Left = 8
      Top = 8
      Caption = 'Welcome'
    end
  end
  object Footer: TPanel
    Align = alBottom
    Height = 30
    BorderWidth = 2
    object Next: TButton
      Caption = 'Next >'
      ModalResult = 1
    end
  end
  object Body: TMemo
    Align = alClient
    Lines.Strings = (
      'first'
      'second')
    ParentFont = False
    Font.Name = 'Courier New'
  end
  object Choices: TListBox
    Sorted = True
    Items.Strings = (
      'pear'
      'Apple'
      'fig')
  end
end
)";

// Reads the text into an empty form made by CreateNew, so no resource definition is needed. The
// stream is rewound before reading. Owned frees the stream on return, and frees the form too if
// reading throws. release hands the form to the caller, who must Free it.
TForm* ReadForm(const char* text) {
  vcl::Owned<TForm> form(TCustomForm::CreateNew<TForm>(nullptr));
  vcl::Owned<TMemoryStream> stream(TMemoryStream::Create());
  stream->WriteString(text);
  stream->SetPosition(0);
  ReadComponentText(*stream, form.get());
  return form.release();
}

template <class T> T* Find(TComponent* root, const char* name) {
  return root->FindComponent(name)->As<T>();
}

class FormTest : public testing::Test {
protected:
  // Every test gets a fresh form read from kForm, and TearDown frees it.
  void SetUp() override { form = ReadForm(kForm); }
  void TearDown() override { form->Free(); }
  TForm* form;
};

TEST_F(FormTest, NestedControlsAreParentedByTheEnclosingControlAndOwnedByTheForm) {
  auto* header = Find<TPanel>(form, "Header");
  auto* title = Find<TLabel>(form, "Title");
  auto* next = Find<TButton>(form, "Next");
  EXPECT_EQ(header->Parent(), form);
  EXPECT_EQ(title->Parent(), header);
  EXPECT_EQ(next->Parent()->Name(), "Footer");
  EXPECT_EQ(title->Owner(), form);
  // The form's direct children are Header, Footer, Body and Choices. Title and Next are parented
  // by the panels.
  EXPECT_EQ(form->ControlCount(), 4);
  EXPECT_EQ(header->ControlCount(), 1);
  EXPECT_EQ(GetParentForm(title), form);
  EXPECT_EQ(form->Caption(), "Setup");
}

TEST_F(FormTest, AlignedControlsFillTheClientAreaInsideBorders) {
  EXPECT_EQ(form->ClientWidth(), 300);
  EXPECT_EQ(form->ClientHeight(), 200);
  // The client area is 300 by 200, so Footer starts at 200 - 30 = 170, and Body runs from 40 to
  // 170, a height of 130.
  EXPECT_EQ(Find<TPanel>(form, "Header")->BoundsRect(), Bounds(0, 0, 300, 40));
  EXPECT_EQ(Find<TPanel>(form, "Footer")->BoundsRect(), Bounds(0, 170, 300, 30));
  EXPECT_EQ(Find<TMemo>(form, "Body")->BoundsRect(), Bounds(0, 40, 300, 130));
  // The footer's border width and bevel keep its aligned children off its edge.
  auto* next = Find<TButton>(form, "Next");
  next->SetAlign(alClient);
  // The footer's border width of 2 plus 1 for the bevel puts the button 3 pixels in on each side:
  // 300 - 6 = 294 wide and 30 - 6 = 24 high.
  EXPECT_EQ(next->BoundsRect(), Bounds(3, 3, 294, 24));

  // Hiding an aligned control gives its room to the others; resizing realigns.
  Find<TPanel>(form, "Header")->Hide();
  // With the header hidden, Body stretches from 0 down to the footer at 170.
  EXPECT_EQ(Find<TMemo>(form, "Body")->BoundsRect(), Bounds(0, 0, 300, 170));
  form->SetClientHeight(300);
  // A client height of 300 moves the footer to 300 - 30 = 270.
  EXPECT_EQ(Find<TPanel>(form, "Footer")->Top(), 270);
}

TEST_F(FormTest, ChildrenFollowTheParentFontUntilTheyHaveTheirOwn) {
  auto* title = Find<TLabel>(form, "Title");
  auto* body = Find<TMemo>(form, "Body");
  EXPECT_EQ(title->Font()->Name(), "Arial");
  // The form's EASTEUROPE_CHARSET reads back as 238.
  EXPECT_EQ(title->Font()->Charset(), 238);
  EXPECT_TRUE(title->ParentFont());
  EXPECT_EQ(body->Font()->Name(), "Courier New");
  EXPECT_EQ(body->Font()->Charset(), 238);  // taken from the form before its own name was read

  form->Font()->SetName("Tahoma");
  EXPECT_EQ(title->Font()->Name(), "Tahoma");
  EXPECT_EQ(body->Font()->Name(), "Courier New");

  // Changing the child's own font turns ParentFont off, so later changes to the form's font no
  // longer reach it.
  title->Font()->SetSize(12);
  EXPECT_FALSE(title->ParentFont());
  form->Font()->SetName("Verdana");
  EXPECT_EQ(title->Font()->Name(), "Tahoma");
  title->SetParentFont(true);
  EXPECT_EQ(title->Font()->Name(), "Verdana");
  // Turning ParentFont back on copies the form's whole font, including the size 10 that Height -13
  // gives.
  EXPECT_EQ(title->Font()->Size(), 10);
}

TEST_F(FormTest, SortedListKeepsItemsInOrderAndReplacesTextInPlace) {
  auto* choices = Find<TListBox>(form, "Choices");
  TStrings* items = choices->Items();
  ASSERT_EQ(items->Count(), 3);
  // The Sorted list orders the items as they are read in, and Text ends every item with CRLF.
  EXPECT_EQ(items->Text(), "Apple\r\nfig\r\npear\r\n");
  TObject* marker = choices;
  items->AddObject("banana", marker);
  // The new item is inserted at its sorted place, between Apple and fig.
  EXPECT_EQ(items->IndexOf("banana"), 1);
  // Put replaces the text at that index without sorting again, so zucchini stays at index 1.
  items->Put(1, "zucchini");  // in place, its object kept
  EXPECT_EQ(items->Get(1), "zucchini");
  EXPECT_EQ(items->Objects(1), marker);
}

TEST_F(FormTest, ButtonClickSetsTheFormsModalResult) {
  auto* next = Find<TButton>(form, "Next");
  int clicks = 0;
  next->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, next);
    ++clicks;
  };
  next->Click();
  // The definition's ModalResult of 1 becomes the form's result on a click, and OnClick still runs
  // once.
  EXPECT_EQ(form->ModalResult, mrOk);
  EXPECT_EQ(clicks, 1);
}

// Writes the form as text and reads it back through ReadForm, checking that parents, lines, fonts,
// the sorted order, the client height and the charset all survive.
TEST_F(FormTest, WrittenFormReadsBackAlike) {
  TMemoryStream* stream = TMemoryStream::Create();
  WriteComponentText(*stream, form);
  stream->SetPosition(0);
  AnsiString text = stream->ReadRemaining();
  stream->Free();
  TForm* copy = ReadForm(text.c_str());
  EXPECT_EQ(Find<TLabel>(copy, "Title")->Parent()->Name(), "Header");
  EXPECT_EQ(Find<TMemo>(copy, "Body")->Lines()->Text(), "first\r\nsecond\r\n");
  EXPECT_EQ(Find<TMemo>(copy, "Body")->Font()->Name(), "Courier New");
  EXPECT_EQ(Find<TListBox>(copy, "Choices")->Items()->Get(0), "Apple");
  EXPECT_EQ(copy->ClientHeight(), 200);
  EXPECT_EQ(copy->Font()->Charset(), 238);
  copy->Free();
}

TEST(ControlTest, FreeingAPanelFreesTheControlsItParents) {
  TForm* form = TCustomForm::CreateNew<TForm>(nullptr);
  TPanel* panel = TPanel::Create(form);
  panel->SetParent(form);
  TLabel* label = TLabel::Create(form);
  label->SetParent(panel);
  // A form cannot be parented by its own descendant.
  EXPECT_THROW(form->SetParent(panel), rtl::EInvalidOperation);
  // Freeing the panel also frees the label it parents, even though the form owns both, so the form
  // ends up with no components.
  panel->Free();
  EXPECT_EQ(form->ComponentCount(), 0);
  EXPECT_EQ(form->ControlCount(), 0);
  form->Free();
}

TEST(ControlTest, EditFiresOnChangeAlsoWhenCodeSetsTheText) {
  TEdit* edit = TEdit::Create(nullptr);
  std::vector<AnsiString> seen;
  edit->OnChange = [&](TObject*) { seen.push_back(edit->Text()); };
  edit->SetText("C:\\Program Files");
  // OnChange fires only when the text actually changes, and it fires whether the user or code sets
  // the text.
  edit->SetText("C:\\Program Files");  // unchanged: no event
  edit->SetText("");
  EXPECT_EQ(seen, (std::vector<AnsiString>{"C:\\Program Files", ""}));
  edit->Free();

  TMemo* memo = TMemo::Create(nullptr);
  int changes = 0;
  memo->OnChange = [&](TObject*) { ++changes; };
  // Add and SetText each count as one change.
  memo->Lines()->Add("line");
  memo->SetText("a\r\nb");
  EXPECT_EQ(memo->Lines()->Count(), 2);
  EXPECT_EQ(changes, 2);
  memo->Free();
}

TEST(ControlTest, LabelSizesItselfToItsText) {
  // "Destination" is 11 characters at 5 pixels each, giving 55 pixels, on one line of 13.
  TLabel* label = TLabel::Create(nullptr);  // 8-point font: 5 pixels a character, 13 a line
  label->SetCaption("Destination");
  EXPECT_EQ(label->Width(), 55);
  EXPECT_EQ(label->Height(), 13);

  label->SetAutoSize(false);
  label->SetCaption("Destination folder");
  // With AutoSize off, the width stays 55 even though the caption is longer.
  EXPECT_EQ(label->Width(), 55);

  label->SetWordWrap(true);
  label->SetAutoSize(true);  // wraps at its width, grows in height only
  EXPECT_EQ(label->TextLines(), (std::vector<AnsiString>{"Destination", "folder"}));
  EXPECT_EQ(label->Width(), 55);
  // The text wraps into two lines of 13 pixels, giving a height of 26.
  EXPECT_EQ(label->Height(), 26);

  label->SetWordWrap(false);
  label->SetLeft(100);
  label->SetAlignment(taRightJustify);
  label->SetCaption("Folder");  // keeps its right edge
  // With wrapping off and AutoSize on, "Destination folder" is 18 × 5 = 90 wide, so the right edge
  // is at 190. "Folder" is 30 wide, so right justification moves Left to 160.
  EXPECT_EQ(label->Left() + label->Width(), 100 + 90);
  label->Free();
}

TEST(ControlTest, BitBtnKindGivesStandardCaptionAndResult) {
  TBitBtn* button = TBitBtn::Create(nullptr);
  button->SetKind(bkCancel);
  EXPECT_EQ(button->Caption(), "Cancel");
  EXPECT_EQ(button->ModalResult, mrCancel);
  EXPECT_TRUE(button->Cancel);
  EXPECT_FALSE(button->Default);
  button->SetKind(bkOK);
  EXPECT_TRUE(button->Default);
  EXPECT_EQ(button->ModalResult, mrOk);
  button->Free();
}

TEST(ControlTest, ProgressBarStaysInRange) {
  TProgressBar* bar = TProgressBar::Create(nullptr);
  // 150 is clamped to the default Max of 100.
  bar->SetPosition(150);
  EXPECT_EQ(bar->Position(), 100);
  bar->SetPosition(95);
  // StepIt starts over at the minimum when it would pass Max.
  bar->StepIt();  // past the end: starts over
  EXPECT_EQ(bar->Position(), 0);
  // A negative step cannot take the position below the minimum.
  bar->StepBy(-5);
  EXPECT_EQ(bar->Position(), 0);
  bar->SetMax(50);
  // Lowering Max to 50 clamps any later position to it.
  bar->SetPosition(60);
  EXPECT_EQ(bar->Position(), 50);
  bar->Free();
}

TEST(FontTest, SizeAndHeightAt96PixelsPerInch) {
  TFont* font = TFont::Create();
  // At 96 pixels per inch, Height is the negated rounding of size × 96 / 72: 8 gives 10.67, so
  // -11, and 14 gives 18.67, so -19.
  EXPECT_EQ(font->Height(), -11);
  EXPECT_EQ(font->Size(), 8);
  for (auto [size, height] : {std::pair{8, -11}, {9, -12}, {10, -13}, {12, -16}, {14, -19}}) {
    font->SetSize(size);
    EXPECT_EQ(font->Height(), height) << size;
    EXPECT_EQ(font->Size(), size) << size;
  }
  TFont* copy = TFont::Create();
  font->SetName("\x82\x6C\x82\x72");
  font->SetCharset(128);
  font->SetStyle({fsBold});
  // Assign copies the name, height, charset and style.
  copy->Assign(font);
  EXPECT_EQ(copy->Name(), font->Name());
  EXPECT_EQ(copy->Height(), -19);
  EXPECT_EQ(copy->Charset(), 128);
  EXPECT_TRUE(copy->Style() == TFontStyles{fsBold});
  copy->Free();
  font->Free();
}

TEST(FontTest, CharsetDecidesTheCodePageOfScreenText) {
  struct Case { int charset; unsigned codePage; };
  for (const Case& c : {Case{238, 1250}, {204, 1251}, {128, 932}, {136, 950}, {134, 936}, {129, 949},
                        {161, 1253}, {177, 1255}, {0, 1252}}) {
    EXPECT_EQ(CharsetCodePage(c.charset), c.codePage) << c.charset;
  }
  // DEFAULT_CHARSET follows the machine's ANSI code page rather than a fixed one.
  EXPECT_EQ(CharsetCodePage(DEFAULT_CHARSET), rtl::GetACP());

  TFont* font = TFont::Create();
  const AnsiString polish = "Prosz\xEA";  // "ę" in code page 1250
  font->SetCharset(238);
  // ScreenText converts the bytes from the charset's code page to UTF-8, so the same byte gives
  // different text under 238 and under 204.
  EXPECT_EQ(font->ScreenText(polish), "Prosz\xC4\x99");
  font->SetCharset(204);
  EXPECT_EQ(font->ScreenText(polish), "Prosz\xD0\xBA");  // the same byte is Cyrillic there
  font->Free();
}

TEST(PictureTest, BitmapsAndIconsKnowTheirSize) {
  TBitmap* bitmap = TBitmap::Create();
  EXPECT_TRUE(bitmap->Empty());
  // The SMALLBITMAP resource is 2 pixels wide and 1 high.
  bitmap->LoadFromResourceName("SMALLBITMAP");
  EXPECT_FALSE(bitmap->Empty());
  EXPECT_EQ(bitmap->Width(), 2);
  EXPECT_EQ(bitmap->Height(), 1);
  // The failed load raises EInvalidGraphic and keeps the bitmap that was already loaded.
  EXPECT_THROW(bitmap->LoadFromData("GIF89a not a bitmap at all, though long enough"), EInvalidGraphic);
  EXPECT_EQ(bitmap->Width(), 2);  // unchanged by the failed load

  TIcon* icon = TIcon::Create();
  icon->LoadFromData(AnsiString("\0\0\1\0\1\0\x20\0", 8) + AnsiString(14, '\0'));
  EXPECT_EQ(icon->Width(), 32);
  EXPECT_EQ(icon->Height(), 256);  // 0 stands for 256
  icon->Free();
  bitmap->Free();
}

TEST(PictureTest, ANewSizeKeepsTheTopLeftPixelsAndAddsBlack) {
  TBitmap* bitmap = TBitmap::Create();
  bitmap->LoadFromResourceName("SMALLBITMAP");  // red, then white
  bitmap->SetWidth(1);
  bitmap->SetHeight(2);
  EXPECT_EQ(bitmap->Width(), 1);
  EXPECT_EQ(bitmap->Height(), 2);
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(bitmap->Pixels(rgb));
  // Shrinking the width to 1 keeps the red left pixel, and the row added by the new height is
  // black.
  EXPECT_EQ(rgb, (std::vector<uint8_t>{255, 0, 0, 0, 0, 0}));
  bitmap->Free();
}

TEST(PictureTest, ImagePictureStreamsWithItsGraphicClass) {
  TForm* form = TCustomForm::CreateNew<TForm>(nullptr);
  TImage* image = TImage::Create(form);
  image->SetName("Logo");
  image->SetParent(form);
  // With AutoSize on, the image takes the bitmap's width as soon as the bitmap loads.
  image->SetAutoSize(true);
  image->Picture()->Bitmap()->LoadFromResourceName("SMALLBITMAP");
  EXPECT_EQ(image->Width(), 2);
  TMemoryStream* stream = TMemoryStream::Create();
  WriteComponentText(*stream, form);
  stream->SetPosition(0);
  AnsiString text = stream->ReadRemaining();
  stream->Free();
  form->Free();

  form = ReadForm(text.c_str());
  TPicture* picture = Find<TImage>(form, "Logo")->Picture();
  ASSERT_NE(picture->Graphic(), nullptr);
  // The written text names the graphic's class, so reading creates a TBitmap whose data starts
  // with "BM".
  EXPECT_STREQ(picture->Graphic()->ClassName(), "TBitmap");
  EXPECT_EQ(picture->Height(), 1);
  EXPECT_EQ(picture->Graphic()->Data().substr(0, 2), "BM");
  form->Free();
}

TEST(PictureTest, AStretchedImageShowsItsBitmapsPixels) {
  TForm* form = TCustomForm::CreateNew<TForm>(nullptr);
  TImage* image = TImage::Create(form);
  // Stretching the 2 × 1 bitmap into 4 × 2 makes each source pixel two columns wide and doubles
  // the row.
  image->SetBounds(1, 0, 4, 2);
  image->Stretch = true;
  image->Picture()->Bitmap()->LoadFromResourceName("SMALLBITMAP");  // red, then white
  // The device starts black, and painting uses the canvas's own coordinates, so columns 0 to 3 are
  // painted and column 4 keeps its black even though the image's Left is 1.
  TMemoryDevice pixels(6, 2, clBlack);
  image->Canvas()->SetDevice(&pixels);
  image->Repaint();
  image->Canvas()->SetDevice(nullptr);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(pixels.Pixel(0, y), clRed);
    EXPECT_EQ(pixels.Pixel(1, y), clRed);
    EXPECT_EQ(pixels.Pixel(2, y), clWhite);
    EXPECT_EQ(pixels.Pixel(3, y), clWhite);
    EXPECT_EQ(pixels.Pixel(4, y), clBlack);  // the canvas's own coordinates: from 0 to the image's width
  }
  form->Free();
}

// A form class whose definition is the resource TGREETINGFORM; its own construction
// step comes after the definition's OnCreate handler.
class TGreetingForm : public TForm {
  VCL_CLASS(TGreetingForm, TForm)
  VCL_PUBLISHED_METHODS(TGreetingForm)
public:
  // The base Construct reads the definition and fires OnCreate, so "constructed" is logged after
  // it.
  void Construct(TComponent* owner) override {
    TForm::Construct(owner);
    steps.push_back("constructed");
  }
  void FormCreate(TObject*) { steps.push_back("OnCreate " + OkButton->Caption()); }
  TButton* OkButton;
  std::vector<AnsiString> steps;
};
// FormCreate is registered under its name so that the definition's OnCreate can refer to it.
// OkButton is bound by name so that reading the definition fills the field.
VCL_METHODS_IMPLEMENT(TGreetingForm, Method<&TGreetingForm::FormCreate>("FormCreate"));
VCL_CLASS_IMPLEMENT(TGreetingForm, Field<&TGreetingForm::OkButton>("OkButton"));

class TOrphanForm : public TForm {
  VCL_CLASS(TOrphanForm, TForm)
};
VCL_CLASS_IMPLEMENT(TOrphanForm);

TEST(FormClassTest, ConstructionReadsTheDefinitionThenFiresOnCreate) {
  TGreetingForm* form = TGreetingForm::Create(nullptr);
  EXPECT_EQ(form->Caption(), "Hello");
  ASSERT_NE(form->OkButton, nullptr);
  EXPECT_EQ(form->OkButton->Parent(), form);
  EXPECT_EQ(form->steps, (std::vector<AnsiString>{"OnCreate OK", "constructed"}));
  form->Free();

  try {
    // TOrphanForm has no definition resource, so Create raises EResNotFound. CreateNew skips the
    // definition and works.
    TOrphanForm::Create(nullptr);
    FAIL() << "a form class without a definition was made";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource TOrphanForm not found");
  }
  Free(TCustomForm::CreateNew<TOrphanForm>(nullptr));
  Free(TForm::Create(nullptr));  // TForm itself needs none
}

}  // namespace
}  // namespace vcl
