/*
 * Implements forms and the screen object that lists them. Each form adds itself to the Screen list
 * in Construct and removes itself in Destroy. Messages posted to the application loop use that
 * list, through Alive, to check that a form still exists before touching it. Showing a top-level
 * form places it, tells the display, fires OnShow, may save a screenshot and posts its activation;
 * activation moves Screen's active-form pointer and fires OnDeactivate and OnActivate. Closing
 * runs OnCloseQuery then OnClose, and ShowModal pumps the application's messages itself until a
 * modal result is accepted or the application terminates.
 */
#include "vcl/forms.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "rtl/format.h"
#include "rtl/strings.h"
#include "vcl/application.h"
#include "vcl/display.h"
#include "vcl/reader.h"
#include "vcl/script_actions.h"
#include "vcl/streams.h"
#include "win/script.h"
#include "win/system_info.h"

namespace vcl {

// The defaults given here match what Construct sets (bsSizeable, the three border icons, 96 pixels
// per inch, Scaled), so a form left at those values need not store them; ClientWidth, ClientHeight
// and TextHeight are marked NotStored.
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
VCL_CLASS_IMPLEMENT(TScreen);

// Starts as nullptr, and every use in this file checks it first.
TScreen* Screen = nullptr;

namespace {
// A fixed metric shared by ClientRect and CaptionHeight, used whether or not a display is active.
constexpr int kCaptionHeight = 19;

// Frame thickness on each side, so a sizeable form loses 2 * 4 = 8 pixels of width and of height
// to its frame.
int FrameWidth(TFormBorderStyle style) {
  switch (style) {
    case bsNone: return 0;
    case bsSizeable:
    case bsSizeToolWin: return 4;
    default: return 3;
  }
}

// Posted messages run later, when the form may already be freed, so they test membership in the
// screen's list before touching it.
bool Alive(TCustomForm* form) { return Screen && Screen->HasForm(form); }

// Every showing of a form leaves a picture of its own in the screenshot folder:
// NAME, or the first of NAME-2, NAME-3, ... not taken yet (by this program or
// another of the run).
void SaveShowing(TCustomForm* form) {
  const char* dir = std::getenv("TAMBERLY_SCREENSHOTS");
  // An unset or empty variable turns screenshots off.
  if (!dir || !*dir) return;
  // An unnamed form is saved under its class name.
  AnsiString name = form->Name().empty() ? AnsiString(form->ClassName()) : form->Name();
  AnsiString shown = name;
  // The suffix is always added to the base name, so suffixes never pile up: with NAME.png and
  // NAME-2.png present, the loop tries NAME-2, then NAME-3, and saves NAME-3.
  for (int n = 2; std::filesystem::exists(std::string(dir) + "/" + shown + ".png"); ++n)
    shown = name + "-" + std::to_string(n);
  SaveScreenshot(form, shown);
}
}  // namespace

// Without an Application nothing is posted and activating_ is left alone.
void TCustomForm::PostActivation(TCustomForm* form) {
  if (!Application) return;
  // Recorded at once so that FormInFront reports this form before the posted message runs.
  if (Screen) Screen->activating_ = form;
  Application->PostMessage([form]() {
    if (!Alive(form)) return;
    // Cleared only if no later PostActivation has replaced it in the meantime.
    if (Screen->activating_ == form) Screen->activating_ = nullptr;
    // A form hidden before the message ran is not activated.
    if (form->Visible()) form->Activate();
  });
}

// The defaults are set before the definition is read, so the definition can override them, and
// OnCreate fires last, so it sees the loaded values.
void TCustomForm::Construct(TComponent* owner) {
  TCustomControl::Construct(owner);
  SetVisible(false);
  borderStyle_ = bsSizeable;
  SetBounds(Left(), Top(), 320, 240);
  SetColor(clBtnFace);
  SetParentFont(false);
  BorderIcons = {biSystemMenu, biMinimize, biMaximize};
  PixelsPerInch = TFont::PixelsPerInch;
  // TextHeight is the height of an empty string in the form's font.
  TextHeight = TextExtentOf(*Font(), "").cy;
  Scaled = true;
  icon_ = TIcon::Create();
  if (Screen) Screen->forms_.push_back(this);
  // Only classes derived below TForm read a definition; TForm itself and forms made by CreateNew
  // skip it.
  if (!createNew_ && ClassType() != TForm::StaticClass() &&
      !InitInheritedComponent(this, TForm::StaticClass()))
    throw EResNotFound(rtl::Format("Resource %s not found", {AnsiString(ClassName())}));
  if (OnCreate) Dispatch([this]() { OnCreate(this); });
}

void TCustomForm::BeforeDestruction() {
  // OnDestroy fires before the base class's teardown, while the form's components still exist.
  if (OnDestroy) Dispatch([this]() { OnDestroy(this); });
  TCustomControl::BeforeDestruction();
}

void TCustomForm::Destroy() {
  // The display is told first, so it stops showing a form that is still marked visible.
  if (Visible()) display::FormHidden(this);
  TCustomControl::Destroy();
  FreeAndNil(icon_);
  // Clearing these pointers keeps ActiveForm and FormInFront from returning the freed form.
  if (Screen) {
    std::erase(Screen->forms_, this);
    if (Screen->activeForm_ == this) Screen->activeForm_ = nullptr;
    if (Screen->activating_ == this) Screen->activating_ = nullptr;
  }
}

// Example: a sizeable 320x240 form has a frame of 4 and a caption of 19, giving a client area of
// 312 x 213.
TRect TCustomForm::ClientRect() const {
  if (Parent()) return Rect(0, 0, Width(), Height());  // embedded: no frame, no caption
  int frame = FrameWidth(borderStyle_);
  int caption = borderStyle_ == bsNone ? 0 : kCaptionHeight;
  return Rect(0, 0, Width() - 2 * frame, Height() - 2 * frame - caption);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  borderStyle_ = value;
  // Realign lays the children out again against the client rectangle of the new border style.
  Realign();
}

void TCustomForm::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // A form with a Parent is a child control and takes none of the frame styles below.
  if (Parent()) return;
  switch (borderStyle_) {
    case bsNone: params.Style |= win::WS_POPUP; break;
    case bsSingle:
    case bsToolWindow: params.Style |= win::WS_CAPTION | win::WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: params.Style |= win::WS_CAPTION | win::WS_THICKFRAME; break;
    case bsDialog:
      params.Style |= win::WS_POPUP | win::WS_CAPTION;
      params.ExStyle |= win::WS_EX_DLGMODALFRAME;
      break;
  }
  if (borderStyle_ != bsNone && BorderIcons.Contains(biSystemMenu)) {
    params.Style |= win::WS_SYSMENU;
    // A dialog never gets minimize or maximize boxes, whatever BorderIcons holds.
    if (borderStyle_ != bsDialog && BorderIcons.Contains(biMinimize)) params.Style |= win::WS_MINIMIZEBOX;
    if (borderStyle_ != bsDialog && BorderIcons.Contains(biMaximize)) params.Style |= win::WS_MAXIMIZEBOX;
    // The help button, like the other icons, needs biSystemMenu.
    if (BorderIcons.Contains(biHelp)) params.ExStyle |= win::WS_EX_CONTEXTHELP;
  }
  if (FormStyle == fsStayOnTop) params.ExStyle |= win::WS_EX_TOPMOST;
}

void TCustomForm::BoundsChanged() {
  TCustomControl::BoundsChanged();
  // Moves do not fire OnResize. The size is still recorded while loading, so only a later change
  // to a different size fires the event.
  if (Width() == resizedWidth_ && Height() == resizedHeight_) return;
  resizedWidth_ = Width();
  resizedHeight_ = Height();
  if (OnResize && !ComponentState().Contains(csLoading)) Dispatch([this]() { OnResize(this); });
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  activeControl_ = control;
  // FreeNotification makes Notification clear activeControl_ when that control is destroyed.
  if (control) control->FreeNotification(this);
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == opRemove && component == activeControl_) activeControl_ = nullptr;
}

void TCustomForm::VisibleChanged() {
  TCustomControl::VisibleChanged();
  // Properties set while the definition loads do not show the form.
  if (ComponentState().Contains(csLoading)) return;
  if (Visible()) {
    if (!Parent() && (Position == poScreenCenter || Position == poDesktopCenter) && Screen)
      SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(), Height());
    // This comes after centering, so a maximized form fills the screen even when it is also
    // centered.
    if (!Parent() && WindowState == wsMaximized && Screen) SetBounds(0, 0, Screen->Width(), Screen->Height());
    // Handle() is called so the window exists before the display is told of it.
    Handle();
    display::FormShown(this);
    if (OnShow) Dispatch([this]() { OnShow(this); });
    if (!Visible()) return;  // OnShow closed it again
    SaveShowing(this);
    // A window shown on its own becomes the active one, and takes the keys.
    if (!Parent()) PostActivation(this);
  } else {
    display::FormHidden(this);
    if (OnHide) Dispatch([this]() { OnHide(this); });
  }
}

void TCustomForm::Activate() {
  // Activating the form that is already active fires nothing.
  if (!Screen || Screen->activeForm_ == this) return;
  TCustomForm* previous = Screen->activeForm_;
  // The pointer moves before the events fire, so both handlers already see this form as Screen's
  // active form.
  Screen->activeForm_ = this;
  if (previous && previous->OnDeactivate) previous->Dispatch([previous]() { previous->OnDeactivate(previous); });
  if (OnActivate) Dispatch([this]() { OnActivate(this); });
}

void TCustomForm::Paint() {
  if (OnPaint) Dispatch([this]() { OnPaint(this); });
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  // The handler gets canClose by reference and can set it to false to veto.
  if (OnCloseQuery) Dispatch([this, &canClose]() { OnCloseQuery(this, canClose); });
  return canClose;
}

void TCustomForm::Close() {
  // A modal form only sets its result here; the ShowModal loop then asks OnCloseQuery and OnClose
  // through CloseModal.
  if (modal_) {
    ModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  if (OnClose) Dispatch([this, &action]() { OnClose(this, action); });
  if (action == caNone) return;
  if (ModalResult == mrNone) ModalResult = mrCancel;
  // Closing the main form terminates the application for every action except caNone.
  if (Application && Application->MainForm() == this) {
    Application->Terminate();  // closing the main form ends the program
  } else if (action == caMinimize) {
    WindowState = wsMinimized;
  } else {
    Hide();
    // The free is posted rather than done here, because Close may still be running inside the
    // form's own handlers; Alive skips it if the form was freed before the message ran.
    if (action == caFree && Application)
      Application->PostMessage([this]() {
        if (Alive(this)) Free();
      });
  }
}

bool TCustomForm::CloseModal() {
  if (!CloseQuery()) {
    // A veto resets the result, so the modal loop keeps waiting for a new one.
    ModalResult = mrNone;
    return false;
  }
  TCloseAction action = caHide;
  if (OnClose) Dispatch([this, &action]() { OnClose(this, action); });
  if (action == caNone) ModalResult = mrNone;
  return action != caNone;
}

TModalResult TCustomForm::ShowModal() {
  if (Visible() || !Enabled()) throw rtl::EInvalidOperation("Cannot make a visible window modal");
  if (!Application) throw rtl::EInvalidOperation("Cannot show a modal form without the application");
  // Taken before Show, because showing posts this form's own activation.
  TCustomForm* previous = Screen ? Screen->FormInFront() : nullptr;  // the form to return to
  modal_ = true;
  ModalResult = mrNone;
  // Runs on both the normal and the exception path, so the form never stays shown or marked modal.
  auto end = [this]() {
    modal_ = false;
    Hide();
  };
  try {
    Show();
    for (;;) {
      // Termination is checked before the result, so a terminated application always gives
      // mrCancel.
      if (Application->Terminated()) {
        ModalResult = mrCancel;
        break;
      }
      // A result set by a handler is checked before the next message is handled.
      if (ModalResult != mrNone && CloseModal()) break;
      // When HandleMessage reports no message and no result is set, nothing will ever close the
      // form, so the loop fails instead of waiting forever.
      if (!Application->HandleMessage() && ModalResult == mrNone)
        throw win::EScriptError(NoScriptedActionMessage(this));
    }
  } catch (...) {
    end();
    throw;
  }
  end();
  if (Screen && Screen->activeForm_ == this) Screen->activeForm_ = nullptr;
  // The earlier form gets activation back only if it still exists and is still shown.
  if (previous && Alive(previous) && previous->Visible()) PostActivation(previous);
  return ModalResult;
}

void TCustomForm::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  TCustomControl::GetChildren(proc, root);
  // Only when this form is the root are its non-visual owned components, which have no Parent,
  // streamed as well.
  if (root != this) return;
  for (int i = 0; i < ComponentCount(); ++i)
    if (!Components(i)->HasParent()) proc(Components(i));
}

int CaptionHeight() { return kCaptionHeight; }

// Embedded forms count as controls: a control on a form placed in a panel of the main form yields
// the main form.
TCustomForm* GetParentForm(TControl* control) {
  while (control && control->Parent()) control = control->Parent();
  return control && control->Is<TCustomForm>() ? static_cast<TCustomForm*>(control) : nullptr;
}

// --- TScreen ---

// The display's screen when there is one, else the machine profile's.
int TScreen::Width() const { return display::Active() ? display::ScreenSize().cx : win::GetScreenWidth(); }
int TScreen::Height() const { return display::Active() ? display::ScreenSize().cy : win::GetScreenHeight(); }

// The display is told so that it redraws the cursor.
void TScreen::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  display::CursorChanged();
}

bool TScreen::HasForm(const TCustomForm* form) const {
  return std::find(forms_.begin(), forms_.end(), form) != forms_.end();
}

// The first matching form that is showing wins; otherwise the first match in the order the forms
// were made.
TCustomForm* TScreen::FindForm(const AnsiString& name) const {
  TCustomForm* found = nullptr;
  for (TCustomForm* form : forms_)
    if (rtl::SameText(form->Name(), name)) {
      if (form->Showing()) return form;
      if (!found) found = form;
    }
  return found;
}

// Without a Screen it saves crDefault and changes nothing.
ScreenCursorScope::ScreenCursorScope(TCursor cursor) : saved_(Screen ? Screen->Cursor() : crDefault) {
  if (Screen) Screen->SetCursor(cursor);
}

void ScreenCursorScope::Restore() {
  // restored_ makes a Restore called before the destructor the only one that sets the cursor.
  if (restored_ || !Screen) return;
  restored_ = true;
  Screen->SetCursor(saved_);
}

}  // namespace vcl
