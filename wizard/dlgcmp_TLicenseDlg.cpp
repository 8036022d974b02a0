/*
 * Holds the licence text in its own string list and copies it into the licence page. The page
 * takes Order 20 under the before-install manager and runs alone on evShowLicense.
 */
#include "wizard/dlgcmp_TLicenseDlg.h"

#include "vcl/com_ctrls.h"
#include "wizard/ordlg_License.h"

namespace wizard {

VCL_CLASS_IMPLEMENT(TLicenseDlg,
                    vcl::Property<&TLicenseDlg::LicenseAgreement, &TLicenseDlg::SetLicenseAgreement>("LicenseAgreement"));

void TLicenseDlg::Construct(vcl::TComponent* owner) {
  TBaseInstallDlg::Construct(owner);
  // SetLicenseAgreement copies into this list, so it must exist before anything streams the
  // property.
  licenseAgreement_ = vcl::TStringList::Create();
  Order = 20;
  JoinRegistration(false, dmBeforeInstall);
}

void TLicenseDlg::Destroy() {
  vcl::FreeAndNil(licenseAgreement_);
  TBaseInstallDlg::Destroy();
}

vcl::TClass TLicenseDlg::FormClass() { return TLicenseForm::StaticClass(); }

void TLicenseDlg::AssignDialogProperties() {
  TBaseInstallDlg::AssignDialogProperties();
  AssignPageButtons({"ProceedBtn"});
  // The text is copied after the base settings and buttons. The stand-alone page's Proceed ends it
  // with mrOk.
  Form()->FindComponent("Agreement")->As<vcl::TRichEdit>()->Lines()->Assign(licenseAgreement_);
}

void TLicenseDlg::HandleEvent(engine::TInstallContainer* sender, int code, vcl::TObject* po) {
  TBaseInstallDlg::HandleEvent(sender, code, po);
  ExecuteStandAlone(code, engine::evShowLicense);
}

}  // namespace wizard
