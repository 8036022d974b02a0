/*
 * Builds PE images in memory with tests::WritePe from a VersionResourceSpec and reads their
 * version resource with GetVersionInfoSizeOfImage and GetVersionInfoOfImage. The Load, Text and
 * Fixed helpers then query the block with VerQueryValue. Text values come back in the machine's
 * ANSI code page, so tests that change it restore it with CodePages. Damage tests patch single
 * fields of a written image at offsets taken from the PeFile layout, and expect either no block at
 * all or a block missing only the damaged part. The last test reads the same data through files on
 * a TempMachine.
 */
#include "win/version_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "rtl/settings.h"
#include "tests/common/pe_writer.h"
#include "tests/common/temp_machine.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/last_error.h"

namespace {

using tests::PeFile;
using tests::PutU16;
using tests::PutU32;
using tests::VersionResourceSpec;
using Block = std::vector<uint8_t>;

// Asks for the size, allocates exactly that, then reads; a size of 0 or a failed read both give
// std::nullopt.
std::optional<Block> Load(const std::string& image) {
  const uint32_t size = win::GetVersionInfoSizeOfImage(image);
  if (size == 0) return std::nullopt;
  Block block(size);
  if (!win::GetVersionInfoOfImage(image, size, block.data())) return std::nullopt;
  return block;
}

// Returns the text at path, checking that the reported length counts the terminating zero.
std::optional<std::string> Text(const Block& block, const std::string& path) {
  void* value = nullptr;
  unsigned len = 0;
  if (!win::VerQueryValue(block.data(), path.c_str(), &value, &len)) return std::nullopt;
  const char* text = static_cast<const char*>(value);
  EXPECT_EQ(std::strlen(text) + 1, len);
  return std::string(text);
}

// The path "\\" names the fixed info, and its length must be the whole structure. It is copied out
// with memcpy, which reads it at any alignment within the block.
std::optional<win::VS_FIXEDFILEINFO> Fixed(const Block& block) {
  void* value = nullptr;
  unsigned len = 0;
  if (!win::VerQueryValue(block.data(), "\\", &value, &len)) return std::nullopt;
  EXPECT_EQ(sizeof(win::VS_FIXEDFILEINFO), len);
  win::VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, value, sizeof fixed);
  return fixed;
}

// Three string tables, each with its language and code page. The second holds an empty Comments
// value, and the third's two characters come out as '?' under code page 1250.
VersionResourceSpec SampleSpec() {
  VersionResourceSpec spec;
  spec.fileVersion = {5, 1, 0, 23};
  spec.productVersion = {5, 10, 2, 0};
  spec.fileOS = 0x00040004;
  spec.fileType = 4;
  spec.fileSubType = 3;
  spec.tables = {
      {0x0409, 1252, {{"CompanyName", u"Fjord Works"}, {"FileDescription", u"Sample tool"}}},
      {0x0415, 1250, {{"CompanyName", u"Za\u017c\u00f3\u0142\u0107 sp."}, {"Comments", u""}}},
      {0x0411, 932, {{"CompanyName", u"\u65e5\u672c"}}},
  };
  return spec;
}

// Restores the machine's code pages after a test changes them.
struct CodePages {
  // Captured when the object is made; the destructor puts both back even when an assertion ends
  // the test early.
  unsigned ansi = rtl::GetACP(), oem = rtl::GetOEMCP();
  ~CodePages() { rtl::SetCodePages(ansi, oem); }
};

TEST(VersionInfo, ReadsFixedInfoAndTranslationsOf32And64BitImages) {
  for (bool pe64 : {false, true}) {
    SCOPED_TRACE(pe64 ? "PE32+" : "PE32");
    const auto block = Load(tests::WritePe(SampleSpec(), pe64).bytes);
    ASSERT_TRUE(block);
    const auto fixed = Fixed(*block);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(win::VS_FFI_SIGNATURE, fixed->dwSignature);
    // Each pair of version words packs into one DWORD: {5, 1, 0, 23} gives 0x00050001 and
    // 0x00000017.
    EXPECT_EQ(0x00050001u, fixed->dwFileVersionMS);
    EXPECT_EQ(0x00000017u, fixed->dwFileVersionLS);
    EXPECT_EQ(0x0005000Au, fixed->dwProductVersionMS);
    EXPECT_EQ(0x00020000u, fixed->dwProductVersionLS);
    EXPECT_EQ(0x00040004u, fixed->dwFileOS);
    EXPECT_EQ(4u, fixed->dwFileType);
    EXPECT_EQ(3u, fixed->dwFileSubtype);

    void* value = nullptr;
    unsigned len = 0;
    ASSERT_TRUE(win::VerQueryValue(block->data(), "\\VarFileInfo\\Translation", &value, &len));
    // Three tables give three language and code page pairs of two 16-bit words each, 12 bytes in
    // all, in the spec's order.
    ASSERT_EQ(12u, len);
    uint16_t pairs[6];
    std::memcpy(pairs, value, sizeof pairs);
    EXPECT_EQ((std::vector<uint16_t>{0x0409, 1252, 0x0415, 1250, 0x0411, 932}),
              std::vector<uint16_t>(pairs, pairs + 6));
  }
}

TEST(VersionInfo, StringsByLanguageAndCodePageInTheAnsiCodePage) {
  CodePages restore;
  const std::string image = tests::WritePe(SampleSpec()).bytes;

  // Strings are converted when the block is loaded, so the code pages are set before Load and the
  // image is loaded again after each change.
  rtl::SetCodePages(1250, 852);
  auto block = Load(image);
  ASSERT_TRUE(block);
  // The table key is the language and code page in hex: 0x0409 and 1252 (0x04E4) make 040904E4.
  EXPECT_EQ("Fjord Works", Text(*block, "\\StringFileInfo\\040904E4\\CompanyName"));
  // Path parts match regardless of letter case.
  EXPECT_EQ("Sample tool", Text(*block, "\\stringfileinfo\\040904e4\\FILEDESCRIPTION"));
  EXPECT_EQ("Za\xbf\xf3\xb3\xe6 sp.", Text(*block, "\\StringFileInfo\\041504E2\\CompanyName"));
  EXPECT_EQ("", Text(*block, "\\StringFileInfo\\041504E2\\Comments"));
  EXPECT_EQ(std::nullopt, Text(*block, "\\StringFileInfo\\041504E2\\FileDescription"));
  EXPECT_EQ(std::nullopt, Text(*block, "\\StringFileInfo\\040704E4\\CompanyName"));
  // Two characters that code page 1250 cannot show each become '?'.
  EXPECT_EQ("??", Text(*block, "\\StringFileInfo\\041103A4\\CompanyName"));

  rtl::SetCodePages(932, 932);
  block = Load(image);
  ASSERT_TRUE(block);
  EXPECT_EQ("\x93\xfa\x96\x7b", Text(*block, "\\StringFileInfo\\041103A4\\CompanyName"));
}

TEST(VersionInfo, ImagesWithoutVersionInformation) {
  const std::string plain = tests::WritePe(tests::PeImageSpec{}).bytes;
  // A plain image with no resources, an empty string, a bare "MZ", 4096 bytes of 'M' and the plain
  // image cut to its first 0x200 bytes all give size 0.
  for (const std::string& image : {plain, std::string(), std::string("MZ"),
                                   std::string(4096, 'M'), plain.substr(0, 0x200)})
    EXPECT_EQ(0u, win::GetVersionInfoSizeOfImage(image));
}

TEST(VersionInfo, TooSmallABufferIsRefused) {
  const std::string image = tests::WritePe(SampleSpec()).bytes;
  const uint32_t size = win::GetVersionInfoSizeOfImage(image);
  Block block(size);
  // A buffer one byte short of the reported size is refused.
  EXPECT_FALSE(win::GetVersionInfoOfImage(image, size - 1, block.data()));
}

TEST(VersionInfo, EveryTruncationOfTheResourceGivesNoInformation) {
  const PeFile file = tests::WritePe(SampleSpec());
  const size_t versionEnd = file.versionOffset + tests::VersionBlock(SampleSpec()).size();
  // Every prefix that ends before the end of the version block gives nothing, and every longer
  // prefix still loads, so bytes after the block are never needed.
  for (size_t length = 0; length < file.bytes.size(); ++length) {
    const auto block = Load(file.bytes.substr(0, length));
    if (length < versionEnd) ASSERT_FALSE(block) << length;
    else ASSERT_TRUE(block) << length;
  }
}

// A damaged image: the field at offset gets value.
struct Damage {
  const char* what;
  size_t (*offset)(const PeFile&);
  uint32_t value;
  // A width of 2 writes the low 16 bits of value with PutU16; any other width writes all 32 bits
  // with PutU32.
  int width;
};

// Offsets in the image WritePe writes. Its PE header starts at 0x40, and the optional header
// follows the 4-byte signature and the 20-byte file header. The section table follows a 224-byte
// optional header.
size_t PeHeader(const PeFile&) { return 0x40; }
size_t Optional(const PeFile& f) { return PeHeader(f) + 24; }
size_t Sections(const PeFile& f) { return Optional(f) + 224; }
size_t Root(const PeFile& f) { return f.resourceDirectoryOffset; }
// The version type entry is the last of the three root entries.
size_t VersionTypeEntry(const PeFile& f) { return Root(f) + 16 + 2 * 8; }
size_t VersionDataEntry(const PeFile& f) { return Root(f) + 16 + 3 * 8 + 6 * 24 + 2 * 16; }
size_t Version(const PeFile& f) { return f.versionOffset; }

TEST(VersionInfo, DamagedImagesGiveNoInformation) {
  // Each entry breaks one field and leaves the rest valid. A data directory count of 2 leaves out
  // the resource directory, which is third. A type entry without the high bit set points at data
  // where a subdirectory must be, and a size of 0xFFFFFFFF makes the data's start plus size
  // overflow 32 bits.
  const Damage damages[] = {
      {"e_lfanew past the end", [](const PeFile&) -> size_t { return 0x3C; }, 0xFFFFFFF0u, 4},
      {"PE signature", PeHeader, 0x4551, 4},
      {"optional header magic", Optional, 0x107, 2},
      {"optional header size", [](const PeFile& f) { return PeHeader(f) + 20; }, 0xFFFF, 2},
      {"section count", [](const PeFile& f) { return PeHeader(f) + 6; }, 0xFFFF, 2},
      {"too few data directories", [](const PeFile& f) { return Optional(f) + 92; }, 2, 4},
      {"resource directory not in a section", [](const PeFile& f) { return Optional(f) + 112; },
       0x900000, 4},
      {"resource section data past the end",
       [](const PeFile& f) { return Sections(f) + 40 + 20; }, 0x7FFFFFFF, 4},
      {"root entry count", [](const PeFile& f) { return Root(f) + 14; }, 0xFFFF, 2},
      {"version subdirectory past the end", [](const PeFile& f) { return VersionTypeEntry(f) + 4; },
       0x8000FFF0u, 4},
      {"version type entry is data", [](const PeFile& f) { return VersionTypeEntry(f) + 4; }, 0x30,
       4},
      {"data rva outside the image", VersionDataEntry, 0x7FFFFFF0u, 4},
      {"data size past the section", [](const PeFile& f) { return VersionDataEntry(f) + 4; },
       0x100000, 4},
      {"data size wraps", [](const PeFile& f) { return VersionDataEntry(f) + 4; }, 0xFFFFFFFFu, 4},
      {"root length past the resource", Version, 0xFFFF, 2},
      {"root length too short", Version, 4, 2},
      {"root key", [](const PeFile& f) { return Version(f) + 6; }, 'X', 2},
  };
  // The undamaged image must load, so each failure below comes from its one patch, applied to a
  // fresh copy.
  const PeFile file = tests::WritePe(SampleSpec());
  ASSERT_TRUE(Load(file.bytes));
  for (const Damage& d : damages) {
    std::string image = file.bytes;
    if (d.width == 2) PutU16(image, d.offset(file), static_cast<uint16_t>(d.value));
    else PutU32(image, d.offset(file), d.value);
    EXPECT_FALSE(Load(image)) << d.what;
  }
}

TEST(VersionInfo, DamagedNodesHideOnlyWhatTheyHold) {
  const PeFile file = tests::WritePe(SampleSpec());
  const std::string block = tests::VersionBlock(SampleSpec());
  const size_t stringFileInfo = 0x5C;  // header, key and fixed info of the root
  // The key's first UTF-16 characters confirm that the offset lands on the StringFileInfo node.
  ASSERT_EQ(std::string("S\0t", 3), block.substr(stringFileInfo + 6, 3));

  {  // A child whose length runs past its parent ends the list: strings go, the rest stays.
    std::string image = file.bytes;
    // Patches that node's length, the first word of its header.
    PutU16(image, file.versionOffset + stringFileInfo, 0xFFF0);
    const auto info = Load(image);
    ASSERT_TRUE(info);
    EXPECT_TRUE(Fixed(*info));
    EXPECT_EQ(std::nullopt, Text(*info, "\\StringFileInfo\\040904E4\\CompanyName"));
  }
  {  // Fixed info without its signature, or shorter than the structure.
    std::string image = file.bytes;
    // Overwrites the fixed info's signature word, 0x28 bytes into the root.
    PutU32(image, file.versionOffset + 0x28, 0x1234);
    auto info = Load(image);
    ASSERT_TRUE(info);
    EXPECT_FALSE(Fixed(*info));
    EXPECT_EQ("Fjord Works", Text(*info, "\\StringFileInfo\\040904E4\\CompanyName"));

    image = file.bytes;
    // Sets the root's value length to 40 bytes, less than the 52 bytes of VS_FIXEDFILEINFO.
    PutU16(image, file.versionOffset + 2, 40);
    info = Load(image);
    ASSERT_TRUE(info);
    EXPECT_FALSE(Fixed(*info));
  }
  {  // A text value longer than its node gives what the node holds.
    // Finds the UTF-16 value text, then the key before it. The node header is the 6 bytes before
    // the key, and its second word, the value length, is set far past the node.
    const size_t value = block.find(std::string("F\0j\0o\0r\0d", 9));
    const size_t header = block.rfind(std::string("C\0o\0m\0p", 7), value) - 6;
    std::string image = file.bytes;
    PutU16(image, file.versionOffset + header + 2, 0x7FFF);
    const auto info = Load(image);
    ASSERT_TRUE(info);
    EXPECT_EQ("Fjord Works", Text(*info, "\\StringFileInfo\\040904E4\\CompanyName"));
  }
}

// Writes through the emulated CreateFile and WriteFile, so names are machine paths on the current
// TempMachine.
void WriteFile(const std::string& name, const std::string& bytes) {
  const win::HANDLE file = win::CreateFile(name.c_str(), win::GENERIC_WRITE, 0, nullptr,
                                           win::CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(win::INVALID_HANDLE_VALUE, file);
  win::DWORD written = 0;
  ASSERT_TRUE(win::WriteFile(file, bytes.data(), static_cast<win::DWORD>(bytes.size()), &written,
                             nullptr));
  win::CloseHandle(file);
}

TEST(VersionInfoFiles, ReadsTheMachinesFilesAndReportsWhyNot) {
  tests::TempMachine machine;
  const std::string image = tests::WritePe(SampleSpec()).bytes;
  WriteFile("C:\\tool.exe", image);
  WriteFile("C:\\readme.txt", "not an image");

  // The handle starts at 7 to show that the call sets it to 0.
  win::DWORD handle = 7;
  // The file is found under another letter case, and the size matches the one read straight from
  // the image.
  const win::DWORD size = win::GetFileVersionInfoSize("c:\\TOOL.EXE", &handle);
  EXPECT_EQ(0u, handle);
  ASSERT_EQ(win::GetVersionInfoSizeOfImage(image), size);
  Block block(size);
  ASSERT_TRUE(win::GetFileVersionInfo("C:\\tool.exe", 0, size, block.data()));
  EXPECT_EQ("Fjord Works", Text(block, "\\StringFileInfo\\040904E4\\CompanyName"));

  // Read with all sharing allowed: a writer holding the file open does not stop it.
  const win::HANDLE writer = win::CreateFile("C:\\tool.exe", win::GENERIC_WRITE,
                                             win::FILE_SHARE_READ, nullptr, win::OPEN_EXISTING,
                                             0, nullptr);
  ASSERT_NE(win::INVALID_HANDLE_VALUE, writer);
  EXPECT_EQ(size, win::GetFileVersionInfoSize("C:\\tool.exe", nullptr));
  win::CloseHandle(writer);

  // A buffer one byte short fails with ERROR_INSUFFICIENT_BUFFER.
  EXPECT_FALSE(win::GetFileVersionInfo("C:\\tool.exe", 0, size - 1, block.data()));
  EXPECT_EQ(win::ERROR_INSUFFICIENT_BUFFER, win::GetLastError());
  EXPECT_EQ(0u, win::GetFileVersionInfoSize("C:\\readme.txt", nullptr));
  EXPECT_EQ(win::ERROR_RESOURCE_DATA_NOT_FOUND, win::GetLastError());
  EXPECT_EQ(0u, win::GetFileVersionInfoSize("C:\\missing.exe", nullptr));
  EXPECT_EQ(win::ERROR_FILE_NOT_FOUND, win::GetLastError());

  // A reader that allows no sharing does block the read, with ERROR_SHARING_VIOLATION.
  const win::HANDLE locked = win::CreateFile("C:\\tool.exe", win::GENERIC_READ, 0, nullptr,
                                             win::OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(win::INVALID_HANDLE_VALUE, locked);
  EXPECT_EQ(0u, win::GetFileVersionInfoSize("C:\\tool.exe", nullptr));
  EXPECT_EQ(win::ERROR_SHARING_VIOLATION, win::GetLastError());
  win::CloseHandle(locked);
}

}  // namespace
