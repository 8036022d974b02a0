// The files of a distribution, under the names build mode writes them and the
// installation reads them, and the little-endian 32-bit fields of their formats.
#pragma once
#include <cstddef>
#include <cstdint>

#include "rtl/strings.h"

namespace engine {

inline constexpr const char* kSetupExeName = "setup.exe";
inline constexpr const char* kSetupArchiveName = "setup.1";
inline constexpr const char* kMainArchiveName = "files.1";
inline constexpr const char* kFileListName = "filelist.lst";
inline constexpr const char* kLoaderProgramName = "TamberlyLoadProgram.exe";

inline void PutInt32(rtl::AnsiString& bytes, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}

inline int32_t GetInt32(const uint8_t* bytes) {
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                              static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

}  // namespace engine
