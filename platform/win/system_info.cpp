/*
 * Answers a program's questions about the emulated machine and its own process. Folders, version,
 * language and screen size come from the current machine's profile, and the folder and version
 * queries first ask Failing whether the profile makes that service fail. The module file name
 * comes from the host's /proc/self/exe as a Windows path. The command line is either taken from an
 * environment variable by TakeCommandLineFromParent at start-up or built lazily from
 * /proc/self/cmdline and cached.
 */
#include "win/system_info.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "win/last_error.h"
#include "win/machine.h"
#include "win/paths.h"

namespace win {

namespace {

// The cached line; GetCommandLine builds it on first use unless the parent passed one.
std::string commandLine;
bool lineFromParent = false;  // passed verbatim by the process that started this one

// A faulted service fails with ERROR_GEN_FAILURE before anything is copied.
UINT FolderResult(const char* service, const std::string& folder, char* buffer, UINT size) {
  if (CurrentMachine().Failing(service)) {
    SetLastError(ERROR_GEN_FAILURE);
    return 0;
  }
  return CopyResult(folder, buffer, size);
}

// Quotes an argument that holds blanks, as a Windows command line writes it.
std::string Quoted(const std::string& arg) {
  // An empty argument becomes "" so it still counts; a b becomes "a b".
  return arg.empty() || arg.find_first_of(" \t") != std::string::npos ? "\"" + arg + "\"" : arg;
}

}  // namespace

UINT GetWindowsDirectory(char* buffer, UINT size) {
  return FolderResult("GetWindowsDirectory", CurrentMachine().GetProfile().folders.windows, buffer, size);
}

UINT GetSystemDirectory(char* buffer, UINT size) {
  return FolderResult("GetSystemDirectory", CurrentMachine().GetProfile().folders.system, buffer, size);
}

BOOL GetVersionEx(OSVERSIONINFO* info) {
  const Machine& m = CurrentMachine();
  // A wrong size field and a faulted service both fail with ERROR_INVALID_PARAMETER.
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO) || m.Failing("GetVersionEx")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // For a 95-family profile with version 4.10 and build 1998, dwBuildNumber comes out as
  // 0x040A07CE.
  const Profile& p = m.GetProfile();
  info->dwMajorVersion = p.majorVersion;
  info->dwMinorVersion = p.minorVersion;
  info->dwPlatformId = p.platformId;
  // The 95 family puts the version into the build number's high word.
  info->dwBuildNumber = p.platformId == VER_PLATFORM_WIN32_WINDOWS
                            ? (p.majorVersion << 24) | (p.minorVersion << 16) | (p.buildNumber & 0xFFFF)
                            : p.buildNumber;
  // strncpy leaves no terminator when the source fills the count, so the last byte is set
  // explicitly.
  std::strncpy(info->szCSDVersion, p.csdVersion.c_str(), sizeof info->szCSDVersion - 1);
  info->szCSDVersion[sizeof info->szCSDVersion - 1] = '\0';
  return TRUE;
}

LANGID GetUserDefaultLangID() { return CurrentMachine().GetProfile().languageId; }

DWORD GetModuleFileName(HMODULE module, char* fileName, DWORD size) {
  // Only the program's own module (nullptr) is answered; any other handle fails.
  if (module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  char exe[4096];
  // readlink does not terminate, so n bounds the string built below.
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return 0;
  }
  std::string path = WindowsPathOfHost(std::string(exe, static_cast<size_t>(n)));
  if (size == 0) return 0;
  // Windows truncates to the buffer and terminates it.
  size_t copied = std::min<size_t>(path.size(), size - 1);
  std::memcpy(fileName, path.data(), copied);
  fileName[copied] = '\0';
  // The truncated length is still returned; only the last error tells the caller the path was cut.
  if (copied < path.size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return static_cast<DWORD>(copied);
}

const char* GetCommandLine() {
  // A parent-supplied line, or one already built, is returned as is.
  if (!lineFromParent && commandLine.empty()) {
    // Started from outside the machine: the host arguments, quoted as Windows quotes them.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    bool first = true;
    while (std::getline(in, arg, '\0')) {
      if (first) {
        char module[MAX_PATH];
        // If the executable's Windows path cannot be had, the host argument is kept.
        if (GetModuleFileName(nullptr, module, MAX_PATH)) arg = module;
      }
      if (!first) commandLine += ' ';
      commandLine += Quoted(arg);
      first = false;
    }
  }
  return commandLine.c_str();
}

void TakeCommandLineFromParent() {
  // Without the variable, GetCommandLine builds the line from the host arguments.
  if (const char* passed = std::getenv("TAMBERLY_COMMAND_LINE")) {
    commandLine = passed;
    lineFromParent = true;
    ::unsetenv("TAMBERLY_COMMAND_LINE");  // it is this program's, not its children's
  }
}

int GetScreenWidth() { return CurrentMachine().GetProfile().screenWidth; }
int GetScreenHeight() { return CurrentMachine().GetProfile().screenHeight; }

}  // namespace win
