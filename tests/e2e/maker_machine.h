// A maker's machine: the toolkit, a product's files and its installation program
// with BUILD.INF in place, ready for the maker's build and the user's setup.exe
// through `machine run`; what the programs left is read back from the test.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/routines_Registry.h"
#include "tests/common/local_servers.h"
#include "tests/common/temp_machine.h"
#include "tests/common/wait_for.h"
#include "tools/machine/toolkit.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/machine.h"

namespace tests {

namespace fs = std::filesystem;

// Where the maker keeps things on the machine: the product's files (the definition's
// IncludeFromDir), the installation program with its BUILD.INF, and the distribution
// that BUILD.INF names.
struct MakerLayout {
  std::string files, program, distribution;
  std::string Setup() const { return distribution + "\\setup.exe"; }
};

class MakerMachine : public ::testing::Test {
protected:
  MakerMachine(const MakerLayout& layout, const std::string& profile = "win98",
               const std::vector<MachineSetting>& settings = {})
      : layout_(layout), machine_(profile, settings) {}
  void TearDown() override { ::unsetenv("TAMBERLY_SCRIPT"); }

  // The toolkit in C:\Tamberly, the named files of hostDir and the host program in place.
  void PlaceProduct(const std::string& hostDir, const std::vector<std::string>& names, const std::string& hostProgram) {
    machine_tool::InstallToolkit();
    fs::create_directories(Host(layout_.files));
    for (const std::string& name : names) fs::copy_file(hostDir + "/" + name, Host(layout_.files) + "/" + name);
    const size_t slash = layout_.program.rfind('\\');
    const std::string dev = layout_.program.substr(0, slash);
    fs::create_directories(Host(dev));
    fs::copy_file(hostProgram, Host(dev) + "/" + layout_.program.substr(slash + 1));
    std::ofstream(Host(dev) + "/BUILD.INF", std::ios::binary) << layout_.distribution << "\r\n";
  }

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
  // The same with the script's answers.
  int Machine(const std::string& args, const std::string& script, std::string* output) {
    ::setenv("TAMBERLY_SCRIPT", files_.Write("script.txt", script).c_str(), 1);
    return Machine(args, output);
  }

  void BuildDistribution() {
    // No answers: a message box of a failing build fails at once.
    std::string output;
    ASSERT_EQ(Machine("run '" + layout_.program + "' -b", "", &output), 0) << output;
    ASSERT_EQ(Messages(), "") << "the build reported a failure: " << output;
    ASSERT_TRUE(fs::exists(Host(layout_.Setup())));
  }

  // setup.exe through the machine with the script; true once the installation
  // program it starts has ended (its cleanup batch started, its install record gone).
  // status: the exit status setup.exe reports, the installation's; setup: the
  // setup.exe started (the distribution's when empty).
  bool Install(const std::string& script, int status = 0, const std::string& setup = {}) {
    const size_t cleanups = Cleanups();
    return Start(script, status, setup) &&
           WaitFor([&] { return Cleanups() > cleanups && !InstallRecordExists(); }, kRunDeadline);
  }
  bool Start(const std::string& script, int expected = 0, const std::string& setup = {}) {
    std::string output;
    const int status = Machine("run '" + (setup.empty() ? layout_.Setup() : setup) + "'", script, &output);
    EXPECT_EQ(status, expected) << output;
    return status == expected;
  }
  // A run of the installation program, with the cleanup it leaves behind, takes longer
  // than the usual deadline.
  static constexpr std::chrono::seconds kRunDeadline{120};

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

  MakerLayout layout_;
  TempMachine machine_;
  TemporaryDirectory files_;
};

}  // namespace tests
