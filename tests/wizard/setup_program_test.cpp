// The installation program with its wizard as a user meets it, headless: started
// in the machine, its pages pressed through by a script, then its record read.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/cmp_TInstall.h"
#include "support/routines_Registry.h"
#include "tests/common/local_servers.h"
#include "tests/common/temp_machine.h"

namespace {

struct ProgramRun {
  int status;
  std::string output;
};

class SetupProgram : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(machine.Host("C:\\Setup"));
    std::filesystem::copy_file(SETUP_PROGRAM_PATH, machine.Host("C:\\Setup") + "/setup.exe");
  }
  void TearDown() override { ::unsetenv("TAMBERLY_SCRIPT"); }

  // Runs the program with the script through the machine command.
  ProgramRun Start(const std::string& script) {
    ::setenv("TAMBERLY_SCRIPT", files.Write("script.txt", script).c_str(), 1);
    FILE* pipe = ::popen((std::string(MACHINE_PROGRAM) + " run 'C:\\Setup\\setup.exe' '-sC:\\Setup' 2>&1").c_str(), "r");
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    int status = ::pclose(pipe);
    win::CloseMachine();  // see what the program wrote
    return {WEXITSTATUS(status), output};
  }
  bool RecordExists() {
    return support::RegReadString(support::hkLocalMachine, std::string(engine::kInstallRecordsKey) + "\\Install0",
                                  "Path", "") != "";
  }

  tests::TempMachine machine;
  tests::TemporaryDirectory files;
};

TEST_F(SetupProgram, NextAndPreviousWalkTheWizardAndFinishEndsTheInstallation) {
  // Back is hidden on the first page and shown on the licence page; the final
  // frame holds the good page alone, with Finish in place of Next.
  ProgramRun run = Start(
      "click WelcomeForm.ProceedBtn\nclick LicenseForm.BackBtn\nclick WelcomeForm.ProceedBtn\n"
      "click LicenseForm.ProceedBtn\nclick SelectDestinationForm.ProceedBtn\nclick GoodInstallForm.FinishBtn\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(RecordExists()) << "the good ending removes the install record";
}

TEST_F(SetupProgram, TheDestinationPageRefusesAnEmptyDestinationAndGoesOnWithAFullOne) {
  ProgramRun run = Start(
      "click WelcomeForm.ProceedBtn\nclick LicenseForm.ProceedBtn\nset SelectDestinationForm.edDestDir \n"
      "click SelectDestinationForm.ProceedBtn\nset SelectDestinationForm.edDestDir C:\\Apps\\Test\n"
      "click SelectDestinationForm.ProceedBtn\nclick GoodInstallForm.FinishBtn\n");
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream log(machine.Root() + "/messages.log");
  std::string messages{std::istreambuf_iterator<char>(log), {}};
  EXPECT_NE(messages.find("Please enter the directory to install this program into"), std::string::npos) << messages;
}

TEST_F(SetupProgram, CancelConfirmedEndsWithTheBadInstallationPage) {
  ProgramRun run = Start("click WelcomeForm.ProceedBtn\nclick LicenseForm.CancelBtn\nclick BadInstallForm.FinishBtn\n");
  ASSERT_EQ(run.status, 1) << "the installation did not take place: " << run.output;
  EXPECT_FALSE(RecordExists()) << "the cancelled run cleans up its record";
}

TEST_F(SetupProgram, ButtonsThatThePagesHideCannotBePressed) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"click WelcomeForm.BackBtn\n", "The control WelcomeForm.BackBtn is hidden"},
      {"click WelcomeForm.ProceedBtn\nclick LicenseForm.ProceedBtn\nclick SelectDestinationForm.ProceedBtn\nclick GoodInstallForm.ProceedBtn\n",
       "The control GoodInstallForm.ProceedBtn is hidden"},
      {"click WelcomeForm.ProceedBtn\nclick LicenseForm.ProceedBtn\nclick SelectDestinationForm.ProceedBtn\nclick GoodInstallForm.CancelBtn\n",
       "The form GoodInstallForm has no control CancelBtn"},
  };
  // A broken script shows nothing: one line on standard error, and exit status 2.
  for (const Case& c : cases) {
    ProgramRun run = Start(c.script);
    EXPECT_EQ(run.status, 2) << c.script;
    EXPECT_EQ(run.output.find(c.message), 0u) << run.output;
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
    std::ifstream log(machine.Root() + "/messages.log");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}), "") << "no message box";
  }
}

}  // namespace
