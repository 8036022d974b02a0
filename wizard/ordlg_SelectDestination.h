// The destination page: the install driver's destination directory, typed or picked
// with the folder browser, written into the driver on every change of the edit box.
#pragma once
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

class TSelectDestinationForm : public TBaseInstallForm {
  VCL_CLASS(TSelectDestinationForm, TBaseInstallForm)
  VCL_PUBLISHED_METHODS(TSelectDestinationForm)
public:
  void Construct(vcl::TComponent* owner) override;
  void Prepare() override;
  // Goes on only with a destination that is a full path on an existing drive.
  void Next() override;

  void edDestDirChange(vcl::TObject* Sender);
  void BrowseBtnClick(vcl::TObject* Sender);

  bool Updating;  // the page itself is writing edDestDir

private:
  void ShowDestination(const AnsiString& text);
};

}  // namespace wizard
