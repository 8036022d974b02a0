#include "win/version_info.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "rtl/codepage.h"
#include "rtl/settings.h"
#include "rtl/strings.h"
#include "win/last_error.h"

namespace win {
namespace {

class MemoryImage : public ImageSource {
public:
  explicit MemoryImage(std::string_view image) : image_(image) {}
  uint64_t Size() const override { return image_.size(); }
  bool Read(uint64_t offset, void* buffer, size_t count) override {
    if (offset > image_.size() || count > image_.size() - offset) return false;
    if (count > 0) std::memcpy(buffer, image_.data() + offset, count);
    return true;
  }

private:
  std::string_view image_;
};

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16; }

struct Section {
  uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

// Maps relative virtual addresses to file offsets through the section table.
class PeImage {
public:
  explicit PeImage(ImageSource& source) : source_(source) {}

  // Reads the headers; false when the image is no 32-bit or 64-bit PE file.
  bool Open(uint32_t& resourceRva, uint32_t& resourceSize) {
    uint8_t dos[64];
    if (!source_.Read(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
    const uint64_t peOffset = U32(dos + 0x3C);
    uint8_t coff[24];
    if (!source_.Read(peOffset, coff, sizeof coff) || std::memcmp(coff, "PE\0\0", 4) != 0)
      return false;
    const unsigned sectionCount = U16(coff + 6);
    const unsigned optionalSize = U16(coff + 20);
    const uint64_t optionalOffset = peOffset + sizeof coff;
    std::vector<uint8_t> optional(optionalSize);
    if (optionalSize < 2 || !source_.Read(optionalOffset, optional.data(), optionalSize))
      return false;
    size_t directoriesAt;
    switch (U16(optional.data())) {
      case 0x10B: directoriesAt = 96; break;   // PE32
      case 0x20B: directoriesAt = 112; break;  // PE32+
      default: return false;
    }
    constexpr unsigned resourceIndex = 2;
    const size_t entryAt = directoriesAt + 8 * resourceIndex;
    if (entryAt + 8 > optionalSize || U32(optional.data() + directoriesAt - 4) <= resourceIndex)
      return false;
    resourceRva = U32(optional.data() + entryAt);
    resourceSize = U32(optional.data() + entryAt + 4);

    std::vector<uint8_t> table(40 * static_cast<size_t>(sectionCount));
    if (!source_.Read(optionalOffset + optionalSize, table.data(), table.size())) return false;
    for (unsigned i = 0; i < sectionCount; ++i) {
      const uint8_t* s = table.data() + 40 * i;
      sections_.push_back({U32(s + 12), U32(s + 8), U32(s + 16), U32(s + 20)});
    }
    return true;
  }

  // Reads count bytes at rva; they must lie in the file data of one section.
  bool ReadRva(uint32_t rva, void* buffer, size_t count) {
    for (const Section& s : sections_) {
      if (rva < s.virtualAddress) continue;
      const uint64_t within = rva - s.virtualAddress;
      const uint64_t extent = s.virtualSize ? std::min(s.virtualSize, s.rawSize) : s.rawSize;
      if (within < extent && count <= extent - within)
        return source_.Read(s.rawOffset + within, buffer, count);
    }
    return false;
  }

private:
  ImageSource& source_;
  std::vector<Section> sections_;
};

// Offset (within the resource data) of the entry to follow in the directory at
// dirOffset: the one with the id wanted, else (wanted < 0, or not found and
// firstOtherwise) the first. isDirectory tells what the entry points to.
bool FindResourceEntry(PeImage& pe, uint32_t base, uint32_t limit, uint32_t dirOffset,
                       int wanted, bool firstOtherwise, uint32_t& target, bool& isDirectory) {
  uint8_t dir[16];
  if (dirOffset > limit || limit - dirOffset < sizeof dir || !pe.ReadRva(base + dirOffset, dir, 16))
    return false;
  const uint64_t count = uint64_t{U16(dir + 12)} + U16(dir + 14);
  if (count == 0 || count * 8 > limit - dirOffset - 16) return false;
  std::vector<uint8_t> entries(count * 8);
  if (!pe.ReadRva(base + dirOffset + 16, entries.data(), entries.size())) return false;
  const uint8_t* chosen = nullptr;
  for (size_t i = 0; i < count && !chosen; ++i) {
    const uint32_t name = U32(entries.data() + 8 * i);
    if (wanted >= 0 && (name & 0x80000000u) == 0 && name == static_cast<uint32_t>(wanted))
      chosen = entries.data() + 8 * i;
  }
  if (!chosen && (wanted < 0 || firstOtherwise)) chosen = entries.data();
  if (!chosen) return false;
  const uint32_t offset = U32(chosen + 4);
  isDirectory = (offset & 0x80000000u) != 0;
  target = offset & 0x7FFFFFFFu;
  return target < limit;
}

// The version resource: type RT_VERSION, name 1 (else the first), language
// neutral (else the first).
bool ReadVersionResource(ImageSource& source, std::vector<uint8_t>& resource) {
  PeImage pe(source);
  uint32_t base, limit;
  if (!pe.Open(base, limit) || limit == 0) return false;
  uint32_t offset = 0;
  bool isDirectory = false;
  if (!FindResourceEntry(pe, base, limit, 0, RT_VERSION, false, offset, isDirectory) ||
      !isDirectory)
    return false;
  if (!FindResourceEntry(pe, base, limit, offset, 1, true, offset, isDirectory) || !isDirectory)
    return false;
  if (!FindResourceEntry(pe, base, limit, offset, 0, true, offset, isDirectory) || isDirectory)
    return false;
  uint8_t data[16];
  if (limit - offset < sizeof data || !pe.ReadRva(base + offset, data, sizeof data)) return false;
  // A version tree is at most 64 KiB long (its length is a 16-bit word).
  const uint32_t size = std::min<uint32_t>(U32(data + 4), 0xFFFF);
  resource.resize(size);
  return pe.ReadRva(U32(data), resource.data(), size);
}

// One node of the VS_VERSIONINFO tree; offsets are within the block.
struct Node {
  size_t end;          // offset after the node
  size_t key, keyChars;
  size_t value, valueBytes;
  bool text;           // wType 1: the value is UTF-16 text
  size_t children;
};

size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }

// Parses the node at offset, which must end by limit. False when it is damaged.
bool ParseNode(const uint8_t* block, size_t offset, size_t limit, Node& node) {
  if (offset > limit || limit - offset < 6) return false;
  const size_t length = U16(block + offset);
  if (length < 6 || length > limit - offset) return false;
  node.end = offset + length;
  const size_t valueLength = U16(block + offset + 2);
  node.text = U16(block + offset + 4) == 1;
  node.key = offset + 6;
  size_t p = node.key;
  while (p + 2 <= node.end && U16(block + p) != 0) p += 2;
  if (p + 2 > node.end) return false;  // key without its terminator
  node.keyChars = (p - node.key) / 2;
  node.value = std::min(Align4(p + 2), node.end);
  const size_t room = node.end - node.value;
  if (node.text) {
    // Some writers count text in bytes rather than characters: take what the node holds.
    node.valueBytes = std::min(2 * valueLength, room & ~size_t{1});
  } else {
    if (valueLength > room) return false;
    node.valueBytes = valueLength;
  }
  node.children = Align4(node.value + node.valueBytes);
  return true;
}

// The children of a node, in order; a damaged child ends the list.
template <class Visit>
void ForEachChild(const uint8_t* block, const Node& parent, Visit visit) {
  for (size_t at = parent.children; at < parent.end; ) {
    Node child;
    if (!ParseNode(block, at, parent.end, child)) return;
    if (!visit(child)) return;
    at = Align4(child.end);
  }
}

std::u16string Utf16At(const uint8_t* p, size_t chars) {
  std::u16string s(chars, u'\0');
  for (size_t i = 0; i < chars; ++i) s[i] = static_cast<char16_t>(U16(p + 2 * i));
  return s;
}

// Text without its terminator and anything after it.
std::u16string TextValue(const uint8_t* block, const Node& node) {
  std::u16string s = Utf16At(block + node.value, node.valueBytes / 2);
  s.resize(std::min(s.find(u'\0'), s.size()));
  return s;
}

// The filled buffer: this header, the block (at kHeaderSize), then a room for the
// ANSI form of each text value, at twice the value's offset in the block.
struct Header {
  uint32_t magic;
  uint32_t blockSize;
  uint32_t ansiOffset;
  uint32_t empty;  // zero: the ANSI form of an empty text
};
constexpr uint32_t kMagic = 0x49535657;  // "WVSI"
constexpr size_t kHeaderSize = sizeof(Header);
constexpr char16_t kRootKey[] = u"VS_VERSION_INFO";

// The root node of a version resource; false when the resource is damaged.
bool ParseRoot(const std::vector<uint8_t>& resource, Node& root) {
  if (resource.size() < 6) return false;
  const size_t blockSize = U16(resource.data());
  return blockSize <= resource.size() && ParseNode(resource.data(), 0, blockSize, root) &&
         Utf16At(resource.data() + root.key, root.keyChars) == kRootKey;
}

uint32_t BufferSize(size_t blockSize) {
  return static_cast<uint32_t>(kHeaderSize + Align4(blockSize) + 2 * blockSize + 4);
}

}  // namespace

DWORD GetVersionInfoSize(ImageSource& source) {
  std::vector<uint8_t> resource;
  Node root;
  if (!ReadVersionResource(source, resource) || !ParseRoot(resource, root)) return 0;
  return BufferSize(root.end);
}

BOOL GetVersionInfo(ImageSource& source, DWORD len, void* data) {
  std::vector<uint8_t> resource;
  Node root;
  if (!ReadVersionResource(source, resource) || !ParseRoot(resource, root)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return false;
  }
  if (!data || len < BufferSize(root.end)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  uint8_t* out = static_cast<uint8_t*>(data);
  std::memset(out, 0, BufferSize(root.end));
  const Header header{kMagic, static_cast<uint32_t>(root.end),
                      static_cast<uint32_t>(kHeaderSize + Align4(root.end)), 0};
  std::memcpy(out, &header, sizeof header);
  std::memcpy(out + kHeaderSize, resource.data(), root.end);

  // Convert every text value now, so that queries only read.
  const unsigned codePage = rtl::GetACP();
  std::vector<Node> pending{root};
  while (!pending.empty()) {
    const Node node = pending.back();
    pending.pop_back();
    if (node.text && node.valueBytes > 0) {
      const rtl::AnsiString ansi = rtl::FromUtf16(TextValue(resource.data(), node), codePage);
      const size_t room = 2 * node.valueBytes - 1;  // keeps the terminator inside
      std::memcpy(out + header.ansiOffset + 2 * node.value, ansi.data(),
                  std::min(ansi.size(), room));
    }
    ForEachChild(resource.data(), node, [&](const Node& child) {
      pending.push_back(child);
      return true;
    });
  }
  return true;
}

DWORD GetVersionInfoSizeOfImage(std::string_view image) {
  MemoryImage source(image);
  return GetVersionInfoSize(source);
}

BOOL GetVersionInfoOfImage(std::string_view image, DWORD len, void* data) {
  MemoryImage source(image);
  return GetVersionInfo(source, len, data);
}

BOOL VerQueryValue(const void* block, const char* subBlockText, void** buffer, UINT* len) {
  if (!block || !subBlockText || !buffer || !len) return FALSE;
  const std::string_view subBlock(subBlockText);
  const uint8_t* base = static_cast<const uint8_t*>(block);
  Header header;
  std::memcpy(&header, base, sizeof header);
  if (header.magic != kMagic) return false;
  const uint8_t* tree = base + kHeaderSize;
  Node node;
  if (!ParseNode(tree, 0, header.blockSize, node)) return false;

  bool atRoot = true;
  size_t from = 0;
  while (from < subBlock.size()) {
    size_t to = subBlock.find('\\', from);
    if (to == std::string_view::npos) to = subBlock.size();
    const std::string name(subBlock.substr(from, to - from));
    from = to + 1;
    if (name.empty()) continue;
    bool found = false;
    ForEachChild(tree, node, [&](const Node& child) {
      const rtl::AnsiString key = rtl::FromUtf16(Utf16At(tree + child.key, child.keyChars),
                                            rtl::GetACP());
      if (!rtl::AnsiSameText(key, name)) return true;
      node = child;
      found = true;
      return false;
    });
    if (!found) return false;
    atRoot = false;
  }

  if (node.text) {
    const uint8_t* ansi = node.valueBytes ? base + header.ansiOffset + 2 * node.value
                                          : base + offsetof(Header, empty);
    *buffer = const_cast<uint8_t*>(ansi);
    *len = static_cast<unsigned>(std::strlen(reinterpret_cast<const char*>(ansi)) + 1);
    return true;
  }
  if (node.valueBytes == 0) return false;
  if (atRoot && (node.valueBytes < sizeof(VS_FIXEDFILEINFO) ||
                 U32(tree + node.value) != VS_FFI_SIGNATURE))
    return false;
  *buffer = const_cast<uint8_t*>(tree + node.value);
  *len = static_cast<unsigned>(node.valueBytes);
  return true;
}

}  // namespace win
