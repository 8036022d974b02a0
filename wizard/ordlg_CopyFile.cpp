/*
 * Loads the stored pictures and finds the during-copy manager when the form is constructed. The
 * form then takes status updates and, through the published Cancel handler, cancels the copy.
 */
#include "wizard/ordlg_CopyFile.h"

#include "vcl/com_ctrls.h"

namespace wizard {

// Publishing the handler by name lets the stored form's Cancel button bind to it.
VCL_METHODS_IMPLEMENT(TCopyFileForm, vcl::Method<&TCopyFileForm::CancelBtnClick>("CancelBtnClick"));
VCL_CLASS_IMPLEMENT(TCopyFileForm);

void TCopyFileForm::Construct(vcl::TComponent* owner) {
  TBaseDuringCopyForm::Construct(owner);
  LoadStoredPictures(this);
  DM = FindDialogManager(dmDuringCopyFiles);
}

void TCopyFileForm::UpdateStatus(engine::TFileStatusParameter* fileStatus,
                                 engine::TDownloadStatusParameter* downloadStatus) {
  auto* transfer = FindComponent("TransferBitmap")->As<vcl::TControl>();
  auto* fileBar = FindComponent("ProgressBar1")->As<vcl::TProgressBar>();
  auto* label = FindComponent("lblCopyingFile")->As<vcl::TControl>();
  // With both parameters the file status wins; with neither, only the repaint runs.
  if (fileStatus) {
    transfer->SetVisible(false);
    FindComponent("ProgressBar2")->As<vcl::TProgressBar>()->SetPosition(fileStatus->TotalPercentDone);
    fileBar->SetPosition(fileStatus->FilePercentDone);
    label->SetCaption(fileStatus->FileName);
  } else if (downloadStatus) {
    transfer->SetVisible(true);
    fileBar->SetPosition(downloadStatus->Percent);
    label->SetCaption(downloadStatus->FileName);
  }
  Repaint();
}

void TCopyFileForm::CancelBtnClick(vcl::TObject*) { CancelCopy(); }

}  // namespace wizard
