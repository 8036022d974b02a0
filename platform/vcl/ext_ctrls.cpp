/*
 * Draws and sets up panels, bevels, images and radio groups, and registers each class's published
 * properties with their defaults. Frame3D and Bevel3D are the shared edge painters:
 * TCustomPanel::Paint draws its bevels as rings that shrink one pixel per call, and ClientRect
 * reserves the same inset for the panel's contents. A TImage resizes itself through its picture's
 * OnChange, and a radio group's ItemIndex setter fires Click when the index changes.
 */
#include "vcl/ext_ctrls.h"

namespace vcl {

namespace {
// The system's 3-D edge: the top and left sides in one colour, the bottom and right
// ones in the other.
void Frame3D(TCanvas* canvas, const TRect& r, TColor topLeft, TColor bottomRight) {
  canvas->Pen()->Color = topLeft;
  canvas->MoveTo(r.Left, r.Bottom - 1);
  canvas->LineTo(r.Left, r.Top);
  canvas->LineTo(r.Right - 1, r.Top);
  // The bottom edge runs to Left - 1, one past the left side, so it reaches the corner where the
  // top-left colour began.
  canvas->Pen()->Color = bottomRight;
  canvas->LineTo(r.Right - 1, r.Bottom - 1);
  canvas->LineTo(r.Left - 1, r.Bottom - 1);
}

void Bevel3D(TCanvas* canvas, TRect& r, TPanelBevel bevel) {
  // bvNone neither draws nor shrinks the rectangle, so it adds nothing to the panel's inset.
  if (bevel == bvNone) return;
  if (bevel != bvSpace)
    Frame3D(canvas, r, bevel == bvRaised ? clBtnHighlight : clBtnShadow,
            bevel == bvRaised ? clBtnShadow : clBtnHighlight);
  // Every other bevel, bvSpace included, uses up one pixel on each side; nested calls therefore
  // draw concentric rings.
  r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
}
}  // namespace

// The Default values here match what Construct sets, so a fresh panel already has its declared
// defaults.
VCL_CLASS_IMPLEMENT(TCustomPanel, Property<&TControl::Caption, &TControl::SetCaption>("Caption"),
                    Property<&TCustomPanel::Alignment>("Alignment").Default(taCenter),
                    Property<&TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner>("BevelInner").Default(bvNone),
                    Property<&TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter>("BevelOuter").Default(bvRaised),
                    Property<&TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth>("BevelWidth").Default(1),
                    Property<&TCustomPanel::BorderStyle>("BorderStyle").Default(bsNone));
VCL_CLASS_IMPLEMENT(TPanel);
VCL_CLASS_IMPLEMENT(TBevel, Property<&TBevel::Shape>("Shape").Default(bsBox),
                    Property<&TBevel::Style>("Style").Default(bsLowered));
VCL_CLASS_IMPLEMENT(TImage, Property<&TImage::Picture, &TImage::SetPicture>("Picture"),
                    Property<&TImage::AutoSize, &TImage::SetAutoSize>("AutoSize").Default(false),
                    Property<&TImage::Center>("Center").Default(false),
                    Property<&TImage::Stretch>("Stretch").Default(false),
                    Property<&TImage::Transparent>("Transparent").Default(false));
VCL_CLASS_IMPLEMENT(TCustomRadioGroup, Property<&TCustomRadioGroup::Items, &TCustomRadioGroup::SetItems>("Items"),
                    Property<&TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex>("ItemIndex").Default(-1),
                    Property<&TCustomRadioGroup::Columns>("Columns").Default(1));
VCL_CLASS_IMPLEMENT(TRadioGroup);

// --- TCustomPanel ---

void TCustomPanel::Construct(TComponent* owner) {
  TCustomControl::Construct(owner);
  // Keeps the position and gives the default size of 185 by 41.
  SetBounds(Left(), Top(), 185, 41);
  SetColor(clBtnFace);
  Alignment = taCenter;
  bevelOuter_ = bvRaised;
  bevelWidth_ = 1;
}

TRect TCustomPanel::ClientRect() const {
  // Each bevel that is not bvNone takes BevelWidth pixels, matching Bevel3D's shrinking; a single
  // border adds one more. With the defaults (raised outer, width 1) the inset is 1, so a 185x41
  // panel has client rectangle (1,1,184,40).
  int inset = (bevelOuter_ != bvNone ? bevelWidth_ : 0) + (bevelInner_ != bvNone ? bevelWidth_ : 0) +
              (BorderStyle == bsSingle ? 1 : 0);
  return Rect(inset, inset, Width() - inset, Height() - inset);
}

void TCustomPanel::SetBevelInner(TPanelBevel value) {
  // Realign follows each setter because the client rectangle depends on these values.
  bevelInner_ = value;
  Realign();
}

void TCustomPanel::SetBevelOuter(TPanelBevel value) {
  bevelOuter_ = value;
  Realign();
}

void TCustomPanel::SetBevelWidth(int value) {
  bevelWidth_ = value;
  Realign();
}

void TCustomPanel::Paint() {
  TCanvas* canvas = Canvas();
  canvas->FillRect(Rect(0, 0, Width(), Height()));
  TRect edge = Rect(0, 0, Width(), Height());
  // The outer rings come first and the inner ones go inside them, BevelWidth rings each.
  for (int i = 0; i < bevelWidth_; ++i) Bevel3D(canvas, edge, bevelOuter_);
  for (int i = 0; i < bevelWidth_; ++i) Bevel3D(canvas, edge, bevelInner_);
  AnsiString caption = Caption();
  if (caption.empty()) return;
  TSize size = canvas->TextExtent(caption);
  // For example, with Width 185 and a caption 45 pixels wide, centred text starts at x = 70; the
  // vertical position is centred the same way.
  int x = Alignment == taLeftJustify ? BorderWidth() : Alignment == taRightJustify ? Width() - size.cx - BorderWidth()
                                                                                     : (Width() - size.cx) / 2;
  canvas->TextOut(x, (Height() - size.cy) / 2, caption);
}

// --- TBevel ---

void TBevel::Construct(TComponent* owner) {
  TGraphicControl::Construct(owner);
  SetBounds(Left(), Top(), 50, 50);
}

void TBevel::Paint() {
  TCanvas* canvas = Canvas();
  // Lowered puts the shadow first and the highlight second; raised swaps them.
  TColor first = Style == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor second = Style == bsLowered ? clBtnHighlight : clBtnShadow;
  int w = Width(), h = Height();
  auto line = [canvas](TColor color, int x1, int y1, int x2, int y2) {
    canvas->Pen()->Color = color;
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
  };
  switch (Shape) {
    case bsBox: Frame3D(canvas, Rect(0, 0, w, h), first, second); break;
    case bsFrame:
      // Two single-colour frames offset by one pixel give an etched outline.
      Frame3D(canvas, Rect(0, 0, w - 1, h - 1), first, first);
      Frame3D(canvas, Rect(1, 1, w, h), second, second);
      break;
    // Each line shape draws two adjacent one-pixel lines, the first colour on the outer one for
    // top and left and on the inner one for bottom and right.
    case bsTopLine: line(first, 0, 0, w, 0), line(second, 0, 1, w, 1); break;
    case bsBottomLine: line(first, 0, h - 2, w, h - 2), line(second, 0, h - 1, w, h - 1); break;
    case bsLeftLine: line(first, 0, 0, 0, h), line(second, 1, 0, 1, h); break;
    case bsRightLine: line(first, w - 2, 0, w - 2, h), line(second, w - 1, 0, w - 1, h); break;
    case bsSpacer: break;
  }
}

// --- TImage ---

void TImage::Construct(TComponent* owner) {
  TGraphicControl::Construct(owner);
  SetBounds(Left(), Top(), 105, 105);
  picture_ = TPicture::Create();
  // Any change to the picture, including SetPicture's Assign, reaches PictureChanged.
  picture_->OnChange = [this](TObject*) { PictureChanged(); };
}

void TImage::Destroy() {
  TGraphicControl::Destroy();
  FreeAndNil(picture_);
}

void TImage::SetAutoSize(bool value) {
  autoSize_ = value;
  PictureChanged();
}

void TImage::PictureChanged() {
  // A picture with zero width or height leaves the current bounds untouched.
  if (autoSize_ && picture_->Width() > 0 && picture_->Height() > 0)
    SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
}

void TImage::Paint() {
  TGraphic* graphic = picture_->Graphic();
  if (!graphic || graphic->Empty()) return;
  // Stretch takes precedence over Center. Centring a 64-pixel graphic in a 105-pixel image gives x
  // = 20; a graphic larger than the control gets a negative offset.
  if (Stretch) {
    Canvas()->StretchDraw(Rect(0, 0, Width(), Height()), graphic);
  } else if (Center) {
    Canvas()->Draw((Width() - graphic->Width()) / 2, (Height() - graphic->Height()) / 2, graphic);
  } else {
    Canvas()->Draw(0, 0, graphic);
  }
}

// --- TCustomRadioGroup ---

void TCustomRadioGroup::Construct(TComponent* owner) {
  TCustomGroupBox::Construct(owner);
  items_ = TStringList::Create();
  itemIndex_ = -1;
  Columns = 1;
}

void TCustomRadioGroup::Destroy() {
  TCustomGroupBox::Destroy();
  FreeAndNil(items_);
}

void TCustomRadioGroup::SetItemIndex(int index) {
  bool loading = ComponentState().Contains(csLoading);
  // Outside loading, an index below -1 or at or past Count becomes -1: with 3 items, both 3 and -5
  // give -1. While loading, the value is kept as given.
  if (!loading && (index < -1 || index >= items_->Count())) index = -1;
  // An unchanged index returns without clicking.
  if (index == itemIndex_) return;
  itemIndex_ = index;
  if (!loading) Click();
}

}  // namespace vcl
