#include "win/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <unordered_map>

#include "rtl/codepage.h"
#include "rtl/settings.h"
#include "rtl/strings.h"
#include "win/file_entries.h"
#include "win/folder_listings.h"
#include "win/last_error.h"
#include "win/machine_db.h"
#include "win/path_ranges.h"

namespace win {

namespace {

std::string currentDirectory;  // a normalized Windows path; set when the machine opens

struct CachedPath {
  std::string host;
  std::vector<std::string> names;
};
std::mutex cacheMutex;
std::unordered_map<std::string, CachedPath> cache;  // upper-case Windows path -> host
// The keys by host path, so that a change forgets every Windows path of the entries it
// touches (long and short forms, other drives) and no others. Both are views of the
// entry's own strings, which stay in place while it is cached.
std::set<std::pair<std::string_view, std::string_view>, PathKeyOrder> cachedHosts;
constexpr size_t kCacheLimit = 2000;  // about 1 MB of paths; a hot folder costs one lookup again after a clear

void ClearCache() {
  cache.clear();
  cachedHosts.clear();
}

void Uncache(std::unordered_map<std::string, CachedPath>::iterator it) {
  cachedHosts.erase({it->second.host, it->first});
  cache.erase(it);
}

void Cache(const std::string& key, const std::string& host, const std::vector<std::string>& names) {
  if (cache.size() >= kCacheLimit) ClearCache();
  auto it = cache.find(key);
  if (it != cache.end()) Uncache(it);
  const auto placed = cache.emplace(key, CachedPath{host, names}).first;
  cachedHosts.emplace(placed->second.host, placed->first);
}

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The position after the character at i: a double-byte character of the ANSI code page
// is stepped over whole, so its trail byte is never read as "\\" or "|".
size_t NextChar(const std::string& s, size_t i) {
  return rtl::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? i + 2 : i + 1;
}

bool IsReservedDevice(const std::string& component) {
  // The part before the first dot, without trailing blanks, compared in ASCII upper case.
  size_t n = std::min(component.find('.'), component.size());
  while (n > 0 && static_cast<unsigned char>(component[n - 1]) <= ' ') --n;
  if (n != 3 && n != 4) return false;
  char base[4];
  for (size_t i = 0; i < n; ++i) base[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(component[i])));
  const std::string_view stem(base, 3);
  if (n == 3) return stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL";
  return (stem == "COM" || stem == "LPT") && base[3] >= '1' && base[3] <= '9';
}

std::string ToHostName(const std::string& ansi) { return rtl::ToUtf8(ansi, rtl::GetACP()); }
std::string ToAnsiName(const std::string& host) { return rtl::FromUtf8(host, rtl::GetACP()); }

bool HostEntryExists(const std::string& path, struct stat* status = nullptr) {
  struct stat st;
  return ::lstat(path.c_str(), status ? status : &st) == 0;
}

// The host name of the entry of hostDir that the Windows name denotes, or false.
// resolved gets the entry's lstat when the name is the host name itself. dirStatus:
// hostDir's lstat just read when it is a directory, or null.
bool FindEntry(const std::string& hostDir, const struct stat* dirStatus, const std::string& name,
               std::string& hostName, HostPath& resolved) {
  const std::string exact = ToHostName(name);
  const std::string folded = rtl::AnsiUpperCase(name);
  // A folder listed already answers first, so that a new name costs no look at the disk.
  const std::optional<bool> listed =
      dirStatus ? FindListedEntry(hostDir, *dirStatus, folded, exact, hostName) : std::nullopt;
  if (listed == true) {
    resolved.entryKnown = hostName == exact && HostEntryExists(JoinHost(hostDir, exact), &resolved.entry);
    return true;
  }
  if (!listed) {
    if (HostEntryExists(JoinHost(hostDir, exact), &resolved.entry)) {
      hostName = exact;
      resolved.entryKnown = true;
      return true;
    }
    if (FindFoldedEntry(hostDir, folded, hostName, dirStatus)) return true;
  }
  // A short name of a generated alias's form may be one: an assigned one, or one that
  // an entry without an alias yet could be given. Any other alias is the folded name.
  if (!IsValidShortName(name) || !HasAliasForm(folded)) return false;
  const auto present = [&] { return HostEntryExists(JoinHost(hostDir, hostName)); };
  if (FindByShortName(hostDir, folded, false, hostName)) return present();
  const bool unassigned = AnyEntry(hostDir, [&](const std::string& entry) { return MayGetAlias(entry, folded); });
  return unassigned && FindByShortName(hostDir, folded, true, hostName) && present();
}

// Whether a host entry is a link whose target lies outside the drive's host directory;
// a link whose target cannot be found counts as one. A drive mapped to the host's root
// holds everything. status: the entry's lstat just read, or null.
bool LinkLeavesDrive(const std::string& hostPath, const struct stat* status, const Drive& drive) {
  struct stat st;
  if (drive.hostRoot == "/") return false;
  if (status) {
    st = *status;
  } else if (::lstat(hostPath.c_str(), &st) != 0) {
    return false;
  }
  if (!S_ISLNK(st.st_mode)) return false;
  char* target = ::realpath(hostPath.c_str(), nullptr);
  char* root = ::realpath(drive.hostRoot.c_str(), nullptr);
  const size_t rootSize = root ? std::strlen(root) : 0;
  bool inside = target && root &&
                (std::strcmp(root, "/") == 0 ||
                 (std::strncmp(target, root, rootSize) == 0 && (target[rootSize] == '/' || !target[rootSize])));
  std::free(target);
  std::free(root);
  return !inside;
}

std::vector<std::string> SplitComponents(const std::string& full) {
  std::vector<std::string> parts;
  size_t start = 3;  // after "C:\"
  while (start < full.size()) {
    size_t sep = FindSeparator(full, start);
    parts.push_back(full.substr(start, sep - start));
    start = sep + 1;
  }
  return parts;
}

char CurrentDrive() { return currentDirectory.empty() ? 'C' : currentDirectory[0]; }

// Whether c is one of separators, their terminating zero included, as strchr finds it.
bool IsOneOf(char c, const char* separators) {
  for (const char* s = separators;; ++s) {
    if (*s == c) return true;
    if (!*s) return false;
  }
}

}  // namespace

size_t FindSeparator(const std::string& path, size_t start, const char* separators) {
  // Without lead bytes every byte is a character: no test for one at each step.
  const bool doubleByte = rtl::IsDoubleByteCodePage(rtl::GetACP());
  size_t i = start;
  while (i < path.size() && !IsOneOf(path[i], separators)) i = doubleByte ? NextChar(path, i) : i + 1;
  return std::min(i, path.size());
}

size_t LastSeparatorOf(const std::string& path, const char* separators) {
  if (!rtl::IsDoubleByteCodePage(rtl::GetACP())) {
    for (size_t i = path.size(); i-- > 0;)
      if (IsOneOf(path[i], separators)) return i;
    return std::string::npos;
  }
  size_t last = std::string::npos;
  for (size_t i = 0; i < path.size(); i = NextChar(path, i))
    if (IsOneOf(path[i], separators)) last = i;
  return last;
}

bool EndsWithSeparator(const std::string& path) {
  size_t last = LastSeparatorOf(path, "\\/");
  return last != std::string::npos && last + 1 == path.size();
}

std::string JoinHost(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

std::string HostPath::HostDir() const {
  if (names.empty()) return host;
  size_t slash = host.find_last_of('/');
  return slash == 0 ? "/" : host.substr(0, slash);
}

namespace {

// The length of a path's normal form when the path is a full one in that form already
// (but for its drive letter's case and one separator at the end, which the form
// drops); npos otherwise. In normal form: no "." or ".." component, no empty one, no
// trailing dot or blank, no "/".
size_t NormalFullPathLength(const std::string& path) {
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\' || !std::isalpha(static_cast<unsigned char>(path[0])))
    return std::string::npos;
  if (path.size() == 3) return 3;
  size_t start = 3;  // of the current component
  for (size_t i = 3;; i = NextChar(path, i)) {
    if (i == path.size() || path[i] == '\\') {
      if (i == start || path[i - 1] == '.' || path[i - 1] == ' ') return std::string::npos;
      if (i + 1 >= path.size()) return i;
      start = i + 1;
    } else if (path[i] == '/' || path[i] == ':') {
      return std::string::npos;
    }
  }
}

}  // namespace

bool NormalizePath(const std::string& path, std::string& full) {
  if (path.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return Fail(ERROR_BAD_NETPATH);
  if (path.size() >= MAX_PATH) return Fail(ERROR_FILENAME_EXCED_RANGE);
  for (size_t i = 0; i < path.size(); i = NextChar(path, i)) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (c < 32 || c == '<' || c == '>' || c == '"' || c == '|') return Fail(ERROR_INVALID_NAME);
  }
  CurrentMachine();  // the current directory comes with the machine
  if (const size_t length = NormalFullPathLength(path); length != std::string::npos) {
    full.assign(path, 0, length);
    full[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(full[0])));
    return true;
  }
  std::string rest;
  char drive;
  bool rooted;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    rest = path.substr(2);
    // Only the current drive has a current directory here; another starts at its root.
    rooted = (!rest.empty() && IsSeparator(rest[0])) || drive != CurrentDrive();
  } else {
    drive = CurrentDrive();
    rest = path;
    rooted = IsSeparator(rest[0]);
  }
  std::vector<std::string> parts;
  if (!rooted) parts = SplitComponents(currentDirectory);
  size_t start = 0;
  while (start <= rest.size()) {
    size_t sep = FindSeparator(rest, start, "\\/");
    std::string part = rest.substr(start, sep - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (part != "." && !part.empty()) {
      // Windows drops trailing dots and blanks of a component.
      while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
      if (part.empty()) return Fail(ERROR_INVALID_NAME);
      if (part.find(':') != std::string::npos) return Fail(ERROR_INVALID_NAME);
      parts.push_back(part);
    }
    start = sep + 1;
  }
  full = std::string(1, drive) + ":\\";
  for (size_t i = 0; i < parts.size(); ++i) full += (i ? "\\" : "") + parts[i];
  if (full.size() >= MAX_PATH) return Fail(ERROR_FILENAME_EXCED_RANGE);
  return true;
}

namespace {

// The normalized path, its drive and its cache key; false with the last error set.
bool StartResolving(const std::string& path, HostPath& out, std::string& key) {
  out = HostPath();
  if (!NormalizePath(path, out.full)) return false;
  out.drive = CurrentMachine().FindDrive(out.full[0]);
  if (!out.drive) return Fail(ERROR_PATH_NOT_FOUND);
  key = rtl::AnsiUpperCase(out.full);
  return true;
}

bool IsValidComponent(const std::string& part) {
  return part.find_first_of("*?") == std::string::npos && !IsReservedDevice(part);
}

// Fills out from the cache entry of an existing path.
void TakeCached(const CachedPath& cached, HostPath& out) {
  out.host = cached.host;
  out.names = cached.names;
  out.exists = out.parentExists = true;
}

}  // namespace

bool ResolvedBefore(const std::string& path, HostPath& out) {
  std::string key;
  if (!StartResolving(path, out, key)) return false;
  std::lock_guard<std::mutex> lock(cacheMutex);
  auto it = cache.find(key);
  if (it == cache.end()) return false;
  TakeCached(it->second, out);
  return true;
}

bool InResolvedFolder(const std::string& path, HostPath& out) {
  std::string key;
  if (!StartResolving(path, out, key)) return false;
  const size_t slash = LastSeparatorOf(out.full);
  if (slash == std::string::npos || slash <= 2) return false;
  const std::string last = out.full.substr(slash + 1);
  if (!IsValidComponent(last)) return false;
  std::lock_guard<std::mutex> lock(cacheMutex);
  auto it = cache.find(key.substr(0, slash));
  if (it == cache.end()) return false;
  out.names = it->second.names;
  out.names.push_back(ToHostName(last));
  out.host = JoinHost(it->second.host, out.names.back());
  out.parentExists = true;
  return true;
}

bool ResolvePath(const std::string& path, HostPath& out, bool removing) {
  std::string key;
  if (!StartResolving(path, out, key)) return false;
  {
    // A path is cached only once its names were found valid.
    std::lock_guard<std::mutex> lock(cacheMutex);
    auto it = cache.find(key);
    if (it != cache.end()) {
      if (HostEntryExists(it->second.host, &out.entry)) {
        TakeCached(it->second, out);
        out.entryKnown = true;
        return true;
      }
      Uncache(it);
    }
  }
  std::vector<std::string> parts;  // the components left to resolve
  std::string host = out.drive->hostRoot;
  bool present = false;
  struct stat hostStatus;  // the lstat of host, when statusKnown
  bool statusKnown = false;
  // A name in a known folder: only the last component is looked at, a new name answered
  // by the folder's listing without a look at the entry.
  if (const size_t slash = LastSeparatorOf(out.full); slash > 2 && slash != std::string::npos) {
    std::string last = out.full.substr(slash + 1);
    if (!IsValidComponent(last)) return Fail(ERROR_INVALID_NAME);
    std::lock_guard<std::mutex> lock(cacheMutex);
    auto it = cache.find(key.substr(0, slash));
    if (it != cache.end() && HostEntryExists(it->second.host, &hostStatus)) {
      host = it->second.host;
      out.names = it->second.names;
      present = statusKnown = true;
      parts.push_back(std::move(last));
    }
  }
  if (!present) {
    parts = SplitComponents(out.full);
    if (!std::all_of(parts.begin(), parts.end(), IsValidComponent)) return Fail(ERROR_INVALID_NAME);
    present = statusKnown = HostEntryExists(host, &hostStatus);
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool above = present;  // every component before this one exists
    std::string name;
    out.entryKnown = false;  // only the last component's counts
    const struct stat* dirStatus = present && statusKnown && S_ISDIR(hostStatus.st_mode) ? &hostStatus : nullptr;
    if (present && FindEntry(host, dirStatus, parts[i], name, out)) {
      out.names.push_back(name);
      statusKnown = out.entryKnown;
      if (statusKnown) hostStatus = out.entry;
      if (LinkLeavesDrive(JoinHost(host, name), statusKnown ? &hostStatus : nullptr, *out.drive)) {
        // The link itself can be seen, moved and removed; nothing goes through it.
        if (i + 1 < parts.size()) return Fail(ERROR_ACCESS_DENIED);
        out.leavesDrive = true;
      }
    } else {
      present = false;
      out.names.push_back(ToHostName(parts[i]));
    }
    if (i + 1 == parts.size()) out.parentExists = above;
    host = JoinHost(host, out.names.back());
    if (present && i + 2 == parts.size()) {  // the folder, for the next name in it
      std::lock_guard<std::mutex> lock(cacheMutex);
      Cache(key.substr(0, LastSeparatorOf(key)), host, out.names);
    }
  }
  if (parts.empty()) out.parentExists = present;
  out.host = host;
  out.exists = present;
  if (present && !out.leavesDrive && !removing) {
    std::lock_guard<std::mutex> lock(cacheMutex);
    Cache(key, out.host, out.names);
  }
  return true;
}

void SetNotFoundError(const HostPath& p) {
  SetLastError(p.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
}

std::string WindowsPathOfHost(const std::string& hostPath) {
  const Drive* best = nullptr;
  for (const Drive& d : CurrentMachine().GetProfile().drives) {
    const std::string& r = d.hostRoot;
    bool inside = r == "/" || hostPath == r ||
                  (hostPath.compare(0, r.size(), r) == 0 && hostPath.size() > r.size() &&
                   hostPath[r.size()] == '/');
    if (inside && (!best || r.size() > best->hostRoot.size())) best = &d;
  }
  if (!best) return "";
  std::string rest = best->hostRoot == "/" ? hostPath.substr(1) : hostPath.substr(best->hostRoot.size());
  std::string result = std::string(1, best->letter) + ":";
  size_t start = 0;
  std::string ansiPath;
  while (start < rest.size()) {
    size_t slash = rest.find('/', start);
    if (slash == std::string::npos) slash = rest.size();
    std::string part = rest.substr(start, slash - start);
    if (!part.empty()) {
      ansiPath += '\\';
      ansiPath += ToAnsiName(part);
    }
    start = slash + 1;
  }
  return result + (ansiPath.empty() ? "\\" : ansiPath);
}

void ForgetResolvedPaths() {
  {
    std::lock_guard<std::mutex> lock(cacheMutex);
    ClearCache();
  }
  ForgetFolderListings();
  ForgetAliasHints();
}

void ForgetResolvedPath(const std::string& hostPath) {
  std::lock_guard<std::mutex> lock(cacheMutex);
  EraseAtAndBelow(
      cachedHosts, hostPath, [](const auto& host) { return host.first; },
      [](auto it) {
        const std::string key(it->second);
        it = cachedHosts.erase(it);
        cache.erase(key);
        return it;
      });
}

void ResetCurrentDirectory() {
  currentDirectory.clear();
  std::string start;
  if (const char* env = std::getenv("TAMBERLY_CURRENT_DIRECTORY"); env && *env) {
    start = env;
  } else {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd)) start = WindowsPathOfHost(cwd);
  }
  HostPath p;
  if (!start.empty() && ResolvePath(start, p) && p.exists)
    currentDirectory = p.full;
  else
    currentDirectory = "C:\\";
}

DWORD CopyResult(const std::string& text, char* buffer, DWORD bufferLength) {
  if (!buffer || text.size() + 1 > bufferLength) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

DWORD GetFullPathName(const char* fileName, DWORD bufferLength, char* buffer, char** filePart) {
  std::string full;
  if (!fileName || !NormalizePath(fileName, full)) return 0;
  if (EndsWithSeparator(fileName) && full.size() > 3) full += "\\";
  DWORD result = CopyResult(full, buffer, bufferLength);
  if (filePart && result < bufferLength) {
    size_t slash = LastSeparatorOf(full);
    *filePart = slash + 1 < full.size() ? buffer + slash + 1 : nullptr;
  }
  return result;
}

namespace {

// The path rebuilt from the names of an existing one: long or short form.
DWORD RebuiltPath(const char* path, char* buffer, DWORD bufferLength, bool shortForm) {
  HostPath p;
  if (!path) return Fail(ERROR_INVALID_PARAMETER), 0;
  if (!ResolvePath(path, p)) return 0;
  if (!p.exists) {
    SetNotFoundError(p);
    return 0;
  }
  std::string result = p.full.substr(0, 2);
  std::string dir = p.drive->hostRoot;
  for (const std::string& name : p.names) {
    result += '\\';
    result += shortForm ? ShortNameOf(dir, name) : WindowsNameOf(dir, name);
    dir = JoinHost(dir, name);
  }
  if (p.names.empty()) result += "\\";
  return CopyResult(result, buffer, bufferLength);
}

}  // namespace

DWORD GetShortPathName(const char* longPath, char* shortPath, DWORD bufferLength) {
  if (CurrentMachine().Failing("GetShortPathName")) return Fail(ERROR_GEN_FAILURE), 0;
  return DbGuarded(DWORD{0}, [&] { return RebuiltPath(longPath, shortPath, bufferLength, true); });
}

DWORD GetLongPathName(const char* shortPath, char* longPath, DWORD bufferLength) {
  return DbGuarded(DWORD{0}, [&] { return RebuiltPath(shortPath, longPath, bufferLength, false); });
}

DWORD GetCurrentDirectory(DWORD bufferLength, char* buffer) {
  CurrentMachine();
  return CopyResult(currentDirectory, buffer, bufferLength);
}

BOOL SetCurrentDirectory(const char* path) {
  HostPath p;
  if (!path || !ResolvePath(path, p)) return FALSE;
  struct stat st;
  if (!p.exists) {
    SetNotFoundError(p);
    return FALSE;
  }
  if (p.leavesDrive) return Fail(ERROR_ACCESS_DENIED);
  if (::stat(p.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  currentDirectory = p.full;
  return TRUE;
}

}  // namespace win
