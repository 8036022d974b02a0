// The installation program as a user meets it: copied into the machine, started,
// restarted by `machine boot`, and cleaned up after itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/cmp_TInstall.h"
#include "support/routines_Registry.h"
#include "tests/common/temp_machine.h"
#include "tests/common/wait_for.h"
#include "vcl/sysutils_files.h"
#include "win/handles.h"
#include "win/processes.h"
#include "win/restart.h"

namespace {

using engine::AnsiString;
using engine::kInstallRecordsKey;
using engine::kRunOnceKey;

class InstallProgramTest : public ::testing::Test {
protected:
  // The program copied to path, with the loader's marker beside it when marked.
  void CopyProgram(const AnsiString& path, bool marked) {
    ASSERT_TRUE(vcl::ForceDirectories(vcl::ExtractFileDir(path)));
    std::string host = Machine.Host(path);
    std::filesystem::copy_file(INSTALL_PROGRAM_PATH, host);
    if (marked) std::ofstream(Machine.Host(vcl::ExtractFilePath(path) + engine::kLoaderMarkerFile)) << "";
  }
  bool RecordsExist() {
    return support::RegReadString(support::hkLocalMachine, AnsiString(kInstallRecordsKey) + "\\Install0", "Path",
                                  "") != "";
  }
  AnsiString RunOnce() {
    return support::RegReadString(support::hkLocalMachine, kRunOnceKey, "TamberlyUnfinished", "");
  }

  tests::TempMachine Machine{"nt4"};
};

TEST_F(InstallProgramTest, ARebootEndingIsFinishedByTheRunAfterTheBoot) {
  const AnsiString program = "C:\\Setup Files\\setup.exe";
  CopyProgram(program, false);
  ::setenv("TEST_INSTALL_REBOOT", "1", 1);
  win::DWORD code = tests::RunToEnd("\"" + program + "\" \"-sC:\\Setup Files\"");
  ::unsetenv("TEST_INSTALL_REBOOT");
  ASSERT_EQ(code, 0u);
  EXPECT_TRUE(win::RebootRequested());
  EXPECT_TRUE(RecordsExist()) << "kept for the run after the reboot";
  EXPECT_EQ(RunOnce(), "\"" + program + "\" -r \"-sC:\\Setup Files\"");

  std::ostringstream boot;
  win::BootMachine(boot);
  EXPECT_NE(boot.str().find("TamberlyUnfinished"), std::string::npos) << boot.str();
  EXPECT_FALSE(RecordsExist()) << "the good ending removed the record\n" << boot.str();
  EXPECT_EQ(RunOnce(), "");
  EXPECT_FALSE(win::RebootRequested());
}

TEST_F(InstallProgramTest, TheCleanupRemovesTheMarkedCopyAndNothingBesideIt) {
  // Unquoted, these paths would split at the blank into "C:\Temp" and "Copy...".
  const AnsiString program = "C:\\Temp Copy\\setup.exe";
  CopyProgram(program, true);
  ASSERT_TRUE(vcl::ForceDirectories("C:\\Temp"));
  std::ofstream(Machine.Host("C:\\Temp") + "/keep.txt") << "keep";
  ASSERT_EQ(tests::RunToEnd("\"" + program + "\" \"-sC:\\Setup\" -c"), 0u);

  // The batch waits for the program to end, then removes its copy.
  EXPECT_TRUE(tests::WaitFor([] { return !vcl::DirectoryExists("C:\\Temp Copy"); }));
  EXPECT_TRUE(vcl::FileExists("C:\\Temp\\keep.txt"));
  EXPECT_FALSE(RecordsExist());
}

TEST_F(InstallProgramTest, AnUnmarkedDirectoryStaysAndOnlyTheProgramGoes) {
  const AnsiString program = "C:\\Tools\\setup.exe";
  CopyProgram(program, false);
  std::ofstream(Machine.Host("C:\\Tools") + "/tool.txt") << "tool";
  ASSERT_EQ(tests::RunToEnd("\"" + program + "\" \"-sC:\\Setup\" -c"), 0u);
  EXPECT_TRUE(tests::WaitFor([&] { return !vcl::FileExists(program); }));
  EXPECT_TRUE(vcl::FileExists("C:\\Tools\\tool.txt"));
}

}  // namespace
