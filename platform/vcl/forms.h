// Forms. A form class's Construct reads the form's definition (the resources
// named after its class and its ancestors below TForm) and then fires OnCreate;
// a derived class's own construction steps come after it. CreateNew makes a form
// without reading any definition. Showing a form comes with the windowing layer.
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
  void Close();
  bool CloseQuery();

  TNotifyEvent OnCreate, OnDestroy, OnShow, OnHide, OnActivate, OnDeactivate, OnPaint, OnResize;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
  void Notification(TComponent* component, TOperation operation) override;

protected:
  void VisibleChanged() override;
  void Paint() override;

private:
  bool createNew_;
  TFormBorderStyle borderStyle_;
  TIcon* icon_;
  TWinControl* activeControl_;
};

class TForm : public TCustomForm {
  VCL_CLASS(TForm, TCustomForm)
};

// The form a control is on: the form at the top of its parents, or nil.
TCustomForm* GetParentForm(TControl* control);

}  // namespace vcl
