/*
 * Constructs the failure page with Order 10 under the after-bad-install manager.
 */
#include "wizard/ordlg_BadInstallForm.h"

namespace wizard {

VCL_CLASS_IMPLEMENT(TBadInstallForm);

void TBadInstallForm::Construct(vcl::TComponent* owner) {
  TBaseInstallForm::Construct(owner);
  SetPageDefaults(10, dmAfterBadInstall);
}

}  // namespace wizard
