/*
 * Builds the status form as a plain form, then loads its stored pictures.
 */
#include "wizard/ordlg_InstallStatus.h"

#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

VCL_CLASS_IMPLEMENT(TInstallStatusForm);

void TInstallStatusForm::Construct(vcl::TComponent* owner) {
  vcl::TForm::Construct(owner);
  LoadStoredPictures(this);
}

}  // namespace wizard
