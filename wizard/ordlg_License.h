// The licence page: the agreement, accepted by going on with Next.
#pragma once
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

class TLicenseForm : public TBaseInstallForm {
  VCL_CLASS(TLicenseForm, TBaseInstallForm)
public:
  void Construct(vcl::TComponent* owner) override;
  void Prepare() override { PrepareInformationPage(); }
};

}  // namespace wizard
