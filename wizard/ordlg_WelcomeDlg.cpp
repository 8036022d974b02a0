/*
 * Builds the welcome page on the base form with page defaults 5 and dmBeforeInstall.
 */
#include "wizard/ordlg_WelcomeDlg.h"

namespace wizard {

VCL_CLASS_IMPLEMENT(TWelcomeForm);

void TWelcomeForm::Construct(vcl::TComponent* owner) {
  TBaseInstallForm::Construct(owner);
  SetPageDefaults(5, dmBeforeInstall);
}

}  // namespace wizard
