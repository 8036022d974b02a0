// The windowed programs as a user meets them, on the test program's own Xvfb: the
// uninstaller started by the machine on a product's record, operated by a script
// that presses its buttons, then the machine restarted; the help launcher.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/routines_Registry.h"
#include "tests/common/registry_checks.h"
#include "tests/common/local_servers.h"
#include "tests/common/temp_machine.h"
#include "vcl/graphics.h"
#include "vcl/png_file.h"

namespace {

using tests::KeyExists;

const std::string kRecord = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Prod";

struct Result {
  int status;
  std::string output;
};

// The machine command with the arguments, in the current machine: status and output.
Result Machine(const std::string& arguments) {
  std::string command = std::string(MACHINE_PROGRAM) + " " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = ::pclose(pipe);
  return {WEXITSTATUS(status), output};
}

class UninstallerProgram : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(machine.Host("C:\\Prod\\data"));
    std::ofstream(machine.Host("C:\\Prod\\data") + "/a.txt") << "data";
    support::RegWriteString(support::hkLocalMachine, kRecord, "DisplayName", "Prod");
    support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", "C:\\Prod\\data\\a.txt");
    program = machine.Host("C:\\Prod") + "/uninstall.exe";
    std::filesystem::copy_file(UNINSTALL_PROGRAM, program);
    ::setenv("TAMBERLY_SCREENSHOTS", shots.Path().c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TAMBERLY_SCREENSHOTS");
    ::unsetenv("TAMBERLY_SCRIPT");
  }
  void Script(const std::string& text) { ::setenv("TAMBERLY_SCRIPT", shots.Write("script.txt", text).c_str(), 1); }

  tests::TempMachine machine;
  tests::TemporaryDirectory shots;
  std::string program;
};

TEST_F(UninstallerProgram, StartRemovesTheProductAndTheRestartRemovesTheUninstaller) {
  Script("screenshot before\nclick Form1.StartBtn\n");
  Result run = Machine("run 'C:\\Prod\\uninstall.exe' Prod");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(std::filesystem::exists(machine.Host("C:\\Prod\\data") + "/a.txt"));
  win::CloseMachine();  // see what the program wrote
  EXPECT_FALSE(KeyExists(kRecord));
  // The form and the closing message were on the screen.
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(vcl::ReadPng(shots.Path() + "/before.png", width, height, rgb));
  EXPECT_EQ(width, 469);
  EXPECT_EQ(height, 328);
  auto at = [&](int x, int y) { return static_cast<uint32_t>(rgb[(y * width + x) * 3]) |
                                       rgb[(y * width + x) * 3 + 1] << 8 | rgb[(y * width + x) * 3 + 2] << 16; };
  EXPECT_EQ(at(252, 292), static_cast<uint32_t>(vcl::ColorToRGB(vcl::clBtnFace)));  // inside the Start button
  EXPECT_TRUE(std::filesystem::exists(shots.Path() + "/Form1.png"));
  EXPECT_TRUE(std::filesystem::exists(shots.Path() + "/MessageBox.png"));
  std::ifstream log(machine.Root() + "/messages.log");
  std::stringstream messages;
  messages << log.rdbuf();
  EXPECT_NE(messages.str().find("zostanie usuni"), std::string::npos) << messages.str();


  // The program's own file was in use; the restart deletes it.
  EXPECT_TRUE(std::filesystem::exists(program));
  Result boot = Machine("boot");
  ASSERT_EQ(boot.status, 0) << boot.output;
  EXPECT_FALSE(std::filesystem::exists(program));
}

TEST_F(UninstallerProgram, AScriptNamingAButtonThatIsNotThereFailsAndRemovesNothing) {
  Script("click Form1.RemoveBtn\n");
  Result run = Machine("run 'C:\\Prod\\uninstall.exe' Prod");
  EXPECT_EQ(run.status, 2) << "a broken script";
  EXPECT_NE(run.output.find("The form Form1 has no control RemoveBtn"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(shots.Path() + "/script.txt"), std::string::npos) << run.output;
  EXPECT_TRUE(std::filesystem::exists(machine.Host("C:\\Prod\\data") + "/a.txt"));
  win::CloseMachine();
  EXPECT_TRUE(KeyExists(kRecord));
}

TEST_F(UninstallerProgram, ClosedBeforeStartItRemovesNothingAndFails) {
  Script("click Form1.CloseBtn\n");
  Result run = Machine("run 'C:\\Prod\\uninstall.exe' Prod");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(std::filesystem::exists(machine.Host("C:\\Prod\\data") + "/a.txt"));
}

// Headless with no script, nothing presses Start: the run says why it ended.
TEST_F(UninstallerProgram, WithoutAScriptItSaysThatNothingClosesItsFormAndRemovesNothing) {
  ::setenv("TAMBERLY_HEADLESS", "1", 1);
  Result run = Machine("run 'C:\\Prod\\uninstall.exe' Prod");
  ::setenv("TAMBERLY_HEADLESS", "0", 1);  // the test program's own display again
  EXPECT_EQ(run.status, 2) << "a script that is missing";
  EXPECT_EQ(run.output, "No scripted action to close the form Form1 (script none)\n");
  EXPECT_TRUE(std::filesystem::exists(machine.Host("C:\\Prod\\data") + "/a.txt"));
}

// The launcher fails only when the help engine refuses the request.
TEST(HelpLauncherProgram, ExitsWithOneWhenTheHelpEngineRefuses) {
  tests::TempMachine machine{"win98", {{"Faults", "WinHelp", "1"}}};
  std::filesystem::copy_file(HELP_LAUNCHER_PROGRAM, machine.Host("C:\\") + "/Morrow.exe");
  EXPECT_EQ(Machine("run 'C:\\Morrow.exe' 'C:\\prod.hlp' hlpindex").status, 1);
}

// The launcher shows no window of its own: its form reaches no screen, which leaves
// no picture of it.
TEST(HelpLauncherProgram, AsksForTheTopicAndEndsShowingNoWindow) {
  tests::TempMachine machine;
  tests::TemporaryDirectory shots;
  ::setenv("TAMBERLY_SCREENSHOTS", shots.Path().c_str(), 1);
  std::filesystem::copy_file(HELP_LAUNCHER_PROGRAM, machine.Host("C:\\") + "/Morrow.exe");
  Result run = Machine("run 'C:\\Morrow.exe' 'C:\\prod.hlp' setup_topic");
  ::unsetenv("TAMBERLY_SCREENSHOTS");
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream log(machine.Root() + "/help.log");
  std::stringstream requests;
  requests << log.rdbuf();
  EXPECT_EQ(requests.str(), "HELP_CONTENTS\tC:\\prod.hlp\t0\towner Quinterel\n"
                            "HELP_COMMAND\tC:\\prod.hlp\tJumpID(\"\",\"setup_topic\")\towner Quinterel\n");
  EXPECT_TRUE(std::filesystem::is_empty(shots.Path()));
}

}  // namespace
