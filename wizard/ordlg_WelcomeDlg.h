// The welcome page that opens the wizard; shown by the first before-install
// manager, without a dialog component.
#pragma once
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

class TWelcomeForm : public TBaseInstallForm {
  VCL_CLASS(TWelcomeForm, TBaseInstallForm)
public:
  void Construct(vcl::TComponent* owner) override;
  void Prepare() override { PrepareInformationPage(); }
};

}  // namespace wizard
