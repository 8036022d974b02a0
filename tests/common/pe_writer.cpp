/*
 * Builds small Portable Executable images in memory for tests that read resources and version
 * data. VersionBlock nests Node calls into the VS_VERSION_INFO tree, and each node is sized only
 * after its children are appended. WritePe puts that block, a named resource and an icon resource
 * into a .rsrc section behind a one-byte .text section. It returns the bytes with the file offsets
 * of the resource directory and of the version data. Every multi-byte value is little-endian.
 */
#include "tests/common/pe_writer.h"

#include <cstdio>

namespace tests {
namespace {

void Add16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void Add32(std::string& s, uint32_t v) {
  Add16(s, static_cast<uint16_t>(v));
  Add16(s, static_cast<uint16_t>(v >> 16));
}
void Pad(std::string& s, size_t alignment) {
  while (s.size() % alignment) s += '\0';
}
void AddUtf16(std::string& s, const std::u16string& text) {
  for (char16_t c : text) Add16(s, c);
  Add16(s, 0);
}
std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// One node: header, key, value and children, each aligned on 32 bits.
std::string Node(const std::string& key, bool text, uint16_t valueLength, const std::string& value,
                 const std::vector<std::string>& children) {
  // Six bytes are held for the length, value length and type words, which are patched in once the
  // full size is known. For key "A" and text "B": 6 header bytes plus 4 for the key make 10,
  // padded to 12, plus 4 for the value gives 16.
  std::string node(6, '\0');
  AddUtf16(node, Widen(key));
  Pad(node, 4);
  node += value;
  for (const std::string& child : children) {
    Pad(node, 4);
    node += child;
  }
  PutU16(node, 0, static_cast<uint16_t>(node.size()));
  PutU16(node, 2, valueLength);
  PutU16(node, 4, text ? 1 : 0);
  return node;
}

std::string TextNode(const std::string& key, const std::u16string& text) {
  std::string value;
  AddUtf16(value, text);
  // Text value lengths count UTF-16 units including the terminator, not bytes: "B" gives 2.
  return Node(key, true, static_cast<uint16_t>(text.size() + 1), value, {});
}

std::string LangCodePage(uint16_t language, uint16_t codePage) {
  char hex[9];
  // Language then code page as eight upper-case hex digits: 0x0409 with 1252 gives "040904E4".
  std::snprintf(hex, sizeof hex, "%04X%04X", language, codePage);
  return hex;
}

// The first part goes in the high word: version {1,2,3,4} gives 0x00010002 and 0x00030004.
uint32_t High(const std::array<uint16_t, 4>& v) { return uint32_t{v[0]} << 16 | v[1]; }
uint32_t Low(const std::array<uint16_t, 4>& v) { return uint32_t{v[2]} << 16 | v[3]; }

constexpr uint32_t kFileAlignment = 0x200;
constexpr uint32_t kCodeRva = 0x1000, kResourceRva = 0x2000;

// A resource directory with the given entries (name or id, offset with its flag).
std::string Directory(const std::vector<std::pair<uint32_t, uint32_t>>& entries, unsigned named) {
  std::string d;
  Add32(d, 0);
  Add32(d, 0);
  Add32(d, 0);
  Add16(d, static_cast<uint16_t>(named));
  Add16(d, static_cast<uint16_t>(entries.size() - named));
  for (auto [name, offset] : entries) {
    Add32(d, name);
    Add32(d, offset);
  }
  return d;
}

struct Resource {
  uint32_t name;  // id, or the offset of a name string with the high bit set
  std::string data;
};

}  // namespace

void PutU16(std::string& bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

void PutU32(std::string& bytes, size_t offset, uint32_t value) {
  PutU16(bytes, offset, static_cast<uint16_t>(value));
  PutU16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

std::string VersionBlock(const VersionResourceSpec& spec) {
  std::string fixed;
  for (uint32_t v : {0xFEEF04BDu, 0x00010000u, High(spec.fileVersion), Low(spec.fileVersion),
                     High(spec.productVersion), Low(spec.productVersion), 0x3Fu, 0u, spec.fileOS,
                     spec.fileType, spec.fileSubType, 0u, 0u})
    Add32(fixed, v);

  std::vector<std::string> tables;
  for (const VersionStringTable& table : spec.tables) {
    std::vector<std::string> strings;
    for (const auto& [name, text] : table.strings) strings.push_back(TextNode(name, text));
    tables.push_back(Node(LangCodePage(table.language, table.codePage), true, 0, "", strings));
  }
  auto translations = spec.translations;
  if (translations.empty())
    for (const VersionStringTable& table : spec.tables)
      translations.emplace_back(table.language, table.codePage);
  std::string pairs;
  for (auto [language, codePage] : translations) {
    Add16(pairs, language);
    Add16(pairs, codePage);
  }
  const std::string var =
      Node("Translation", false, static_cast<uint16_t>(pairs.size()), pairs, {});
  return Node("VS_VERSION_INFO", false, static_cast<uint16_t>(fixed.size()), fixed,
              {Node("StringFileInfo", true, 0, "", tables), Node("VarFileInfo", true, 0, "", {var})});
}

PeFile WritePe(const PeImageSpec& spec) {
  // Resources: a named one, an icon and the version resource, each under one name
  // in one language (US English, so that the reader falls back to the first).
  std::vector<std::pair<uint32_t, Resource>> types;  // type id (or name flag), resource
  // The bare high bit marks the named type; its name string's offset is or-ed in below when the
  // root entry is built.
  types.push_back({0x80000000u, {1, "named resource data"}});
  types.push_back({3, {1, std::string(40, '\x11')}});
  if (spec.versionResource) types.push_back({16, {1, *spec.versionResource}});

  // Layout: root directory, one name directory and one language directory per
  // type, the data entries, the type name string, then the data.
  const size_t count = types.size();
  // With the version resource, count is 3: the root is 16+24 = 40, and six subdirectories of 24
  // bytes put the data entries at 184 and the name at 232. The 14-byte name string ends at 246,
  // rounded up to 256 for the data.
  const uint32_t rootSize = 16 + 8 * static_cast<uint32_t>(count);
  const uint32_t subSize = 16 + 8;
  const uint32_t entriesAt = rootSize + 2 * subSize * static_cast<uint32_t>(count);
  const uint32_t nameAt = entriesAt + 16 * static_cast<uint32_t>(count);
  std::string name;
  Add16(name, 6);
  for (char c : std::string("MYDATA")) Add16(name, static_cast<uint16_t>(c));
  uint32_t dataAt = (nameAt + static_cast<uint32_t>(name.size()) + 15) & ~15u;

  std::vector<std::pair<uint32_t, uint32_t>> rootEntries;
  std::string subdirectories, dataEntries, data;
  std::vector<uint32_t> dataOffsets;
  for (size_t i = 0; i < count; ++i) {
    // Subdirectory offsets carry the high bit because they point at directories; the language
    // entry points at a 16-byte data entry and has none.
    const uint32_t typeName = types[i].first == 0x80000000u ? 0x80000000u | nameAt : types[i].first;
    const uint32_t nameDir = rootSize + 2 * subSize * static_cast<uint32_t>(i);
    rootEntries.push_back({typeName, 0x80000000u | nameDir});
    subdirectories += Directory({{types[i].second.name, 0x80000000u | (nameDir + subSize)}}, 0);
    subdirectories += Directory({{0x0409, entriesAt + 16 * static_cast<uint32_t>(i)}}, 0);
    // Each offset is taken before its append, and padding to 8 bytes aligns the next resource.
    dataOffsets.push_back(dataAt + static_cast<uint32_t>(data.size()));
    data += types[i].second.data;
    Pad(data, 8);
  }
  for (size_t i = 0; i < count; ++i) {
    // Data entries hold RVAs, so the section's RVA is added to each offset.
    Add32(dataEntries, kResourceRva + dataOffsets[i]);
    Add32(dataEntries, static_cast<uint32_t>(types[i].second.data.size()));
    Add32(dataEntries, 1252);
    Add32(dataEntries, 0);
  }
  // The pieces are joined in the order the offsets above assume; resize fills the gap from the
  // name's end up to dataAt.
  std::string section = Directory(rootEntries, 1) + subdirectories + dataEntries + name;
  section.resize(dataAt, '\0');
  section += data;

  // The data directory and the virtual size use the unpadded size; only the raw copy is padded to
  // file alignment.
  const uint32_t resourceSize = static_cast<uint32_t>(section.size());
  std::string rawResource = section;
  Pad(rawResource, kFileAlignment);

  // Headers.
  std::string image(0x40, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  PutU32(image, 0x3C, 0x40);
  image += std::string("PE\0\0", 4);
  const uint16_t optionalSize = spec.pe64 ? 240 : 224;
  Add16(image, spec.pe64 ? 0x8664 : 0x014C);
  Add16(image, 2);
  Add32(image, 0);
  Add32(image, 0);
  Add32(image, 0);
  Add16(image, optionalSize);
  Add16(image, spec.pe64 ? 0x0022 : 0x0102);
  const size_t optionalAt = image.size();
  image.resize(optionalAt + optionalSize, '\0');
  PutU16(image, optionalAt, spec.pe64 ? 0x20B : 0x10B);
  PutU32(image, optionalAt + 16, kCodeRva);  // entry point
  PutU32(image, optionalAt + 32, 0x1000);    // section alignment
  PutU32(image, optionalAt + 36, kFileAlignment);
  // The directories follow the optional header's fixed part (96 or 112 bytes). Their count of 16
  // sits just before them, and the resource entry is the third, at +16.
  const size_t directories = optionalAt + (spec.pe64 ? 112 : 96);
  PutU32(image, directories - 4, 16);
  PutU32(image, directories + 16, kResourceRva);
  PutU32(image, directories + 20, resourceSize);

  // .text takes one alignment unit at file offset 0x200, and .rsrc starts at 0x400.
  const uint32_t codeAt = kFileAlignment;
  const uint32_t resourceAt = codeAt + kFileAlignment;
  auto sectionHeader = [&](const char* sectionName, uint32_t virtualSize, uint32_t rva,
                           uint32_t rawSize, uint32_t rawAt) {
    std::string header(sectionName, 8);
    Add32(header, virtualSize);
    Add32(header, rva);
    Add32(header, rawSize);
    Add32(header, rawAt);
    header.resize(40, '\0');
    image += header;
  };
  sectionHeader(".text\0\0\0", 16, kCodeRva, kFileAlignment, codeAt);
  sectionHeader(".rsrc\0\0\0", resourceSize, kResourceRva,
                static_cast<uint32_t>(rawResource.size()), resourceAt);
  image.resize(codeAt, '\0');
  image += std::string(1, '\xC3');  // ret
  image.resize(resourceAt, '\0');
  image += rawResource;

  PeFile file;
  file.resourceDirectoryOffset = resourceAt;
  // The version block was pushed last, so its offset is the last one recorded; adding resourceAt
  // turns it into a file offset.
  if (spec.versionResource) file.versionOffset = resourceAt + dataOffsets.back();
  file.bytes = std::move(image);
  return file;
}

PeFile WritePe(const VersionResourceSpec& version, bool pe64) {
  return WritePe(PeImageSpec{pe64, VersionBlock(version)});
}

}  // namespace tests
