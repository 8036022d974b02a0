// The sample installation's machine: the toolkit, the sample product's files and
// KelboProj with its BUILD.INF in place, ready for the maker's build and the user's
// setup.exe through `machine run`; what the programs left is read back from the test.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/routines_Registry.h"
#include "tests/common/local_servers.h"
#include "tests/common/temp_machine.h"
#include "tools/machine/toolkit.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/machine.h"

namespace tests {

namespace fs = std::filesystem;

inline const std::string kSampleRecordKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kelbonar 2000 Demo";

inline std::vector<std::string> SampleFiles() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(SAMPLE_FILES_DIR))
    if (entry.path().filename() != "theme.bmp") names.push_back(entry.path().filename().string());
  return names;
}

// Pressed through the whole wizard with the default answers.
inline const char* const kDefaultAnswers =
    "click WelcomeForm.ProceedBtn\nclick LicenseForm.ProceedBtn\nclick SelectDestinationForm.ProceedBtn\n"
    "click SelectFolderForm.ProceedBtn\nclick GoodInstallForm.FinishBtn\n";

class SampleMachine : public ::testing::Test {
protected:
  explicit SampleMachine(const std::string& profile = "win98", const std::vector<MachineSetting>& settings = {})
      : machine_(profile, settings) {}
  void SetUp() override {
    machine_tool::InstallToolkit();
    fs::create_directories(Host("C:\\Kelbonar\\Demo"));
    for (const std::string& name : SampleFiles())
      fs::copy_file(std::string(SAMPLE_FILES_DIR) + "/" + name, Host("C:\\Kelbonar\\Demo") + "/" + name);
    fs::create_directories(Host("C:\\Kelbonar\\Dev"));
    fs::copy_file(KELBOPROJ_PROGRAM, Host("C:\\Kelbonar\\Dev") + "/KelboProj.exe");
    std::ofstream(Host("C:\\Kelbonar\\Dev") + "/BUILD.INF", std::ios::binary) << "C:\\Kelbonar\\Dist\r\n";
  }
  void TearDown() override { ::unsetenv("TAMBERLY_SCRIPT"); }

  std::string Host(const std::string& winPath) {
    std::string host = machine_.Host(winPath);
    EXPECT_NE(host, "") << winPath;
    return host;
  }

  // `machine ARGS`, to its end; its exit status, and its output in output.
  int Machine(const std::string& args, std::string* output = nullptr) {
    FILE* pipe = ::popen((std::string(MACHINE_PROGRAM) + " " + args + " 2>&1").c_str(), "r");
    std::string text;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    int status = WEXITSTATUS(::pclose(pipe));
    if (output) *output = text;
    win::CloseMachine();  // see what the programs wrote
    return status;
  }

  void BuildDistribution() {
    // No answers: a message box of a failing build fails at once.
    ::setenv("TAMBERLY_SCRIPT", files_.Write("script.txt", "").c_str(), 1);
    std::string output;
    ASSERT_EQ(Machine("run 'C:\\Kelbonar\\Dev\\KelboProj.exe' -b", &output), 0) << output;
    ASSERT_EQ(Messages(), "") << "the build reported a failure: " << output;
    ASSERT_TRUE(fs::exists(Host("C:\\Kelbonar\\Dist\\setup.exe")));
  }

  // setup.exe through the machine with the script; true once the installation
  // program it starts has ended (its cleanup batch started, its install record gone).
  // status: the exit status setup.exe reports, the installation's.
  bool Install(const std::string& script, int status = 0) {
    const size_t cleanups = Cleanups();
    return Start(script, status) && WaitFor([&] { return Cleanups() > cleanups && !InstallRecordExists(); });
  }
  bool Start(const std::string& script, int expected = 0) {
    ::setenv("TAMBERLY_SCRIPT", files_.Write("script.txt", script).c_str(), 1);
    std::string output;
    const int status = Machine("run 'C:\\Kelbonar\\Dist\\setup.exe'", &output);
    EXPECT_EQ(status, expected) << output;
    return status == expected;
  }
  template <class F> bool WaitFor(F condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // The Windows path of the program started last (the start log's second field).
  std::string LastProgramStarted() {
    std::istringstream log(HostText(machine_.Root() + "/start.log"));
    std::string last;
    for (std::string line; std::getline(log, line);)
      if (line.find("KelboProj.exe") != std::string::npos) last = line.substr(line.find('\t') + 1);
    return last.substr(0, last.find('\t'));
  }
  // A running program's own file is in use.
  bool Running(const std::string& program) {
    win::HANDLE file = win::CreateFile(program.c_str(), win::GENERIC_READ, 0, nullptr, win::OPEN_EXISTING, 0, nullptr);
    if (file == win::INVALID_HANDLE_VALUE) return true;
    win::CloseHandle(file);
    return false;
  }
  size_t Cleanups() {
    std::istringstream log(HostText(machine_.Root() + "/start.log"));
    size_t count = 0;
    for (std::string line; std::getline(log, line);)
      count += line.find(".bat") != std::string::npos && line.rfind("hidden", 0) == 0;
    return count;
  }
  bool InstallRecordExists() {
    win::CloseMachine();
    return support::RegReadString(support::hkLocalMachine, "SOFTWARE\\Tamberly\\Install\\Install0", "Path", "") != "";
  }
  std::string Messages() { return HostText(machine_.Root() + "/messages.log"); }
  // The loader's temporary copies of the installation program.
  int TemporaryCopies() {
    int copies = 0;
    for (const auto& entry : fs::directory_iterator(Host("C:\\WINDOWS\\TEMP")))
      copies += entry.is_directory() && entry.path().filename().string().rfind("TLD", 0) == 0;
    return copies;
  }
  std::string Record(const std::string& subkey, const std::string& ident) {
    return support::RegReadString(support::hkLocalMachine, kSampleRecordKey + subkey, ident, "<none>");
  }

  TempMachine machine_;
  TemporaryDirectory files_;
};


}  // namespace tests
