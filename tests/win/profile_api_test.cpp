/*
 * Tests the profile-file functions on a scratch machine whose drive C lives under a host
 * directory. The reading test writes one file and checks case-blind section and key lookup,
 * trimming, quotes, comments, fallbacks, section lists, integer parsing and buffer truncation. The
 * writing tests check that changes keep other sections and comment lines in place, that a bare
 * name goes to the Windows directory, and that a write failing for want of room leaves the old
 * file and its directory as they were. Each test checks host files through HostText or reads them
 * back through the Read helper.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/common/temp_machine.h"
#include "win/last_error.h"
#include "win/profile_api.h"

namespace {

using tests::HostText;

using tests::TempMachine;
using namespace win;

// With both section and key, returns the n characters copied. With either one null, the buffer
// holds zero-terminated names ended by an empty one, and the loop joins them with "|". For
// example, "Main\0main\0Other\0\0" becomes "Main|main|Other".
std::string Read(const char* section, const char* key, const char* file, const char* fallback = "none") {
  char buffer[256];
  DWORD n = GetPrivateProfileString(section, key, fallback, buffer, sizeof buffer, file);
  std::string result;
  if (section && key) return std::string(buffer, n);
  for (const char* p = buffer; *p; p += strlen(p) + 1) result += std::string(result.empty() ? "" : "|") + p;
  return result;
}

// The lower-case [main] matches [Main] ignoring case, but only the first such section is read, so
// its Name is never seen. Blanks around a value are dropped, while quotes go and keep the blanks
// inside them.
TEST(ProfileFiles, ReadsWithWindowsSemantics) {
  TempMachine machine;
  std::ofstream(machine.Root() + "/drive_c/WINDOWS/app.ini")
      << "; comment\n[Main]\n  Name = Value with blanks  \nQuoted=\"  kept  \"\n;Hidden=1\n"
         "[main]\nName=second section ignored\n[Other]\nCount=42abc\n";
  EXPECT_EQ(Read("MAIN", "name", "app.ini"), "Value with blanks");  // file in the Windows directory
  EXPECT_EQ(Read("Main", "Quoted", "C:\\WINDOWS\\APP.INI"), "  kept  ");
  EXPECT_EQ(Read("Main", "Hidden", "app.ini"), "none");
  // The fallback is trimmed too: "default  " comes back as "default".
  EXPECT_EQ(Read("Main", "Missing", "app.ini", "default  "), "default");
  EXPECT_EQ(Read(nullptr, nullptr, "app.ini"), "Main|main|Other");
  EXPECT_EQ(Read("main", nullptr, "app.ini"), "Name|Quoted");
  // Only the leading digits count, so "42abc" gives 42, and a missing key gives the default 7.
  EXPECT_EQ(GetPrivateProfileInt("Other", "Count", 7, "app.ini"), 42u);
  EXPECT_EQ(GetPrivateProfileInt("Other", "None", 7, "app.ini"), 7u);
  EXPECT_EQ(Read("Main", "Name", "C:\\missing.ini"), "none");
  // A 6-byte buffer holds five characters and the terminator. The value is cut to "Value", and the
  // count returned, 5, leaves the terminator out.
  char tiny[6];
  EXPECT_EQ(GetPrivateProfileString("Main", "Name", "", tiny, sizeof tiny, "app.ini"), 5u);
  EXPECT_STREQ(tiny, "Value");
}

TEST(ProfileFiles, ChangesKeepOtherSectionsAndComments) {
  TempMachine machine;
  std::string host = machine.Root() + "/drive_c/setup.ini";
  std::ofstream(host) << "; keep me\r\n[First]\r\nA=1\r\nB=2\r\n\r\n[Second]\r\n; note\r\nC=3\r\n";
  // The rewritten line takes the spelling given in the call ("b=changed"). A new key goes after
  // the section's last key, before its blank line. A null value removes the key but leaves the
  // comment. An unknown section is added at the end after a blank line.
  ASSERT_TRUE(WritePrivateProfileString("first", "b", "changed", "C:\\setup.ini"));
  ASSERT_TRUE(WritePrivateProfileString("FIRST", "New", "added", "C:\\setup.ini"));
  ASSERT_TRUE(WritePrivateProfileString("Second", "C", nullptr, "C:\\setup.ini"));
  ASSERT_TRUE(WritePrivateProfileString("Third", "D", "4", "C:\\setup.ini"));
  EXPECT_EQ(HostText(host),
            "; keep me\r\n[First]\r\nA=1\r\nb=changed\r\nNew=added\r\n\r\n[Second]\r\n; note\r\n"
            "\r\n[Third]\r\nD=4\r\n");
  // A null key removes the whole section with all its keys.
  ASSERT_TRUE(WritePrivateProfileString("First", nullptr, nullptr, "C:\\setup.ini"));
  EXPECT_EQ(Read(nullptr, nullptr, "C:\\setup.ini"), "Second|Third");
  EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "C:\\setup.ini"));  // flush
  // A new file is created; a missing directory is an error.
  ASSERT_TRUE(WritePrivateProfileString("Rename", "C:\\OLD.DLL", "C:\\NEW.DLL", "WININIT.INI"));
  // A bare file name resolves to the Windows directory, and the file is created with just the new
  // section and key.
  EXPECT_EQ(HostText(machine.Root() + "/drive_c/WINDOWS/WININIT.INI"), "[Rename]\r\nC:\\OLD.DLL=C:\\NEW.DLL\r\n");
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "V", "C:\\no dir\\x.ini"));
}

// The file is written anew beside the old one: without room the old one stays whole,
// other programs' lines included, and the call fails.
TEST(ProfileFiles, AWriteThatDoesNotFitLeavesTheFileWhole) {
  // The machine's drive C gets a capacity, so that FillDrive can leave too little room for
  // rewriting WININIT.INI.
  TempMachine machine("win98", {{"Capacity", "C", "2000000"}});
  const std::string old = "[rename]\r\nC:\\WINDOWS\\SYSTEM\\SHARED.DLL=C:\\WINDOWS\\TEMP\\SHARED.NEW\r\n";
  std::ofstream(machine.Host("C:\\WINDOWS\\WININIT.INI"), std::ios::binary) << old;
  tests::FillDrive("C:\\filler.bin", 10);
  // Counts entries in the Windows directory. Any temporary file left beside WININIT.INI by the
  // failed write would show as one more.
  auto entries = [&] {
    const std::filesystem::directory_iterator windows(machine.Host("C:\\WINDOWS"));
    return std::distance(begin(windows), end(windows));
  };
  const auto before = entries();
  EXPECT_FALSE(WritePrivateProfileString("rename", "C:\\KELBO.DLL", "C:\\WINDOWS\\TEMP\\KELBO.NEW", "WININIT.INI"));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(HostText(machine.Host("C:\\WINDOWS\\WININIT.INI")), old);
  EXPECT_EQ(entries(), before);  // nothing left beside it
}

}  // namespace
