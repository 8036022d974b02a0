// The largest product an installation holds: the template product grown to 1,999
// files, which with its uninstaller take all 2,000 unique ids. Built with -b,
// installed through setup.exe and the wizard, uninstalled through Add/Remove
// Programs and the machine booted: every file was there and recorded, then nothing
// of the product is left.
#include <set>

#include "archive/cmp_TVornCompress.h"
#include "tests/e2e/maker_machine.h"

namespace {

using tests::HostText;

namespace fs = std::filesystem;

const std::string kProductDir = "C:\\Program Files\\Zephyr Notes";
const std::string kRecordKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zephyr Notes";
// The uninstaller has id 0 and the template's two files 1 and 2; the rest follow.
constexpr int kIds = archive::TVornCompress::MaxID + 1;
constexpr int kFirstAdded = 3;

std::string AddedName(int id) { return "part" + std::to_string(id) + ".txt"; }

// The template's definition with the added files beside its own two.
std::string LargestDefinition() {
  std::string definition = HostText(TEMPLATE_DEFINITION);
  std::string added;
  for (int id = kFirstAdded; id < kIds; ++id)
    added += "  object Part" + std::to_string(id) +
             ": TInstallFile\n"
             "    ArchiveFileType = psContainerArchiveFile\n"
             "    Container = ProgramFiles\n"
             "    DestDirType = psContainerDestDir\n"
             "    DestName = '" + AddedName(id) + "'\n    FileName = '" + AddedName(id) +
             "'\n"
             "    IncludeFromDir = 'C:\\Zephyr\\Files'\n"
             "    UniqueID = " + std::to_string(id) + "\n  end\n";
  const size_t uninstaller = definition.find("  object Uninstaller: TUninstallEXE\n");
  EXPECT_NE(uninstaller, std::string::npos);
  return definition.insert(uninstaller, added);
}

class LargestProduct : public tests::MakerMachine {
protected:
  LargestProduct() : MakerMachine({"C:\\Zephyr\\Files", "C:\\Zephyr\\Dev\\ZephyrSetup.exe", "C:\\Zephyr\\Dist"}) {}
  void SetUp() override {
    PlaceProduct(TEMPLATE_FILES_DIR, {"Notes.exe", "Readme.txt"}, DEFINED_SETUP_PROGRAM);
    for (int id = kFirstAdded; id < kIds; ++id)
      std::ofstream(Host(layout_.files) + "/" + AddedName(id), std::ios::binary) << "part " << id << "\r\n";
    ::setenv("TEST_SETUP_DEFINITION", files_.Write("definition.txt", LargestDefinition()).c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TEST_SETUP_DEFINITION");
    MakerMachine::TearDown();
  }
  std::string Recorded(const std::string& ident) {
    return support::RegReadString(support::hkLocalMachine, kRecordKey + "\\Files", ident, "<none>");
  }
};

TEST_F(LargestProduct, TwoThousandIdsBuildInstallAndUninstallLeavingNothing) {
  BuildDistribution();
  ASSERT_TRUE(Install("click WelcomeForm.ProceedBtn\nclick LicenseForm.ProceedBtn\n"
                      "click SelectDestinationForm.ProceedBtn\nclick GoodInstallForm.FinishBtn\n"))
      << Messages();
  EXPECT_EQ(Messages(), "");

  // Every file with its own content, each recorded once (the uninstaller is recorded
  // apart: it removes itself at the next start).
  std::set<std::string> expected{kProductDir + "\\Notes.exe", kProductDir + "\\Readme.txt"};
  for (int id = kFirstAdded; id < kIds; ++id) {
    const std::string path = kProductDir + "\\" + AddedName(id);
    ASSERT_EQ(HostText(Host(path)), "part " + std::to_string(id) + "\r\n") << path;
    expected.insert(path);
  }
  EXPECT_TRUE(HostText(Host(kProductDir + "\\Notes.exe")) == HostText(std::string(TEMPLATE_FILES_DIR) + "/Notes.exe"));
  EXPECT_TRUE(HostText(Host(kProductDir + "\\uninstall.exe")) == HostText(Host("C:\\Tamberly\\uninstall.exe")));
  win::CloseMachine();
  const int entries = std::stoi(Recorded("Entries"));
  std::set<std::string> recorded;
  for (int i = 1; i <= entries; ++i) recorded.insert(Recorded("File" + std::to_string(i)));
  for (const std::string& path : expected) EXPECT_EQ(recorded.count(path), 1u) << path;

  std::string output;
  EXPECT_EQ(Machine("uninstall 'Zephyr Notes'", "click Form1.StartBtn\nanswer OK\nclick Form1.CloseBtn\n", &output), 0)
      << output << Messages();
  EXPECT_EQ(Machine("boot", &output), 0) << output;
  EXPECT_FALSE(fs::exists(Host(kProductDir)));
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, kRecordKey, "DisplayName", "<none>"), "<none>");
  EXPECT_EQ(Machine("programs", &output), 0);
  EXPECT_EQ(output, "");
}

}  // namespace
