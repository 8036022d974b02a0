// The copy progress form's dialog component: it registers the form, places it on
// the screen and hands it its translation settings. It answers no broadcast.
#pragma once
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

class TCopyFileDlg : public TCustomBaseInstallDlg {
  VCL_CLASS(TCopyFileDlg, TCustomBaseInstallDlg)
public:
  void Construct(vcl::TComponent* owner) override;
  vcl::TClass FormClass() override;
};

}  // namespace wizard
