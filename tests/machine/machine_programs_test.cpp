/*
 * Drives the machine tool's "programs" and "uninstall" commands in this process against a
 * temporary machine, writing uninstall records straight into the emulated registry under
 * HKEY_LOCAL_MACHINE. Command captures the status and both streams from RunMachineCommand, and
 * WriteRecord creates one record key holding string values. The single test installs a shell
 * script as the uninstaller, so the command line and environment it received can be read back from
 * the host file system afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/common/temp_machine.h"
#include "tools/machine/machine_commands.h"
#include "win/files.h"
#include "win/registry.h"

namespace {

using tests::HostText;

struct Result {
  int status;
  std::string out, err;
};

// Calls the tool's entry point directly, so environment variables the test sets with setenv are
// seen by the command and by what it starts.
Result Command(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = machine_tool::RunMachineCommand(args, out, err);
  return {status, out.str(), err.str()};
}

void WriteRecord(const std::string& key, const std::vector<std::pair<std::string, std::string>>& values) {
  win::HKEY handle = nullptr;
  std::string path = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + key;
  // ASSERT_EQ in a void helper only returns from the helper, so a failed create leaves the test
  // running without that record.
  ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, win::KEY_ALL_ACCESS, nullptr,
                                &handle, nullptr),
            win::ERROR_SUCCESS);
  // The length passed is size + 1 so that the stored REG_SZ data keeps its terminating NUL.
  for (const auto& [name, text] : values)
    win::RegSetValueEx(handle, name.c_str(), 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(text.c_str()),
                       static_cast<win::DWORD>(text.size() + 1));
  win::RegCloseKey(handle);
}

// The products of the uninstall list, and one of them uninstalled as Add/Remove
// Programs does: its command line run verbatim, with the scripted answers passed on.
TEST(MachinePrograms, ListsProductsAndRunsTheirUninstallCommand) {
  tests::TempMachine machine;
  ASSERT_TRUE(win::CreateDirectories("C:\\My App"));
  std::string program = machine.Root() + "/drive_c/My App/uninstall.exe";
  // The script copies the command line and script path it was given into ran.txt in the machine
  // root, then exits with 4 so the test can see the uninstaller's exit status passed through.
  std::ofstream(program) << "#!/bin/sh\n"
                            "printf '%s\\n' \"$TAMBERLY_COMMAND_LINE\" \"$TAMBERLY_SCRIPT\" > \"$TAMBERLY_MACHINE/ran.txt\"\n"
                            "exit 4\n";
  ::chmod(program.c_str(), 0755);
  // Two spaces and embedded quotes check that the command line reaches the program verbatim,
  // neither re-split nor requoted.
  const std::string command = "\"C:\\My App\\uninstall.exe\" My  \"App\"";
  WriteRecord("My  \"App\"", {{"DisplayName", "My  \"App\""}, {"UninstallString", command}});
  WriteRecord("Broken", {{"DisplayName", "Broken"}, {"UninstallString", "C:\\none.exe Broken"}});
  WriteRecord("Hidden", {{"UninstallString", "C:\\hidden.exe"}});  // no DisplayName: not listed
  WriteRecord("Record only", {{"DisplayName", "Record only"}});     // no command: not listed

  Result list = Command({"programs"});
  EXPECT_EQ(list.status, 0);
  // Each line is name, tab, command; "Broken" comes first although it was written second, and
  // records lacking a DisplayName or an UninstallString are left out.
  EXPECT_EQ(list.out, "Broken\tC:\\none.exe Broken\nMy  \"App\"\t" + command + "\n");

  ::setenv("TAMBERLY_SCRIPT", "/tmp/answers.txt", 1);
  // The name is matched without regard to case: the lower-case "my  \"app\"" finds the record "My
  // \"App\"".
  Result run = Command({"uninstall", "my  \"app\""});
  ::unsetenv("TAMBERLY_SCRIPT");
  EXPECT_EQ(run.status, 4) << run.err;
  EXPECT_EQ(HostText(machine.Root() + "/ran.txt"), command + "\n/tmp/answers.txt\n");

  Result unknown = Command({"uninstall", "My App"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, "machine: no program \"My App\" in Add/Remove Programs (machine programs lists them)\n");
  Result broken = Command({"uninstall", "Broken"});
  // When the program in the command cannot be started, the status is 127 and the error repeats the
  // whole command with the system's message.
  EXPECT_EQ(broken.status, 127);
  EXPECT_EQ(broken.err, "machine: cannot run C:\\none.exe Broken: The system cannot find the file specified.\n");
  // A missing name, or an extra argument to "programs", is a usage error with status 2.
  EXPECT_EQ(Command({"uninstall"}).status, 2);
  EXPECT_EQ(Command({"programs", "x"}).status, 2);
}

}  // namespace
