/*
 * Sets up the page that ends a failed installation: it gets Order 10, joins the page list under
 * the install's after-bad-install manager, hides Back, and makes Proceed and Finish close the page
 * with mrOk.
 */
#include "wizard/dlgcmp_TBadInstallationDlg.h"

#include "wizard/ordlg_BadInstallForm.h"

namespace wizard {

VCL_CLASS_IMPLEMENT(TBadInstallationDlg);

void TBadInstallationDlg::Construct(vcl::TComponent* owner) {
  TBaseInstallDlg::Construct(owner);
  Order = 10;
  JoinRegistration(false, dmAfterBadInstall);
}

vcl::TClass TBadInstallationDlg::FormClass() { return TBadInstallForm::StaticClass(); }

void TBadInstallationDlg::AssignDialogProperties() {
  TBaseInstallDlg::AssignDialogProperties();
  AssignPageButtons({"ProceedBtn", "FinishBtn"});
}

void TBadInstallationDlg::HandleEvent(engine::TInstallContainer* sender, int code, vcl::TObject* po) {
  TBaseInstallDlg::HandleEvent(sender, code, po);
  ExecuteStandAlone(code, engine::evBadInstall);
}

}  // namespace wizard
