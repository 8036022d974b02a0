// The trailer of setup.exe decoded from a file image in memory: found exactly where
// the last 56 bytes start with the length byte and the signature, written back as the
// same bytes (but for those the reader ignores), the loader's placement of setup.1
// inside the image ahead of the trailer, and every trailer the writer makes of the
// input's first 16 bytes, appended to the input, read back as it was written.
// Shared by the fuzz target and by the replay test of its corpus and crashes.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/routines_SelfExtractor.h"

inline int FuzzSetupTrailer(const uint8_t* data, size_t size) {
  using namespace engine;
  const size_t length = std::strlen(kExtractionSignature);
  const uint8_t* tail = size >= kExtractionInfoSize ? data + size - kExtractionInfoSize : nullptr;
  const bool trailer = tail && tail[0] == length && std::memcmp(tail + 1, kExtractionSignature, length) == 0;
  TExtractionInfo info;
  if (DecodeExtractionInfo(data, size, info) != trailer) std::abort();
  if (trailer) {
    const AnsiString bytes = EncodeExtractionInfo(info);
    if (bytes.size() != kExtractionInfoSize || std::memcmp(bytes.data(), tail, 15) != 0 ||
        std::memcmp(bytes.data() + 16, tail + 16, 16) != 0)
      std::abort();
    const int64_t trailerAt = static_cast<int64_t>(size) - kExtractionInfoSize;
    const bool inside = 0 < info.Setup1Start && info.Setup1Start <= info.Setup1End && info.Setup1End < trailerAt;
    if (PlacesSetup1(info, static_cast<int64_t>(size)) != inside) std::abort();
  } else if (info.Setup1Start || info.Setup1End || info.Files1Start || info.Files1End) {
    std::abort();  // no trailer leaves the record zero
  }

  TExtractionInfo written;
  int32_t fields[4] = {};
  std::memcpy(fields, data, std::min(size, sizeof fields));
  written.Setup1Start = fields[0];
  written.Setup1End = fields[1];
  written.Files1Start = fields[2];
  written.Files1End = fields[3];
  const AnsiString image = AnsiString(reinterpret_cast<const char*>(data), size) + EncodeExtractionInfo(written);
  TExtractionInfo read;
  if (!DecodeExtractionInfo(image.data(), image.size(), read) || read.Setup1Start != written.Setup1Start ||
      read.Setup1End != written.Setup1End || read.Files1Start != written.Files1Start ||
      read.Files1End != written.Files1End)
    std::abort();
  return 0;
}
