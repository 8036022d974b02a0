/*
 * Wraps the Windows calls the installation needs: short paths, the platform kind, system
 * directories, file dates, and temporary files and folders. NewTempFileWithExt and
 * CreateUniqueFolder claim names by letting the system create them and retrying on a clash, so
 * neither hands out a name already taken. Fixed buffers are checked against each call's returned
 * count. Failures raise EAPIRoutines, except where a routine falls back or returns false.
 */
#include "support/routines_API.h"

#include <random>
#include <set>
#include <vector>

#include "rtl/format.h"
#include "rtl/strings.h"
#include "support/exceptions_Tamberly.h"
#include "support/routines_Strings.h"
#include "vcl/owned.h"
#include "vcl/sysutils_files.h"
#include "win/files.h"
#include "win/last_error.h"
#include "win/paths.h"
#include "win/system_info.h"

namespace support {

namespace {
// Caps both the input length and the buffer, which holds the limit plus the terminating null.
constexpr win::DWORD kShortPathLimit = 400;
}

AnsiString ShortPathOf(const AnsiString& path) {
  if (path.size() > kShortPathLimit) return path;
  char buffer[kShortPathLimit + 1];
  win::DWORD n = win::GetShortPathName(path.c_str(), buffer, sizeof buffer);
  // Zero means failure; a larger count is the size needed with the terminator, so a 450-character
  // short form returns 451 and the path is kept.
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
      // The version reads as major.minor: NT 3.51 gives "3.51", which contains "3.5" (kind 3),
      // while 4.0 gives kind 2.
      return version.find("3.5") != AnsiString::npos ? 3 : 2;
    }
    default: return 4;
  }
}

AnsiString TempFileName(bool keep) {
  char dir[261], name[win::MAX_PATH];
  win::DWORD n = win::GetTempPath(sizeof dir, dir);
  if (n == 0 || n >= sizeof dir) throw EAPIRoutines("Cannot create a temporary file");
  // With unique number 0 the system creates the empty file to reserve the name; without keep it is
  // deleted again, leaving only the name.
  if (win::GetTempFileName(dir, "bat", 0, name) == 0) throw EAPIRoutines("Cannot create a temporary file");
  if (!keep) win::DeleteFile(name);
  return name;
}

AnsiString NewTempFileWithExt(const AnsiString& ext) {
  // Each reserved ".TMP" name is kept while the search goes on, so that the next
  // reservation moves past a name whose twin with ext is taken.
  std::vector<AnsiString> reserved;
  vcl::ScopeGuard release([&reserved] {
    for (const AnsiString& name : reserved) win::DeleteFile(name.c_str());
  });
  for (;;) {
    reserved.push_back(TempFileName(true));
    AnsiString name = reserved.back();
    // Swaps the extension after the last dot: C:\Temp\batA1B.TMP with ".bat" becomes
    // C:\Temp\batA1B.bat.
    name = name.substr(0, name.find_last_of('.')) + ext;
    win::HANDLE h = win::CreateFile(name.c_str(), win::GENERIC_WRITE, 0, nullptr, win::CREATE_NEW, 0, nullptr);
    if (h != win::INVALID_HANDLE_VALUE) {
      win::CloseHandle(h);
      return name;
    }
    win::DWORD error = win::GetLastError();
    // A taken or locked twin moves the loop on to a new reservation; the guard deletes each
    // reserved .TMP file on return or throw.
    if (error != win::ERROR_FILE_EXISTS && error != win::ERROR_ACCESS_DENIED)
      throw EAPIRoutines("Cannot create a temporary file");
  }
}

AnsiString CreateUniqueFolder(const AnsiString& parent, const AnsiString& prefix) {
  const AnsiString start = AddTrailingBackslash(parent) + prefix;
  // A random start, counted modulo 0x10000 by the mask, visits each four-digit suffix once: n =
  // 0x1FFFF gives FFFF, then 0x20000 gives 0000.
  for (unsigned n = std::random_device{}(), tries = 0; tries < 0x10000; ++n, ++tries) {
    const AnsiString dir = start + rtl::IntToHex(static_cast<int>(n & 0xFFFF), 4);
    if (win::CreateDirectory(dir.c_str(), nullptr)) return dir;
    if (win::GetLastError() != win::ERROR_ALREADY_EXISTS)
      throw EAPIRoutines(
          rtl::Format("Cannot create the folder %s: %s", {dir, win::SysErrorMessage(win::GetLastError())}));
  }
  throw EAPIRoutines(rtl::Format("No free folder name is left in %s", {parent}));
}

bool DeleteFolderTree(const AnsiString& dir) {
  const AnsiString prefix = AddTrailingBackslash(dir);
  win::WIN32_FIND_DATA found{};
  const win::HANDLE find = win::FindFirstFile((prefix + "*").c_str(), &found);
  bool whole = true;
  if (find != win::INVALID_HANDLE_VALUE) {
    do {
      const AnsiString name = found.cFileName;
      if (name == "." || name == "..") continue;
      if (found.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY)
        whole = DeleteFolderTree(prefix + name) && whole;
      else
        whole = win::DeleteFile((prefix + name).c_str()) && whole;
    } while (win::FindNextFile(find, &found));
    win::FindClose(find);
  }
  return win::RemoveDirectory(dir.c_str()) && whole;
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

bool GetFileDate(win::HANDLE handle, rtl::TDateTime& date) {
  win::FILETIME utc, local, earliest, latest;
  if (!win::GetFileTime(handle, nullptr, nullptr, &utc) || !win::FileTimeToLocalFileTime(&utc, &local) ||
      !win::DosDateTimeToFileTime(kEarliestDosDate, 0, &earliest) ||
      !win::DosDateTimeToFileTime(kLatestDosDate, kLatestDosTime, &latest))
    return false;
  // FILETIMEs are 100-nanosecond counts split into two words; joined as 64 bits they compare
  // directly.
  auto ticks = [](const win::FILETIME& t) { return static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime; };
  // Files dated before 1980 (at the epoch, say) or after 2107 take the nearest time
  // a DOS date-time holds.
  if (ticks(local) < ticks(earliest)) local = earliest;
  if (ticks(local) > ticks(latest)) local = latest;
  win::WORD dosDate, dosTime;
  return win::FileTimeToDosDateTime(&local, &dosDate, &dosTime) &&
         rtl::TryFileDateToDateTime(static_cast<uint32_t>(dosDate) << 16 | dosTime, date);
}

void RemoveLeftTemporaries(const AnsiString& folder) {
  static std::set<AnsiString> cleaned;
  if (!cleaned.insert(rtl::AnsiUpperCase(folder)).second) return;
  win::WIN32_FIND_DATA found;
  const win::HANDLE find = win::FindFirstFile((folder + "~vc*.TMP").c_str(), &found);
  if (find == win::INVALID_HANDLE_VALUE) return;
  do {
    // A file another handle holds open without sharing cannot be deleted; that failure is ignored
    // and the sweep goes on.
    if (!(found.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY)) vcl::DeleteFile(folder + found.cFileName);
  } while (win::FindNextFile(find, &found));
  win::FindClose(find);
}

}  // namespace support
