// The `machine` command: a person's handle on the emulated machine.
//   machine init [--profile win98|nt4] [DIR]   create a machine (DIR: TAMBERLY_MACHINE's)
//   machine path WINPATH                       print the host path a Windows path maps to
//   machine run PROGRAM [ARGS...]              run a program (batch file, shortcut) of the machine and wait for it
//   machine boot                               start the machine; 1 when a file operation failed
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace machine_tool {

// Runs one command (args without the program name); returns the exit status.
int RunMachineCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// A mistake in a command's arguments: says what was wrong, then the usage; status 2.
int Mistake(std::ostream& err, const std::string& what);

// Starts the command line in the machine (in currentDirectory, nullptr: this
// process's) and waits for it: its exit status, or 127 with a message naming program
// when it cannot start.
int RunAndWait(const std::string& commandLine, const std::string& program, std::ostream& out, std::ostream& err,
               const char* currentDirectory = nullptr);

// The Windows command line of a program and its arguments: each quoted when it holds
// a blank or is empty; a word with quotes of its own is taken as written.
std::string WindowsCommandLine(const std::vector<std::string>& words);

}  // namespace machine_tool
