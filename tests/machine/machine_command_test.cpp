#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/common/temp_machine.h"
#include "tools/machine/machine_commands.h"
#include "win/files.h"
#include "win/handles.h"

namespace {

using machine_tool::RunMachineCommand;
using tests::TempMachine;

struct Result {
  int status;
  std::string out, err;
};

Result Command(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = RunMachineCommand(args, out, err);
  return {status, out.str(), err.str()};
}

// Runs the real program through the shell, in the machine at machineRoot (none
// when empty): its status and what it printed.
Result RunProgram(const std::string& machineRoot, const std::string& arguments) {
  std::string environment = machineRoot.empty() ? "env -u TAMBERLY_MACHINE " : "TAMBERLY_MACHINE='" + machineRoot + "' ";
  std::string command = environment + MACHINE_PROGRAM + " " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = ::pclose(pipe);
  return {WEXITSTATUS(status), output, ""};
}

std::string HostText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(MachineCommand, InitThenPathPrintsTheHostDirectory) {
  TempMachine scratch;  // its root is a temporary directory removed afterwards
  std::string dir = scratch.Root() + "/made by init";
  Result init = RunProgram("", "init --profile nt4 '" + dir + "'");
  ASSERT_EQ(init.status, 0) << init.out;
  EXPECT_EQ(init.out, "machine " + dir + " (profile nt4)\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/drive_c/WINNT/system32"));
  for (const char* toolkitFile : {"Q32W70.TXT", "TamberlyLoadProgram.exe", "uninstall.exe", "Morrow.exe"})
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/drive_c/Tamberly/" + toolkitFile)) << toolkitFile;

  Result path = RunProgram(dir, "path 'c:\\program files'");
  EXPECT_EQ(path.status, 0);
  EXPECT_EQ(path.out, dir + "/drive_c/Program Files\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/drive_c/Program Files"));
  // A second init keeps the machine's profile.
  EXPECT_EQ(RunProgram("", "init '" + dir + "'").out, "machine " + dir + " (profile nt4)\n");

  Result unmapped = RunProgram(dir, "path 'Q:\\x'");
  EXPECT_EQ(unmapped.status, 1);
  EXPECT_EQ(unmapped.out, "machine: Q:\\x: The system cannot find the path specified.\n");
}

TEST(MachineCommand, InsertChangesTheMediumOfTheFloppyDriveForLaterPrograms) {
  TempMachine scratch;
  std::string dir = scratch.Root() + "/m";
  ASSERT_EQ(RunProgram("", "init '" + dir + "'").status, 0);
  // Each medium is a numbered folder; what a program writes goes onto the medium in the drive.
  Result insert = RunProgram(dir, "insert A: 2");
  EXPECT_EQ(insert.status, 0) << insert.out;
  EXPECT_EQ(insert.out, "medium 2 in A:\n");
  EXPECT_EQ(RunProgram(dir, "path 'a:\\setup.1'").out, dir + "/drive_a/2/setup.1\n");
  EXPECT_EQ(RunProgram(dir, "insert a: 1").status, 0);
  EXPECT_EQ(RunProgram(dir, "path 'A:\\'").out, dir + "/drive_a/1\n");
  for (const char* bad : {"insert C: 2", "insert A: 0", "insert A: x", "insert A:"})
    EXPECT_NE(RunProgram(dir, bad).status, 0) << bad;
  EXPECT_EQ(RunProgram(dir, "path 'A:\\'").out, dir + "/drive_a/1\n") << "a refused insert changes nothing";
}

TEST(MachineCommand, RunPassesTheWindowsCommandLine) {
  TempMachine machine;
  ASSERT_TRUE(win::CreateDirectories("C:\\Tools"));
  std::ofstream(machine.Root() + "/drive_c/Tools/report.exe")
      << "#!/bin/sh\n"
         "printf '%s\\n' \"$TAMBERLY_COMMAND_LINE\" \"$1\" \"$2\" \"$TAMBERLY_MACHINE\" > \"$(dirname \"$0\")/out.txt\"\n"
         "exit 3\n";
  Result run = Command({"run", "C:\\TOOLS\\report", "two words", "x"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(HostText(machine.Root() + "/drive_c/Tools/out.txt"),
            "C:\\TOOLS\\report \"two words\" x\ntwo words\nx\n" + machine.Root() + "\n");

  Result missing = Command({"run", "C:\\Tools\\none.exe"});
  EXPECT_EQ(missing.status, 127);
  EXPECT_EQ(missing.err, "machine: cannot run C:\\Tools\\none.exe: The system cannot find the file specified.\n");
}

TEST(MachineCommand, HelpAndMistakes) {
  Result help = Command({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* command : {"init", "path", "run"}) EXPECT_NE(help.out.find(command), std::string::npos);
  Result unknown = Command({"reboot-now"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err.rfind("machine: unknown command \"reboot-now\"\n", 0), 0u);
  EXPECT_EQ(Command({}).status, 2);
  EXPECT_EQ(Command({"path"}).status, 2);
  EXPECT_EQ(Command({"init", "--profile", "win31", "/tmp/never-made"}).err,
            "machine: unknown profile \"win31\" (win98 or nt4)\n");
  EXPECT_FALSE(std::filesystem::exists("/tmp/never-made"));
}

}  // namespace
