// An installation killed with SIGKILL at instants spread over its run: after each
// kill, the files that were there before are whole, the registry passes SQLite's
// integrity check, and a rerun installs the product; its uninstallation and the
// restart then leave neither its folder nor anything new in the temporary and the
// Windows folders.
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "support/routines_API.h"
#include "support/routines_Registry.h"
#include "tests/e2e/kill_test_run.h"
#include "vcl/string_list.h"
#include "vcl/sysutils_files.h"
#include "win/files.h"
#include "win/machine.h"
#include "win/restart.h"

namespace {

namespace fs = std::filesystem;
using tests::HostOf;
using tests::HostText;

constexpr int kParts = 12;  // the product's data files, as in its definition
const std::string kProduct = "Kill Product";
const std::string kProductDir = "C:\\Program Files\\" + kProduct;
const std::string kSourceDir = "C:\\Product Source";
const std::string kSetupDir = "C:\\Setup";
const std::string kRecord = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + kProduct;
const std::string kKeepKey = "\\Software\\Keep";

std::string PartName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "part%02d.dat", i);
  return name;
}

class KillTest : public tests::KillTestBase {
protected:
  void SetUp() override {
    KillTestBase::SetUp();
    MakeBeforeMachine();
  }
  void TearDown() override {
    ::unsetenv("TAMBERLY_SCRIPT");
    KillTestBase::TearDown();
  }

  // The machine before the installation: the setup files (the program and its
  // archive), an older copy of one of the product's files, a file and a registry
  // value of the user's, and the product's sources with their contents, its
  // uninstaller last.
  void MakeBeforeMachine() {
    tests::MakeMachine(Root("before").string());
    ASSERT_TRUE(vcl::ForceDirectories(kSourceDir));
    ASSERT_TRUE(vcl::ForceDirectories(kSetupDir));
    ASSERT_TRUE(vcl::ForceDirectories(kProductDir));
    ASSERT_TRUE(vcl::ForceDirectories("C:\\Mine"));
    std::mt19937 random(7);
    std::vector<std::string> sources;
    for (int i = 0; i < kParts; ++i) {
      std::string content;
      for (int n = 0; n < 300000; ++n) content += static_cast<char>('a' + random() % (i + 2));
      sources.push_back(kSourceDir + "\\" + PartName(i));
      std::ofstream(HostOf(sources.back()), std::ios::binary) << content;
      product_[PartName(i)] = content;
    }
    sources.push_back(kSourceDir + "\\uninstall.exe");
    fs::copy_file(UNINSTALL_PROGRAM, HostOf(sources.back()));
    uninstaller_ = HostText(UNINSTALL_PROGRAM);
    fs::copy_file(KILL_INSTALL_PROGRAM, HostOf(kSetupDir + "\\setup.exe"));
    std::ofstream(HostOf(kProductDir + "\\" + PartName(0)), std::ios::binary) << "the old version";
    std::ofstream(HostOf("C:\\Mine\\letter.txt"), std::ios::binary) << "the user's letter";
    support::RegWriteString(support::hkLocalMachine, kKeepKey, "Kept", "the user's value");
    tests::CompressProduct(kSetupDir, sources);
    before_.Take(Root("before"));
    win::CloseMachine();
  }

  std::string InstallCommand() const { return "\"" + kSetupDir + "\\setup.exe\" \"-s" + kSetupDir + "\""; }
  // Every file there before is whole: its old content, or the product's content
  // for a product file; a product file present is complete; the user's registry
  // value is intact and the database passes its check.
  void ExpectSound(const fs::path& root, const std::string& when) {
    win::CloseMachine();
    EXPECT_EQ(tests::IntegrityCheck((root / "machine.db").string()), "ok") << when;
    tests::UseMachine(root.string());
    EXPECT_EQ(support::RegReadString(support::hkLocalMachine, kKeepKey, "Kept", ""), "the user's value") << when;
    before_.ExpectWhole(root, when, "Program Files/" + kProduct + "/");  // the product's, checked below
    const fs::path productDir = HostOf(kProductDir);
    if (!fs::exists(productDir)) return;
    for (const fs::directory_entry& entry : fs::directory_iterator(productDir)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("~vc", 0) == 0) continue;  // a killed extraction's own file
      if (name == "uninstall.exe") {
        EXPECT_TRUE(HostText(entry.path()) == uninstaller_) << "the uninstaller is partial " << when;
        continue;
      }
      auto known = product_.find(name);
      ASSERT_NE(known, product_.end()) << name << " in the product's folder " << when;
      const std::string content = HostText(entry.path());
      EXPECT_TRUE(content == known->second || (name == PartName(0) && content == "the old version"))
          << name << " is partial (" << content.size() << " bytes) " << when;
    }
  }

  // The product is installed whole, with its record, and no temporary file is left.
  void ExpectInstalled(const std::string& when) {
    for (const auto& [name, content] : product_)
      EXPECT_TRUE(HostText(HostOf(kProductDir + "\\" + name)) == content) << name << " is not whole " << when;
    // The record lists every file (a rerun lists again what a killed run had listed).
    const std::set<std::string> listed = ListedFiles();
    for (const auto& [name, content] : product_)
      EXPECT_EQ(listed.count(kProductDir + "\\" + name), 1u) << name << " is not in the record " << when;
    for (const std::string& dir : {kProductDir, kSetupDir})
      for (const fs::directory_entry& entry : fs::directory_iterator(HostOf(dir)))
        EXPECT_NE(entry.path().filename().string().rfind("~vc", 0), 0u) << entry.path() << " left " << when;
  }

  // The uninstallation from the Add/Remove entry, then the restart, which removes
  // the uninstaller and the folder it held: nothing of the product is left, nothing
  // new in the temporary and the Windows folders (the restart's own WININIT.BAK
  // aside).
  void UninstallAndBoot(const fs::path& root, const std::string& when) {
    const std::string command = support::RegReadString(support::hkLocalMachine, kRecord, "UninstallString", "");
    ASSERT_NE(command, "") << when;
    ::setenv("TAMBERLY_SCRIPT", work_.Write("script.txt", "click Form1.StartBtn\n").c_str(), 1);
    CompleteRun(command);
    tests::UseMachine(root.string());
    std::ostringstream boot;
    EXPECT_TRUE(win::BootMachine(boot)) << boot.str() << when;
    tests::UseMachine(root.string());
    EXPECT_FALSE(fs::exists(HostOf(kProductDir))) << when << " (restart: " << boot.str() << ")";
    char temp[win::MAX_PATH] = {};
    ASSERT_GT(win::GetTempPath(sizeof temp, temp), 0u);
    before_.ExpectNothingNew(root, temp, when);
    before_.ExpectNothingNew(root, support::GetWindowsDir(), when, {"WININIT.BAK"});
  }

  // The paths the record's Files part lists.
  static std::set<std::string> ListedFiles() {
    support::TvornRegistry* record = support::TvornRegistry::Create();
    support::SetRootKeyIndex(record, support::hkLocalMachine);
    std::set<std::string> listed;
    if (record->OpenKey(kRecord + "\\Files", false)) {
      vcl::TStringList* names = vcl::TStringList::Create();
      record->GetValueNames(names);
      for (int i = 0; i < names->Count(); ++i)
        if (names->Strings(i) != "Entries") listed.insert(record->ReadString(names->Strings(i)));
      names->Free();
    }
    record->Free();
    return listed;
  }

  tests::DriveSnapshot before_;
  std::map<std::string, std::string> product_;  // file name: content
  std::string uninstaller_;                      // the content of uninstall.exe
};

TEST_F(KillTest, AKilledInstallationLosesNothingAndARerunCompletesIt) {
  // One whole installation: how long a run takes.
  tests::CopyMachine(Root("before"), Root("whole"));
  tests::UseMachine(Root("whole").string());
  const std::chrono::microseconds installTime = CompleteRun(InstallCommand());
  ExpectInstalled("after a whole installation");
  UninstallAndBoot(Root("whole"), "after a whole installation and its uninstallation");
  win::CloseMachine();
  fs::remove_all(Root("whole"));

  int kill = 0;
  ForEachKill("the installation", installTime, [&](std::chrono::microseconds delay, const std::string& when) {
    const fs::path root = Root("kill" + std::to_string(kill++));
    tests::CopyMachine(Root("before"), root);
    tests::UseMachine(root.string());
    tests::Started run = tests::Start(InstallCommand());
    tests::KillAt(run, delay);
    ExpectSound(root, when);
    CompleteRun(InstallCommand());
    ExpectInstalled(when + " and run again");
    UninstallAndBoot(root, when + ", run again and uninstalled");
    win::CloseMachine();
    fs::remove_all(root);
  });
}

}  // namespace
