/*
 * Writes and reads filelist.lst records at fixed byte offsets. Integers go through PutInt32 and
 * GetInt32 as little-endian, and the date is copied as raw bytes.
 */
#include "engine/routines_RemoteFileList.h"

#include <cstring>

#include "engine/types_Distribution.h"

namespace engine {

namespace {

constexpr size_t kNameAt = 16, kNameField = 40, kVersionAt = 56, kDateAt = 8;

// A NUL-terminated text of at most limit bytes.
AnsiString FieldText(const uint8_t* field, size_t limit) {
  const void* nul = std::memchr(field, 0, limit);
  // Without a NUL the whole limit is taken, so a 40-byte name with no terminator reads as 40
  // characters.
  return AnsiString(reinterpret_cast<const char*>(field), nul ? static_cast<const uint8_t*>(nul) - field : limit);
}

}  // namespace

AnsiString EncodeFileListCount(int32_t count) {
  AnsiString bytes(4, '\0');
  PutInt32(bytes, 0, count);
  return bytes;
}

AnsiString EncodeFileListRecord(const TFileListRecord& record) {
  AnsiString bytes(kFileListRecordSize, '\0');
  PutInt32(bytes, 0, record.FileSize);
  std::memcpy(bytes.data() + kDateAt, &record.FileDate, sizeof record.FileDate);  // little-endian IEEE
  // Cutting the name to 39 of its 40 bytes leaves at least one zero byte of the zero-filled buffer
  // after it. The version, cut to 20, leaves 4.
  const AnsiString name = record.Name.substr(0, kFileListNameLength);
  const AnsiString version = record.Version.substr(0, kFileListVersionLength);
  bytes.replace(kNameAt, name.size(), name);
  bytes.replace(kVersionAt, version.size(), version);
  return bytes;
}

bool DecodeFileList(const void* data, size_t size, std::vector<TFileListRecord>& records) {
  // Cleared first, so a false return leaves records empty.
  records.clear();
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (size < 4) return false;
  const int32_t count = GetInt32(bytes);
  // Divides instead of multiplying, so a huge count cannot overflow. For example, with size 164,
  // (164-4)/80 is 2, so counts 0 to 2 pass and 3 fails.
  if (count < 0 || static_cast<uint64_t>(count) > (size - 4) / kFileListRecordSize) return false;
  records.resize(static_cast<size_t>(count));
  const uint8_t* record = bytes + 4;
  for (TFileListRecord& entry : records) {
    entry.FileSize = GetInt32(record);
    std::memcpy(&entry.FileDate, record + kDateAt, sizeof entry.FileDate);
    entry.Name = FieldText(record + kNameAt, kNameField);
    // Only the first 20 of the version field's 24 bytes are read.
    entry.Version = FieldText(record + kVersionAt, kFileListVersionLength);
    record += kFileListRecordSize;
  }
  return true;
}

}  // namespace engine
