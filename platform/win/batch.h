// The machine's command interpreter: runs a command line to completion, a program
// (waited for) or a batch file (.BAT or .CMD), whose lines it interprets itself:
// ERASE and DEL, DELTREE /Y, MOVE, COPY, REM, ECHO, IF [NOT] EXIST, CHOICE /T:c,n (a
// wait of n seconds), labels, a leading "@", quoted and unquoted paths, wildcards; any
// other line runs as a command. Messages go to out. A program that starts a batch
// file gets a process of its own in which win's start-up runs the interpreter.
#pragma once
#include <ostream>
#include <string>

#include "win/types.h"

namespace win {

bool IsBatchFile(const std::string& path);  // a .BAT or .CMD name
// The program's exit code; 0 for a batch file; 1 when the command cannot start.
DWORD RunCommand(const std::string& commandLine, std::ostream& out);
DWORD RunBatchFile(const std::string& path, std::ostream& out);

// The environment variable naming the batch file a process was started to run.
inline constexpr const char* kBatchProcessVariable = "TAMBERLY_BATCH";

}  // namespace win
