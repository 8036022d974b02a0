#include "support/routines_API.h"

#include <set>
#include <vector>

#include "rtl/format.h"
#include "rtl/strings.h"
#include "support/exceptions_Tamberly.h"
#include "vcl/sysutils_files.h"
#include "win/files.h"
#include "win/last_error.h"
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

AnsiString NewTempFileWithExt(const AnsiString& ext) {
  // Each reserved ".TMP" name is kept while the search goes on, so that the next
  // reservation moves past a name whose twin with ext is taken.
  std::vector<AnsiString> reserved;
  auto release = [&reserved] {
    for (const AnsiString& name : reserved) win::DeleteFile(name.c_str());
  };
  try {
    for (;;) {
      reserved.push_back(TempFileName(true));
      AnsiString name = reserved.back();
      name = name.substr(0, name.find_last_of('.')) + ext;
      win::HANDLE h = win::CreateFile(name.c_str(), win::GENERIC_WRITE, 0, nullptr, win::CREATE_NEW, 0, nullptr);
      if (h != win::INVALID_HANDLE_VALUE) {
        win::CloseHandle(h);
        release();
        return name;
      }
      win::DWORD error = win::GetLastError();
      if (error != win::ERROR_FILE_EXISTS && error != win::ERROR_ACCESS_DENIED)
        throw EAPIRoutines("Cannot create a temporary file");
    }
  } catch (...) {
    release();
    throw;
  }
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

void RemoveLeftTemporaries(const AnsiString& folder) {
  static std::set<AnsiString> cleaned;
  if (!cleaned.insert(rtl::AnsiUpperCase(folder)).second) return;
  win::WIN32_FIND_DATA found;
  const win::HANDLE find = win::FindFirstFile((folder + "~vc*.TMP").c_str(), &found);
  if (find == win::INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY)) vcl::DeleteFile(folder + found.cFileName);
  } while (win::FindNextFile(find, &found));
  win::FindClose(find);
}

}  // namespace support
