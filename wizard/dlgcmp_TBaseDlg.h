// The wizard's framework: the registration lists of page and progress forms, the
// dialog components that customise a page and tie it to a dialog manager, the
// dialog managers that turn the install driver's broadcasts into windows, and the
// two form bases: TBaseInstallForm (a page: a borderless child of the wizard frame,
// or, owned by anything else, a stand-alone modal dialog) and TBaseDuringCopyForm
// (a progress form shown without a modal loop).
#pragma once
#include <memory>
#include <vector>

#include "engine/cmp_TInstallObject.h"
#include "vcl/picture.h"

namespace wizard {

using rtl::AnsiString;

class TCustomBaseInstallDlg;
class TDialogManager;
class TBaseFormContainer;

VCL_ENUM(TManagerType, dmBeforeInstall, dmAfterGoodInstall, dmAfterBadInstall, dmDuringCopyFiles, dmChangeDisk,
         dmReboot)
// A 3 x 3 grid of the screen: the value modulo 3 is the column (left, centre,
// right), the value divided by 3 the row (centre, bottom, top).
VCL_ENUM(TTamberlyDialogPosition, tdpCenterLeft, tdpCenter, tdpCenterRight, tdpBottomLeft, tdpBottomCenter,
         tdpBottomRight, tdpTopLeft, tdpTopCenter, tdpTopRight)

// One registration: a form class and the dialog component that customises its
// form, or none.
struct TBIFEntry {
  vcl::TClass FormClass;
  TCustomBaseInstallDlg* Dialog;
};
using TBIFList = std::vector<std::unique_ptr<TBIFEntry>>;
using TDCFEntry = TBIFEntry;
using TDCFList = TBIFList;

extern TBIFList* BIFList;          // page forms, in registration order
extern TDCFList* DCFList;          // progress forms
extern TBIFList* ChangeDiskForms;  // nothing in this program adds to it
// The manager whose frame or change-disk form is being shown; empty otherwise.
extern TDialogManager* CurrentDialogManager;

// Creates the three lists when missing; StopDialogRegistration frees them, and an
// unregistration after it does nothing.
void StartDialogRegistration();
void StopDialogRegistration();

TBIFEntry* RegisterBIF(vcl::TClass formClass, TCustomBaseInstallDlg* dialog);
int BIFCount();
// Raises (Exception) without a list, for an index outside it, or a missing entry.
TBIFEntry* GetBIF(int index);
void UnregisterBIF(TBIFEntry* entry);
TDCFEntry* RegisterDCF(vcl::TClass formClass, TCustomBaseInstallDlg* dialog);
void UnregisterDCF(TDCFEntry* entry);

// The first dialog manager of that type in creation order whose Container is
// TheInstall, or none.
TDialogManager* FindDialogManager(TManagerType type);

// The placement rule of the grid for a window of width x height on the screen;
// caption is the caption height. cx and cy are truncated toward zero, or, with
// roundHalfEven, rounded to the nearest integer with halves to the even one. A
// position outside the grid leaves left and top as they are.
void ApplyDialogPosition(int position, int dx, int dy, int width, int height, int screenWidth, int screenHeight,
                         int caption, bool roundHalfEven, int& left, int& top);

// True when there is no driver or its QueryUserAbort confirms the cancel.
bool ConfirmUserAbort();

// Picture takes a copy of the driver's DialogThemeBitmap (nothing without either).
void LoadDefaultThemeBitmap(vcl::TPicture* picture);

// Fills the pictures of form's stored controls that are still empty from the
// program's bitmaps: the Cancel button's two-state glyph and the progress and
// status pictures.
void LoadStoredPictures(vcl::TComponent* form);

// --- dialog components ---

class TCustomBaseInstallDlg : public engine::TInstallObject {
  VCL_CLASS(TCustomBaseInstallDlg, engine::TInstallObject)
public:
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;
  void ContainerDestroying(engine::TInstallContainer* dying) override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  int RegisteredType() override { return engine::rtDialog; }
  void Retranslate() override { Translate(); }

  TDialogManager* DialogManager() const { return dialogManager_; }
  virtual void SetDialogManager(TDialogManager* value);
  vcl::TPicture* ThemeBitmap() const { return themeBitmap_; }
  virtual void SetThemeBitmap(vcl::TPicture* value);
  // Font and texts of Form with the component's settings.
  virtual void Translate();
  // Hands the settings to Form, then translates it; Exception without a Form.
  virtual void AssignDialogProperties();
  // The page alone: the execute events around ShowDialog; EAbort gives False.
  virtual bool Execute();
  // Form made, given the settings and shown modally; EAIUserAbort unless mrOk.
  virtual bool ShowDialog();
  virtual vcl::TClass FormClass() = 0;
  virtual bool CanShow() { return true; }

  // Fills picture with ThemeBitmap, or with the driver's picture while it is empty.
  void AssignThemeBitmap(vcl::TPicture* picture);
  // The live page or progress form; it is cleared when that form is freed.
  vcl::TForm* Form() const { return form_; }
  void SetForm(vcl::TForm* form);
  // AutoSetFont, AutoTranslate, Container, OverrideMainTranslator and
  // TranslateIntoLanguage onto form.
  void AssignTranslationSettings(engine::TBaseTamberlyForm* form);

  bool AutoSetFont;
  bool AutoTranslate;
  translator::TVornLanguage CurrentLanguage;
  int Height;
  TTamberlyDialogPosition Position;
  bool OverrideMainTranslator;
  int RelativeLeftOffset;
  int RelativeTopOffset;
  translator::TVornLanguage TranslateIntoLanguage;
  int Width;
  vcl::TNotifyEvent OnAfterExecute;
  vcl::TNotifyEvent OnBeforeExecute;

protected:
  // The registration of the component's form (progress: in DCFList) and the first
  // manager of type, taken without AddDialog.
  void JoinRegistration(bool progress, TManagerType type);
  // Execute when there is no manager and code is the component's own event.
  void ExecuteStandAlone(int code, int standAloneEvent);
  // A stand-alone page's buttons: Back hidden, the named buttons end it with mrOk;
  // and the page's picture.
  void AssignPageButtons(std::initializer_list<const char*> okButtons);

private:
  // Watches the manager, whose destruction leaves the component without one.
  void StoreDialogManager(TDialogManager* value);
  TDialogManager* dialogManager_;
  vcl::TPicture* themeBitmap_;
  vcl::TForm* form_;
  TBIFEntry* entry_;
  bool progressEntry_;
};

// Publishes the page components' settings.
class TBaseInstallDlg : public TCustomBaseInstallDlg {
  VCL_CLASS(TBaseInstallDlg, TCustomBaseInstallDlg)
};

// --- forms ---

// A wizard page. Owned by a form (the frame) it is a borderless child window that
// the frame shows and moves through; owned by anything else it is a modal dialog
// that its buttons end through their modal results.
class TBaseInstallForm : public engine::TBaseTamberlyForm {
  VCL_CLASS(TBaseInstallForm, engine::TBaseTamberlyForm)
  VCL_PUBLISHED_METHODS(TBaseInstallForm)
public:
  void Loaded() override;

  virtual bool IsFirstPage();
  virtual bool IsLastPage();
  virtual void LeavingPage() {}
  virtual void CancelNoConfirm();
  virtual void Next();
  virtual void Previous();
  virtual void ActivatePage();
  virtual bool Skip() { return false; }
  virtual void Cancel();

  // The frame that owns the page, or none.
  TBaseFormContainer* Frame() const;
  vcl::TControl* Control(const AnsiString& name) const;

  // The buttons' and the stored events' handlers.
  void FormCreate(vcl::TObject* Sender);
  void BackBtnClick(vcl::TObject* Sender);
  void ProceedBtnClick(vcl::TObject* Sender);
  void CancelBtnClick(vcl::TObject* Sender);
  // The final pages' OnClose: their close box counts as Finish.
  void FinalPageClose(vcl::TObject* Sender, vcl::TCloseAction& Action);

  // Prepare of the informing pages: Back only after a shown page, focus on Next.
  void PrepareInformationPage();
  // Prepare of the final pages: Finish in place of Next on the last page.
  void PrepareFinalPage();
  // A page class's own construction: its Order and the manager of its type.
  void SetPageDefaults(int order, TManagerType type);

  TCustomBaseInstallDlg* DC;
  TDialogManager* DM;
  int Order;
  engine::TDiskParameter* DiskParameter;  // the request a change-disk form answers

protected:
  void CreateParams(vcl::TCreateParams& params) override;

private:
  bool OwnedByForm() const;
  void FocusIfShown(const AnsiString& name);
};

// A progress form, shown without a modal loop while files are copied.
class TBaseDuringCopyForm : public engine::TBaseTamberlyForm {
  VCL_CLASS(TBaseDuringCopyForm, engine::TBaseTamberlyForm)
public:
  // When confirmed: the shared archive component and the download stop.
  virtual void CancelCopy();
  virtual void UpdateStatus(engine::TFileStatusParameter* /*fileStatus*/,
                            engine::TDownloadStatusParameter* /*downloadStatus*/) {}

  TDialogManager* DM;
};

// --- the dialog manager ---

class TDialogManager : public engine::TInstallObject {
  VCL_CLASS(TDialogManager, engine::TInstallObject)
public:
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;
  void ContainerDestroying(engine::TInstallContainer* dying) override;
  void HandleEvent(engine::TInstallContainer* sender, int code, vcl::TObject* po) override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  int RegisteredType() override { return engine::rtDialog; }

  // The wizard frame with this manager's pages; EAIUserAbort when cancelled.
  virtual void ShowDialogs();
  // po: the list of the install file and its TDiskParameter.
  virtual void ShowChangeDisk(vcl::TObject* po);
  virtual void AddDialog(TCustomBaseInstallDlg* dialog);
  virtual void RemoveDialog(TCustomBaseInstallDlg* dialog);

  void ShowDuringCopyForms();
  void UpdateDuringCopyForms(engine::TFileStatusParameter* fileStatus,
                             engine::TDownloadStatusParameter* downloadStatus);
  // Closes and frees the progress forms; their components lose their Form.
  void CloseDuringCopyForms();
  // Gives the dialog's Form the bounds of the placement rule (rounded).
  void PlaceDialogForm(TCustomBaseInstallDlg* dialog);

  int ProgressFormCount() const { return static_cast<int>(progressForms_.size()); }
  TBaseDuringCopyForm* ProgressForms(int index) const { return progressForms_.at(index); }
  int DialogCount() const { return static_cast<int>(dialogs_.size()); }

  int Height;
  TManagerType ManagerType;
  TTamberlyDialogPosition Position;
  int RelativeLeftOffset;
  int RelativeTopOffset;
  int Width;

private:
  std::vector<TBaseDuringCopyForm*> progressForms_;
  std::vector<TCustomBaseInstallDlg*> dialogs_;
};

}  // namespace wizard
