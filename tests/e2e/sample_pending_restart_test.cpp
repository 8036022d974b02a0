// The sample upgraded while its program runs, so that the upgrade finishes at the next
// start of Windows, then uninstalled through Add/Remove Programs before that start: the
// uninstaller says Windows must be restarted first and removes nothing; after the
// restart the upgrade finishes, and the uninstallation then leaves nothing of the product.
#include "tests/e2e/sample_fixture.h"

namespace {

using tests::HostText;

namespace fs = std::filesystem;

const std::string kProductDir = "C:\\Program Files\\Kelbonar 2000 Demo";
const std::string kProgram = kProductDir + "\\Kelbonar.exe";
// Start, then OK to the message that ends the run, then Close for a run that stopped.
const std::string kUninstallAnswers = "click Form1.StartBtn\nanswer OK\nclick Form1.CloseBtn\n";

class SamplePendingRestart : public tests::SampleMachine {};

TEST_F(SamplePendingRestart, AnUninstallationBeforeTheRestartThatFinishesAnUpgradeWaitsForIt) {
  BuildDistribution();
  ASSERT_TRUE(Install(tests::kDefaultAnswers)) << Messages();
  std::ofstream(Host(kProgram), std::ios::binary | std::ios::trunc) << "an older copy";

  // The upgrade while the product's program runs: its new copy waits for the restart.
  win::HANDLE running =
      win::CreateFile(kProgram.c_str(), win::GENERIC_READ, 0, nullptr, win::OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(running, win::INVALID_HANDLE_VALUE);
  ASSERT_TRUE(InstallUntilRestart("click WelcomeForm.ProceedBtn\nclick LicenseForm.ProceedBtn\n"
                                  "click SelectDestinationForm.ProceedBtn\nclick SelectFolderForm.ProceedBtn\n"))
      << Messages();
  const std::string wininit = HostText(Host("C:\\WINDOWS\\WININIT.INI"));
  ASSERT_NE(wininit.find("KELBONAR.1"), std::string::npos) << wininit;

  // Uninstalled before the restart, the product stays whole, record and uninstaller too.
  std::string output;
  EXPECT_EQ(Machine("uninstall 'Kelbonar 2000 Demo'", kUninstallAnswers, &output), 1) << output;
  EXPECT_NE(Messages().find("Windows must be restarted before Kelbonar 2000 Demo can be removed"), std::string::npos)
      << Messages();
  EXPECT_EQ(HostText(Host(kProgram)), "an older copy");
  EXPECT_TRUE(fs::exists(Host(kProductDir + "\\Kelbonar.1")));
  EXPECT_TRUE(fs::exists(Host(kProductDir + "\\uninstall.exe")));
  EXPECT_EQ(HostText(Host("C:\\WINDOWS\\WININIT.INI")), wininit);
  EXPECT_EQ(Record("", "DisplayName"), "Kelbonar 2000 Demo");
  win::CloseHandle(running);

  // The restart moves the new copy into place and the upgrade finishes.
  ::setenv("TAMBERLY_SCRIPT", files_.Write("script.txt", "click GoodInstallForm.FinishBtn\n").c_str(), 1);
  EXPECT_EQ(Machine("boot", &output), 0) << output;
  EXPECT_EQ(HostText(Host(kProgram)), HostText(std::string(SAMPLE_FILES_DIR) + "/Kelbonar.exe"));
  EXPECT_FALSE(InstallRecordExists()) << output << Messages();

  // Now the uninstallation and the restart after it leave nothing of the product.
  EXPECT_EQ(Machine("uninstall 'Kelbonar 2000 Demo'", kUninstallAnswers, &output), 0) << output << Messages();
  EXPECT_EQ(Machine("boot", &output), 0) << output;
  EXPECT_FALSE(fs::exists(Host(kProductDir))) << output;
  EXPECT_EQ(Record("", "DisplayName"), "<none>");
}

}  // namespace
