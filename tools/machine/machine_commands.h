// The `machine` command: a person's handle on the emulated machine.
//   machine init [--profile win98|nt4] [DIR]   create a machine (DIR: TAMBERLY_MACHINE's)
//   machine path WINPATH                       print the host path a Windows path maps to
//   machine run PROGRAM [ARGS...]              run a program of the machine and wait for it
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace machine_tool {

// Runs one command (args without the program name); returns the exit status.
int RunMachineCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Starts the command line in the machine and waits for it: its exit status, or 127
// with a message naming program when it cannot start.
int RunAndWait(const std::string& commandLine, const std::string& program, std::ostream& out, std::ostream& err);

// The Windows command line of a program and its arguments: each quoted when it holds
// a blank or is empty.
std::string WindowsCommandLine(const std::vector<std::string>& words);

}  // namespace machine_tool
