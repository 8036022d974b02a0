// The dialog component of the page that ends a failed installation: shown by its
// manager's frame, or alone on evBadInstall when it has no manager.
#pragma once
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

class TBadInstallationDlg : public TBaseInstallDlg {
  VCL_CLASS(TBadInstallationDlg, TBaseInstallDlg)
public:
  void Construct(vcl::TComponent* owner) override;
  vcl::TClass FormClass() override;
  void AssignDialogProperties() override;
  void HandleEvent(engine::TInstallContainer* sender, int code, vcl::TObject* po) override;
};

}  // namespace wizard
