/*
 * Tests the version resource reader against files built on a temporary machine. It checks that
 * version strings compare part by part and that fixed fields and per-language strings are read
 * from a written PE image. It also checks that unreadable files clear everything and that a form
 * stores the file name only when it is not the program's own. Finally it checks the overwrite
 * decision for every mode against targets of known version and date. The static comparison helpers
 * share a process-wide reader, so TearDown frees it to keep the tests apart.
 */
#include "support/cmp_TVersion.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "rtl/datetime.h"
#include "rtl/settings.h"
#include "tests/common/pe_writer.h"
#include "tests/common/temp_machine.h"
#include "win/files.h"
#include "win/handles.h"
#include "vcl/reader.h"
#include "vcl/streams.h"
#include "vcl/writer.h"
#include "win/system_info.h"

namespace {

using support::TVersionResource;
using tests::VersionResourceSpec;

// Puts the code pages back that a test machine's profile changed.
struct CodePages {
  // Both values are read when the object is built and put back by the destructor.
  unsigned ansi = rtl::GetACP(), oem = rtl::GetOEMCP();
  ~CodePages() { rtl::SetCodePages(ansi, oem); }
};

// A fresh machine with the Polish ANSI code page, local time an hour ahead of UTC,
// and a folder C:\Fix for the files.
class VersionTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(win::CreateDirectories("C:\\Fix")); }
  void TearDown() override { support::FreeGlobalVersionResource(); }

  // Writes a file of the machine; dosDate, when given, becomes its last-write time.
  static void Write(const std::string& name, const std::string& bytes, uint32_t dosDate = 0) {
    const win::HANDLE file = win::CreateFile(name.c_str(), win::GENERIC_WRITE, 0, nullptr,
                                             win::CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(win::INVALID_HANDLE_VALUE, file) << name;
    win::DWORD written = 0;
    ASSERT_TRUE(win::WriteFile(file, bytes.data(), static_cast<win::DWORD>(bytes.size()),
                               &written, nullptr));
    // A zero dosDate keeps the time the write gave the file. Otherwise the high half is the DOS
    // date and the low half the DOS time. They are read as local time and shifted to UTC with the
    // machine's bias before being set.
    if (dosDate) {
      win::FILETIME local, utc;
      ASSERT_TRUE(win::DosDateTimeToFileTime(static_cast<win::WORD>(dosDate >> 16),
                                             static_cast<win::WORD>(dosDate), &local));
      ASSERT_TRUE(win::LocalFileTimeToFileTime(&local, &utc));
      ASSERT_TRUE(win::SetFileTime(file, nullptr, nullptr, &utc));
    }
    win::CloseHandle(file);
  }

  // Dates a file at a UTC time DOS cannot hold (seconds since 1970).
  static void Redate(const std::string& name, int64_t unixSeconds) {
    const win::HANDLE file = win::CreateFile(name.c_str(), win::GENERIC_WRITE, 0, nullptr, win::OPEN_EXISTING, 0,
                                             nullptr);
    ASSERT_NE(win::INVALID_HANDLE_VALUE, file) << name;
    // Adds the seconds from 1601 to 1970 and scales by ten million, giving FILETIME's
    // 100-nanosecond ticks, then splits them into low and high halves.
    const uint64_t ticks = static_cast<uint64_t>(unixSeconds + 11644473600LL) * 10000000ULL;
    win::FILETIME utc{static_cast<win::DWORD>(ticks), static_cast<win::DWORD>(ticks >> 32)};
    ASSERT_TRUE(win::SetFileTime(file, nullptr, nullptr, &utc));
    win::CloseHandle(file);
  }

  // Builds a minimal image whose only set field is the fixed file version.
  static std::string Pe(std::array<uint16_t, 4> version) {
    VersionResourceSpec spec;
    spec.fileVersion = version;
    return tests::WritePe(spec).bytes;
  }

  // Declared before machine_, so the code pages are captured before the machine's profile changes
  // them and are restored only after the machine is destroyed.
  CodePages codePages_;
  tests::TempMachine machine_{"win98",
                              {{"Windows", "AnsiCodePage", "1250"},
                               {"Windows", "OemCodePage", "852"},
                               {"Windows", "TimeZoneBias", "-60"}}};
};

// Results are 1 when the first version is greater, 2 when the second is, and 0 when they are
// equal. Parts compare as numbers, so 1.10 beats 1.9 and 01.2 equals 1.2. An extra part makes
// 1.0.0 greater than 1.0.
TEST(CompareVersions, Table) {
  struct Case {
    const char* a;
    const char* b;
    int result;
  } cases[] = {
      {"1.10", "1.9", 1},  {"1.0", "1.0.0", 2}, {"01.2", "1.2", 0},   {"1.0a", "1.0b", 2},
      {"", "", 0},         {"2", "", 1},        {"", "2", 2},         {"1..5", "1", 0},
      {"1.2.3.4", "1.2.3.4", 0}, {"5.1.0.23", "5.1.0.9", 1}, {"a", "B", 1},
      {"1.x", "1.10", 1},  {"10", "9", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.result, TVersionResource::CompareVersions(c.a, c.b)) << c.a << " : " << c.b;
}

TEST_F(VersionTest, ReadsFixedPartAndStringsOfTheChosenTable) {
  VersionResourceSpec spec;
  spec.fileVersion = {5, 1, 0, 23};
  spec.productVersion = {6, 0, 2, 1};
  // The English table spells companyname in lower case, so looking up string names must ignore
  // case.
  spec.tables = {
      {0x0409, 1252,
       {{"companyname", u"Fjord Works"}, {"Comments", u"plain"}, {"FileVersion", u"9.9"},
        {"ProductVersion", u"6.0 beta"}, {"LegalTradeMarks", u"TM"}, {"SpecialBuild", u"x"}}},
      {0x0415, 1250, {{"CompanyName", u"Za\u017c\u00f3\u0142\u0107"}}},
  };
  Write("C:\\Fix\\tool.exe", tests::WritePe(spec, true).bytes);

  TVersionResource* r = TVersionResource::Create(nullptr);
  r->SetFileName("C:\\Fix\\tool.exe");
  // The reference is held across the language changes below, so what it returns follows the
  // resource's current language and character set.
  const support::TVersionInfo& info = *r->VersionInfo();
  EXPECT_EQ("5.1.0.23", info.FileVersion());  // never from the strings
  EXPECT_EQ("6.0 beta", info.ProductVersion());
  EXPECT_EQ("Fjord Works", info.CompanyName());
  EXPECT_EQ("plain", info.Comment());
  EXPECT_EQ("TM", info.LegalTradeMarks());
  EXPECT_EQ("x", info.SpecialBuild());
  EXPECT_EQ("", info.FileDescription());
  EXPECT_EQ("Windows NT with 32 bit Windows", info.FileOS());
  EXPECT_EQ("Application", info.FileType());
  EXPECT_EQ("", info.FileSubType());

  r->SetLanguage(support::lnPolish);
  r->SetCharacterSet(support::csLatin2);
  // The table path is built from the language and the code page in hex: 0x0415 and 1250 as 0x04E2.
  EXPECT_EQ("\\StringFileInfo\\041504E2\\", r->StringPath());
  EXPECT_EQ("Za\xbf\xf3\xb3\xe6", info.CompanyName());  // the machine's ANSI code page 1250
  EXPECT_EQ("", info.Comment());
  // Only the fixed product version without a "ProductVersion" string.
  EXPECT_EQ("6.0.2.1", info.ProductVersion());

  // No German table exists, so every string reads empty while the fixed file version stays.
  r->SetLanguage(support::lnGerman);
  EXPECT_EQ("", info.CompanyName());
  EXPECT_EQ("5.1.0.23", info.FileVersion());
  vcl::Free(r);
}

TEST_F(VersionTest, FixedFieldTexts) {
  // In these rows the sub-type text appears only for device drivers and fonts; other file types
  // show it empty whatever its value.
  struct Case {
    uint32_t os, type, subType;
    const char *osText, *typeText, *subTypeText;
  } cases[] = {
      {0x00000001, 2, 0, "Windows 3.0 or later", "Dynamic-Link Library", ""},
      {0x00010000, 3, 9, "MS-Dos", "Device Driver", "Sound"},
      {0x00010004, 3, 10, "32 bit Windows with MS-Dos", "Device Driver", "Communications"},
      {0x00030003, 3, 11, "32 bit OS/2 with Presentation Manager", "Device Driver", "Unknown"},
      {0x00040000, 4, 3, "Windows NT", "Font", "TrueType"},
      {0x00000004, 4, 0, "32 bit Windows", "Font", "Unknown"},
      {0x00050000, 5, 1, "Unknown", "Virtual Device Driver", ""},
      {0x00020002, 6, 0, "16 bit OS/2 with Presentation Manager", "Unknown", ""},
      {0x00000003, 7, 0, "32 bit OS/2 Presentation Manager", "Static-Link Library", ""},
  };
  TVersionResource* r = TVersionResource::Create(nullptr);
  // One reader is reused and f.dll is rewritten each round, so each SetFileName must replace
  // everything read for the previous case.
  for (const Case& c : cases) {
    VersionResourceSpec spec;
    spec.fileOS = c.os;
    spec.fileType = c.type;
    spec.fileSubType = c.subType;
    Write("C:\\Fix\\f.dll", tests::WritePe(spec).bytes);
    r->SetFileName("C:\\Fix\\f.dll");
    EXPECT_EQ(c.osText, r->VersionInfo()->FileOS());
    EXPECT_EQ(c.typeText, r->VersionInfo()->FileType());
    EXPECT_EQ(c.subTypeText, r->VersionInfo()->FileSubType());
  }
  vcl::Free(r);
}

TEST_F(VersionTest, UnreadableFilesLeaveEverythingEmpty) {
  VersionResourceSpec spec;
  spec.tables = {{0x0409, 1252, {{"CompanyName", u"Fjord"}}}};
  const tests::PeFile good = tests::WritePe(spec);
  // The corrupt copy overwrites a 16-bit value at the start of the version resource with 0xFFFF.
  // The short copy ends 20 bytes into that resource, and plain.exe has no version resource at all.
  std::string corrupt = good.bytes;
  tests::PutU16(corrupt, good.versionOffset, 0xFFFF);
  Write("C:\\Fix\\good.exe", good.bytes);
  Write("C:\\Fix\\corrupt.exe", corrupt);
  Write("C:\\Fix\\short.exe", good.bytes.substr(0, good.versionOffset + 20));
  Write("C:\\Fix\\plain.exe", tests::WritePe(tests::PeImageSpec{}).bytes);

  TVersionResource* r = TVersionResource::Create(nullptr);
  // Besides broken files, the list covers a missing file, a folder, an unmapped drive and an empty
  // name.
  for (const char* name : {"C:\\Fix\\corrupt.exe", "C:\\Fix\\short.exe", "C:\\Fix\\plain.exe",
                           "C:\\Fix\\missing.exe", "C:\\Fix", "Q:\\nowhere.exe", ""}) {
    // Loading the good file first in each round proves that a failed load clears what an earlier
    // one filled in.
    r->SetFileName("C:\\Fix\\good.exe");
    ASSERT_EQ("Fjord", r->VersionInfo()->CompanyName());
    r->SetFileName(name);
    EXPECT_EQ("", r->VersionInfo()->FileVersion()) << name;
    EXPECT_EQ("", r->VersionInfo()->CompanyName()) << name;
    EXPECT_EQ("", r->VersionInfo()->FileOS()) << name;
  }
  vcl::Free(r);
}

TEST_F(VersionTest, NewComponentReadsTheProgramsOwnFile) {
  // The buffer is zeroed and one longer than MAX_PATH, so it stays terminated when the name fills
  // the limit.
  char own[win::MAX_PATH + 1] = {};
  win::GetModuleFileName(nullptr, own, win::MAX_PATH);
  TVersionResource* r = TVersionResource::Create(nullptr);
  // A new component starts on the running program's own file.
  EXPECT_EQ(own, r->FileName());
  EXPECT_EQ(support::lnUSEnglish, r->Language());
  EXPECT_EQ(support::csMultilingual, r->CharacterSet());
  // The default path pairs US English 0x0409 with the multilingual code page 1252, written as
  // 0x04E4.
  EXPECT_EQ("\\StringFileInfo\\040904E4\\", r->StringPath());
  const vcl::TPropInfo* fileName = vcl::GetPropInfo(r->ClassType(), "FileName");
  ASSERT_NE(nullptr, fileName);
  // FileName is stored only while it differs from the program's own path, so setting it back turns
  // storing off again.
  EXPECT_FALSE(vcl::IsStoredProp(r, *fileName));
  r->SetFileName("C:\\Fix\\other.exe");
  EXPECT_TRUE(vcl::IsStoredProp(r, *fileName));
  r->SetFileName(own);
  EXPECT_FALSE(vcl::IsStoredProp(r, *fileName));
  vcl::Free(r);
}

// Serializes root and the components it owns as text and returns the stream's bytes as a string.
std::string FormText(vcl::TComponent* root) {
  vcl::TMemoryStream* stream = vcl::TMemoryStream::Create();
  vcl::WriteComponentText(*stream, root);
  std::string text(reinterpret_cast<const char*>(stream->Memory()),
                   static_cast<size_t>(stream->Size()));
  vcl::Free(stream);
  return text;
}

TEST_F(VersionTest, FormStoresTheFileNameOnlyWhenItIsAnotherFile) {
  VersionResourceSpec spec;
  spec.tables = {{0x0415, 1250, {{"CompanyName", u"Fjord"}}}};
  Write("C:\\Fix\\tool.exe", tests::WritePe(spec).bytes);

  vcl::TComponent* form = vcl::TComponent::Create(nullptr);
  form->SetName("Form1");
  TVersionResource* r = TVersionResource::Create(form);
  r->SetName("Version1");
  // While it is still on its own file, the component writes no FileName at all.
  EXPECT_EQ(std::string::npos, FormText(form).find("FileName"));
  r->SetFileName("C:\\Fix\\tool.exe");
  r->SetLanguage(support::lnPolish);
  r->SetCharacterSet(support::csLatin2);
  const std::string text = FormText(form);
  EXPECT_NE(std::string::npos, text.find("FileName = 'C:\\Fix\\tool.exe'")) << text;
  vcl::Free(form);

  // Read back, the component reads its file again.
  vcl::TMemoryStream* stream = vcl::TMemoryStream::Create();
  stream->Write(text.data(), static_cast<int64_t>(text.size()));
  stream->SetPosition(0);
  form = vcl::TComponent::Create(nullptr);
  vcl::ReadComponentText(*stream, form);
  vcl::Free(stream);
  auto* read = static_cast<TVersionResource*>(form->FindComponent("Version1"));
  ASSERT_NE(nullptr, read);
  EXPECT_EQ(support::lnPolish, read->Language());
  // Finding the Polish table's CompanyName shows that the file name, language and character set
  // all come back from the text and the file is read again.
  EXPECT_EQ("Fjord", read->VersionInfo()->CompanyName());
  vcl::Free(form);
}

// The overwrite decision for each rule against each state of the target. The
// source has version 2.0.0.0 and the DOS date 2001-05-10 12:00:00.
TEST_F(VersionTest, DecisionTable) {
  // A DOS date packs year minus 1980 from bit 9, month from bit 5 and day below, so 21, 5 and 10
  // give 2001-05-10. The date then moves into the high half.
  constexpr uint32_t kDay = (21u << 9 | 5u << 5 | 10u) << 16;
  // A DOS time packs hours from bit 11, minutes from bit 5 and halved seconds below, so 12 << 11
  // is 12:00:00. Adding 1 gives 12:00:02, and 11, 59 and 29 give 11:59:58.
  constexpr uint32_t kDate = kDay | 12u << 11;
  constexpr uint32_t kEarlier = kDay | 11u << 11 | 59u << 5 | 29u;  // two seconds earlier
  constexpr uint32_t kLater = kDate | 1u;                            // two seconds later
  Write("C:\\Fix\\source.dll", Pe({2, 0, 0, 0}), kDate);
  Write("C:\\Fix\\older.dll", Pe({1, 9, 0, 0}), kEarlier);
  Write("C:\\Fix\\newer.dll", Pe({2, 0, 0, 1}), kLater);
  Write("C:\\Fix\\same.dll", Pe({2, 0, 0, 0}), kDate);
  // plain.dll holds only text, so it has no version but carries a date equal to the source's.
  Write("C:\\Fix\\plain.dll", "no version here", kDate);
  Write("C:\\Fix\\sameversion_older.dll", Pe({2, 0, 0, 0}), kEarlier);
  Write("C:\\Fix\\sameversion_newer.dll", Pe({2, 0, 0, 0}), kLater);
  Write("C:\\Fix\\locked.dll", Pe({1, 0, 0, 0}), kEarlier);
  // Dates before 1980 and after 2107 count as the nearest time DOS holds.
  Write("C:\\Fix\\sameversion_1975.dll", Pe({2, 0, 0, 0}));
  Redate("C:\\Fix\\sameversion_1975.dll", 173059200);
  Write("C:\\Fix\\sameversion_2110.dll", Pe({2, 0, 0, 0}));
  Redate("C:\\Fix\\sameversion_2110.dll", 4418236800);
  // Opened with no sharing and held until the end, so the reader cannot open locked.dll during the
  // loop.
  const win::HANDLE lock = win::CreateFile("C:\\Fix\\locked.dll", win::GENERIC_READ, 0, nullptr,
                                           win::OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(win::INVALID_HANDLE_VALUE, lock);

  using namespace support;
  const TOverwriteType modes[] = {owAlways, owNever, owVersion, owDate, owVersionDate};
  // As the rows show, owAlways gives 2 for every target and owNever gives 3 for every existing
  // one. owVersion gives 1 for an equal version, 3 for a newer one and 2 otherwise. owDate gives 0
  // wherever the target cannot be opened. owVersionDate follows the version and falls back on the
  // date only when the versions are equal.
  struct Row {
    const char* target;
    int expected[5];  // by mode, in the order above
  } rows[] = {
      {"C:\\Fix\\missing.dll", {2, 2, 2, 0, 2}},
      {"   ", {2, 2, 2, 0, 2}},
      {"C:\\Fix\\plain.dll", {2, 3, 2, 1, 2}},
      {"C:\\Fix\\older.dll", {2, 3, 2, 2, 2}},
      {"C:\\Fix\\newer.dll", {2, 3, 3, 3, 3}},
      {"C:\\Fix\\same.dll", {2, 3, 1, 1, 1}},
      {"C:\\Fix\\sameversion_older.dll", {2, 3, 1, 2, 2}},
      {"C:\\Fix\\sameversion_newer.dll", {2, 3, 1, 3, 3}},
      {"C:\\Fix\\locked.dll", {2, 3, 2, 0, 2}},
      {"C:\\Fix\\sameversion_1975.dll", {2, 3, 1, 2, 2}},
      {"C:\\Fix\\sameversion_2110.dll", {2, 3, 1, 3, 3}},
  };
  // The date overload receives the same instant the source file carries, so both overloads must
  // agree on every row.
  const rtl::TDateTime sourceDate = rtl::FileDateToDateTime(kDate);
  for (const Row& row : rows)
    for (int m = 0; m < 5; ++m) {
      SCOPED_TRACE(std::string(row.target) + " mode " + std::to_string(m));
      EXPECT_EQ(row.expected[m],
                TVersionResource::IsFileNewerByName("C:\\Fix\\source.dll", row.target, modes[m]));
      EXPECT_EQ(row.expected[m],
                TVersionResource::IsFileNewer("2.0.0.0", row.target, modes[m], sourceDate));
    }
  // A mode value outside the five gives 0.
  EXPECT_EQ(0, TVersionResource::IsFileNewerByName("C:\\Fix\\source.dll", "C:\\Fix\\same.dll",
                                                   static_cast<TOverwriteType>(5)));
  win::CloseHandle(lock);
}

TEST_F(VersionTest, SourcesWithoutVersionOrUnreadable) {
  using namespace support;
  Write("C:\\Fix\\plain1.dll", "no version");
  Write("C:\\Fix\\plain2.dll", "none either");
  Write("C:\\Fix\\versioned.dll", Pe({1, 0, 0, 0}));
  // Neither has a version: the same; a target with one is newer.
  EXPECT_EQ(1, TVersionResource::IsFileNewerByName("C:\\Fix\\plain1.dll", "C:\\Fix\\plain2.dll",
                                                   owVersion));
  EXPECT_EQ(3, TVersionResource::IsFileNewerByName("C:\\Fix\\plain1.dll",
                                                   "C:\\Fix\\versioned.dll", owVersion));
  // An empty version string behaves like an unversioned source, so a versioned target again wins.
  EXPECT_EQ(3, TVersionResource::IsFileNewer("", "C:\\Fix\\versioned.dll", owVersion, 0));
  // A missing source cannot be opened for its date.
  EXPECT_EQ(0, TVersionResource::IsFileNewerByName("C:\\Fix\\gone.dll", "C:\\Fix\\plain2.dll",
                                                   owDate));
  // The process-wide reader describes the last file read: the target.
  EXPECT_EQ("C:\\Fix\\versioned.dll", GlobalVersionResource()->FileName());
  EXPECT_EQ("1.0.0.0", GlobalVersionResource()->VersionInfo()->FileVersion());
}

}  // namespace
