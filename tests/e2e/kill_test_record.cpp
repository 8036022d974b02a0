// An installation killed where a file is written and recorded (while it is written,
// and once it is written, before the run goes on): after a rerun, the uninstallation
// and the restart nothing of the product is left, a font's numbered copy included,
// and another product's count of a shared file is as it was.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/routines_Registry.h"
#include "tests/common/registry_checks.h"
#include "tests/e2e/kill_test_run.h"
#include "vcl/sysutils_files.h"
#include "win/machine.h"
#include "win/restart.h"

namespace {

namespace fs = std::filesystem;
using tests::HostOf;

const std::string kProduct = "Kill Record";
const std::string kProductDir = "C:\\Program Files\\" + kProduct;
const std::string kSourceDir = "C:\\Product Source";
const std::string kSetupDir = "C:\\Setup";
const std::string kRecord = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + kProduct;
const std::string kSharedFile = "C:\\Program Files\\Common Files\\Kill Shared\\kshared.dll";

class RecordKillTest : public tests::KillTestBase {
protected:
  void SetUp() override {
    KillTestBase::SetUp();
    MakeBeforeMachine();
  }
  void TearDown() override {
    ::unsetenv("TEST_KILL_POINT");
    ::unsetenv("TAMBERLY_SCRIPT");
    KillTestBase::TearDown();
  }

  // The setup program with its archive and the product's sources; the shared file,
  // which another product counts once.
  void MakeBeforeMachine() {
    tests::MakeMachine(Root("before").string());
    for (const std::string& dir : {kSourceDir, kSetupDir, vcl::ExtractFileDir(kSharedFile)})
      ASSERT_TRUE(vcl::ForceDirectories(dir)) << dir;
    std::ofstream(HostOf(kSharedFile), std::ios::binary) << "the shared library";
    support::RegWriteInteger(support::hkLocalMachine, tests::kSharedDLLs, kSharedFile, 1);
    // In the order of their unique ids.
    const std::vector<std::string> sources = {kSourceDir + "\\uninstall.exe", kSourceDir + "\\ksym.ttf",
                                              kSourceDir + "\\kshared.dll", kSourceDir + "\\part00.dat",
                                              kSourceDir + "\\part01.dat"};
    fs::copy_file(UNINSTALL_PROGRAM, HostOf(sources[0]));
    std::ofstream(HostOf(sources[1]), std::ios::binary) << std::string("\x00\x01\x00\x00 glyphs", 11);
    fs::copy_file(HostOf(kSharedFile), HostOf(sources[2]));
    std::ofstream(HostOf(sources[3]), std::ios::binary) << "the product's first part";
    std::ofstream(HostOf(sources[4]), std::ios::binary) << "the product's second part";
    fs::copy_file(KILL_POINT_INSTALL_PROGRAM, HostOf(kSetupDir + "\\setup.exe"));
    tests::CompressProduct(kSetupDir, sources);
    win::CloseMachine();
  }

  std::string InstallCommand() const { return "\"" + kSetupDir + "\\setup.exe\" \"-s" + kSetupDir + "\""; }
};

TEST_F(RecordKillTest, AKillWhereAFileIsWrittenLeavesNothingOnceRerunAndUninstalled) {
  int round = 0;
  for (const char* point : {"Font1.OnStatus", "Font1.OnAfterInstall", "Shared.OnStatus", "Shared.OnAfterInstall"}) {
    SCOPED_TRACE(point);
    const fs::path root = Root("kill" + std::to_string(round++));
    tests::CopyMachine(Root("before"), root);
    tests::UseMachine(root.string());
    ::setenv("TEST_KILL_POINT", point, 1);
    tests::Started killed = tests::Start(InstallCommand());
    EXPECT_NE(tests::Finish(killed), 0);
    ::unsetenv("TEST_KILL_POINT");
    CompleteRun(InstallCommand());

    tests::UseMachine(root.string());
    const std::string uninstall = support::RegReadString(support::hkLocalMachine, kRecord, "UninstallString", "");
    ASSERT_NE(uninstall, "");
    ::setenv("TAMBERLY_SCRIPT", work_.Write("script.txt", "click Form1.StartBtn\n").c_str(), 1);
    tests::Started removal = tests::Start(uninstall);
    EXPECT_EQ(tests::Finish(removal), 0);
    tests::UseMachine(root.string());
    std::ostringstream boot;
    win::BootMachine(boot);
    tests::UseMachine(root.string());

    EXPECT_FALSE(tests::KeyExists(kRecord));
    EXPECT_EQ(tests::SharedCount(kSharedFile), 1);
    EXPECT_TRUE(vcl::FileExists(kSharedFile));
    if (fs::exists(HostOf(kProductDir)))
      for (const fs::directory_entry& entry : fs::directory_iterator(HostOf(kProductDir)))
        ADD_FAILURE() << entry.path().filename() << " is left";
    win::CloseMachine();
    fs::remove_all(root);
  }
}

}  // namespace
