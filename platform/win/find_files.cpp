// FindFirstFile and FindNextFile: a snapshot of the matching entries of a directory.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "rtl/codepage.h"
#include "rtl/settings.h"
#include "rtl/strings.h"
#include "win/file_entries.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/last_error.h"
#include "win/machine_db.h"
#include "win/paths.h"

namespace win {

namespace {

struct Search : HandleObject {
  std::vector<WIN32_FIND_DATA> found;
  size_t next = 0;
};

// "?" stands for one character, or for none at the end of the name or before its
// dot; "*" for any run; both patterns and names are upper case here.
bool Matches(const char* p, const char* n) {
  for (; *p; ++p) {
    if (*p == '*') {
      for (const char* rest = n;; ++rest) {
        if (Matches(p + 1, rest)) return true;
        if (!*rest) return false;
      }
    }
    if (*p == '?') {
      if (*n && *n != '.') ++n;  // else it matches nothing
      continue;
    }
    if (*p != *n) return false;
    ++n;
  }
  return *n == '\0';
}

bool NameMatches(std::string pattern, const std::string& name) {
  pattern = rtl::AnsiUpperCase(pattern);
  std::string upper = rtl::AnsiUpperCase(name);
  if (name == "." || name == "..") return pattern == "*" || pattern == "*.*" || pattern == name;
  if (pattern.size() > 1 && pattern.back() == '.') {  // "*." : names without an extension
    pattern.pop_back();
    if (upper.find('.') != std::string::npos) return false;
  }
  if (pattern == "*" || pattern == "*.*") return true;
  if (upper.find('.') == std::string::npos && pattern.size() > 2 &&
      pattern.compare(pattern.size() - 2, 2, ".*") == 0)
    pattern.resize(pattern.size() - 2);  // "X.*" matches "X"
  return Matches(pattern.c_str(), upper.c_str());
}

void CopyName(char* target, size_t size, const std::string& name) {
  std::strncpy(target, name.c_str(), size - 1);
  target[size - 1] = '\0';
}

// The data of the entry hostName of hostDir, whose Windows path is winPath: from its
// own status, read once; a link's are its target's, as the file functions give them.
WIN32_FIND_DATA DataOf(const std::string& hostDir, const std::string& hostName, const std::string& winPath,
                       const std::string& ansiName, const std::string& alias) {
  WIN32_FIND_DATA data = {};
  struct stat st;
  if (::lstat(JoinHost(hostDir, hostName).c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    const DWORD attributes = EntryAttributes(hostDir, hostName, S_ISDIR(st.st_mode));
    data.dwFileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    data.ftCreationTime = data.ftLastWriteTime = FileTimeOf(st.st_mtim);  // no creation time is kept
    data.ftLastAccessTime = FileTimeOf(st.st_atim);
    if (!S_ISDIR(st.st_mode)) {
      data.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
      data.nFileSizeLow = static_cast<DWORD>(st.st_size & 0xFFFFFFFF);
    }
  } else {
    data.dwFileAttributes = GetFileAttributes(winPath.c_str());
    HANDLE h = CreateFile(winPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      GetFileTime(h, &data.ftCreationTime, &data.ftLastAccessTime, &data.ftLastWriteTime);
      data.nFileSizeLow = GetFileSize(h, &data.nFileSizeHigh);
      CloseHandle(h);
    }
  }
  CopyName(data.cFileName, sizeof data.cFileName, ansiName);
  if (!rtl::AnsiSameText(alias, ansiName)) CopyName(data.cAlternateFileName, sizeof data.cAlternateFileName, alias);
  return data;
}

}  // namespace

namespace {

HANDLE FindMatchingEntries(const char* fileName, WIN32_FIND_DATA* findData) {
  if (!fileName || !findData) return SetLastError(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE;
  std::string full;
  if (!NormalizePath(fileName, full)) return INVALID_HANDLE_VALUE;
  if (!*fileName || EndsWithSeparator(fileName) || full.size() == 3)
    return SetLastError(ERROR_FILE_NOT_FOUND), INVALID_HANDLE_VALUE;
  size_t slash = LastSeparatorOf(full);
  std::string dirPath = full.substr(0, slash == 2 ? 3 : slash);
  // The pattern as given: normalizing would drop the dot of "*.".
  std::string given = fileName;
  std::string pattern = given.substr(LastSeparatorOf(given, "\\/:") + 1);
  HostPath dir;
  if (!ResolvePath(dirPath, dir)) return INVALID_HANDLE_VALUE;
  struct stat st;
  if (dir.leavesDrive) return SetLastError(ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE;
  if (!dir.exists || ::stat(dir.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return SetLastError(ERROR_PATH_NOT_FOUND), INVALID_HANDLE_VALUE;
  std::string prefix = dir.full.size() == 3 ? dir.full : dir.full + "\\";
  auto search = std::make_unique<Search>();
  if (!dir.IsRoot())
    for (const char* dots : {".", ".."})
      if (NameMatches(pattern, dots))
        search->found.push_back(DataOf(dir.HostDir(), dir.names.back(), dir.full, dots, dots));
  std::vector<std::pair<std::string, std::string>> entries;  // upper ANSI name, host name
  if (pattern.find_first_of("*?") == std::string::npos) {
    // A plain name: the entry it resolves to, by long or short name.
    HostPath entry;
    if (ResolvePath(full, entry) && entry.exists) {
      std::string name = WindowsNameOf(dir.host, entry.names.back());
      search->found.push_back(
          DataOf(dir.host, entry.names.back(), prefix + name, name, ShortNameOf(dir.host, entry.names.back())));
    }
  } else if (DIR* d = ::opendir(dir.host.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string host = e->d_name;
      if (host == "." || host == "..") continue;
      entries.emplace_back(rtl::AnsiUpperCase(rtl::FromUtf8(host, rtl::GetACP())), host);
    }
    ::closedir(d);
  }
  std::sort(entries.begin(), entries.end());
  std::map<std::string, std::string> aliases;
  if (!entries.empty()) {
    std::vector<std::string> listed;
    for (const auto& [upper, host] : entries) listed.push_back(host);
    aliases = DirectoryAliases(dir.host, &listed);
  }
  for (const auto& [upper, host] : entries) {
    const std::string& alias = aliases[host];
    // A name the code page cannot hold is listed, and found again, by its alias.
    std::string name = AnsiHoldsName(host) ? rtl::FromUtf8(host, rtl::GetACP()) : alias;
    if (!NameMatches(pattern, name) && !NameMatches(pattern, alias)) continue;
    search->found.push_back(DataOf(dir.host, host, prefix + name, name, alias));
  }
  if (search->found.empty()) return SetLastError(ERROR_FILE_NOT_FOUND), INVALID_HANDLE_VALUE;
  *findData = search->found[0];
  search->next = 1;
  SetLastError(ERROR_SUCCESS);
  return AddHandle(std::move(search));
}

}  // namespace

HANDLE FindFirstFile(const char* fileName, WIN32_FIND_DATA* findData) {
  return DbGuarded(INVALID_HANDLE_VALUE, [&] { return FindMatchingEntries(fileName, findData); });
}

BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* findData) {
  Search* s = FindHandleOf<Search>(find);
  if (!s || !findData) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
  if (s->next >= s->found.size()) return SetLastError(ERROR_NO_MORE_FILES), FALSE;
  *findData = s->found[s->next++];
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  if (!FindHandleOf<Search>(find)) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
  return CloseHandle(find);
}

}  // namespace win
