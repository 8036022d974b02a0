#include "vcl/controls.h"

#include <algorithm>

#include "rtl/format.h"
#include "vcl/application.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TControl,
                    Property<&TControl::Left, &TControl::SetLeft>("Left"),
                    Property<&TControl::Top, &TControl::SetTop>("Top"),
                    Property<&TControl::Width, &TControl::SetWidth>("Width"),
                    Property<&TControl::Height, &TControl::SetHeight>("Height"),
                    Property<&TControl::Align, &TControl::SetAlign>("Align").Default(alNone),
                    Property<&TControl::Color, &TControl::SetColor>("Color").Stored(&TControl::ColorStored),
                    Property<&TControl::ParentColor, &TControl::SetParentColor>("ParentColor").Default(true),
                    Property<&TControl::Font, &TControl::SetFont>("Font").Stored(&TControl::FontStored),
                    Property<&TControl::ParentFont, &TControl::SetParentFont>("ParentFont").Default(true),
                    Property<&TControl::Enabled, &TControl::SetEnabled>("Enabled").Default(true),
                    Property<&TControl::Visible, &TControl::SetVisible>("Visible").Default(true),
                    Property<&TControl::Hint, &TControl::SetHint>("Hint"),
                    Property<&TControl::ShowHint, &TControl::SetShowHint>("ShowHint").Default(false),
                    Property<&TControl::OnClick>("OnClick"));
VCL_CLASS_IMPLEMENT(TWinControl,
                    Property<&TWinControl::BorderWidth, &TWinControl::SetBorderWidth>("BorderWidth").Default(0),
                    Property<&TWinControl::TabOrder, &TWinControl::SetTabOrder>("TabOrder").Default(-1),
                    Property<&TWinControl::TabStop, &TWinControl::SetTabStop>("TabStop").Default(false));
VCL_CLASS_IMPLEMENT(TGraphicControl);
VCL_CLASS_IMPLEMENT(TCustomControl);

// --- TControl ---

void TControl::Construct(TComponent* owner) {
  TComponent::Construct(owner);
  width_ = 65;
  height_ = 17;
  visible_ = true;
  enabled_ = true;
  color_ = clWindow;
  parentColor_ = true;
  parentFont_ = true;
  font_ = TFont::Create();
  font_->OnChange = [this](TObject*) { OwnFontChanged(); };
}

void TControl::Destroy() {
  SetParent(nullptr);
  FreeAndNil(font_);
  TComponent::Destroy();
}

bool TControl::FontStored(const TObject* obj) { return !static_cast<const TControl*>(obj)->parentFont_; }
bool TControl::ColorStored(const TObject* obj) { return !static_cast<const TControl*>(obj)->parentColor_; }

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent && (parent == this || (Is<TWinControl>() && static_cast<TWinControl*>(this)->ContainsControl(parent))))
    throw rtl::EInvalidOperation(rtl::Format("Control '%s' cannot have itself as parent", {Name()}));
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* parent) {
  if (parent && parent->Is<TWinControl>()) SetParent(static_cast<TWinControl*>(parent));
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  BoundsChanged();
  if (align_ != alNone) RequestAlign();
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  RequestAlign();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  VisibleChanged();
  if (align_ != alNone) RequestAlign();
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::SetEnabled(bool enabled) { enabled_ = enabled; }

void TControl::SetText(const AnsiString& text) {
  if (text == GetText()) return;
  SetTextValue(text);
  TextChanged();
}

void TControl::OwnFontChanged() {
  if (!followingParent_) parentFont_ = false;
  FontChanged();
}

void TControl::SetParentFont(bool value) {
  if (value == parentFont_) return;
  parentFont_ = value;
  if (value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!parentFont_ || !parent_) return;
  followingParent_ = true;
  try {
    font_->Assign(parent_->font_);
  } catch (...) {
    followingParent_ = false;
    throw;
  }
  followingParent_ = false;
}

void TControl::SetColor(TColor color) {
  parentColor_ = followingParent_;
  if (color == color_) return;
  color_ = color;
  ColorChanged();
}

void TControl::SetParentColor(bool value) {
  if (value == parentColor_) return;
  parentColor_ = value;
  if (value) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (!parentColor_ || !parent_) return;
  followingParent_ = true;
  SetColor(parent_->color_);
  followingParent_ = false;
}

void TControl::RequestAlign() {
  if (parent_) parent_->Realign();
}

void TControl::Dispatch(const std::function<void()>& handler) {
  if (Application)
    Application->Dispatch(handler, this);
  else
    handler();
}

void TControl::Click() {
  if (OnClick) Dispatch([this]() { OnClick(this); });
}

void TControl::Loaded() {
  TComponent::Loaded();
  ParentFontChanged();
  ParentColorChanged();
}

// --- TWinControl ---

void TWinControl::Construct(TComponent* owner) {
  TControl::Construct(owner);
  tabOrder_ = -1;
}

void TWinControl::Destroy() {
  while (!controls_.empty()) {
    TControl* child = controls_.back();
    RemoveControl(child);
    child->Free();
  }
  TControl::Destroy();
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount())
    throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {index}));
  return controls_[index];
}

bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c; c = c->parent_)
    if (c == this) return true;
  return false;
}

void TWinControl::InsertControl(TControl* control) {
  controls_.push_back(control);
  control->parent_ = this;
  control->ParentFontChanged();
  control->ParentColorChanged();
  if (control->align_ != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* control) {
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it == controls_.end()) return;
  controls_.erase(it);
  control->parent_ = nullptr;
  if (control->align_ != alNone) Realign();
}

void TWinControl::EnableAlign() {
  if (--alignDisabled_ == 0) Realign();
}

void TWinControl::SetBorderWidth(int value) {
  if (value == borderWidth_) return;
  borderWidth_ = value;
  Realign();
}

void TWinControl::Realign() {
  if (alignDisabled_ > 0 || aligning_ || ComponentState().Contains(csLoading) ||
      ComponentState().Contains(csDestroying))
    return;
  aligning_ = true;
  try {
    AlignControls();
  } catch (...) {
    aligning_ = false;
    throw;
  }
  aligning_ = false;
}

TRect TWinControl::AlignRect() const {
  TRect r = ClientRect();
  return Rect(r.Left + borderWidth_, r.Top + borderWidth_, r.Right - borderWidth_, r.Bottom - borderWidth_);
}

void TWinControl::AlignControls() {
  TRect r = AlignRect();
  auto placed = [&](TAlign align) {
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->align_ == align && c->visible_) list.push_back(c);
    std::stable_sort(list.begin(), list.end(), [align](const TControl* a, const TControl* b) {
      switch (align) {
        case alTop: return a->top_ < b->top_;
        case alBottom: return a->top_ + a->height_ > b->top_ + b->height_;
        case alLeft: return a->left_ < b->left_;
        case alRight: return a->left_ + a->width_ > b->left_ + b->width_;
        default: return false;
      }
    });
    return list;
  };
  for (TControl* c : placed(alTop)) {
    c->SetBounds(r.Left, r.Top, r.Width(), c->height_);
    r.Top += c->height_;
  }
  for (TControl* c : placed(alBottom)) {
    c->SetBounds(r.Left, r.Bottom - c->height_, r.Width(), c->height_);
    r.Bottom -= c->height_;
  }
  for (TControl* c : placed(alLeft)) {
    c->SetBounds(r.Left, r.Top, c->width_, r.Height());
    r.Left += c->width_;
  }
  for (TControl* c : placed(alRight)) {
    c->SetBounds(r.Right - c->width_, r.Top, c->width_, r.Height());
    r.Right -= c->width_;
  }
  for (TControl* c : placed(alClient)) c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  for (TControl* c : controls_) c->ParentFontChanged();
}

void TWinControl::ColorChanged() {
  TControl::ColorChanged();
  for (TControl* c : controls_) c->ParentColorChanged();
}

void TWinControl::BoundsChanged() {
  TControl::BoundsChanged();
  Realign();
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  for (TControl* c : controls_)
    if (c->Owner() == root) proc(c);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  Realign();
}

// --- painting controls ---

void TGraphicControl::Construct(TComponent* owner) {
  TControl::Construct(owner);
  canvas_ = TCanvas::Create();
}

void TGraphicControl::Destroy() {
  TControl::Destroy();
  FreeAndNil(canvas_);
}

void TGraphicControl::Repaint() {
  canvas_->Font()->Assign(Font());
  Paint();
}

void TGraphicControl::Invalidate() {
  if (!ComponentState().Contains(csLoading) && !ComponentState().Contains(csDestroying)) Repaint();
}

void TCustomControl::Construct(TComponent* owner) {
  TWinControl::Construct(owner);
  canvas_ = TCanvas::Create();
}

void TCustomControl::Destroy() {
  TWinControl::Destroy();
  FreeAndNil(canvas_);
}

void TCustomControl::Repaint() {
  canvas_->Font()->Assign(Font());
  Paint();
}

void TCustomControl::Invalidate() {
  if (!ComponentState().Contains(csLoading) && !ComponentState().Contains(csDestroying)) Repaint();
}

}  // namespace vcl
