// The extraction info: the 56 bytes at the end of a self-extracting setup.exe that
// say where setup.1 and files.1 lie inside it (offsets of first and last bytes;
// files.1's are 0 when none was appended). A trailer is recognised by its length
// byte and its signature.
#pragma once
#include <cstdint>

#include "rtl/strings.h"

namespace engine {

using rtl::AnsiString;

inline constexpr int kExtractionInfoSize = 56;
inline constexpr const char* kExtractionSignature = "SELFEXTRACTING";

struct TExtractionInfo {
  int32_t Setup1Start = 0;
  int32_t Setup1End = 0;
  int32_t Files1Start = 0;
  int32_t Files1End = 0;
};

// The 56 bytes written at the end of setup.exe.
AnsiString EncodeExtractionInfo(const TExtractionInfo& info);
// Reads the trailer of the file. False when the file cannot be opened, is shorter
// than a trailer, or its last 56 bytes are no trailer.
bool TryReadExtractionInfo(const AnsiString& path, TExtractionInfo& info);

}  // namespace engine
