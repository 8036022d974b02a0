// The licence page's dialog component: the agreement's text, and the page it puts
// into the before-install wizard (or shows alone on evShowLicense).
#pragma once
#include "vcl/string_list.h"
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

class TLicenseDlg : public TBaseInstallDlg {
  VCL_CLASS(TLicenseDlg, TBaseInstallDlg)
public:
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;
  vcl::TClass FormClass() override;
  void AssignDialogProperties() override;
  void HandleEvent(engine::TInstallContainer* sender, int code, vcl::TObject* po) override;

  vcl::TStrings* LicenseAgreement() const { return licenseAgreement_; }
  void SetLicenseAgreement(vcl::TStrings* value) { licenseAgreement_->Assign(value); }

private:
  vcl::TStrings* licenseAgreement_;
};

}  // namespace wizard
