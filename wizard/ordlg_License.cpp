/*
 * Builds the licence page on the base form with page defaults 20 and dmBeforeInstall.
 */
#include "wizard/ordlg_License.h"

namespace wizard {

VCL_CLASS_IMPLEMENT(TLicenseForm);

void TLicenseForm::Construct(vcl::TComponent* owner) {
  TBaseInstallForm::Construct(owner);
  SetPageDefaults(20, dmBeforeInstall);
}

}  // namespace wizard
