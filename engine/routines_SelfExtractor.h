// The extraction info: the 56 bytes at the end of a self-extracting setup.exe that
// say where setup.1 and files.1 lie inside it (offsets of first and last bytes;
// files.1's are 0 when none was appended). A trailer is recognised by its length
// byte and its signature.
#pragma once
#include <cstddef>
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
// Decodes the trailer in the last 56 of size bytes (a setup file or its end). False
// when they are fewer or no trailer.
bool DecodeExtractionInfo(const void* data, size_t size, TExtractionInfo& info);
// Reads the trailer of the file and, when fileSize is given, the file's size. False
// when the file cannot be opened, is shorter than a trailer, or its last 56 bytes are
// no trailer.
bool TryReadExtractionInfo(const AnsiString& path, TExtractionInfo& info, int64_t* fileSize = nullptr);
// setup.1 lies inside a setup file of fileSize bytes, after the loader's first byte
// and before the trailer.
bool PlacesSetup1(const TExtractionInfo& info, int64_t fileSize);

}  // namespace engine
