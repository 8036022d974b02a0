#include "win/folder_listings.h"

#include <dirent.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "rtl/codepage.h"
#include "rtl/settings.h"
#include "rtl/strings.h"

namespace win {

namespace {

constexpr uint32_t kWatched =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr size_t kFolderLimit = 256;  // listings kept at once
// A listing not looked at for kIdleLookups plus kIdleLookupsPerEntry lookups of any
// folder for each of its entries is dropped: reading it again later costs less than
// those lookups did, and a folder done with gives its memory back.
constexpr uint64_t kIdleLookups = 1024;
constexpr uint64_t kIdleLookupsPerEntry = 2;
constexpr uint64_t kSweepEvery = 256;  // lookups between two looks for idle listings

// The key of a folded name in a listing.
size_t FoldedKey(const std::string& folded) { return std::hash<std::string>{}(folded); }

struct Folder {
  std::string path;
  dev_t device;
  ino_t inode;
  bool local;  // on a file system whose every change is notified: absence is certain
  uint64_t lastLookup;  // the lookup count when it was last looked at
  // Host names by the key of their folded name, one string an entry: a name found by
  // its key is folded again to tell it from another of the same key.
  std::unordered_multimap<size_t, std::string> byFolded;

  void Add(const std::string& name) {
    const size_t key = FoldedKey(FoldedHostName(name));
    auto [first, last] = byFolded.equal_range(key);
    for (auto it = first; it != last; ++it)
      if (it->second == name) return;
    byFolded.emplace(key, name);
  }
  void Remove(const std::string& name) {
    auto [first, last] = byFolded.equal_range(FoldedKey(FoldedHostName(name)));
    for (auto it = first; it != last; ++it)
      if (it->second == name) {
        byFolded.erase(it);
        return;
      }
  }
};

std::mutex mutex;
int notifications = -1;  // the inotify descriptor; -2 when there is none to be had
std::unordered_map<int, Folder> folders;       // by watch
std::unordered_map<std::string, int> watches;  // watch by host path
uint64_t lookups = 0;                          // of listings, so far
uint64_t nextSweep = kSweepEvery;

bool Available() {
  if (notifications == -1) {
    notifications = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notifications < 0) notifications = -2;
  }
  return notifications >= 0;
}

void Drop(int watch, bool removeWatch) {
  auto it = folders.find(watch);
  if (it == folders.end()) return;
  if (removeWatch) ::inotify_rm_watch(notifications, watch);
  watches.erase(it->second.path);
  folders.erase(it);
}

void DropAll() {
  for (const auto& [watch, folder] : folders) ::inotify_rm_watch(notifications, watch);
  folders.clear();
  watches.clear();
}

// Counts a lookup in hostDir and, every kSweepEvery of them, drops the listings of other
// folders left idle.
void CountLookup(const std::string& hostDir) {
  if (++lookups < nextSweep) return;
  nextSweep = lookups + kSweepEvery;
  std::vector<int> idle;
  for (const auto& [watch, folder] : folders)
    if (lookups - folder.lastLookup > kIdleLookups + kIdleLookupsPerEntry * folder.byFolded.size() &&
        folder.path != hostDir)
      idle.push_back(watch);
  for (int watch : idle) Drop(watch, true);
}

// Applies the changes notified so far to the listings.
void Catch() {
  alignas(inotify_event) char buffer[64 * 1024];
  for (bool more = true; more;) {
    const ssize_t n = ::read(notifications, buffer, sizeof buffer);
    if (n <= 0) return;
    // A read takes every event that fits: with room left for the largest one, none
    // was waiting behind them.
    more = sizeof buffer - static_cast<size_t>(n) < sizeof(inotify_event) + NAME_MAX + 1;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        DropAll();
        continue;
      }
      auto it = folders.find(event->wd);
      if (it == folders.end()) continue;
      if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
        Drop(event->wd, !(event->mask & IN_IGNORED));
      } else if (event->len > 0) {
        const std::string name(event->name);
        if (event->mask & (IN_CREATE | IN_MOVED_TO)) it->second.Add(name);
        if (event->mask & (IN_DELETE | IN_MOVED_FROM)) it->second.Remove(name);
      }
    }
  }
}

// Whether the directory lies on a disk file system of this host, where the kernel
// notifies every change; on a network or user-space one changes made elsewhere go
// unnoticed.
bool IsLocalFileSystem(int dirFd) {
  struct statfs fs;
  if (::fstatfs(dirFd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

// Reads the entries of a directory; false when it is none.
template <class Visit>
bool ReadDirectory(DIR* d, Visit visit) {
  if (!d) return false;
  while (dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) visit(e->d_name);
  ::closedir(d);
  return true;
}

// The current listing of hostDir, made and watched when it has none (unless only
// one made already will do); null when there is none, no notification or hostDir is no
// directory. dirStatus: hostDir's status just read, or null. caughtUp: the changes
// notified were applied just before.
Folder* Listing(const std::string& hostDir, const struct stat* dirStatus, bool onlyMade = false,
                bool caughtUp = false) {
  if (!Available()) return nullptr;
  if (!caughtUp) Catch();
  CountLookup(hostDir);
  struct stat st;
  if (dirStatus) {
    st = *dirStatus;
  } else if (::stat(hostDir.c_str(), &st) != 0) {
    return nullptr;
  }
  if (!S_ISDIR(st.st_mode)) return nullptr;
  if (auto it = watches.find(hostDir); it != watches.end()) {
    Folder& folder = folders.at(it->second);
    // The path may name another directory now (a folder above it was moved).
    if (folder.device == st.st_dev && folder.inode == st.st_ino) {
      folder.lastLookup = lookups;
      return &folder;
    }
    Drop(it->second, true);
  }
  if (onlyMade) return nullptr;
  if (folders.size() >= kFolderLimit) DropAll();
  // Watched before it is read, so that no change in between is missed.
  const int watch = ::inotify_add_watch(notifications, hostDir.c_str(), kWatched);
  if (watch < 0 || folders.count(watch)) return nullptr;  // another path of a watched one
  Folder folder{hostDir, st.st_dev, st.st_ino, false, lookups, {}};
  DIR* d = ::opendir(hostDir.c_str());
  struct stat listed;
  if (!d || ::fstat(::dirfd(d), &listed) != 0 || listed.st_ino != st.st_ino || listed.st_dev != st.st_dev) {
    if (d) ::closedir(d);
    ::inotify_rm_watch(notifications, watch);
    return nullptr;
  }
  folder.local = IsLocalFileSystem(::dirfd(d));
  ReadDirectory(d, [&](const char* name) { folder.Add(name); });
  watches[hostDir] = watch;
  folders.emplace(watch, std::move(folder));
  Catch();  // what changed while it was read
  auto it = folders.find(watch);
  return it == folders.end() ? nullptr : &it->second;
}

}  // namespace

std::string FoldedHostName(const std::string& hostName) {
  return rtl::AnsiUpperCase(rtl::FromUtf8(hostName, rtl::GetACP()));
}

namespace {

// The entry of a listing whose folded name is folded, the host name preferred among
// several; false when there is none.
bool FindInListing(const Folder& folder, const std::string& folded, const std::string& preferred,
                   std::string& hostName) {
  bool found = false;
  auto [first, last] = folder.byFolded.equal_range(FoldedKey(folded));
  for (auto it = first; it != last; ++it) {
    if (FoldedHostName(it->second) != folded || (found && it->second != preferred)) continue;
    hostName = it->second;
    found = true;
  }
  return found;
}

}  // namespace

void CatchFolderChanges() {
  std::lock_guard<std::mutex> lock(mutex);
  if (Available()) Catch();
}

std::optional<bool> FindListedEntry(const std::string& hostDir, const struct stat& dirStatus,
                                    const std::string& folded, const std::string& preferred,
                                    std::string& hostName, bool caughtUp) {
  std::lock_guard<std::mutex> lock(mutex);
  const Folder* folder = Listing(hostDir, &dirStatus, true, caughtUp);
  if (!folder || !folder->local) return std::nullopt;
  return FindInListing(*folder, folded, preferred, hostName);
}

bool FindFoldedEntry(const std::string& hostDir, const std::string& folded, std::string& hostName,
                     const struct stat* dirStatus, bool caughtUp) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (Folder* folder = Listing(hostDir, dirStatus, false, caughtUp))
      return FindInListing(*folder, folded, std::string(), hostName);
  }
  bool found = false;
  ReadDirectory(::opendir(hostDir.c_str()), [&](const char* name) {
    if (!found && FoldedHostName(name) == folded) {
      hostName = name;
      found = true;
    }
  });
  return found;
}

bool AnyEntry(const std::string& hostDir, const std::function<bool(const std::string&)>& visit) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (Folder* folder = Listing(hostDir, nullptr)) {
      for (const auto& [key, name] : folder->byFolded)
        if (visit(name)) return true;
      return false;
    }
  }
  bool any = false;
  ReadDirectory(::opendir(hostDir.c_str()), [&](const char* name) { any = any || visit(name); });
  return any;
}

void ForgetFolderListings() {
  std::lock_guard<std::mutex> lock(mutex);
  if (notifications >= 0) DropAll();
}

}  // namespace win
