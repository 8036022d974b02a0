// The page that ends a failed or cancelled installation.
#pragma once
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

class TBadInstallForm : public TBaseInstallForm {
  VCL_CLASS(TBadInstallForm, TBaseInstallForm)
public:
  void Construct(vcl::TComponent* owner) override;
  void Prepare() override { PrepareFinalPage(); }
};

}  // namespace wizard
