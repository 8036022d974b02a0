// The remote file list of a net distribution: written by build mode, read and
// applied to the install files before a net run.
#include "engine/cmp_TInstall.h"

#include "archive/routines_ArchiveFiles.h"
#include "engine/cmp_TInstallFile.h"
#include "engine/routines_DigestList.h"
#include "engine/routines_InstallState.h"
#include "engine/routines_RemoteFileList.h"
#include "engine/types_Distribution.h"
#include "rtl/datetime.h"
#include "rtl/strings.h"
#include "support/exceptions_Tamberly.h"
#include "support/routines_API.h"
#include "support/routines_Strings.h"
#include "vcl/file_stream.h"
#include "vcl/owned.h"
#include "vcl/sysutils_files.h"

namespace engine {

AnsiString TCustomInstall::FileListPath() {
  return support::AddTrailingBackslash(vcl::ExtractFileDir(GetFullArchiveFile())) + GetNetSubPath() + "\\" +
         kFileListName;
}

void TCustomInstall::WriteFileList() {
  const AnsiString path = FileListPath();
  vcl::ForceDirectories(vcl::ExtractFileDir(path));
  int32_t count = 0;
  for (int i = 0; i < AllInstallFiles->Count(); ++i) {
    const uint8_t state = AllInstallFiles->Get(i)->ArchivedState;
    if (state == 1 || state == 2) ++count;
  }
  vcl::Owned<vcl::TFileStream> stream(vcl::TFileStream::Create(path, vcl::fmCreate));
  const AnsiString header = EncodeFileListCount(count);
  stream->WriteBuffer(header.data(), static_cast<int64_t>(header.size()));
  for (int i = 0; i < AllInstallFiles->Count(); ++i) {
    TCustomInstallFile* file = AllInstallFiles->Get(i);
    if (file->ArchivedState == 1 || file->ArchivedState == 2) file->WriteFileListRecord(*stream);
  }
}

void TCustomInstall::ReadRemoteFileList() {
  TFileContainer::ReadArchiveInfo();
  if (DistributeType == dtTraditional) return;
  archive::TCustomNetInstallLocation* location = GetNetLocation();
  if (!location)
    throw IEInstallNetLocNil::Create(
        "Must assign a net location via the NetLocation property before you can set the distribute type");
  // The kept temporary file reserves the name while the download takes its twin.
  const AnsiString reserved = support::TempFileName(true);
  const AnsiString list = vcl::ChangeFileExt(reserved, ".lst");
  vcl::ScopeGuard removeBoth([&] {
    vcl::DeleteFile(list);
    vcl::DeleteFile(reserved);
  });
  location->GetFile(kFileListName, list);
  // A cancelled download leaves a partial list: the user ended the installation.
  if (archive::NetDownloadAborted) throw support::EAIUserAbort();
  VerifyDownload(kFileListName, list);
  AnsiString bytes;
  {
    vcl::Owned<vcl::TFileStream> stream(vcl::TFileStream::Create(list, vcl::fmOpenRead | vcl::fmShareDenyWrite));
    bytes = stream->ReadRemaining();
  }
  std::vector<TFileListRecord> records;
  if (!DecodeFileList(bytes.data(), bytes.size(), records))
    throw IEInstall::CreateFmt("Cannot read the remote list of files: %s", {list});
  for (const TFileListRecord& record : records)
    ApplyFileListRecord(record.Name, record.Version, record.FileSize, record.FileDate);
}

void TCustomInstall::ApplyFileListRecord(const AnsiString& name, const AnsiString& version, int fileSize,
                                         rtl::TDateTime fileDate) {
  for (int i = 0; i < AllInstallFiles->Count(); ++i) {
    TCustomInstallFile* file = AllInstallFiles->Get(i);
    // The list keeps the first characters of a name; a build refuses two files they
    // do not tell apart.
    if (!rtl::AnsiSameText(file->Name().substr(0, kFileListNameLength), name)) continue;
    file->FileSize = fileSize;
    file->FileDate = fileDate;
    file->Version = version.substr(0, TCustomInstallFile::kVersionLength);
    return;
  }
}

// --- the install record ---

}  // namespace engine
