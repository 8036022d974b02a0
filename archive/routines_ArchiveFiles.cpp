#include "archive/routines_ArchiveFiles.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

#include "rtl/strings.h"
#include "support/cmp_TVersion.h"
#include "support/routines_API.h"
#include "win/last_error.h"
#include "win/files.h"
#include "win/removable_media.h"
#include "vcl/sysutils_files.h"

namespace archive {

bool NetDownloadAborted = false;

AnsiString Printable(const AnsiString& name) {
  AnsiString shown;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      shown += '^';
      shown += static_cast<char>(byte ^ 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

bool Exists(const AnsiString& name) {
  bool folderExists = false;
  return Exists(name, folderExists);
}

bool Exists(const AnsiString& name, bool& folderExists) {
  win::SetLastError(win::ERROR_SUCCESS);
  const win::EntryKind kind = win::GetEntryKind(name.c_str());
  // Only a missing last name leaves "file not found"; a missing folder leaves "path not found".
  folderExists = kind != win::EntryKind::Missing || win::GetLastError() == win::ERROR_FILE_NOT_FOUND;
  return kind == win::EntryKind::File;
}

bool OnRemovableDrive(const AnsiString& name) {
  const AnsiString full = vcl::ExpandFileName(name);
  return full.empty() || win::IsRemovableDrive(full[0]);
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

bool GetFileDate(vcl::THandleStream& file, rtl::TDateTime& date) { return support::GetFileDate(file.Handle(), date); }

bool SetFileDate(vcl::THandleStream& file, rtl::TDateTime date) {
  uint32_t age;
  return rtl::TryDateTimeToFileDate(date, age) && vcl::FileSetDate(file.Handle(), static_cast<int>(age)) == 0;
}

bool ReadSourceFileInfo(const AnsiString& name, TSourceFileInfo& info) {
  vcl::TFileStream* stream = OpenFileStream(name, TFileAccess::ReadShared);
  if (!stream) return false;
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

namespace {

// The next number of a temporary name; the first is taken from the clock so that
// processes meet few names of each other's.
unsigned NextTemporaryNumber() {
  static std::atomic<unsigned> next{static_cast<unsigned>(
      std::chrono::system_clock::now().time_since_epoch().count() / 1000)};
  return next++;
}

}  // namespace

void TGatheredWrites::Start(vcl::TStream& target, TPiece piece) {
  target_ = &target;
  piece_ = std::move(piece);
  block_.clear();
  block_.reserve(BlockSize);
  inPlace_ = nullptr;
  inPlaceSize_ = 0;
  pieces_.clear();
}

void TGatheredWrites::Add(const void* data, int64_t count) {
  if (inPlace_ || block_.size() + static_cast<size_t>(count) > BlockSize) Flush();
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (static_cast<size_t>(count) >= BlockSize) {
    piece_(bytes, count);
    return;
  }
  block_.insert(block_.end(), bytes, bytes + count);
  pieces_.push_back(count);
}

void TGatheredWrites::AddInPlace(const void* data, int64_t count) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (!block_.empty() || (inPlace_ && inPlace_ + inPlaceSize_ != bytes)) Flush();
  if (!inPlace_) inPlace_ = bytes;
  inPlaceSize_ += count;
  pieces_.push_back(count);
}

void TGatheredWrites::Flush() {
  const uint8_t* const gathered = inPlace_ ? inPlace_ : block_.data();
  const int64_t size = inPlace_ ? inPlaceSize_ : static_cast<int64_t>(block_.size());
  if (size == 0) return;
  // Handed on once, also when a write raises.
  struct Emptied {
    TGatheredWrites& writes;
    ~Emptied() {
      writes.block_.clear();
      writes.inPlace_ = nullptr;
      writes.inPlaceSize_ = 0;
      writes.pieces_.clear();
    }
  } emptied{*this};
  const int64_t done = std::max<int64_t>(target_->Write(gathered, size), 0);
  int64_t at = 0;  // where the current piece starts
  for (const int64_t piece : pieces_) {
    const int64_t from = std::max(at, done);
    if (at + piece > from) piece_(gathered + from, at + piece - from);
    at += piece;
  }
}

int64_t TReadAhead::Read(vcl::TStream& source, int64_t position, uint8_t* buffer, int64_t count, int64_t wanted) {
  if (position < start_ || position >= start_ + size_) {
    size_ = 0;
    source.SetPosition(position);
    if (count >= BlockSize) return source.Read(buffer, count);
    block_.resize(BlockSize);
    const int64_t n = source.Read(block_.data(), std::min(BlockSize, std::max(count, wanted)));
    if (n <= 0) {
      // A failure may lie beyond the bytes asked for.
      source.SetPosition(position);
      return source.Read(buffer, count);
    }
    start_ = position;
    size_ = n;
  }
  const int64_t n = std::min(count, start_ + size_ - position);
  std::copy_n(block_.data() + (position - start_), n, buffer);
  return n;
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
  // not leave a partial file under the real one. A new one is written without a name
  // where the machine can, so that a kill leaves nothing; else, and for a replacement,
  // under a temporary name. The new file stays open for writing.
  const AnsiString folder = vcl::ExtractFilePath(target);
  support::RemoveLeftTemporaries(folder);
  if (!exists) {
    const win::HANDLE h = win::CreateUnnamedFile(folder.c_str());
    if (h != win::INVALID_HANDLE_VALUE) {
      handle_ = h;
      stream_ = vcl::THandleStream::Create(h);
      return true;
    }
    if (win::GetLastError() != win::ERROR_NOT_SUPPORTED) return false;
  }
  for (unsigned tries = 0; tries < 0x10000; ++tries) {
    char name[16];
    std::snprintf(name, sizeof name, "~vc%04X.TMP", NextTemporaryNumber() & 0xFFFF);
    const AnsiString temporary = folder + name;
    const win::HANDLE h = win::CreateFile(temporary.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, 0, nullptr,
                                          win::CREATE_NEW, 0, nullptr);
    if (h != win::INVALID_HANDLE_VALUE) {
      temporary_ = temporary;
      handle_ = h;
      stream_ = vcl::THandleStream::Create(h);
      return true;
    }
    if (win::GetLastError() != win::ERROR_FILE_EXISTS && win::GetLastError() != win::ERROR_ACCESS_DENIED) return false;
  }
  return false;
}

TTargetFile::~TTargetFile() { Discard(); }

void TTargetFile::Close() {
  vcl::FreeAndNil(stream_);
  if (handle_ != win::INVALID_HANDLE_VALUE) vcl::FileClose(handle_);
  handle_ = win::INVALID_HANDLE_VALUE;
}

bool TTargetFile::Commit() {
  // No sync per file: naming or renaming the complete file is the atomic step. A target
  // that another process made meanwhile is kept: the commit fails.
  if (temporary_.empty()) {
    const bool named = win::NameUnnamedFile(handle_, target_.c_str());
    Close();
    return named;
  }
  Close();
  if (!win::MoveFileEx(temporary_.c_str(), target_.c_str(), win::MOVEFILE_REPLACE_EXISTING)) {
    Discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void TTargetFile::Discard() {
  Close();
  if (!temporary_.empty()) vcl::DeleteFile(temporary_);
  temporary_.clear();
}

}  // namespace archive
