// The template product packaged as docs/packaging.md tells a maker to: its files in
// C:\Zephyr\Files, its installation program (made by tamberly_installation_program)
// with BUILD.INF in C:\Zephyr\Dev; the distribution built with -b, installed through
// setup.exe, its shortcut opened, uninstalled through Add/Remove Programs with the
// uninstaller's Start pressed, and the machine booted: nothing of it is left.
#include "tests/e2e/maker_machine.h"

namespace {

using tests::HostText;

namespace fs = std::filesystem;

const std::string kProductDir = "C:\\Program Files\\Zephyr Notes";
const std::string kShortcut = "C:\\WINDOWS\\Start Menu\\Programs\\Zephyr Notes\\Zephyr Notes.LNK";

class TemplateInstallation : public tests::MakerMachine {
protected:
  TemplateInstallation()
      : MakerMachine({"C:\\Zephyr\\Files", "C:\\Zephyr\\Dev\\ZephyrSetup.exe", "C:\\Zephyr\\Dist"}) {}
  void SetUp() override { PlaceProduct(TEMPLATE_FILES_DIR, {"Notes.exe", "Readme.txt"}, TEMPLATE_SETUP_PROGRAM); }
};

TEST_F(TemplateInstallation, BuiltInstalledUninstalledAndBootedNothingIsLeft) {
  BuildDistribution();
  ASSERT_TRUE(Install("click WelcomeForm.ProceedBtn\nclick LicenseForm.ProceedBtn\n"
                      "click SelectDestinationForm.ProceedBtn\nclick GoodInstallForm.FinishBtn\n"))
      << Messages();
  EXPECT_EQ(Messages(), "");
  for (const char* name : {"Notes.exe", "Readme.txt"})
    EXPECT_TRUE(HostText(Host(kProductDir + "\\" + name)) == HostText(std::string(TEMPLATE_FILES_DIR) + "/" + name))
        << name;
  EXPECT_TRUE(HostText(Host(kProductDir + "\\uninstall.exe")) == HostText(Host("C:\\Tamberly\\uninstall.exe")));

  // The shortcut opens as the shell opens it: the product's program runs.
  std::string output;
  EXPECT_EQ(Machine("run '" + kShortcut + "'", &output), 0) << output;
  EXPECT_EQ(output, "Zephyr Notes 1.0\n");
  EXPECT_EQ(Machine("programs", &output), 0);
  EXPECT_EQ(output, "Zephyr Notes\t\"" + kProductDir + "\\uninstall.exe\" Zephyr Notes\n");

  // Start, then OK to the note that the uninstaller itself goes at the next start.
  EXPECT_EQ(Machine("uninstall 'Zephyr Notes'", "click Form1.StartBtn\nanswer OK\nclick Form1.CloseBtn\n", &output), 0)
      << output << Messages();
  EXPECT_EQ(Machine("programs", &output), 0);
  EXPECT_EQ(output, "");
  EXPECT_EQ(Machine("boot", &output), 0) << output;
  for (const std::string& gone : {kProductDir, kShortcut.substr(0, kShortcut.rfind('\\'))})
    EXPECT_FALSE(fs::exists(Host(gone))) << gone;
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine,
                                   "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zephyr Notes",
                                   "DisplayName", "<none>"),
            "<none>");
}

}  // namespace
