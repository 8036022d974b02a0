// The page that ends a successful installation.
#pragma once
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

class TGoodInstallForm : public TBaseInstallForm {
  VCL_CLASS(TGoodInstallForm, TBaseInstallForm)
public:
  void Construct(vcl::TComponent* owner) override;
  void Prepare() override { PrepareFinalPage(); }
};

}  // namespace wizard
