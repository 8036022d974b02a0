/*
 * Binds the program-folder page to a shortcut group held as the component's Container. The
 * published "Container" property goes through GetShellLinkGroup and SetShellLinkGroup, so reading
 * a container of another type raises. Construct starts with the main link group. ShowDialog
 * refuses to run without a group, and the page runs alone on evLinkGroupInstall.
 */
#include "wizard/dlgcmp_TSelectFolder.h"

#include "rtl/format.h"
#include "translator/routines_Translator.h"
#include "wizard/ordlg_SelectFolder.h"

namespace wizard {

// Republishes Container with the shortcut-group accessors instead of the base ones.
VCL_CLASS_IMPLEMENT(TSelectFolderDlg,
                    vcl::Property<&TSelectFolderDlg::GetShellLinkGroup, &TSelectFolderDlg::SetShellLinkGroup>(
                        "Container"));

void TSelectFolderDlg::Construct(vcl::TComponent* owner) {
  TBaseInstallDlg::Construct(owner);
  Order = 60;
  SetShellLinkGroup(engine::MainLinkGroup);
  JoinRegistration(false, dmBeforeInstall);
}

vcl::TClass TSelectFolderDlg::FormClass() { return TSelectFolderForm::StaticClass(); }

engine::TCustomShellLinkGroup* TSelectFolderDlg::GetShellLinkGroup() const {
  // An empty container gives none rather than an error; ShowDialog turns that case into an
  // exception.
  if (!Container()) return nullptr;
  if (!Container()->Is<engine::TCustomShellLinkGroup>())
    throw rtl::Exception(
        rtl::Format(translator::TranslateString("The container for %s must be a TCustomShellLinkGroup"), {Name()}));
  return static_cast<engine::TCustomShellLinkGroup*>(Container());
}

void TSelectFolderDlg::SetShellLinkGroup(engine::TCustomShellLinkGroup* value) { SetContainer(value); }

bool TSelectFolderDlg::ShowDialog() {
  if (!GetShellLinkGroup())
    throw rtl::Exception(
        rtl::Format(translator::TranslateString("Cannot run this dialog %s with a blank Container property"), {Name()}));
  return TBaseInstallDlg::ShowDialog();
}

void TSelectFolderDlg::AssignDialogProperties() {
  TBaseInstallDlg::AssignDialogProperties();
  AssignPageButtons({"ProceedBtn"});
  auto* page = Form()->As<TSelectFolderForm>();
  page->Prepare();
  // Back is hidden once more after Prepare, because Prepare runs after AssignPageButtons has set
  // the buttons; Control may return none.
  if (vcl::TControl* back = page->Control("BackBtn")) back->SetVisible(false);
}

void TSelectFolderDlg::HandleEvent(engine::TInstallContainer* sender, int code, vcl::TObject* po) {
  TBaseInstallDlg::HandleEvent(sender, code, po);
  ExecuteStandAlone(code, engine::evLinkGroupInstall);
}

}  // namespace wizard
