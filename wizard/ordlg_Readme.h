// The readme page. No component shows it in this program.
#pragma once
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

class TReadmeForm : public TBaseInstallForm {
  VCL_CLASS(TReadmeForm, TBaseInstallForm)
public:
  void Construct(vcl::TComponent* owner) override;
  void Prepare() override { PrepareInformationPage(); }
};

}  // namespace wizard
