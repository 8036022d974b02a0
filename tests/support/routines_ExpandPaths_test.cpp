/*
 * Exercises the folder getters and meta-variable expansion on a temporary machine image. With the
 * registry keys removed, the folders fall back to defaults under the Windows folder or the current
 * drive. Otherwise each getter returns the registry value without its trailing backslash, and
 * derived folders are built on that value. Inside a KeptRegistryReads scope each value read is
 * kept, so another connection's change shows only in a later scope, while this process's own
 * writes show at once. ExpandMetaVariables is checked for each letter, for case, for the %% escape
 * and for the errors raised without a component.
 */
#include "support/routines_ExpandPaths.h"

#include <gtest/gtest.h>

#include "support/routines_API.h"
#include "support/routines_Registry.h"
#include "tests/common/other_connection.h"
#include "tests/common/temp_machine.h"
#include "vcl/sysutils_files.h"

namespace {

using namespace support;
using tests::TempMachine;

TEST(ExpandPaths, FolderDefaultsAndRegistryValues) {
  // A win98 image with a D drive entry; the current directory is moved onto that drive below.
  TempMachine machine("win98", {{"Drives", "D", "drive_d"}});
  // Both keys are removed so every getter below takes its default.
  RegDeleteKeyTree(hkCurrentUser, kShellFoldersKey);
  RegDeleteKeyTree(hkLocalMachine, kWindowsVersionKey);
  ASSERT_TRUE(vcl::SetCurrentDir("D:\\"));
  AnsiString windows = GetWindowsDir();
  EXPECT_EQ(GetStartMenuDir(), windows + "\\Startmen");
  EXPECT_EQ(GetProgramsDir(), windows + "\\Startmen\\Programs");
  EXPECT_EQ(GetDesktopDir(), windows + "\\Desktop");
  EXPECT_EQ(GetStartupDir(), windows + "\\Startup");
  EXPECT_EQ(GetFontsDir(), GetSystemDir());
  EXPECT_EQ(GetProgramFilesDir(), "D:\\Program Files");
  EXPECT_EQ(GetCommonFilesDir(), "D:\\Program Files\\Common Files");

  RegWriteString(hkCurrentUser, kShellFoldersKey, "Start Menu", "C:\\Menu\\");
  RegWriteString(hkLocalMachine, kWindowsVersionKey, "ProgramFilesDir", "E:\\Apps\\");
  EXPECT_EQ(GetStartMenuDir(), "C:\\Menu");
  EXPECT_EQ(GetProgramsDir(), "C:\\Menu\\Programs");  // built on the registry value
  EXPECT_EQ(GetProgramFilesDir(), "E:\\Apps");
}

// An install run reads a folder value once: another process's change shows in the
// next run, a change of this process at once; outside a run every call reads.
TEST(ExpandPaths, ARunKeepsTheFolderValuesItRead) {
  TempMachine machine("nt4");
  RegWriteString(hkLocalMachine, kWindowsVersionKey, "ProgramFilesDir", "C:\\Apps");
  RegWriteString(hkLocalMachine, kWindowsVersionKey, "Spare", "D:\\Elsewhere");
  // A second connection to the same machine root writes as another process would.
  tests::OtherConnection other(machine.Root());
  // The names are given in upper case, and the copy still lands on ProgramFilesDir, so value names
  // match without case.
  auto otherCopiesSpare = [&] { other.CopyValue("SPARE", "PROGRAMFILESDIR"); };
  {
    // The first read in this scope is kept, so the other connection's copy on the next line does
    // not show through.
    const KeptRegistryReads run;
    EXPECT_EQ(GetProgramFilesDir(), "C:\\Apps");
    otherCopiesSpare();
    EXPECT_EQ(GetProgramFilesDir(), "C:\\Apps");
    // A write by this process replaces the kept value at once.
    RegWriteString(hkLocalMachine, kWindowsVersionKey, "ProgramFilesDir", "E:\\Own");
    EXPECT_EQ(GetProgramFilesDir(), "E:\\Own");
  }
  {
    // A fresh scope keeps nothing yet, so its first read sees the other connection's latest copy.
    const KeptRegistryReads next;
    otherCopiesSpare();
    EXPECT_EQ(GetProgramFilesDir(), "D:\\Elsewhere");
  }
  // Outside any scope nothing is kept: each call reads the registry, so the other connection's
  // copy shows on the very next call.
  RegWriteString(hkLocalMachine, kWindowsVersionKey, "ProgramFilesDir", "C:\\Apps");
  EXPECT_EQ(GetProgramFilesDir(), "C:\\Apps");
  otherCopiesSpare();
  EXPECT_EQ(GetProgramFilesDir(), "D:\\Elsewhere");
}

TEST(ExpandPaths, MetaVariablesWithoutLink) {
  TempMachine machine("nt4");
  // Program Files is the drive root, so %P\App expands to C:\App with one backslash, because the
  // getter drops the trailing one.
  RegWriteString(hkLocalMachine, kWindowsVersionKey, "ProgramFilesDir", "C:\\");
  // A null component is enough for letters that need none. %% gives one percent sign, an unknown
  // letter such as %x expands to nothing, and a lone % at the end is dropped.
  struct Case {
    const char *text, *expected;
  } cases[] = {
      {"%P\\App", "C:\\App"}, {"%p\\App", "C:\\App"}, {"100%%", "100%"}, {"50%x", "50"},
      {"%", ""},              {"plain text", "plain text"}, {"%W|%s", "C:\\WINNT|C:\\WINNT\\system32"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandMetaVariables(c.text, nullptr), c.expected) << c.text;

  // %a and %c need a component, so with none both raise EAICannotExpandContainerDirMV, and the
  // valid %w before %a does not prevent it.
  struct Failure {
    const char* text;
    const char* message;
  } failures[] = {
      {"%w%a", "Cannot expand the %a meta variable because the component is Nil"},
      {"%c", "Cannot expand the %c meta variable because the component is Nil"},
  };
  for (const Failure& f : failures) {
    try {
      ExpandMetaVariables(f.text, nullptr);
      ADD_FAILURE() << f.text;
    } catch (const EAICannotExpandContainerDirMV& e) {
      EXPECT_EQ(e.Message(), f.message);
    }
  }
  try {
    // %i needs a TInstall component and raises its own exception class when there is none.
    ExpandMetaVariables("%i", nullptr);
    ADD_FAILURE();
  } catch (const EAICannotExpandInstallDirMV& e) {
    EXPECT_EQ(e.Message(), "Cannot expand the %i meta variable because there is no TInstall component");
  }
}

}  // namespace
