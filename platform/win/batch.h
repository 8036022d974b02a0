// The machine's command interpreter: runs a command line to completion, a program
// (waited for) or a batch file (.BAT or .CMD), whose lines it interprets itself:
// ERASE and DEL, DELTREE /Y, MOVE, COPY, REM, ECHO, labels, a leading "@", quoted and
// unquoted paths, wildcards; any other line runs as a command. Messages go to out.
#pragma once
#include <ostream>
#include <string>

#include "win/types.h"

namespace win {

bool IsBatchFile(const std::string& path);  // a .BAT or .CMD name
// The program's exit code; 0 for a batch file; 1 when the command cannot start.
DWORD RunCommand(const std::string& commandLine, std::ostream& out);
DWORD RunBatchFile(const std::string& path, std::ostream& out);

}  // namespace win
