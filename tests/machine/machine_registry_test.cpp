/*
 * Tests the machine tool's "reg export" output and its "init" and "boot" commands. The export test
 * runs in this process against a temporary machine and compares the whole text, while the init and
 * boot test runs MACHINE_PROGRAM as a child through the shell, with TAMBERLY_MACHINE naming a
 * fresh root and errors merged into the captured output. Between child runs the test writes a
 * RunOnce value into that root itself, calling win::CloseMachine on either side of the write while
 * it switches TAMBERLY_MACHINE there and back.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/common/temp_machine.h"
#include "tools/machine/machine_commands.h"
#include "win/registry.h"

namespace {

using namespace win;

std::string RunMachine(const std::string& machineRoot, const std::string& arguments, int& status) {
  // The root is single-quoted for the shell so a path with spaces stays one word, and 2>&1 puts
  // the child's errors into the returned text.
  std::string command = "TAMBERLY_MACHINE='" + machineRoot + "' " + MACHINE_PROGRAM + " " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // pclose returns a wait status, and WEXITSTATUS takes the child's exit code out of it.
  status = WEXITSTATUS(::pclose(pipe));
  return output;
}

// The data is stored with exactly its given length, so callers add any terminating NUL themselves:
// "default" is built with size 8 to include it.
void Set(HKEY key, const char* name, DWORD type, const std::string& data) {
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                         static_cast<DWORD>(data.size())));
}

TEST(MachineRegistry, ExportPrintsRegedit4Text) {
  tests::TempMachine machine;
  HKEY key = nullptr, sub = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Fjord", 0, nullptr, 0, KEY_ALL_ACCESS,
                                          nullptr, &key, nullptr));
  // The value with the empty name is the key's default, which the export writes as @.
  Set(key, "", REG_SZ, std::string("default", 8));
  Set(key, "Path", REG_SZ, std::string("C:\\Say \"hi\"", 12));
  // Four bytes in little-endian order, so the value is 0x2a and exports as dword:0000002a.
  Set(key, "Count", REG_DWORD, std::string("\x2a\x00\x00\x00", 4));
  Set(key, "Blob", REG_BINARY, std::string("\x01\xff", 2));
  // A REG_MULTI_SZ value is exported as hex(7) bytes rather than as text.
  Set(key, "Multi", REG_MULTI_SZ, std::string("a\0\0", 3));
  // Subkeys come out sorted without regard to case, whatever order they were made in.
  for (const char* name : {"Sub", "alpha"}) {
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(key, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr));
    RegCloseKey(sub);
  }
  RegCloseKey(key);

  std::ostringstream out, err;
  // The path is given in lower case and comes back as typed; every line ends in CRLF, and each
  // key's block is followed by a blank line.
  ASSERT_EQ(0, machine_tool::RunMachineCommand({"reg", "export", "HKLM\\software\\fjord"}, out, err)) << err.str();
  EXPECT_EQ("REGEDIT4\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\software\\fjord]\r\n"
            "@=\"default\"\r\n"
            "\"Path\"=\"C:\\\\Say \\\"hi\\\"\"\r\n"
            "\"Count\"=dword:0000002a\r\n"
            "\"Blob\"=hex:01,ff\r\n"
            "\"Multi\"=hex(7):61,00,00\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\software\\fjord\\alpha]\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\software\\fjord\\Sub]\r\n"
            "\r\n",
            out.str());
  // A key that does not exist and an unknown root name both give status 1.
  EXPECT_EQ(1, machine_tool::RunMachineCommand({"reg", "export", "HKLM\\Missing"}, out, err));
  EXPECT_EQ(1, machine_tool::RunMachineCommand({"reg", "export", "HKEY_NOWHERE"}, out, err));
}

TEST(MachineRegistry, InitWritesTheShellFoldersAndBootRunsRunOnce) {
  tests::TempMachine scratch;
  std::string root = scratch.Root() + "/m";
  int status = 0;
  std::string out = RunMachine(root, "init '" + root + "'", status);
  ASSERT_EQ(0, status) << out;
  out = RunMachine(root, "reg export 'HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders'",
            status);
  ASSERT_EQ(0, status) << out;
  // Backslashes inside exported strings are doubled.
  EXPECT_NE(std::string::npos, out.find("\"Programs\"=\"C:\\\\WINDOWS\\\\Start Menu\\\\Programs\"\r\n")) << out;
  EXPECT_NE(std::string::npos, out.find("\"Fonts\"=\"C:\\\\WINDOWS\\\\FONTS\"\r\n")) << out;

  std::ofstream(root + "/drive_c/WINDOWS/TEMP/job.bat") << "@ECHO from the batch\r\n";
  // The RunOnce value, written by this process into the machine init made.
  ::setenv("TAMBERLY_MACHINE", root.c_str(), 1);
  // Closing the machine after pointing TAMBERLY_MACHINE at the new root makes the following
  // registry calls write into the machine that init made.
  win::CloseMachine();
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                                          0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
  Set(key, "Job", REG_SZ, std::string("C:\\WINDOWS\\TEMP\\job.bat") + '\0');
  RegCloseKey(key);
  // Closed again before the variable goes back to the scratch machine, so the next registry use in
  // this process does not stay on the booted root.
  win::CloseMachine();
  ::setenv("TAMBERLY_MACHINE", scratch.Root().c_str(), 1);

  out = RunMachine(root, "boot", status);
  EXPECT_EQ(0, status);
  EXPECT_EQ("RunOnce Job: C:\\WINDOWS\\TEMP\\job.bat\nfrom the batch\n", out);
  // A second boot prints nothing, because the first run has already consumed the RunOnce value.
  EXPECT_EQ("", RunMachine(root, "boot", status));
}

}  // namespace
