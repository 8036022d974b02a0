/*
 * Builds the readme page on the base form with page defaults 30 and dmBeforeInstall.
 */
#include "wizard/ordlg_Readme.h"

namespace wizard {

VCL_CLASS_IMPLEMENT(TReadmeForm);

void TReadmeForm::Construct(vcl::TComponent* owner) {
  TBaseInstallForm::Construct(owner);
  SetPageDefaults(30, dmBeforeInstall);
}

}  // namespace wizard
