// Writes small PE images for tests: a code section and a resource section with a
// few resources, one of them (when asked for) the version resource.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tests {

struct VersionStringTable {
  uint16_t language = 0x0409;
  uint16_t codePage = 1252;
  std::vector<std::pair<std::string, std::u16string>> strings;  // name, text
};

struct VersionResourceSpec {
  std::array<uint16_t, 4> fileVersion{1, 0, 0, 0};  // most significant first
  std::array<uint16_t, 4> productVersion{1, 0, 0, 0};
  uint32_t fileOS = 0x00040004;
  uint32_t fileType = 1;
  uint32_t fileSubType = 0;
  std::vector<VersionStringTable> tables;
  // Language and code-page pairs of "\VarFileInfo\Translation"; empty: one per table.
  std::vector<std::pair<uint16_t, uint16_t>> translations;
};

// The VS_VERSIONINFO tree of spec.
std::string VersionBlock(const VersionResourceSpec& spec);

struct PeImageSpec {
  bool pe64 = false;
  std::optional<std::string> versionResource;  // raw bytes; none: no version resource
};

struct PeFile {
  std::string bytes;
  size_t resourceDirectoryOffset = 0;  // file offset of the root resource directory
  size_t versionOffset = 0;            // file offset of the version resource, if any
};

PeFile WritePe(const PeImageSpec& spec);
PeFile WritePe(const VersionResourceSpec& version, bool pe64 = false);

// Little-endian stores into an image, for damaging it.
void PutU16(std::string& bytes, size_t offset, uint16_t value);
void PutU32(std::string& bytes, size_t offset, uint32_t value);

}  // namespace tests
