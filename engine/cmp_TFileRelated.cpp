/*
 * Gives install objects an archive location, made of a path specifier plus the relative
 * ArchiveFile, and a net install location found through their containers. For net distribution it
 * downloads the object's net archive and keeps a memo of the local copy under
 * InstallRecordKey\Name, in the values "LocalFile" and "Partial". DownloadArchive writes the memo
 * marked partial before the first byte and marks it complete only after VerifyDownload. A killed
 * run therefore leaves a named file, which RemoveKilledDownload deletes on the next run.
 * ReadLocalFile takes only complete memos, and MayHaveMemo spares it registry reads during a run
 * of kept reads.
 */
#include "engine/cmp_TFileRelated.h"

#include <unordered_set>

#include "archive/routines_ArchiveFiles.h"
#include "engine/cmp_TFileContainer.h"
#include "engine/cmp_TInstall.h"
#include "engine/cmp_TInstallFile.h"
#include "engine/cmp_TPathSpecifier.h"
#include "engine/routines_DigestList.h"
#include "engine/routines_InstallState.h"
#include "rtl/format.h"
#include "rtl/numbers.h"
#include "rtl/strings.h"
#include "support/cmp_TVornRegistry.h"
#include "support/exceptions_Tamberly.h"
#include "support/routines_API.h"
#include "support/routines_Registry.h"
#include "support/routines_Strings.h"
#include "vcl/owned.h"
#include "vcl/string_list.h"
#include "vcl/sysutils_files.h"
#include "win/registry.h"

namespace engine {

VCL_CLASS_IMPLEMENT(TFileRelated);

namespace {

// Beside "LocalFile" while its download is under way.
const char* const kPartialValue = "Partial";

// The install record's subkey names as listed in a run of KeptRegistryReads: the run
// asks for the memo of every file it installs, and few files have one. The list moves
// with this process's changes of keys and of memos.
struct KeptRecordSubkeys {
  // The InstallRecordKey the list was made for; when the key changes, the list is made again.
  AnsiString recordKey;
  // Identifies the run of kept reads the list belongs to; another stamp makes MayHaveMemo list the
  // subkeys again.
  support::KeptReadStamp stamp;
  bool listed = false;  // false when the record could not be read: every memo is read
  // Subkey names upper-cased, so that a lookup ignores case.
  std::unordered_set<AnsiString> folds;
};

// False when a run's list of the record's subkeys has no key for the memo of name.
bool MayHaveMemo(const AnsiString& name) {
  // thread_local gives each thread its own list, so threads never share or overwrite one
  // another's.
  thread_local KeptRecordSubkeys kept;
  const support::KeptReadStamp stamp = support::KeptReadStampOf("LocalFile");
  // With run zero there is no kept list to consult, so the answer is true and the caller reads the
  // registry.
  if (stamp.run == 0) return true;
  if (kept.stamp != stamp || kept.recordKey != InstallRecordKey) {
    // Reset with listed false before reading: an exception or a record that cannot be opened
    // leaves the list unlisted, and every memo is then read.
    kept = {InstallRecordKey, stamp, false, {}};
    try {
      vcl::Owned<support::TvornRegistry> registry = support::NewRegistry();
      vcl::Owned<vcl::TStringList> names(vcl::TStringList::Create());
      if (registry->OpenKeyReadOnly(support::AddTrailingBackslash(InstallRecordKey))) {
        registry->GetKeyNames(names.get());
        for (int i = 0; i < names->Count(); ++i) kept.folds.insert(rtl::AnsiUpperCase(names->Get(i)));
        kept.listed = true;
      }
    } catch (const rtl::Exception&) {
    }
  }
  // Example: subkeys "App" and "Data" give folds {"APP","DATA"}; name "app" returns true, while
  // "Other" returns false and the caller skips the registry reads.
  return !kept.listed || kept.folds.contains(rtl::AnsiUpperCase(name));
}

}  // namespace

void TFileRelated::Construct(vcl::TComponent* owner) {
  TInstallObject::Construct(owner);
  ProcessedByContainer = true;
  ArchiveFileTypeAssigned = false;
  LocalArchive.clear();
  AddToArchive = archive::lzcOverwrite;
  ArchiveInfoRead = false;
  archiveFile_.clear();
  archiveFileType_ = nullptr;
  Net = true;
  netLocation_ = nullptr;
  DefaultArchiveFileTypePending = false;
  // StoreArchiveFileType leaves ArchiveFileTypeAssigned false, so Loaded can tell a type that the
  // definition assigned from this default.
  if (DefaultContainerPending) {
    StoreArchiveFileType(StandardSpecifier<TpsContainerArchiveFile>());
    DefaultArchiveFileTypePending = true;
    archiveFile_.clear();
  }
}

void TFileRelated::Loaded() {
  // SetArchiveFileType(nullptr) also sets ArchiveFileTypeAssigned.
  if (DefaultArchiveFileTypePending && !ArchiveFileTypeAssigned) SetArchiveFileType(nullptr);
  DefaultArchiveFileTypePending = false;
  TInstallObject::Loaded();
  AnsiString path;
  // The memo key needs Name, which is known only once loaded; ReadLocalFile returns false while
  // Name is blank.
  if (ReadLocalFile(path)) LocalArchive = path;
}

void TFileRelated::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  TInstallObject::Notification(component, operation);
  if (operation != vcl::opRemove) return;
  // netLocation_ is cleared through SetNetLocation, and archiveFileType_ directly, which skips
  // Validate and the Assigned flag.
  if (component == netLocation_) SetNetLocation(nullptr);
  if (component == archiveFileType_) archiveFileType_ = nullptr;
}

void TFileRelated::SetContainer(TInstallContainer* value) {
  // Set even when the container is unchanged.
  ContainerAssigned = true;
  if (value == Container()) return;
  TInstallObject::SetContainer(value);
  // While loading, the streamed specifier is kept.
  if (ComponentState().Contains(vcl::csLoading)) return;
  // A file-related container lends its archive, so ArchiveFile is emptied. Moving to any other
  // container, or to none, drops a container-archive specifier.
  if (value && value->Is<TFileRelated>()) {
    StoreArchiveFileType(StandardSpecifier<TpsContainerArchiveFile>());
    archiveFile_.clear();
  } else if (archiveFileType_ && archiveFileType_->Is<TpsContainerArchiveFile>()) {
    archiveFileType_ = nullptr;
  }
}

void TFileRelated::SetNetLocation(archive::TCustomNetInstallLocation* value) {
  netLocation_ = value;
  // FreeNotification makes Notification clear netLocation_ when the location is destroyed.
  if (value) value->FreeNotification(this);
}

void TFileRelated::SetArchiveFile(const AnsiString& value) {
  // While loading, the value is taken as streamed, without checking the specifier.
  if (ComponentState().Contains(vcl::csLoading)) {
    archiveFile_ = value;
  } else if (archiveFileType_ &&
             (archiveFileType_->Is<TpsContainerArchiveFile>() || archiveFileType_->Is<TpsMainArchiveFile>())) {
    archiveFile_.clear();  // these specifiers name the archive file itself
  } else {
    archiveFile_ = value;
  }
}

void TFileRelated::StoreArchiveFileType(TCustomPathSpecifier* value) {
  archiveFileType_ = value;
  if (value) value->FreeNotification(this);
}

void TFileRelated::SetArchiveFileType(TCustomPathSpecifier* value) {
  ArchiveFileTypeAssigned = true;
  // Validate runs only outside loading and only for a non-null value; null is still stored.
  if (!ComponentState().Contains(vcl::csLoading) && value) {
    value->Validate(this);
    if (value->Is<TpsContainerArchiveFile>() || value->Is<TpsMainArchiveFile>()) archiveFile_.clear();
  }
  StoreArchiveFileType(value);
}

AnsiString TFileRelated::GetFullArchiveFile() {
  if (!archiveFileType_) return support::RemoveTrailingBackslash(archiveFile_);
  // Example: specifier path "C:\Build\" and ArchiveFile "Data\" give "C:\Build\Data".
  return support::RemoveTrailingBackslash(archiveFileType_->GetPath(this) + archiveFile_);
}

archive::TCustomNetInstallLocation* TFileRelated::GetNetLocation() {
  if (netLocation_) return netLocation_;
  // Only install files inherit from their container, recursively. A container that is not a
  // TFileContainer gives nullptr, not DefaultNetLocation.
  if (Is<TCustomInstallFile>() && Container()) {
    TFileContainer* container = Container()->Is<TFileContainer>() ? Container()->As<TFileContainer>() : nullptr;
    return container ? container->GetNetLocation() : nullptr;
  }
  return archive::DefaultNetLocation;
}

AnsiString TFileRelated::GetNetSubPath() {
  archive::TCustomNetInstallLocation* location = GetNetLocation();
  if (!location)
    throw IEFileRel_NoNetLocation::CreateFmt("Could not find a net install location for %s", {Name()});
  const archive::TLoginInformation& login = *location->LoginInformation;
  AnsiString host = support::MakeValidFileName(login.Hostname);
  if (!rtl::Trim(login.Directory).empty()) return host + "\\" + support::MakeValidFileName(login.Directory);
  return host + "\\" + NetRootDirectories[login.Protocol];
}

// Example: record key "Software\App" and Name "Group1" give "Software\App\Group1".
AnsiString TFileRelated::LocalFileKey() const { return support::AddTrailingBackslash(InstallRecordKey) + Name(); }

bool TFileRelated::ReadLocalFile(AnsiString& path) {
  path.clear();
  // A blank Name has no key. A false MayHaveMemo saves the two reads below.
  if (rtl::Trim(Name()).empty() || !MayHaveMemo(Name())) return false;
  AnsiString text = support::RegReadString(support::hkLocalMachine, LocalFileKey(), "LocalFile", "");
  // A memo whose file has gone is not the archive.
  if (rtl::Trim(text).empty() || !vcl::FileExists(text)) return false;
  // Any non-empty Partial value marks a download under way or killed.
  if (!support::RegReadString(support::hkLocalMachine, LocalFileKey(), kPartialValue, "").empty()) return false;
  path = text;
  return true;
}

void TFileRelated::StoreLocalFile(const AnsiString& path) { RecordDownload(path, true); }

void TFileRelated::RecordDownload(const AnsiString& path, bool complete) {
  // A blank name or path writes nothing.
  if (rtl::Trim(Name()).empty() || rtl::Trim(path).empty()) return;
  vcl::Owned<support::TvornRegistry> registry = support::NewRegistry();
  // OpenKey with true creates a missing key; when it fails, nothing is recorded.
  if (!registry->OpenKey(LocalFileKey(), true)) return;
  try {
    registry->WriteString("LocalFile", path);
    // Deleting Partial is what makes ReadLocalFile accept the memo.
    if (complete)
      registry->DeleteValue(kPartialValue);
    else
      registry->WriteString(kPartialValue, "1");
  } catch (const rtl::Exception&) {
    // the archive is then downloaded again by a later run
  }
  // Reached also after a caught write error.
  registry->CloseKey();
}

void TFileRelated::ForgetDownload() {
  vcl::Owned<support::TvornRegistry> registry = support::NewRegistry();
  // Without the key there is no memo to forget.
  if (!registry->OpenKey(LocalFileKey(), false)) return;
  registry->DeleteValue("LocalFile");
  registry->DeleteValue(kPartialValue);
  registry->CloseKey();
}

void TFileRelated::RemoveKilledDownload() {
  if (rtl::Trim(Name()).empty() || !MayHaveMemo(Name())) return;
  const AnsiString key = LocalFileKey();
  // Only a memo marked partial names a leftover file. The memo stays, and DownloadArchive then
  // rewrites it.
  if (support::RegReadString(support::hkLocalMachine, key, kPartialValue, "").empty()) return;
  const AnsiString partial = support::RegReadString(support::hkLocalMachine, key, "LocalFile", "");
  if (!rtl::Trim(partial).empty()) vcl::DeleteFile(partial);
}

bool TFileRelated::IsArchiveLocal() {
  // An archive already set by Loaded or by a download counts without reading the record.
  if (!rtl::Trim(LocalArchive).empty()) return true;
  AnsiString path;
  return ReadLocalFile(path);
}

void TFileRelated::DownloadArchive() {
  AnsiString memorised;
  if (ReadLocalFile(memorised)) {
    LocalArchive = memorised;
    return;
  }
  archive::TCustomNetInstallLocation* location = GetNetLocation();
  if (!location) throw rtl::Exception(rtl::Format("Could not find a net install location for %s", {Name()}));
  // The message names the object's own NetLocation when it has one, else the driver's
  // LoginInformation.
  if (!location->LoginInformation->IsFilledIn())
    throw IEFileRelated::CreateFmt(
        netLocation_ ? "%s could not install itself because the TNetLocation component's properties, in the "
                       "NetLocation property, have not been filled in"
                     : "%s could not install itself because the LoginInformation property of the TInstall "
                       "component has not been properly filled in",
        {Name()});
  // Runs before the new temporary file is made, deleting a killed run's leftover.
  RemoveKilledDownload();
  // The archive's own file reserves its name for as long as it is in use. It is
  // recorded, as a download under way, before its first byte: a kill leaves a file
  // that the record names and its removal deletes.
  LocalArchive = support::NewTempFileWithExt(".1");
  // In design state nothing is recorded, here and at the forget and store steps.
  if (!IsDesigning(this)) RecordDownload(LocalArchive, false);
  // Routes the shared location's progress to this object; both exits below clear the handler, so
  // later downloads through it do not reach this object.
  location->OnRelatedDataReceived = [this](vcl::TObject* sender, const AnsiString& fileName, int bytes,
                                           int totalBytes, int fileSize, const void* buffer) {
    DataReceived(sender, fileName, bytes, totalBytes, fileSize, buffer);
  };
  // A download that did not end well leaves no partial file to be taken for the archive.
  auto dropPartial = [this] {
    vcl::DeleteFile(LocalArchive);
    LocalArchive.clear();
    if (!IsDesigning(this)) ForgetDownload();
  };
  try {
    location->GetFile(Name() + ".1", LocalArchive);
  } catch (...) {
    location->OnRelatedDataReceived = nullptr;
    dropPartial();
    // During an abort, any exception becomes EAIUserAbort, after the partial file is gone.
    if (archive::NetDownloadAborted) throw support::EAIUserAbort();
    throw;
  }
  location->OnRelatedDataReceived = nullptr;
  // An aborted download can return without throwing, so the flag is checked again.
  if (archive::NetDownloadAborted) {
    dropPartial();
    throw support::EAIUserAbort();
  }
  try {
    VerifyDownload(Name() + ".1", LocalArchive);
  } catch (...) {
    // On a failed check the memo stays marked partial: ReadLocalFile refuses it, and a later run's
    // RemoveKilledDownload deletes the file.
    LocalArchive.clear();
    throw;
  }
  // Only a verified archive gets a complete memo.
  if (!IsDesigning(this)) StoreLocalFile(LocalArchive);
}

void TFileRelated::DataReceived(vcl::TObject*, const AnsiString& fileName, int bytes, int totalBytes, int fileSize,
                                const void* buffer) {
  vcl::Owned<TDownloadStatusParameter> status(TDownloadStatusParameter::Create());
  status->Bytes = bytes;
  status->FileName = fileName;
  status->FileSize = fileSize;
  status->TotalBytes = totalBytes;
  // Example: 512 of 2048 bytes gives 25; a fileSize of 0 gives 0 instead of dividing by zero.
  status->Percent =
      fileSize == 0 ? 0 : static_cast<int>(rtl::Round(static_cast<double>(totalBytes) / fileSize * 100));
  // Order: the object's own event, then its helpers, then its container.
  if (OnDataReceived) OnDataReceived(this, fileName, bytes, totalBytes, fileSize, buffer);
  Broadcast(this, evDownloadStatus, status.get());
  if (Container()) Container()->DoInformationEventControl(this, icDownloadProgress, status.get());
}

}  // namespace engine
