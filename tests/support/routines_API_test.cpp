/*
 * Tests the Windows helper routines against temporary machine profiles. It covers the Windows kind
 * derived from platform and version settings and the exception texts raised when the underlying
 * calls are made to fail. It also covers the Windows, system and temporary directories, and short
 * path conversion with its fallback.
 */
#include "support/routines_API.h"

#include <gtest/gtest.h>

#include <string>

#include "support/exceptions_Tamberly.h"
#include "tests/common/temp_machine.h"
#include "win/files.h"

namespace {

using tests::MachineSetting;
using tests::TempMachine;

TEST(RoutinesAPI, WindowsKindOverProfiles) {
  struct Case {
    const char* platform;
    const char* major;
    const char* minor;
    // As the cases show: 0 for Win32s, 1 for the Windows 95 family, 2 for NT 4 and later, 3 for NT
    // 3.x and 4 for any other platform.
    int kind;
  } cases[] = {
      {"0", "3", "11", 0},  // Win32s
      {"1", "4", "0", 1},   // Windows 95
      {"1", "4", "10", 1},  // Windows 98
      {"2", "3", "51", 3},  // NT 3.51
      {"2", "3", "5", 3},   // NT 3.5
      {"2", "4", "0", 2},   // NT 4
      {"2", "5", "0", 2},   // later NT
      {"3", "1", "0", 4},   // any other platform
  };
  for (const Case& c : cases) {
    TempMachine machine("win98", {{"Windows", "PlatformId", c.platform},
                                  {"Windows", "MajorVersion", c.major},
                                  {"Windows", "MinorVersion", c.minor}});
    EXPECT_EQ(support::GetWindowsKind(), c.kind) << c.platform << " " << c.major << "." << c.minor;
  }
  // The unchanged nt4 profile also gives kind 2.
  TempMachine nt4("nt4");
  EXPECT_EQ(support::GetWindowsKind(), 2);
}

TEST(RoutinesAPI, FailuresRaiseWithTheirTexts) {
  // The Faults section makes each listed call fail, so every helper must raise EAPIRoutines with
  // its own text rather than return.
  TempMachine machine("win98", {{"Faults", "GetVersionEx", "1"},
                                {"Faults", "GetSystemDirectory", "1"},
                                {"Faults", "GetWindowsDirectory", "1"},
                                {"Faults", "GetTempPath", "1"}});
  struct Case {
    void (*call)();
    const char* message;
  } cases[] = {
      {[] { support::GetWindowsKind(); }, "Could not get information about the current version of Windows"},
      {[] { support::GetSystemDir(); }, "Could not retrieve the system directroy from windows"},
      {[] { support::GetWindowsDir(); }, "Could not retrieve the windows directory from windows"},
      {[] { support::TempFileName(true); }, "Cannot create a temporary file"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Reached only when the call returned normally.
      ADD_FAILURE() << c.message;
    } catch (const support::EAPIRoutines& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(RoutinesAPI, DirectoriesAndTemporaryFiles) {
  TempMachine machine("nt4");
  EXPECT_EQ(support::GetWindowsDir(), "C:\\WINNT");
  EXPECT_EQ(support::GetSystemDir(), "C:\\WINNT\\system32");
  // With true, the file is created and kept under C:\TEMP with the prefix bat; it is empty and
  // carries only the archive attribute.
  std::string kept = support::TempFileName(true);
  EXPECT_EQ(kept.rfind("C:\\TEMP\\bat", 0), 0u) << kept;
  EXPECT_EQ(win::GetFileAttributes(kept.c_str()), win::FILE_ATTRIBUTE_ARCHIVE);
  {
    win::HANDLE h = win::CreateFile(kept.c_str(), win::GENERIC_READ, 0, nullptr, win::OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, win::INVALID_HANDLE_VALUE);
    EXPECT_EQ(win::GetFileSize(h, nullptr), 0u);  // empty
    win::CloseHandle(h);
  }
  // With false, a new name is returned but no file remains.
  std::string dropped = support::TempFileName(false);
  EXPECT_EQ(dropped.rfind("C:\\TEMP\\bat", 0), 0u);
  EXPECT_NE(dropped, kept);
  EXPECT_EQ(win::GetFileAttributes(dropped.c_str()), win::INVALID_FILE_ATTRIBUTES);  // nothing left behind
}

TEST(RoutinesAPI, ShortPathOfFallsBackToThePath) {
  TempMachine machine;
  ASSERT_TRUE(win::CreateDirectories("C:\\Program Files\\My Product"));
  win::HANDLE h = win::CreateFile("C:\\Program Files\\My Product\\Main Library.dll", win::GENERIC_WRITE, 0, nullptr,
                                  win::CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, win::INVALID_HANDLE_VALUE);
  win::CloseHandle(h);
  EXPECT_EQ(support::ShortPathOf("C:\\Program Files\\My Product\\Main Library.dll"), "C:\\PROGRA~1\\MYPROD~1\\MAINLI~1.DLL");
  // A path that does not exist, and one too long for the conversion, stay as they are.
  EXPECT_EQ(support::ShortPathOf("C:\\Program Files\\gone.dll"), "C:\\Program Files\\gone.dll");
  // Three characters of drive and backslash plus 398 make 401, more than MAX_PATH.
  std::string longPath = "C:\\" + std::string(398, 'x');
  EXPECT_EQ(support::ShortPathOf(longPath), longPath);
  // An unmapped drive also falls back to the given path.
  EXPECT_EQ(support::ShortPathOf("Q:\\unmapped"), "Q:\\unmapped");
}

}  // namespace
