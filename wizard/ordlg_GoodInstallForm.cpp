/*
 * Constructs the success page with Order 10 under the after-good-install manager.
 */
#include "wizard/ordlg_GoodInstallForm.h"

namespace wizard {

VCL_CLASS_IMPLEMENT(TGoodInstallForm);

void TGoodInstallForm::Construct(vcl::TComponent* owner) {
  TBaseInstallForm::Construct(owner);
  SetPageDefaults(10, dmAfterGoodInstall);
}

}  // namespace wizard
