/*
 * Keeps a count of used bytes for each drive with a capacity, in the drive_usage table of the
 * machine database, and reports free space from that count. The first DriveUsed call makes the
 * count by walking the host folder; after that, only AddDriveUsage deltas change it. Drives
 * without a capacity report the host file system's own figures. GetDiskFreeSpace turns either kind
 * into a fixed geometry of 512-byte sectors, 8 per cluster.
 */
#include "win/disk_space.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>

#include "win/last_error.h"
#include "win/machine_db.h"
#include "win/paths.h"

namespace win {

namespace {

constexpr DWORD kBytesPerSector = 512;
constexpr DWORD kSectorsPerCluster = 8;
// Each cluster is 4096 bytes, and every count returned is bytes divided by this, rounded down.
constexpr uint64_t kClusterSize = kBytesPerSector * kSectorsPerCluster;
constexpr uint64_t kWindows95Limit = 0x7FFF8000;  // what the 95 family reports at most

int64_t HostUsage(const std::string& dir) {
  std::error_code ec;
  int64_t total = 0;
  // Any error ends the walk and returns what was counted so far; folders without permission are
  // skipped.
  for (auto it = std::filesystem::recursive_directory_iterator(
           dir, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Only regular files count, links not.
    if (it->is_regular_file(ec) && !it->is_symlink(ec))
      total += static_cast<int64_t>(it->file_size(ec));
  }
  return total;
}

int64_t DriveUsed(const Drive& drive) {
  std::string letter(1, drive.letter);
  {
    DbStatement q("SELECT used FROM drive_usage WHERE letter = ?");
    q.Bind(1, letter);
    if (q.Step()) return q.Int(0);
  }
  int64_t used = HostUsage(drive.hostRoot);
  // OR IGNORE keeps a row another writer stored meanwhile; this call still returns its own count.
  DbStatement insert("INSERT OR IGNORE INTO drive_usage(letter, used) VALUES(?, ?)");
  insert.Bind(1, letter).Bind(2, used).Run();
  return used;
}

}  // namespace

int64_t DriveRoom(const Drive& drive) {
  if (drive.capacity < 0) return -1;
  // When more is used than the capacity, the room is 0, never negative.
  return std::max<int64_t>(0, drive.capacity - DriveUsed(drive));
}

void AddDriveUsage(char letter, int64_t delta) {
  const Drive* drive = CurrentMachine().FindDrive(letter);
  if (!drive || drive->capacity < 0 || delta == 0) return;
  DriveUsed(*drive);  // counts the drive first when it never was
  // max(0, ...) keeps the count from going below zero when a negative delta is larger than it.
  DbStatement q("UPDATE drive_usage SET used = max(0, used + ?) WHERE letter = ?");
  q.Bind(1, delta).Bind(2, std::string(1, drive->letter)).Run();
}

BOOL GetDiskFreeSpace(const char* rootPath, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                      DWORD* freeClusters, DWORD* totalClusters) {
  HostPath p;
  // A null root path is taken as "\\".
  if (!ResolvePath(rootPath ? rootPath : "\\", p)) return FALSE;
  if (!p.exists) {
    SetNotFoundError(p);
    return FALSE;
  }
  uint64_t total, free;
  if (p.drive->capacity >= 0) {
    total = static_cast<uint64_t>(p.drive->capacity);
    free = static_cast<uint64_t>(DriveRoom(*p.drive));
  } else {
    struct statvfs vfs;
    if (::statvfs(p.drive->hostRoot.c_str(), &vfs) != 0) {
      SetLastError(ErrorFromErrno(errno));
      return FALSE;
    }
    total = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    free = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  }
  // For the 95 family, both figures are capped before they become clusters.
  if (CurrentMachine().GetProfile().platformId == VER_PLATFORM_WIN32_WINDOWS) {
    total = std::min(total, kWindows95Limit);
    free = std::min(free, kWindows95Limit);
  }
  auto clusters = [](uint64_t bytes) {
    // Counts larger than a DWORD can hold are clamped; 10 GiB is 10737418240 / 4096 = 2621440
    // clusters, well below that.
    return static_cast<DWORD>(std::min<uint64_t>(bytes / kClusterSize, 0xFFFFFFFF));
  };
  if (sectorsPerCluster) *sectorsPerCluster = kSectorsPerCluster;
  if (bytesPerSector) *bytesPerSector = kBytesPerSector;
  if (freeClusters) *freeClusters = clusters(free);
  if (totalClusters) *totalClusters = clusters(total);
  return TRUE;
}

void RegisterDiskSpaceSchema() {
  RegisterSchema("drive_usage",
                 {"CREATE TABLE drive_usage(letter TEXT PRIMARY KEY, used INTEGER NOT NULL)"});
}

}  // namespace win
