// The dialog component of the page that ends a successful installation: shown by its
// manager's frame, or alone on evGoodInstall when it has no manager.
#pragma once
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

class TGoodInstallationDlg : public TBaseInstallDlg {
  VCL_CLASS(TGoodInstallationDlg, TBaseInstallDlg)
public:
  void Construct(vcl::TComponent* owner) override;
  vcl::TClass FormClass() override;
  void AssignDialogProperties() override;
  void HandleEvent(engine::TInstallContainer* sender, int code, vcl::TObject* po) override;
};

}  // namespace wizard
