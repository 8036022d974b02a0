// The format of filelist.lst, the remote file list of net and web distribution: a
// signed 32-bit little-endian count, then one 80-byte record per install file:
// FileSize (4 bytes), a gap of 4, FileDate (an IEEE double), Name (40 bytes) and
// Version (24 bytes), texts NUL-terminated and the bytes after each NUL ignored.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rtl/datetime.h"
#include "rtl/strings.h"

namespace engine {

using rtl::AnsiString;

inline constexpr size_t kFileListRecordSize = 80;
inline constexpr size_t kFileListNameLength = 39;     // written; a read name may have 40
inline constexpr size_t kFileListVersionLength = 20;

struct TFileListRecord {
  AnsiString Name;
  AnsiString Version;
  int32_t FileSize = 0;
  rtl::TDateTime FileDate = 0;
};

// The 4 bytes of the count that starts the list.
AnsiString EncodeFileListCount(int32_t count);
// One record's 80 bytes; longer texts are cut to what their fields hold.
AnsiString EncodeFileListRecord(const TFileListRecord& record);
// The records of a whole list of size bytes. False when the list is shorter than its
// count or its records, or its count is negative; bytes after the last record are
// ignored.
bool DecodeFileList(const void* data, size_t size, std::vector<TFileListRecord>& records);

}  // namespace engine
