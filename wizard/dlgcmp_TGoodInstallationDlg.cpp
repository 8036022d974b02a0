/*
 * Sets up the success page's component with Order 10 under the after-good-install manager. Shown
 * alone, both its Proceed and Finish buttons end the page with mrOk.
 */
#include "wizard/dlgcmp_TGoodInstallationDlg.h"

#include "wizard/ordlg_GoodInstallForm.h"

namespace wizard {

VCL_CLASS_IMPLEMENT(TGoodInstallationDlg);

void TGoodInstallationDlg::Construct(vcl::TComponent* owner) {
  TBaseInstallDlg::Construct(owner);
  Order = 10;
  JoinRegistration(false, dmAfterGoodInstall);
}

vcl::TClass TGoodInstallationDlg::FormClass() { return TGoodInstallForm::StaticClass(); }

void TGoodInstallationDlg::AssignDialogProperties() {
  TBaseInstallDlg::AssignDialogProperties();
  AssignPageButtons({"ProceedBtn", "FinishBtn"});
}

void TGoodInstallationDlg::HandleEvent(engine::TInstallContainer* sender, int code, vcl::TObject* po) {
  TBaseInstallDlg::HandleEvent(sender, code, po);
  // The page runs alone only on evGoodInstall and only while no manager holds the component.
  ExecuteStandAlone(code, engine::evGoodInstall);
}

}  // namespace wizard
