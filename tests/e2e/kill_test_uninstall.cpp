// An uninstallation killed with SIGKILL at instants spread over its run: after each
// kill, what was there before the product (the user's files and values, a second
// product's files and values, its count of a shared file) is intact and the registry
// passes SQLite's integrity check; a rerun, from the Add/Remove entry or, without a
// record, from the product's folder, then the restart, leave nothing of the product,
// nothing new in the machine's Windows and TEMP folders, and the shared count lowered
// once. On an NT machine and on one of the 95 family, which schedule the restart's
// deletions in the registry and in WININIT.INI.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "support/routines_API.h"
#include "support/routines_Registry.h"
#include "tests/common/registry_checks.h"
#include "tests/e2e/kill_test_run.h"
#include "vcl/sysutils_files.h"
#include "win/files.h"
#include "win/machine.h"
#include "win/restart.h"

namespace {

namespace fs = std::filesystem;
using tests::HostOf;
using tests::KeyExists;
using tests::kSharedDLLs;
using tests::SharedCount;
using tests::HostText;

constexpr int kParts = 12;  // in the product's folder and in its data folder each, as in its definition
const std::string kProduct = "Kill Uninstall";
const std::string kProductDir = "C:\\Program Files\\" + kProduct;
const std::string kSourceDir = "C:\\Product Source";
const std::string kSetupDir = "C:\\Setup";
const std::string kUninstallList = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::string kRecord = kUninstallList + kProduct;
const std::string kSettings = "\\Software\\" + kProduct;
const std::string kSharedFile = "C:\\Program Files\\Common Files\\Kill Shared\\kshared.dll";
const std::string kOwnCountedFile = kProductDir + "\\part00.dat";  // counted by this product alone
const std::string kOther = "Other Product";
const std::string kOtherFile = "C:\\Program Files\\" + kOther + "\\other.dat";

std::string Numbered(const char* stem, int i) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d.dat", stem, i);
  return name;
}

class UninstallKillTest : public tests::KillTestBase, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    KillTestBase::SetUp();
    MakeBeforeMachine();
    if (!HasFatalFailure()) InstallProduct();
  }
  void TearDown() override {
    ::unsetenv("TAMBERLY_SCRIPT");
    KillTestBase::TearDown();
  }

  // The machine before the product: a file and a value of the user's, a second
  // product with its file, record and setting, and a shared file that it counts
  // once; the setup program with its archive and the product's sources.
  void MakeBeforeMachine() {
    tests::MakeMachine(Root("before").string(), GetParam());
    for (const std::string& dir : {kSourceDir, kSetupDir, std::string("C:\\Mine"), vcl::ExtractFileDir(kOtherFile),
                                   vcl::ExtractFileDir(kSharedFile)})
      ASSERT_TRUE(vcl::ForceDirectories(dir)) << dir;
    std::ofstream(HostOf("C:\\Mine\\letter.txt"), std::ios::binary) << "the user's letter";
    support::RegWriteString(support::hkLocalMachine, "\\Software\\Keep", "Kept", "the user's value");
    std::ofstream(HostOf(kOtherFile), std::ios::binary) << "the other product's file";
    std::ofstream(HostOf(kSharedFile), std::ios::binary) << "the shared library";
    support::RegWriteString(support::hkLocalMachine, kUninstallList + kOther, "DisplayName", kOther);
    support::RegWriteString(support::hkLocalMachine, kUninstallList + kOther + "\\Files", "File1", kOtherFile);
    support::RegWriteString(support::hkLocalMachine, kUninstallList + kOther + "\\Files", "File2", kSharedFile);
    support::RegWriteString(support::hkCurrentUser, "\\Software\\" + kOther, "Setting", "the other product's value");
    support::RegWriteInteger(support::hkLocalMachine, kSharedDLLs, kSharedFile, 1);

    std::vector<std::string> sources = {kSourceDir + "\\uninstall.exe"};
    fs::copy_file(UNINSTALL_PROGRAM, HostOf(sources[0]));
    for (const char* stem : {"part", "data"})
      for (int i = 0; i < kParts; ++i) {
        sources.push_back(kSourceDir + "\\" + Numbered(stem, i));
        std::ofstream(HostOf(sources.back()), std::ios::binary) << "the product's " << Numbered(stem, i);
      }
    sources.push_back(kSourceDir + "\\kshared.dll");
    fs::copy_file(HostOf(kSharedFile), HostOf(sources.back()));
    fs::copy_file(KILL_UNINSTALL_PROGRAM, HostOf(kSetupDir + "\\setup.exe"));
    tests::CompressProduct(kSetupDir, sources);
    before_.Take(Root("before"));
    win::CloseMachine();
  }

  // The product installed by its setup program, with a temporary file that a killed
  // extraction left in its data folder.
  void InstallProduct() {
    tests::CopyMachine(Root("before"), Root("installed"));
    tests::UseMachine(Root("installed").string());
    CompleteRun("\"" + kSetupDir + "\\setup.exe\" \"-s" + kSetupDir + "\"");
    tests::UseMachine(Root("installed").string());
    ASSERT_NE(UninstallCommand(), "");
    ASSERT_TRUE(vcl::FileExists(kProductDir + "\\data\\" + Numbered("data", kParts - 1)));
    ASSERT_EQ(SharedCount(kSharedFile), 2);
    ASSERT_EQ(SharedCount(kOwnCountedFile), 1);
    ASSERT_NE(support::RegReadString(support::hkCurrentUser, kSettings, "iDir", ""), "");
    std::ofstream(HostOf(kProductDir + "\\data") + "/~vc1A2B.TMP", std::ios::binary) << "half an extraction";
    machineFolders_ = MachineFolderEntries();
    win::CloseMachine();
  }

  // What the current machine's Windows and TEMP folders hold, below them too, as paths
  // relative to drive C.
  std::set<std::string> MachineFolderEntries() const {
    char temp[win::MAX_PATH];
    const std::string tempDir(temp, win::GetTempPath(sizeof temp, temp));
    const fs::path drive = HostOf("C:\\");
    std::set<std::string> entries;
    for (const std::string& folder : {support::GetWindowsDir(), tempDir}) {
      const fs::path host = HostOf(folder);
      if (!fs::is_directory(host)) continue;
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(host))
        entries.insert(fs::relative(entry.path(), drive).string());
    }
    return entries;
  }

  // Nothing in those folders that was not there once the product was installed, but
  // the WININIT.BAK that the restart makes of WININIT.INI.
  void ExpectNothingNewInMachineFolders(const std::string& when) const {
    const std::string wininitCopy = fs::relative(HostOf(support::GetWindowsDir() + "\\WININIT.BAK"), HostOf("C:\\"));
    for (const std::string& entry : MachineFolderEntries())
      EXPECT_TRUE(machineFolders_.count(entry) || entry == wininitCopy) << entry << " is new " << when;
  }

  std::string UninstallCommand() const {
    return support::RegReadString(support::hkLocalMachine, kRecord, "UninstallString", "");
  }

  // Starts the uninstaller as a user would: the Add/Remove entry's command, or,
  // without one, the uninstaller in the product's folder; Start is pressed and the
  // question about the file only this product counted answered Yes. Empty when
  // neither is there.
  // recorded: whether the record was there to be removed.
  std::string StartUninstaller(tests::Started& run, bool* recordedOut = nullptr) {
    std::string command = UninstallCommand();
    const bool recorded = !command.empty();
    if (recordedOut) *recordedOut = recorded;
    if (!recorded && vcl::FileExists(kProductDir + "\\uninstall.exe"))
      command = "\"" + kProductDir + "\\uninstall.exe\" " + kProduct;
    if (command.empty()) return command;
    // Without a record the run stops at Start with an error: no question follows.
    ::setenv("TAMBERLY_SCRIPT",
             work_.Write("script.txt", recorded ? "click Form1.StartBtn\nanswer Yes\n" : "click Form1.StartBtn\n").c_str(),
             1);
    run = tests::Start(command);
    return command;
  }

  // What was there before the product is intact and the database passes its check.
  void ExpectSound(const fs::path& root, const std::string& when) {
    win::CloseMachine();
    EXPECT_EQ(tests::IntegrityCheck((root / "machine.db").string()), "ok") << when;
    tests::UseMachine(root.string());
    EXPECT_EQ(support::RegReadString(support::hkLocalMachine, "\\Software\\Keep", "Kept", ""), "the user's value")
        << when;
    EXPECT_EQ(support::RegReadString(support::hkCurrentUser, "\\Software\\" + kOther, "Setting", ""),
              "the other product's value")
        << when;
    EXPECT_EQ(support::RegReadString(support::hkLocalMachine, kUninstallList + kOther + "\\Files", "File2", ""),
              kSharedFile)
        << when;
    const int shared = SharedCount(kSharedFile);
    EXPECT_TRUE(shared == 1 || shared == 2) << "the shared count is " << shared << " " << when;
    before_.ExpectWhole(root, when);
  }

  // Nothing of the product is left, and the second product's count is as before.
  void ExpectGone(const fs::path& root, const std::string& when) {
    ExpectSound(root, when);
    EXPECT_EQ(SharedCount(kSharedFile), 1) << when;
    EXPECT_EQ(SharedCount(kOwnCountedFile), -1) << when;
    EXPECT_FALSE(vcl::DirectoryExists(kProductDir)) << when;
    EXPECT_FALSE(KeyExists(kRecord)) << when;
    EXPECT_FALSE(KeyExists(kSettings, support::hkCurrentUser)) << when;
  }

  // The rerun after a kill, then the restart.
  void RerunAndBoot(const fs::path& root, const std::string& when) {
    tests::Started run;
    bool recorded = false;
    const std::string command = StartUninstaller(run, &recorded);
    if (!command.empty()) {
      // Without a record nothing was left to remove: the run says so and fails.
      EXPECT_EQ(tests::Finish(run), recorded ? 0 : 1) << command << " " << when;
    }
    tests::UseMachine(root.string());
    std::ostringstream boot;
    EXPECT_TRUE(win::BootMachine(boot)) << "the restart failed at a file operation " << when << ": " << boot.str();
    tests::UseMachine(root.string());
    ExpectGone(root, when + " and run again (restart: " + boot.str() + ")");
    ExpectNothingNewInMachineFolders(when + " and run again");
  }

  tests::DriveSnapshot before_;
  std::set<std::string> machineFolders_;  // once the product was installed
};

TEST_P(UninstallKillTest, AKilledUninstallationLosesNothingAndARerunRemovesTheProduct) {
  // One whole uninstallation: how long a run takes.
  tests::CopyMachine(Root("installed"), Root("whole"));
  tests::UseMachine(Root("whole").string());
  tests::Started whole;
  ASSERT_NE(StartUninstaller(whole), "");
  EXPECT_EQ(tests::Finish(whole), 0);
  const auto uninstallTime =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - whole.start);
  tests::UseMachine(Root("whole").string());
  EXPECT_FALSE(KeyExists(kRecord));
  RerunAndBoot(Root("whole"), "after a whole uninstallation");
  win::CloseMachine();
  fs::remove_all(Root("whole"));

  int kill = 0;
  ForEachKill("the uninstallation", uninstallTime, [&](std::chrono::microseconds delay, const std::string& when) {
    const fs::path root = Root("kill" + std::to_string(kill++));
    tests::CopyMachine(Root("installed"), root);
    tests::UseMachine(root.string());
    tests::Started run;
    ASSERT_NE(StartUninstaller(run), "");
    tests::KillAt(run, delay);
    ExpectSound(root, when);
    RerunAndBoot(root, when);
    win::CloseMachine();
    fs::remove_all(root);
  });
}

INSTANTIATE_TEST_SUITE_P(Profiles, UninstallKillTest, ::testing::Values("nt4", "win98"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
