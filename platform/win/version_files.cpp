// The version-information functions over the machine's files.
#include <algorithm>

#include "win/files.h"
#include "win/handles.h"
#include "win/last_error.h"
#include "win/version_info.h"

namespace win {
namespace {

// A file of the machine, opened for reading with all sharing allowed.
class FileImage : public ImageSource {
public:
  // A failed open leaves file_ at INVALID_HANDLE_VALUE and size_ at 0, so any read of one or more
  // bytes fails the bounds check.
  explicit FileImage(const char* fileName)
      : file_(CreateFile(fileName, GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr)) {
    if (!IsOpen()) return;
    DWORD high = 0;
    const DWORD low = GetFileSize(file_, &high);
    // INVALID_FILE_SIZE is also a possible low word, so the last error decides whether this is a
    // failure; size_ then stays 0.
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return;
    // high 1 and low 16 give 4294967312 bytes.
    size_ = uint64_t{high} << 32 | low;
  }
  ~FileImage() override {
    if (IsOpen()) CloseHandle(file_);
  }
  FileImage(const FileImage&) = delete;
  FileImage& operator=(const FileImage&) = delete;

  bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }
  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, void* buffer, size_t count) override {
    // Written as count > size_ - offset so that offset + count cannot overflow.
    if (offset > size_ || count > size_ - offset) return false;
    LONG high = static_cast<LONG>(offset >> 32);
    // Cleared because a valid seek whose low word is 0xFFFFFFFF also returns
    // INVALID_SET_FILE_POINTER.
    SetLastError(ERROR_SUCCESS);
    if (SetFilePointer(file_, static_cast<LONG>(offset), &high, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        GetLastError() != ERROR_SUCCESS)
      return false;
    for (auto* at = static_cast<uint8_t*>(buffer); count > 0;) {
      DWORD done = 0;
      // Steps of at most 1 GiB keep each count within a DWORD; a zero-byte read counts as failure
      // rather than looping forever.
      const DWORD step = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
      if (!ReadFile(file_, at, step, &done, nullptr) || done == 0) return false;
      at += done;
      count -= done;
    }
    return true;
  }

private:
  HANDLE file_;
  uint64_t size_ = 0;
};

}  // namespace

DWORD GetFileVersionInfoSize(const char* fileName, DWORD* handle) {
  if (handle) *handle = 0;
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  FileImage source(fileName);
  // An open failure returns 0 with the open's last error left in place.
  if (!source.IsOpen()) return 0;
  const DWORD size = GetVersionInfoSize(source);
  if (size == 0) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return size;
}

BOOL GetFileVersionInfo(const char* fileName, DWORD, DWORD len, void* data) {
  if (!fileName || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FileImage source(fileName);
  // The handle argument is ignored; the file is opened and parsed again, so it must still hold the
  // resource whose size was asked.
  return source.IsOpen() && GetVersionInfo(source, len, data);
}

}  // namespace win
