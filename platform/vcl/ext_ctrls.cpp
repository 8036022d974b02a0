#include "vcl/ext_ctrls.h"

namespace vcl {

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
  SetBounds(Left(), Top(), 185, 41);
  SetColor(clBtnFace);
  Alignment = taCenter;
  bevelOuter_ = bvRaised;
  bevelWidth_ = 1;
}

TRect TCustomPanel::ClientRect() const {
  int inset = (bevelOuter_ != bvNone ? bevelWidth_ : 0) + (bevelInner_ != bvNone ? bevelWidth_ : 0) +
              (BorderStyle == bsSingle ? 1 : 0);
  return Rect(inset, inset, Width() - inset, Height() - inset);
}

void TCustomPanel::SetBevelInner(TPanelBevel value) {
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
  if (bevelOuter_ != bvNone) canvas->FrameRect(Rect(0, 0, Width(), Height()));
  AnsiString caption = Caption();
  if (caption.empty()) return;
  TSize size = canvas->TextExtent(caption);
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
  switch (Shape) {
    case bsBox:
    case bsFrame: canvas->FrameRect(Rect(0, 0, Width(), Height())); break;
    case bsTopLine: canvas->MoveTo(0, 0), canvas->LineTo(Width(), 0); break;
    case bsBottomLine: canvas->MoveTo(0, Height() - 1), canvas->LineTo(Width(), Height() - 1); break;
    case bsLeftLine: canvas->MoveTo(0, 0), canvas->LineTo(0, Height()); break;
    case bsRightLine: canvas->MoveTo(Width() - 1, 0), canvas->LineTo(Width() - 1, Height()); break;
    case bsSpacer: break;
  }
}

// --- TImage ---

void TImage::Construct(TComponent* owner) {
  TGraphicControl::Construct(owner);
  SetBounds(Left(), Top(), 105, 105);
  picture_ = TPicture::Create();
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
  if (autoSize_ && picture_->Width() > 0 && picture_->Height() > 0)
    SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
}

void TImage::Paint() {
  TGraphic* graphic = picture_->Graphic();
  if (!graphic || graphic->Empty()) return;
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
  if (!loading && (index < -1 || index >= items_->Count())) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  if (!loading) Click();
}

}  // namespace vcl
