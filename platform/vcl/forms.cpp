#include "vcl/forms.h"

#include "rtl/format.h"
#include "vcl/application.h"
#include "vcl/reader.h"
#include "vcl/streams.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TCustomForm, Property<&TControl::Caption, &TControl::SetCaption>("Caption"),
                    Property<&TControl::ClientWidth, &TControl::SetClientWidth>("ClientWidth").NotStored(),
                    Property<&TControl::ClientHeight, &TControl::SetClientHeight>("ClientHeight").NotStored(),
                    Property<&TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle>("BorderStyle").Default(bsSizeable),
                    Property<&TCustomForm::BorderIcons>("BorderIcons")
                        .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize}),
                    Property<&TCustomForm::Position>("Position").Default(poDesigned),
                    Property<&TCustomForm::FormStyle>("FormStyle").Default(fsNormal),
                    Property<&TCustomForm::WindowState>("WindowState").Default(wsNormal),
                    Property<&TCustomForm::Icon, &TCustomForm::SetIcon>("Icon"),
                    Property<&TCustomForm::ActiveControl, &TCustomForm::SetActiveControl>("ActiveControl"),
                    Property<&TCustomForm::PixelsPerInch>("PixelsPerInch").Default(96),
                    Property<&TCustomForm::TextHeight>("TextHeight").NotStored(),
                    Property<&TCustomForm::Scaled>("Scaled").Default(true),
                    Property<&TCustomForm::KeyPreview>("KeyPreview").Default(false),
                    Property<&TCustomForm::OnCreate>("OnCreate"),
                    Property<&TCustomForm::OnDestroy>("OnDestroy"),
                    Property<&TCustomForm::OnShow>("OnShow"),
                    Property<&TCustomForm::OnHide>("OnHide"),
                    Property<&TCustomForm::OnActivate>("OnActivate"),
                    Property<&TCustomForm::OnDeactivate>("OnDeactivate"),
                    Property<&TCustomForm::OnPaint>("OnPaint"),
                    Property<&TCustomForm::OnResize>("OnResize"),
                    Property<&TCustomForm::OnClose>("OnClose"),
                    Property<&TCustomForm::OnCloseQuery>("OnCloseQuery"));
VCL_CLASS_IMPLEMENT(TForm);

namespace {
constexpr int kCaptionHeight = 19;

int FrameWidth(TFormBorderStyle style) {
  switch (style) {
    case bsNone: return 0;
    case bsSizeable:
    case bsSizeToolWin: return 4;
    default: return 3;
  }
}
}  // namespace

void TCustomForm::Construct(TComponent* owner) {
  TCustomControl::Construct(owner);
  SetVisible(false);
  borderStyle_ = bsSizeable;
  SetBounds(Left(), Top(), 320, 240);
  SetColor(clBtnFace);
  SetParentFont(false);
  BorderIcons = {biSystemMenu, biMinimize, biMaximize};
  PixelsPerInch = TFont::PixelsPerInch;
  TextHeight = TextExtentOf(*Font(), "").cy;
  Scaled = true;
  icon_ = TIcon::Create();
  if (!createNew_ && ClassType() != TForm::StaticClass() &&
      !InitInheritedComponent(this, TForm::StaticClass()))
    throw EResNotFound(rtl::Format("Resource %s not found", {AnsiString(ClassName())}));
  if (OnCreate) Dispatch([this]() { OnCreate(this); });
}

void TCustomForm::BeforeDestruction() {
  if (OnDestroy) Dispatch([this]() { OnDestroy(this); });
  TCustomControl::BeforeDestruction();
}

void TCustomForm::Destroy() {
  TCustomControl::Destroy();
  FreeAndNil(icon_);
}

TRect TCustomForm::ClientRect() const {
  int frame = FrameWidth(borderStyle_);
  int caption = borderStyle_ == bsNone ? 0 : kCaptionHeight;
  return Rect(0, 0, Width() - 2 * frame, Height() - 2 * frame - caption);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  borderStyle_ = value;
  Realign();
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  activeControl_ = control;
  if (control) control->FreeNotification(this);
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == opRemove && component == activeControl_) activeControl_ = nullptr;
}

void TCustomForm::VisibleChanged() {
  TCustomControl::VisibleChanged();
  TNotifyEvent& event = Visible() ? OnShow : OnHide;
  if (event && !ComponentState().Contains(csLoading)) Dispatch([this, &event]() { event(this); });
}

void TCustomForm::Paint() {
  if (OnPaint) Dispatch([this]() { OnPaint(this); });
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) Dispatch([this, &canClose]() { OnCloseQuery(this, canClose); });
  return canClose;
}

void TCustomForm::Close() {
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  if (OnClose) Dispatch([this, &action]() { OnClose(this, action); });
  if (action == caNone) return;
  if (ModalResult == mrNone) ModalResult = mrCancel;
  if (Application && Application->MainForm() == this)
    Application->Terminate();  // closing the main form ends the program
  else if (action == caHide || action == caFree)
    Hide();
}

void TCustomForm::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  TCustomControl::GetChildren(proc, root);
  if (root != this) return;
  for (int i = 0; i < ComponentCount(); ++i)
    if (!Components(i)->HasParent()) proc(Components(i));
}

TCustomForm* GetParentForm(TControl* control) {
  while (control && control->Parent()) control = control->Parent();
  return control && control->Is<TCustomForm>() ? static_cast<TCustomForm*>(control) : nullptr;
}

}  // namespace vcl
