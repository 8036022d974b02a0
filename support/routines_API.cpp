#include "support/routines_API.h"

#include "rtl/format.h"
#include "support/exceptions_Tamberly.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/system_info.h"

namespace support {

namespace {
constexpr win::DWORD kShortPathLimit = 400;
}

AnsiString ShortPathOf(const AnsiString& path) {
  if (path.size() > kShortPathLimit) return path;
  char buffer[kShortPathLimit + 1];
  win::DWORD n = win::GetShortPathName(path.c_str(), buffer, sizeof buffer);
  if (n == 0 || n > kShortPathLimit) return path;
  return AnsiString(buffer, n);
}

int GetWindowsKind() {
  win::OSVERSIONINFO info = {};
  info.dwOSVersionInfoSize = sizeof info;
  if (!win::GetVersionEx(&info))
    throw EAPIRoutines("Could not get information about the current version of Windows");
  switch (info.dwPlatformId) {
    case win::VER_PLATFORM_WIN32s: return 0;
    case win::VER_PLATFORM_WIN32_WINDOWS: return 1;
    case win::VER_PLATFORM_WIN32_NT: {
      AnsiString version = rtl::Format("%d.%d", {info.dwMajorVersion, info.dwMinorVersion});
      return version.find("3.5") != AnsiString::npos ? 3 : 2;
    }
    default: return 4;
  }
}

AnsiString TempFileName(bool keep) {
  char dir[261], name[win::MAX_PATH];
  win::DWORD n = win::GetTempPath(sizeof dir, dir);
  if (n == 0 || n >= sizeof dir) throw EAPIRoutines("Cannot create a temporary file");
  if (win::GetTempFileName(dir, "bat", 0, name) == 0) throw EAPIRoutines("Cannot create a temporary file");
  if (!keep) win::DeleteFile(name);
  return name;
}

AnsiString GetSystemDir() {
  char buffer[win::MAX_PATH];
  win::UINT n = win::GetSystemDirectory(buffer, sizeof buffer);
  if (n == 0 || n >= sizeof buffer) throw EAPIRoutines("Could not retrieve the system directroy from windows");
  return AnsiString(buffer, n);
}

AnsiString GetWindowsDir() {
  char buffer[win::MAX_PATH];
  win::UINT n = win::GetWindowsDirectory(buffer, sizeof buffer);
  if (n == 0 || n >= sizeof buffer) throw EAPIRoutines("Could not retrieve the windows directory from windows");
  return AnsiString(buffer, n);
}

}  // namespace support
