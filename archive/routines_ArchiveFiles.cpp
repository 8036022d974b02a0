#include "archive/routines_ArchiveFiles.h"

#include "support/cmp_TVersion.h"
#include "win/files.h"
#include "vcl/sysutils_files.h"

namespace archive {

bool Exists(const AnsiString& name) {
  const win::DWORD attributes = win::GetFileAttributes(name.c_str());
  return attributes != win::INVALID_FILE_ATTRIBUTES && !(attributes & win::FILE_ATTRIBUTE_DIRECTORY);
}

vcl::TFileStream* OpenFileStream(const AnsiString& name, TFileAccess access) {
  uint16_t mode = vcl::fmCreate;
  switch (access) {
    case TFileAccess::ReadShared: mode = vcl::fmOpenRead | vcl::fmShareDenyNone; break;
    case TFileAccess::ReadWriteShared: mode = vcl::fmOpenReadWrite | vcl::fmShareDenyNone; break;
    case TFileAccess::Create: break;
    case TFileAccess::Rewrite: mode = vcl::fmOpenReadWrite | vcl::fmShareExclusive; break;
  }
  try {
    return vcl::TFileStream::Create(name, mode);
  } catch (const rtl::EStreamError&) {
    return nullptr;
  }
}

bool GetFileDate(vcl::THandleStream& file, rtl::TDateTime& date) {
  const int age = vcl::FileGetDate(file.Handle());
  return age != -1 && rtl::TryFileDateToDateTime(static_cast<uint32_t>(age), date);
}

bool SetFileDate(vcl::THandleStream& file, rtl::TDateTime date) {
  uint32_t age;
  return rtl::TryDateTimeToFileDate(date, age) && vcl::FileSetDate(file.Handle(), static_cast<int>(age)) == 0;
}

bool ReadSourceFileInfo(const AnsiString& name, TSourceFileInfo& info) {
  vcl::TFileStream* stream = OpenFileStream(name, TFileAccess::ReadShared);
  if (!stream) return false;
  // A date DOS cannot hold (before 1980) is kept as 0.
  if (!GetFileDate(*stream, info.Date)) info.Date = 0;
  info.Size = stream->Size();
  vcl::Free(stream);
  return true;
}

AnsiString FileVersionText(const AnsiString& name) {
  support::TVersionResource* reader = support::GlobalVersionResource();
  reader->SetFileName(name);
  return reader->VersionInfo()->FileVersion();
}

bool TTargetFile::Create(const AnsiString& target, bool exists) {
  target_ = target;
  if (exists) {
    // The old file must be writable now: the rename at the end would fail anyway.
    win::HANDLE probe = win::CreateFile(target.c_str(), win::GENERIC_WRITE, 0, nullptr, win::OPEN_EXISTING, 0, nullptr);
    if (probe == win::INVALID_HANDLE_VALUE) return false;
    vcl::FileClose(probe);
  }
  // Even a new target is written under another name: a process killed mid-write must
  // not leave a partial file under the real one.
  const AnsiString folder = vcl::ExtractFilePath(target);
  char name[win::MAX_PATH];
  if (win::GetTempFileName(folder.c_str(), "~vc", 0, name) == 0) return false;
  temporary_ = name;
  // The new file is empty already; truncating it again would make its close flush it.
  stream_ = OpenFileStream(temporary_, TFileAccess::Rewrite);
  if (!stream_) Discard();
  return stream_ != nullptr;
}

TTargetFile::~TTargetFile() { Discard(); }

bool TTargetFile::Commit() {
  vcl::FreeAndNil(stream_);
  // No sync per file: the rename is the atomic step.
  if (!win::MoveFileEx(temporary_.c_str(), target_.c_str(), win::MOVEFILE_REPLACE_EXISTING)) {
    Discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void TTargetFile::Discard() {
  vcl::FreeAndNil(stream_);
  if (!temporary_.empty()) vcl::DeleteFile(temporary_);
  temporary_.clear();
}

}  // namespace archive
