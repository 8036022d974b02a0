/*
 * Builds and parses the trailer: a length byte, the signature, then four little-endian 32-bit
 * offsets at bytes 16, 20, 24 and 28, with the rest zero. TryReadExtractionInfo reads a file's
 * last 56 bytes and hands them to DecodeExtractionInfo. PlacesSetup1 then checks the decoded
 * offsets against the file size.
 */
#include "engine/routines_SelfExtractor.h"

#include <cstring>

#include "engine/types_Distribution.h"
#include "vcl/file_stream.h"
#include "vcl/sysutils_files.h"

namespace engine {

AnsiString EncodeExtractionInfo(const TExtractionInfo& info) {
  AnsiString bytes(kExtractionInfoSize, '\0');
  const size_t length = std::strlen(kExtractionSignature);
  // The 14 signature characters fill bytes 1 to 14, so they end before the first offset at 16.
  bytes[0] = static_cast<char>(length);
  std::memcpy(bytes.data() + 1, kExtractionSignature, length);
  PutInt32(bytes, 16, info.Setup1Start);
  PutInt32(bytes, 20, info.Setup1End);
  PutInt32(bytes, 24, info.Files1Start);
  PutInt32(bytes, 28, info.Files1End);
  return bytes;
}

bool DecodeExtractionInfo(const void* data, size_t size, TExtractionInfo& info) {
  // Zeroed first, so a false result leaves all four offsets 0.
  info = {};
  if (size < kExtractionInfoSize) return false;
  // Points at the last 56 bytes, so either a whole file or just its tail may be passed.
  const uint8_t* bytes = static_cast<const uint8_t*>(data) + (size - kExtractionInfoSize);
  const size_t length = std::strlen(kExtractionSignature);
  if (bytes[0] != length || std::memcmp(bytes + 1, kExtractionSignature, length) != 0) return false;
  info.Setup1Start = GetInt32(bytes + 16);
  info.Setup1End = GetInt32(bytes + 20);
  info.Files1Start = GetInt32(bytes + 24);
  info.Files1End = GetInt32(bytes + 28);
  return true;
}

bool TryReadExtractionInfo(const AnsiString& path, TExtractionInfo& info, int64_t* fileSize) {
  info = {};
  win::HANDLE h = vcl::FileOpen(path, vcl::fmOpenRead | vcl::fmShareDenyNone);
  if (h == win::INVALID_HANDLE_VALUE) return false;
  uint8_t bytes[kExtractionInfoSize] = {};
  int64_t got = 0;
  // Seeking to the end (origin 2) yields the size. A size below 56, or a failed seek, leaves got
  // at 0, and the call returns false.
  const int64_t size = vcl::FileSeek(h, 0, 2);
  if (size >= kExtractionInfoSize && vcl::FileSeek(h, size - kExtractionInfoSize, 0) >= 0)
    got = vcl::FileRead(h, bytes, kExtractionInfoSize);
  vcl::FileClose(h);
  // The size is reported even when no trailer is found.
  if (fileSize) *fileSize = size;
  return got == kExtractionInfoSize && DecodeExtractionInfo(bytes, sizeof bytes, info);
}

bool PlacesSetup1(const TExtractionInfo& info, int64_t fileSize) {
  // For example, in a 1000-byte file the trailer starts at 944, so Setup1End must be at most 943
  // and Setup1Start at least 1.
  return info.Setup1Start > 0 && info.Setup1End >= info.Setup1Start &&
         static_cast<int64_t>(info.Setup1End) < fileSize - kExtractionInfoSize;
}

}  // namespace engine
