#include "engine/cmp_TFileRelated.h"

#include "engine/cmp_TPathSpecifier.h"
#include "support/routines_Strings.h"

namespace engine {

VCL_CLASS_IMPLEMENT(TFileRelated);

void TFileRelated::Construct(vcl::TComponent* owner) {
  TInstallObject::Construct(owner);
  ProcessedByContainer = true;
  ArchiveFileTypeAssigned = false;
  archiveFile_.clear();
  archiveFileType_ = nullptr;
}

void TFileRelated::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  TInstallObject::Notification(component, operation);
  if (operation == vcl::opRemove && component == archiveFileType_) archiveFileType_ = nullptr;
}

void TFileRelated::SetArchiveFile(const AnsiString& value) { archiveFile_ = value; }

void TFileRelated::StoreArchiveFileType(TCustomPathSpecifier* value) {
  archiveFileType_ = value;
  if (value) value->FreeNotification(this);
}

void TFileRelated::SetArchiveFileType(TCustomPathSpecifier* value) {
  ArchiveFileTypeAssigned = true;
  if (!ComponentState().Contains(vcl::csLoading) && value) {
    value->Validate(this);
    if (value->Is<TpsContainerArchiveFile>() || value->Is<TpsMainArchiveFile>()) archiveFile_.clear();
  }
  StoreArchiveFileType(value);
}

AnsiString TFileRelated::GetFullArchiveFile() {
  if (!archiveFileType_) return support::RemoveTrailingBackslash(archiveFile_);
  return support::RemoveTrailingBackslash(archiveFileType_->GetPath(this) + archiveFile_);
}

}  // namespace engine
