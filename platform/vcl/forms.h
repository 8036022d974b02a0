// Forms. A form class's Construct reads the form's definition (the resources
// named after its class and its ancestors below TForm) and then fires OnCreate;
// a derived class's own construction steps come after it. CreateNew makes a form
// without reading any definition. A shown form is shown by the display (when there
// is one); a form with a Parent is a borderless child of that control. With
// TAMBERLY_SCREENSHOTS set, a form is saved as a picture at each showing.
#pragma once
#include "vcl/ext_ctrls.h"

namespace vcl {

VCL_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = TSet<TBorderIcon>;
VCL_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter)
VCL_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
VCL_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
VCL_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)

using TCloseEvent = TEvent<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose)>;

class TCustomForm : public TCustomControl {
  VCL_CLASS(TCustomForm, TCustomControl)
public:
  // Reads the definition (EResNotFound "Resource %s not found" for a class below
  // TForm that has none), then OnCreate.
  void Construct(TComponent* owner) override;
  void BeforeDestruction() override;  // OnDestroy
  void Destroy() override;

  // A form of class T without its definition.
  template <class T> static T* CreateNew(TComponent* owner) {
    T* form = new T();
    form->createNew_ = true;
    return ConstructObject(form, owner);
  }

  // The client area lies inside the frame and below the caption bar (fixed
  // metrics without a display).
  TRect ClientRect() const override;
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle value);
  TBorderIcons BorderIcons;
  TPosition Position;
  TFormStyle FormStyle;
  TWindowState WindowState;
  TIcon* Icon() const { return icon_; }
  void SetIcon(TIcon* icon) { icon_->Assign(icon); }
  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* control);
  int PixelsPerInch;
  int TextHeight;
  bool Scaled;
  bool KeyPreview;
  TModalResult ModalResult;

  // Asks OnCloseQuery, then OnClose; the action decides whether the form hides.
  // A modal form only takes mrCancel as its result: its loop closes it.
  void Close();
  bool CloseQuery();
  // Shows the form and runs a loop until ModalResult is set (and OnCloseQuery and
  // OnClose let the form close) or the application terminates (mrCancel); hides
  // it and answers the result. EInvalidOperation for a shown or disabled form.
  // Headless, a modal form with nothing left in the script to close it fails at
  // once with win::EScriptError naming the form.
  TModalResult ShowModal();
  bool Modal() const { return modal_; }
  // Makes the form the active one, firing OnActivate (and the previous one's
  // OnDeactivate).
  void Activate();

  TNotifyEvent OnCreate, OnDestroy, OnShow, OnHide, OnActivate, OnDeactivate, OnPaint, OnResize;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
  void Notification(TComponent* component, TOperation operation) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void BoundsChanged() override;  // OnResize when the size changed
  void VisibleChanged() override;
  void Paint() override;

private:
  bool CloseModal();  // with a modal result set: whether the form may close
  // Activates form from the loop, as the system does once a form has come up.
  static void PostActivation(TCustomForm* form);
  bool createNew_;
  bool modal_;
  int resizedWidth_, resizedHeight_;  // the size OnResize last saw
  TFormBorderStyle borderStyle_;
  TIcon* icon_;
  TWinControl* activeControl_;
};

class TForm : public TCustomForm {
  VCL_CLASS(TForm, TCustomForm)
};

// The height of a form's caption bar (SM_CYCAPTION).
int CaptionHeight();

// The form a control is on: the form at the top of its parents, or nil.
TCustomForm* GetParentForm(TControl* control);

// The screen: its size (the machine profile's), the cursor, and the forms.
class TScreen : public TComponent {
  VCL_CLASS(TScreen, TComponent)
public:
  int Width() const;
  int Height() const;
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);  // crHourGlass shows the hourglass over every form
  int FormCount() const { return static_cast<int>(forms_.size()); }
  TCustomForm* Forms(int index) const { return forms_.at(index); }
  // Whether form is still one of the forms (a posted message may outlive it).
  bool HasForm(const TCustomForm* form) const;
  // The form of that name (without case), a shown one first, or nil.
  TCustomForm* FindForm(const AnsiString& name) const;
  TCustomForm* ActiveForm() const { return activeForm_; }
  // The active form, or the one whose activation is still posted (a modal prompt
  // closed just before).
  TCustomForm* FormInFront() const { return activeForm_ ? activeForm_ : activating_; }

private:
  friend class TCustomForm;
  std::vector<TCustomForm*> forms_;
  TCustomForm* activeForm_;
  TCustomForm* activating_;  // posted to become the active form
  TCursor cursor_;
};

// The one screen object, made at the library's start-up.
extern TScreen* Screen;

// Shows a cursor on the screen while it lives (the hourglass during a long step),
// then the cursor shown before it.
class ScreenCursorScope {
public:
  explicit ScreenCursorScope(TCursor cursor);
  ~ScreenCursorScope() { Restore(); }
  ScreenCursorScope(const ScreenCursorScope&) = delete;
  ScreenCursorScope& operator=(const ScreenCursorScope&) = delete;
  // Shows the cursor from before at once.
  void Restore();

private:
  TCursor saved_;
  bool restored_ = false;
};

}  // namespace vcl
