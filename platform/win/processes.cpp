/*
 * Starts the emulated machine's child processes and tracks them through handles. CreateProcess
 * finds the program (FindProgram), accepts an ELF file, a "#!" script or a batch file (run through
 * this same executable) and settles the current directory. It then builds an environment with the
 * machine root, command line, directory and show state, and forks and execs. A close-on-exec pipe
 * carries an exec failure back to the parent. The child becomes a Process handle whose Ended reaps
 * it once; WaitForSingleObject, GetExitCodeProcess and TerminateProcess all go through it.
 * WinExec, RunToExit and ProgramPath are built on CreateProcess and FindProgram.
 */
#include "win/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "win/batch.h"
#include "win/file_entries.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/last_error.h"
#include "win/machine.h"
#include "win/machine_db.h"
#include "win/paths.h"
#include "win/share_modes.h"

extern char** environ;

namespace win {

namespace {

// pidfd is -1 when pidfd_open failed; waits then fall back to waitpid alone. status is only
// meaningful once reaped is set.
struct Process : HandleObject {
  pid_t pid = 0;
  int pidfd = -1;
  bool reaped = false;
  int status = 0;
  ~Process() override {
    if (pidfd >= 0) ::close(pidfd);
  }
  // Reaps the child once it has ended; true when it has.
  bool Ended(int timeoutMs) {
    if (reaped) return true;
    if (pidfd >= 0) {
      pollfd p = {pidfd, POLLIN, 0};
      int rc;
      do rc = ::poll(&p, 1, timeoutMs);
      while (rc < 0 && errno == EINTR);
      if (rc == 0) return false;
    }
    // reaped keeps a second waitpid off a pid that may since have been reused, and status stays
    // for GetExitCodeProcess.
    if (::waitpid(pid, &status, timeoutMs == 0 && pidfd < 0 ? WNOHANG : 0) == pid) reaped = true;
    return reaped;
  }
};

// Holds no state; it exists so hThread is a valid handle the caller can close.
struct Thread : HandleObject {};

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The program token of a command line: quoted, or up to the first blank.
std::string FirstToken(const std::string& commandLine) {
  size_t i = commandLine.find_first_not_of(" \t");
  if (i == std::string::npos) return "";
  if (commandLine[i] == '"') {
    size_t close = commandLine.find('"', i + 1);
    return commandLine.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
  }
  return commandLine.substr(i, commandLine.find_first_of(" \t", i) - i);
}

bool IsFile(const std::string& winPath, HostPath& p) {
  struct stat st;
  return ResolvePath(winPath, p) && p.exists && !p.leavesDrive && ::stat(p.host.c_str(), &st) == 0 &&
         S_ISREG(st.st_mode);
}

// Finds the program a name stands for; sets the last error when there is none.
bool FindProgram(const std::string& name, HostPath& program) {
  std::vector<std::string> candidates{name};
  size_t lastPart = LastSeparatorOf(name, "\\/:");
  std::string file = lastPart == std::string::npos ? name : name.substr(lastPart + 1);
  if (file.find('.') == std::string::npos) candidates.push_back(name + ".exe");
  std::vector<std::string> dirs{""};
  if (lastPart == std::string::npos) {
    const Folders& f = CurrentMachine().GetProfile().folders;
    dirs = {"", f.system + "\\", f.windows + "\\"};
  }
  for (const std::string& dir : dirs)
    for (const std::string& candidate : candidates)
      if (IsFile(dir + candidate, program)) return true;
  if (!ResolvePath(name, program)) return false;
  SetNotFoundError(program);
  return false;
}

// A host program is one starting with the ELF magic or with "#!".
bool IsHostExecutable(const std::string& host) {
  char head[4] = {};
  std::ifstream in(host, std::ios::binary);
  in.read(head, 4);
  return (in.gcount() >= 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) ||
         (in.gcount() >= 2 && head[0] == '#' && head[1] == '!');
}

// Compares the last four characters without case; the name must be longer than four, so ".bat"
// alone is not a batch name.
bool IsBatchName(const std::string& path) {
  std::string ext = path.size() > 4 ? path.substr(path.size() - 4) : "";
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".BAT" || ext == ".CMD";
}

// readlink does not add a terminating zero, so the length it returns builds the string; empty when
// it fails.
std::string SelfExecutable() {
  char exe[4096];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  return n > 0 ? std::string(exe, static_cast<size_t>(n)) : "";
}

// In a new child before exec: every descriptor above standard error but keep, in two
// calls whatever the limit.
void CloseInheritedDescriptors(int keep) {
  if (keep > 3) ::close_range(3, static_cast<unsigned>(keep) - 1, 0);
  ::close_range(static_cast<unsigned>(std::max(keep, 2)) + 1, ~0U, 0);
}

// Inherited copies of these variables are dropped, so each appears once, carrying the child's
// values.
std::vector<std::string> ChildEnvironment(const std::string& commandLine, const std::string& currentDir,
                                          UINT show) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    if (name != "TAMBERLY_COMMAND_LINE" && name != "TAMBERLY_CURRENT_DIRECTORY" && name != "TAMBERLY_MACHINE" &&
        name != "TAMBERLY_SHOW_WINDOW" && name != "windir" && name != kBatchProcessVariable)
      env.push_back(entry);
  }
  const Machine& m = CurrentMachine();
  env.push_back("TAMBERLY_MACHINE=" + m.Root());
  env.push_back("TAMBERLY_COMMAND_LINE=" + commandLine);
  env.push_back("TAMBERLY_CURRENT_DIRECTORY=" + currentDir);
  env.push_back("TAMBERLY_SHOW_WINDOW=" + std::to_string(show));
  env.push_back("windir=" + m.GetProfile().folders.windows);
  return env;
}

void LogStart(const std::string& program, const std::string& commandLine, UINT show) {
  std::ofstream log(CurrentMachine().Root() + "/start.log", std::ios::app);
  log << (show == SW_HIDE ? "hidden" : "shown") << '\t' << program << '\t' << commandLine << '\n';
}

// The pointers point into strings, which must not be changed or resized while they are used.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

// Quotes switch quoting on and off and are dropped; a blank inside quotes stays in the argument.
// Any byte at or below ' ' counts as a blank. The line a "b c"d gives a and b cd.
std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> args;
  size_t i = 0;
  for (;;) {
    while (i < commandLine.size() && static_cast<unsigned char>(commandLine[i]) <= ' ') ++i;
    if (i >= commandLine.size()) return args;
    std::string arg;
    bool quoted = false;
    for (; i < commandLine.size() && (quoted || static_cast<unsigned char>(commandLine[i]) > ' '); ++i) {
      if (commandLine[i] == '"')
        quoted = !quoted;
      else
        arg += commandLine[i];
    }
    args.push_back(arg);
  }
}

BOOL CreateProcess(const char* applicationName, const char* commandLine, void*, void*, BOOL, DWORD, void*,
                   const char* currentDirectory, const STARTUPINFO* startupInfo,
                   PROCESS_INFORMATION* processInformation) {
  // applicationName names the program when given; the first token of the command line does
  // otherwise. With no command line, the name also becomes the line.
  std::string line = commandLine ? commandLine : "";
  std::string name = applicationName ? applicationName : FirstToken(line);
  if (line.empty() && applicationName) line = applicationName;
  if (name.empty()) return Fail(ERROR_FILE_NOT_FOUND);
  HostPath program;
  if (!FindProgram(name, program)) return FALSE;
  // A batch file runs in a new process of this program, whose start-up hands it to
  // the machine's command interpreter.
  bool batch = IsBatchName(program.full);
  if (!batch && !IsHostExecutable(program.host)) return Fail(ERROR_BAD_FORMAT);
  std::string executable = batch ? SelfExecutable() : program.host;
  if (executable.empty()) return Fail(ERROR_BAD_FORMAT);
  std::string cwd;
  HostPath cwdPath;
  if (currentDirectory) {
    if (!ResolvePath(currentDirectory, cwdPath)) return FALSE;
    if (!cwdPath.exists) return Fail(ERROR_DIRECTORY);
    cwd = cwdPath.full;
  } else {
    // The first call returns the size including the zero, and the second the length written, so
    // the second resize drops the zero.
    cwd.resize(GetCurrentDirectory(0, nullptr));  // the size with its terminating zero
    cwd.resize(GetCurrentDirectory(static_cast<DWORD>(cwd.size()), cwd.data()));
    if (cwd.empty()) return FALSE;
    // The result is not checked: when cwdPath does not exist, the child stays in this process's
    // host directory.
    ResolvePath(cwd, cwdPath);
  }
  UINT show = startupInfo && (startupInfo->dwFlags & STARTF_USESHOWWINDOW) ? startupInfo->wShowWindow
                                                                            : SW_SHOWNORMAL;
  // A file the suite wrote and now starts becomes executable on the host.
  struct stat st;
  // Adds the execute bit for all three classes when any of them is missing.
  if (!batch && ::stat(program.host.c_str(), &st) == 0 && (st.st_mode & 0111) != 0111)
    ::chmod(program.host.c_str(), st.st_mode | 0111);
  // Not close-on-exec: the child keeps this descriptor, and with it the claim.
  int image = batch ? -1 : ::open(program.host.c_str(), O_RDONLY);
  if (!batch && image < 0) return Fail(ErrorFromErrno(errno));
  if (!batch && !ClaimRunningImage(image)) {
    ::close(image);
    return FALSE;
  }
  std::vector<std::string> env = ChildEnvironment(line, cwd, show);
  std::vector<std::string> args = SplitCommandLine(line);
  // A batch child gets no arguments of its own; its script's path travels in the batch variable
  // instead.
  if (batch) {
    env.push_back(std::string(kBatchProcessVariable) + "=" + program.full);
    args.clear();
  }
  if (args.empty()) args.push_back(executable);
  // argv[0] is the host executable, not the Windows name from the command line.
  args[0] = executable;
  std::vector<char*> argv = Pointers(args), envp = Pointers(env);
  // The program sees the aliases of the entries made so far in the order they were made.
  try {
    WriteNewEntries();
  } catch (const EMachineDbError&) {
    // They wait on: the program gives them aliases should it ask first (or sees an old
    // entry's row).
  }
  // Both ends close on exec. A successful exec closes the child's write end, so read sees end of
  // file; a failed one writes errno first.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    if (image >= 0) ::close(image);
    return Fail(ErrorFromErrno(errno));
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    // A failed chdir is ignored, and the child runs in the parent's directory.
    if (cwdPath.exists && ::chdir(cwdPath.host.c_str()) != 0) {
    }
    // The interpreter holds nothing of this program: no claim on its running file.
    if (batch) CloseInheritedDescriptors(report[1]);
    // A program started hidden writes into a console nobody sees.
    if (show == SW_HIDE) {
      int nowhere = ::open("/dev/null", O_WRONLY);
      if (nowhere >= 0) {
        ::dup2(nowhere, 1);
        ::dup2(nowhere, 2);
        if (nowhere > 2) ::close(nowhere);
      }
    }
    ::execve(executable.c_str(), argv.data(), envp.data());
    // _exit keeps the forked copy from running this process's exit handlers and destructors.
    int error = errno;
    ssize_t ignored = ::write(report[1], &error, sizeof error);
    (void)ignored;
    ::_exit(127);
  }
  ::close(report[1]);
  // Only the parent's copy is closed; the child still holds its own.
  if (image >= 0) ::close(image);
  if (pid < 0) {
    ::close(report[0]);
    return Fail(ErrorFromErrno(errno));
  }
  int childError = 0;
  ssize_t got;
  do got = ::read(report[0], &childError, sizeof childError);
  while (got < 0 && errno == EINTR);
  ::close(report[0]);
  // A whole int means exec failed. The child is then reaped so it does not linger as a zombie, and
  // its errno becomes a Windows error, with ENOEXEC as ERROR_BAD_FORMAT.
  if (got == sizeof childError) {
    ::waitpid(pid, nullptr, 0);
    return Fail(childError == ENOEXEC ? ERROR_BAD_FORMAT : ErrorFromErrno(childError));
  }
  LogStart(program.full, line, show);
  auto process = std::make_unique<Process>();
  process->pid = pid;
  // FD_CLOEXEC keeps later children from inheriting this pidfd.
  process->pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (process->pidfd >= 0) ::fcntl(process->pidfd, F_SETFD, FD_CLOEXEC);
  // Without processInformation the Process is destroyed at return, closing its pidfd, and the
  // child is not tracked.
  if (processInformation) {
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    processInformation->dwThreadId = static_cast<DWORD>(pid);
    processInformation->hProcess = AddHandle(std::move(process));
    processInformation->hThread = AddHandle(std::make_unique<Thread>());
  }
  return TRUE;
}

std::string ProgramPath(const std::string& name) {
  HostPath program;
  return FindProgram(name, program) ? program.full : std::string();
}

// A code below 32 reports failure; 33 reports success.
UINT WinExec(const char* cmdLine, UINT cmdShow) {
  STARTUPINFO si = {sizeof(STARTUPINFO), STARTF_USESHOWWINDOW, static_cast<WORD>(cmdShow)};
  PROCESS_INFORMATION pi;
  if (!CreateProcess(nullptr, cmdLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    switch (GetLastError()) {
      case ERROR_FILE_NOT_FOUND: return 2;
      case ERROR_PATH_NOT_FOUND: return 3;
      case ERROR_BAD_FORMAT: return 11;
      default: return 0;
    }
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);  // the child runs on; it is reaped when this program ends
  return 33;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  Process* p = FindHandleOf<Process>(handle);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  // INFINITE becomes poll's -1, and other values are capped at the largest int.
  int timeout = milliseconds == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(milliseconds, 0x7FFFFFFF));
  return p->Ended(timeout) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
  Process* p = FindHandleOf<Process>(process);
  if (!p || !exitCode) return Fail(ERROR_INVALID_HANDLE);
  if (!p->Ended(0)) {
    *exitCode = STILL_ACTIVE;
  } else {
    *exitCode = WIFEXITED(p->status) ? static_cast<DWORD>(WEXITSTATUS(p->status))
                                     : static_cast<DWORD>(128 + WTERMSIG(p->status));
  }
  return TRUE;
}

// Returns TRUE once the child has started and been waited for; exitCode stays 0 if the exit code
// cannot be read.
BOOL RunToExit(const std::string& commandLine, DWORD& exitCode, const char* currentDirectory) {
  PROCESS_INFORMATION pi;
  if (!CreateProcess(nullptr, commandLine.c_str(), nullptr, nullptr, FALSE, 0, nullptr, currentDirectory, nullptr,
                     &pi))
    return FALSE;
  WaitForSingleObject(pi.hProcess, INFINITE);
  exitCode = 0;
  GetExitCodeProcess(pi.hProcess, &exitCode);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT) {
  Process* p = FindHandleOf<Process>(process);
  if (!p) return Fail(ERROR_INVALID_HANDLE);
  // A reaped child's pid is not signalled again. The requested exit code is ignored, so the killed
  // child later reports 137.
  if (!p->reaped) ::kill(p->pid, SIGKILL);
  return TRUE;
}

}  // namespace win
