/*
 * Checks what each built-in profile gives a program: version numbers, the Windows, system and
 * standard folders, code pages and language. It also checks how fault switches and small buffers
 * make the calls behave. Folder reads a path through a GetWindowsDirectory-style function and
 * returns "<failed>" when that function returns 0.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "rtl/settings.h"
#include "tests/common/temp_machine.h"
#include "win/files.h"
#include "win/last_error.h"
#include "win/paths.h"
#include "win/system_info.h"

namespace {

using tests::TempMachine;
using namespace win;

std::string Folder(UINT (*get)(char*, UINT)) {
  char buffer[MAX_PATH];
  return get(buffer, sizeof buffer) ? buffer : "<failed>";
}

TEST(System, BuiltInProfiles) {
  struct Case {
    const char* profile;
    DWORD platform, major, minor, build;
    const char *windows, *system, *temp, *startMenu, *desktop;
  } cases[] = {
      {"win98", 1, 4, 10, 0x040A07CE, "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS\\TEMP",
       "C:\\WINDOWS\\Start Menu", "C:\\WINDOWS\\Desktop"},
      {"nt4", 2, 4, 0, 1381, "C:\\WINNT", "C:\\WINNT\\system32", "C:\\TEMP",
       "C:\\WINNT\\Profiles\\User\\Start Menu", "C:\\WINNT\\Profiles\\User\\Desktop"},
  };
  for (const Case& c : cases) {
    TempMachine machine(c.profile);
    OSVERSIONINFO info = {};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionEx(&info)) << c.profile;
    EXPECT_EQ(info.dwPlatformId, c.platform) << c.profile;
    EXPECT_EQ(info.dwMajorVersion, c.major) << c.profile;
    EXPECT_EQ(info.dwMinorVersion, c.minor) << c.profile;
    EXPECT_EQ(info.dwBuildNumber, c.build) << c.profile;
    EXPECT_EQ(Folder(GetWindowsDirectory), c.windows);
    EXPECT_EQ(Folder(GetSystemDirectory), c.system);
    // The remaining folders have no call of their own here, so they are read from the current
    // machine's profile.
    const Folders& f = CurrentMachine().GetProfile().folders;
    EXPECT_EQ(f.temp, c.temp);
    EXPECT_EQ(f.startMenu, c.startMenu);
    EXPECT_EQ(f.desktop, c.desktop);
    // The standard folders exist from the start, and Z: is the host's root.
    for (const std::string* dir : {&f.windows, &f.system, &f.temp, &f.programFiles, &f.commonFiles, &f.startMenu,
                                   &f.programs, &f.startup, &f.desktop, &f.fonts})
      EXPECT_EQ(GetFileAttributes(dir->c_str()), FILE_ATTRIBUTE_DIRECTORY) << *dir;
    // Z: maps to the host's root directory.
    EXPECT_EQ(machine.Host("Z:\\"), "/");
    // With no LanguageId set, both profiles report this default, which the next test overrides.
    EXPECT_EQ(GetUserDefaultLangID(), 1033);
  }
}

TEST(System, ProfileSetsCodePagesAndLanguage) {
  // Settings are passed to TempMachine as section, key and value.
  TempMachine machine("win98", {{"Windows", "AnsiCodePage", "1250"},
                                {"Windows", "OemCodePage", "852"},
                                {"Windows", "LanguageId", "1045"}});
  EXPECT_EQ(rtl::GetACP(), 1250u);
  EXPECT_EQ(rtl::GetOEMCP(), 852u);
  EXPECT_EQ(GetUserDefaultLangID(), 1045);
  // File names are bytes of the ANSI code page: "ł" is 0xB3 in 1250, UTF-8 on the host.
  ASSERT_TRUE(CreateDirectory("C:\\\xB3\xF3" "dka", nullptr));
  // On the host the same name is stored as UTF-8.
  EXPECT_TRUE(std::filesystem::is_directory(machine.Root() + "/drive_c/łódka"));
  // A name in other bytes still finds the folder, because lookup ignores letter case as the ANSI
  // code page defines it.
  EXPECT_EQ(GetFileAttributes("C:\\\xA3\xD3" "DKA"), FILE_ATTRIBUTE_DIRECTORY);  // upper case in 1250
}

// Only the named calls fail: GetSystemDirectory still answers although GetWindowsDirectory does
// not.
TEST(System, FaultSwitchesMakeServicesFail) {
  TempMachine machine("win98", {{"Faults", "GetVersionEx", "1"},
                                {"Faults", "GetWindowsDirectory", "1"},
                                {"Faults", "GetTempPath", "1"}});
  OSVERSIONINFO info = {};
  info.dwOSVersionInfoSize = sizeof info;
  EXPECT_FALSE(GetVersionEx(&info));
  EXPECT_EQ(Folder(GetWindowsDirectory), "<failed>");
  EXPECT_NE(Folder(GetSystemDirectory), "<failed>");
  char buffer[MAX_PATH];
  EXPECT_EQ(GetTempPath(sizeof buffer, buffer), 0u);
}

TEST(System, ResultBuffersFollowWindowsRules) {
  TempMachine machine;
  char small[4];
  // A buffer too small for "C:\\WINDOWS" gets no path, and the call returns 11: its 10 characters
  // plus the terminator.
  EXPECT_EQ(GetWindowsDirectory(small, sizeof small), strlen("C:\\WINDOWS") + 1);  // size needed
  char buffer[MAX_PATH];
  DWORD n = GetModuleFileName(nullptr, buffer, sizeof buffer);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::string(buffer, 3), "Z:\\");  // a test program lies outside drive C:
  // Started from outside the machine, the command line is made from the host's.
  EXPECT_NE(std::string(GetCommandLine()).find(buffer), std::string::npos);
  // Unlike the folder calls, GetModuleFileName truncates: a 4-byte buffer gets three characters
  // and a terminator, and 3 is returned.
  EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 3u);
  EXPECT_STREQ(small, "Z:\\");
}

}  // namespace
