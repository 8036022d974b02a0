// Starting programs of the machine. A program is a host executable lying inside the
// machine (an ELF file or a "#!" script). It receives its Windows command line
// verbatim (TAMBERLY_COMMAND_LINE, read by GetCommandLine), the machine's environment,
// its Windows current directory, and host arguments split as ParamStr splits the
// command line. While it runs its file is in use: the child holds a running-program
// claim on it (win/share_modes.h). Every start is appended to start.log at the root.
#pragma once
#include <string>
#include <vector>

#include "win/types.h"

namespace win {

constexpr DWORD STARTF_USESHOWWINDOW = 0x1;

struct STARTUPINFO {
  DWORD cb;
  DWORD dwFlags;
  WORD wShowWindow;
};

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

// applicationName or the first token of commandLine names the program; a bare name
// is looked for in the current, system and Windows directories, with ".exe" added
// when it has no extension.
BOOL CreateProcess(const char* applicationName, const char* commandLine, void* processAttributes,
                   void* threadAttributes, BOOL inheritHandles, DWORD creationFlags, void* environment,
                   const char* currentDirectory, const STARTUPINFO* startupInfo,
                   PROCESS_INFORMATION* processInformation);
// The full Windows path of the program a name stands for, found as CreateProcess
// finds it; empty, with the last error set, when there is none.
std::string ProgramPath(const std::string& name);
// Above 31 on success; 0, 2 (file not found), 3 (path not found) or 11 (bad format).
UINT WinExec(const char* cmdLine, UINT cmdShow);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// Starts a command line (in currentDirectory, nullptr: this process's) and waits for
// its program to end (CreateProcess, waiting and closing both handles); FALSE with the
// error when it cannot be started.
BOOL RunToExit(const std::string& commandLine, DWORD& exitCode, const char* currentDirectory = nullptr);

// The arguments of a command line as ParamStr gives them: blanks separate, double
// quotes group and are dropped.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

}  // namespace win
