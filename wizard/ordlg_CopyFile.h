// The copy progress form: the file being extracted or downloaded, with a bar for
// the file and one for the whole run. Its manager shows it without a modal loop.
#pragma once
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

class TCopyFileForm : public TBaseDuringCopyForm {
  VCL_CLASS(TCopyFileForm, TBaseDuringCopyForm)
  VCL_PUBLISHED_METHODS(TCopyFileForm)
public:
  void Construct(vcl::TComponent* owner) override;
  // A file status moves both bars and shows the unpacking picture; a download
  // status moves the file bar only and shows the transfer picture over it.
  void UpdateStatus(engine::TFileStatusParameter* fileStatus,
                    engine::TDownloadStatusParameter* downloadStatus) override;
  void CancelBtnClick(vcl::TObject* Sender);
};

}  // namespace wizard
