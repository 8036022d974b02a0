#include "win/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "rtl/codepage.h"
#include "rtl/settings.h"
#include "rtl/strings.h"
#include "win/disk_space.h"
#include "win/file_entries.h"
#include "win/handles.h"
#include "win/last_error.h"
#include "win/machine_db.h"
#include "win/paths.h"
#include "win/restart.h"
#include "win/share_modes.h"

namespace win {

namespace {

constexpr int64_t kFileTimeEpoch = 11644473600;  // seconds from 1601 to 1970
constexpr int64_t kTicksPerSecond = 10000000;
// CreateDirectory leaves room for an 8.3 name below the directory, as Windows does.
constexpr size_t kMaxDirectoryPath = MAX_PATH - 12;

struct OpenFile : HandleObject {
  int fd = -1;
  char drive = 0;
  DWORD access = 0;
  bool unnamed = false;  // made by CreateUnnamedFile and not named yet
  // The file pointer when it was moved without the descriptor's offset (-1: that
  // offset is it), so that a move and the read after it cost one host call. Kept so
  // only for a regular file: another (a pipe, a device) moves as the host says.
  int64_t position = -1;
  bool regular = true;
  ~OpenFile() override {
    if (fd >= 0) ::close(fd);
  }
};

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

BOOL FailErrno() { return Fail(ErrorFromErrno(errno)); }

OpenFile* FileOf(HANDLE h) {
  OpenFile* f = FindHandleOf<OpenFile>(h);
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

// Moves the descriptor's offset to the file pointer; false (errno set) when the host refuses.
bool SyncPosition(OpenFile* f) {
  if (f->position < 0) return true;
  if (::lseek(f->fd, f->position, SEEK_SET) < 0) return false;
  f->position = -1;
  return true;
}

int64_t Ticks(const FILETIME& t) {
  return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

FILETIME FromTicks(int64_t ticks) {
  uint64_t u = static_cast<uint64_t>(ticks);
  return {static_cast<DWORD>(u & 0xFFFFFFFF), static_cast<DWORD>(u >> 32)};
}

timespec ToTimespec(const FILETIME& t) {
  int64_t ticks = Ticks(t);
  timespec ts;
  ts.tv_sec = static_cast<time_t>(ticks / kTicksPerSecond - kFileTimeEpoch);
  ts.tv_nsec = static_cast<long>(ticks % kTicksPerSecond * 100);
  return ts;
}

bool IsHostLink(const HostPath& p) {
  if (p.IsRoot()) return false;
  if (p.entryKnown) return S_ISLNK(p.entry.st_mode);
  struct stat st;
  return ::lstat(p.host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The status of an existing entry, its link's target's for a link; what resolving it
// took serves unless it was a link.
bool StatEntry(const HostPath& p, struct stat& st) {
  if (p.entryKnown && !S_ISLNK(p.entry.st_mode)) {
    st = p.entry;
    return true;
  }
  return ::stat(p.host.c_str(), &st) == 0;
}

// The attributes of an existing entry: stored bits, the host's directory and link flags.
DWORD AttributesOf(const HostPath& p, const struct stat& st) {
  DWORD attributes = p.IsRoot() ? FILE_ATTRIBUTE_DIRECTORY
                                : EntryAttributes(p.HostDir(), p.names.back(), S_ISDIR(st.st_mode));
  if (IsHostLink(p)) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

bool IsReadOnly(const HostPath& p) {
  DWORD attributes;
  return !p.IsRoot() && StoredAttributes(p.HostDir(), p.names.back(), attributes) &&
         (attributes & FILE_ATTRIBUTE_READONLY);
}

// Resolves a path that must exist; sets the not-found error otherwise. A link's
// status is its target's; a dangling link's its own. removing: as ResolvePath's.
bool ResolveExisting(const char* name, HostPath& p, struct stat& st, bool removing = false) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER);
  if (!ResolvePath(name, p, removing)) return false;
  if (!p.exists || (!StatEntry(p, st) && ::lstat(p.host.c_str(), &st) != 0)) {
    SetNotFoundError(p);
    return false;
  }
  return true;
}

// What stops an existing file from being deleted or replaced, ERROR_SUCCESS if nothing.
DWORD RemovalConflict(const HostPath& p, bool renaming) {
  int fd = ::open(p.host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return ERROR_SUCCESS;  // nobody can hold what cannot be opened
  DWORD conflict = DeleteConflict(fd, renaming);
  ::close(fd);
  return conflict;
}

bool SameDriveFamily(const HostPath& a, const HostPath& b) { return a.drive->letter == b.drive->letter; }

// What the database keeps of an existing entry that is to be removed, and whether it
// is read-only.
EntryRows RowsToRemove(const HostPath& p, bool& readOnly) {
  const EntryRows rows = p.IsRoot() ? EntryRows() : RowsOfEntry(p.HostDir(), p.names.back());
  readOnly = rows.attributesStored && (rows.attributes & FILE_ATTRIBUTE_READONLY);
  return rows;
}

// Forgets what the database kept of a removed entry (rows: as RowsToRemove read them).
// Should the database fail, the entry is gone all the same: the row left behind is
// replaced when a new entry of that name is made.
void ForgetRemovedEntry(const HostPath& p, const EntryRows& rows) {
  try {
    EntryDeleted(p.HostDir(), p.names.back(), rows);
  } catch (const EMachineDbError&) {
  }
  ForgetResolvedPath(p.host);
}

// Copies the bytes of one open file into another, through the capacity accounting.
bool CopyContents(HANDLE from, HANDLE to) {
  char buffer[65536];
  for (;;) {
    DWORD got = 0, put = 0;
    if (!ReadFile(from, buffer, sizeof buffer, &got, nullptr)) return false;
    if (got == 0) return true;
    if (!WriteFile(to, buffer, got, &put, nullptr)) return false;
  }
}

}  // namespace

namespace {

HANDLE OpenOrCreateFile(const char* fileName, DWORD desiredAccess, DWORD shareMode, DWORD creationDisposition,
                        DWORD flagsAndAttributes) {
  HostPath p;
  if (!fileName) return Fail(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE;
  if (!ResolvePath(fileName, p)) return INVALID_HANDLE_VALUE;
  if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING)
    return Fail(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE;
  bool write = desiredAccess & GENERIC_WRITE;
  if (p.IsRoot() || p.leavesDrive) return Fail(ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE;
  if (!p.parentExists) return Fail(ERROR_PATH_NOT_FOUND), INVALID_HANDLE_VALUE;
  struct stat st;
  bool exists = p.exists && StatEntry(p, st);
  if (exists) {
    if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE;
    if (creationDisposition == CREATE_NEW) return Fail(ERROR_FILE_EXISTS), INVALID_HANDLE_VALUE;
    bool truncates = creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING;
    if ((write || truncates) && IsReadOnly(p)) return Fail(ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE;
  } else if (creationDisposition == OPEN_EXISTING || creationDisposition == TRUNCATE_EXISTING) {
    return Fail(ERROR_FILE_NOT_FOUND), INVALID_HANDLE_VALUE;
  }
  // Read access on the host as well, so that the share locks can be taken.
  int flags = (write || creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING
                   ? O_RDWR
                   : O_RDONLY) |
              O_CLOEXEC;
  if (!exists) flags |= O_CREAT | O_EXCL;
  const int64_t made = EntryClock();
  auto file = std::make_unique<OpenFile>();
  file->fd = ::open(p.host.c_str(), flags, 0666);
  if (file->fd < 0) return FailErrno(), INVALID_HANDLE_VALUE;
  file->drive = p.drive->letter;
  file->access = desiredAccess;
  file->regular = !exists || S_ISREG(st.st_mode);
  if (!exists) {
    EntryCreated(p.HostDir(), p.names.back(), made);
    try {
      DWORD attributes = flagsAndAttributes & FILE_ATTRIBUTE_SETTABLE;
      if (attributes != FILE_ATTRIBUTE_ARCHIVE && attributes != 0)
        StoreAttributes(p.HostDir(), p.names.back(), attributes | FILE_ATTRIBUTE_ARCHIVE);
    } catch (const EMachineDbError&) {
      ::unlink(p.host.c_str());  // a file the database does not know is not left behind
      throw;
    }
  }
  if (!ClaimShare(file->fd, desiredAccess, shareMode)) {
    if (!exists) {  // nobody else can hold a file this open just made; be safe anyway
      ::unlink(p.host.c_str());
      EntryDeleted(p.HostDir(), p.names.back());
    }
    return INVALID_HANDLE_VALUE;
  }
  if (exists && (creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING)) {
    if (::ftruncate(file->fd, 0) != 0) return FailErrno(), INVALID_HANDLE_VALUE;
    AddDriveUsage(file->drive, -static_cast<int64_t>(st.st_size));
  }
  SetLastError(exists && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS)
                   ? ERROR_ALREADY_EXISTS
                   : ERROR_SUCCESS);
  return AddHandle(std::move(file));
}

}  // namespace

HANDLE CreateFile(const char* fileName, DWORD desiredAccess, DWORD shareMode, void*, DWORD creationDisposition,
                  DWORD flagsAndAttributes, HANDLE) {
  return DbGuarded(INVALID_HANDLE_VALUE, [&] {
    return OpenOrCreateFile(fileName, desiredAccess, shareMode, creationDisposition, flagsAndAttributes);
  });
}

BOOL ReadFile(HANDLE h, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void*) {
  if (bytesRead) *bytesRead = 0;
  OpenFile* f = FileOf(h);
  if (!f) return FALSE;
  if (!(f->access & (GENERIC_READ | GENERIC_EXECUTE))) return Fail(ERROR_ACCESS_DENIED);
  size_t done = 0;
  bool failed = false;
  while (done < bytesToRead) {
    char* to = static_cast<char*>(buffer) + done;
    ssize_t n = f->position >= 0 ? ::pread(f->fd, to, bytesToRead - done, f->position + static_cast<int64_t>(done))
                                 : ::read(f->fd, to, bytesToRead - done);
    if (n < 0 && errno == EINTR) continue;
    failed = n < 0;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (f->position >= 0) f->position += static_cast<int64_t>(done);  // past what was read, as the host's
  if (failed) return FailErrno();
  if (bytesRead) *bytesRead = static_cast<DWORD>(done);
  return TRUE;
}

namespace {

BOOL WriteCounted(HANDLE h, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten) {
  OpenFile* f = FileOf(h);
  if (!f) return FALSE;
  if (!(f->access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED);
  if (!SyncPosition(f)) return FailErrno();
  const Drive* drive = CurrentMachine().FindDrive(f->drive);
  size_t allowed = bytesToWrite;
  // Only a drive with a capacity counts what a write adds to the file.
  bool counted = drive && drive->capacity >= 0;
  struct stat st = {};
  off_t position = 0;
  if (counted) {
    position = ::lseek(f->fd, 0, SEEK_CUR);
    if (::fstat(f->fd, &st) != 0 || position < 0) return FailErrno();
    int64_t growth = std::max<int64_t>(0, position + static_cast<int64_t>(bytesToWrite) - st.st_size);
    int64_t room = DriveRoom(*drive);
    if (growth > room) allowed = static_cast<size_t>(bytesToWrite - (growth - room));
  }
  size_t done = 0;
  while (done < allowed) {
    ssize_t n = ::write(f->fd, static_cast<const char*>(buffer) + done, allowed - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  DWORD error = done < allowed ? ErrorFromErrno(errno) : ERROR_SUCCESS;
  if (done < bytesToWrite && error == ERROR_SUCCESS) error = ERROR_DISK_FULL;
  if (counted) AddDriveUsage(f->drive, std::max<int64_t>(0, position + static_cast<int64_t>(done) - st.st_size));
  if (bytesWritten) *bytesWritten = static_cast<DWORD>(done);
  return error == ERROR_SUCCESS ? TRUE : Fail(error);
}

}  // namespace

BOOL WriteFile(HANDLE h, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten, void*) {
  if (bytesWritten) *bytesWritten = 0;
  return DbGuarded(FALSE, [&] { return WriteCounted(h, buffer, bytesToWrite, bytesWritten); });
}

DWORD SetFilePointer(HANDLE h, LONG distance, LONG* distanceHigh, DWORD moveMethod) {
  OpenFile* f = FileOf(h);
  if (!f) return INVALID_SET_FILE_POINTER;
  int64_t offset = distanceHigh ? (static_cast<int64_t>(*distanceHigh) << 32) |
                                      static_cast<uint32_t>(distance)
                                : distance;
  int whence = moveMethod == FILE_BEGIN ? SEEK_SET : moveMethod == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  if (moveMethod > FILE_END) return Fail(ERROR_INVALID_PARAMETER), INVALID_SET_FILE_POINTER;
  int64_t result;
  if (f->regular && moveMethod != FILE_END && (moveMethod == FILE_BEGIN || f->position >= 0)) {
    // A move from the start or from a pointer kept here is only noted.
    if (moveMethod == FILE_BEGIN)
      result = offset;
    else if (__builtin_add_overflow(f->position, offset, &result))
      return Fail(ERROR_INVALID_PARAMETER), INVALID_SET_FILE_POINTER;
    if (result < 0) return Fail(ERROR_NEGATIVE_SEEK), INVALID_SET_FILE_POINTER;
    f->position = result;
  } else {
    // One call, which sets the descriptor's offset: the host refuses a position before
    // the start (EINVAL) and keeps the old one.
    result = ::lseek(f->fd, offset, whence);
    if (result < 0 && errno == EINVAL) return Fail(ERROR_NEGATIVE_SEEK), INVALID_SET_FILE_POINTER;
    if (result < 0) return FailErrno(), INVALID_SET_FILE_POINTER;
    f->position = -1;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(result >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(result & 0xFFFFFFFF);
}

BOOL SetEndOfFile(HANDLE h) {
  OpenFile* f = FileOf(h);
  if (!f) return FALSE;
  if (!(f->access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED);
  struct stat st;
  // The end goes where the pointer is; a pointer kept here is known without the host.
  const off_t position = f->position >= 0 ? f->position : ::lseek(f->fd, 0, SEEK_CUR);
  if (position < 0 || ::fstat(f->fd, &st) != 0) return FailErrno();
  const Drive* drive = CurrentMachine().FindDrive(f->drive);
  if (drive && drive->capacity >= 0 && position - st.st_size > DriveRoom(*drive))
    return Fail(ERROR_DISK_FULL);
  if (::ftruncate(f->fd, position) != 0) return FailErrno();
  AddDriveUsage(f->drive, position - st.st_size);
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE h) {
  OpenFile* f = FileOf(h);
  if (!f) return FALSE;
  return ::fsync(f->fd) == 0 ? TRUE : FailErrno();
}

DWORD GetFileSize(HANDLE h, DWORD* fileSizeHigh) {
  OpenFile* f = FileOf(h);
  struct stat st;
  if (!f) return INVALID_FILE_SIZE;
  if (::fstat(f->fd, &st) != 0) return FailErrno(), INVALID_FILE_SIZE;
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (fileSizeHigh) *fileSizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFF);
}

BOOL GetFileTime(HANDLE h, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
  OpenFile* f = FileOf(h);
  struct stat st;
  if (!f) return FALSE;
  if (::fstat(f->fd, &st) != 0) return FailErrno();
  // The host keeps no creation time that can be set; the last change stands for it.
  if (creation) *creation = FileTimeOf(st.st_mtim);
  if (lastAccess) *lastAccess = FileTimeOf(st.st_atim);
  if (lastWrite) *lastWrite = FileTimeOf(st.st_mtim);
  return TRUE;
}

BOOL SetFileTime(HANDLE h, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  OpenFile* f = FileOf(h);
  if (!f) return FALSE;
  if (!(f->access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED);
  timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
  if (lastAccess) times[0] = ToTimespec(*lastAccess);
  if (lastWrite) times[1] = ToTimespec(*lastWrite);
  return ::futimens(f->fd, times) == 0 ? TRUE : FailErrno();
}

DWORD GetFileAttributes(const char* fileName) {
  return DbGuarded(INVALID_FILE_ATTRIBUTES, [&]() -> DWORD {
    HostPath p;
    struct stat st;
    if (!ResolveExisting(fileName, p, st)) return INVALID_FILE_ATTRIBUTES;
    return AttributesOf(p, st);
  });
}

EntryKind GetEntryKind(const char* fileName) {
  return DbGuarded(EntryKind::Missing, [&] {
    HostPath p;
    struct stat st;
    if (!ResolveExisting(fileName, p, st)) return EntryKind::Missing;
    return S_ISDIR(st.st_mode) ? EntryKind::Directory : EntryKind::File;
  });
}

BOOL SetFileAttributes(const char* fileName, DWORD attributes) {
  return DbGuarded(FALSE, [&]() -> BOOL {
    HostPath p;
    struct stat st;
    if (!ResolveExisting(fileName, p, st)) return FALSE;
    if (p.IsRoot()) return Fail(ERROR_ACCESS_DENIED);
    StoreAttributes(p.HostDir(), p.names.back(), attributes & FILE_ATTRIBUTE_SETTABLE);
    return TRUE;
  });
}

namespace {

// The end of a file's deletion, whichever way the entry was found: refused when it is
// read-only or when conflict() names a share conflict, else unlinked, the bytes freed
// given back to its drive and its rows forgotten.
template <class Conflict>
BOOL UnlinkFile(const HostPath& p, Conflict conflict, int64_t freed) {
  bool readOnly = false;
  const EntryRows rows = RowsToRemove(p, readOnly);
  if (readOnly) return Fail(ERROR_ACCESS_DENIED);
  if (DWORD found = conflict()) return Fail(found);
  if (::unlink(p.host.c_str()) != 0) return FailErrno();  // a directory: EISDIR, access denied
  AddDriveUsage(p.drive->letter, -freed);
  ForgetRemovedEntry(p, rows);
  return TRUE;
}

// Deletes the entry of a folder resolved before, open on fd by its own name without
// following a link: the one open answers whether it is there and the share check. Its
// size is looked at only where its drive counts usage.
BOOL DeleteOpenEntry(const HostPath& p, int fd) {
  const struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st = {};
  if (p.drive->capacity >= 0 && ::fstat(fd, &st) != 0) return FailErrno();
  return UnlinkFile(p, [fd] { return DeleteConflict(fd, false); }, st.st_size);
}

BOOL DeleteHostFile(const char* fileName) {
  HostPath p;
  if (fileName && InResolvedFolder(fileName, p)) {
    const int fd = ::open(p.host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd >= 0) return DeleteOpenEntry(p, fd);
  }
  struct stat st;
  if (!ResolveExisting(fileName, p, st, true)) return FALSE;
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  // A link goes alone, its target never counted here.
  return UnlinkFile(p, [&p] { return RemovalConflict(p, false); }, IsHostLink(p) ? 0 : st.st_size);
}

}  // namespace

BOOL DeleteFile(const char* fileName) {
  return DbGuarded(FALSE, [&] { return DeleteHostFile(fileName); });
}

BOOL MoveFile(const char* existingFileName, const char* newFileName) {
  return MoveFileEx(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

namespace {

BOOL MoveNow(const char* existingFileName, const char* newFileName, DWORD flags) {
  HostPath from, to;
  struct stat st, target;
  if (!ResolveExisting(existingFileName, from, st)) return FALSE;
  if (!newFileName) return Fail(ERROR_INVALID_PARAMETER);
  if (!ResolvePath(newFileName, to)) return FALSE;
  if (from.IsRoot() || to.IsRoot()) return Fail(ERROR_ACCESS_DENIED);
  if (!to.parentExists) return Fail(ERROR_PATH_NOT_FOUND);
  bool sameEntry = to.exists && to.host == from.host;
  if (sameEntry) {
    // A change of case only: the host entry takes the name as given.
    to.names.back() = rtl::ToUtf8(to.full.substr(LastSeparatorOf(to.full) + 1), rtl::GetACP());
    to.host = JoinHost(to.HostDir(), to.names.back());
  } else if (to.exists && StatEntry(to, target)) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
    if (S_ISDIR(target.st_mode) || S_ISDIR(st.st_mode) || IsReadOnly(to)) return Fail(ERROR_ACCESS_DENIED);
    if (DWORD conflict = RemovalConflict(to, false)) return Fail(conflict);
  }
  if (DWORD conflict = RemovalConflict(from, true)) return Fail(conflict);
  if (!SameDriveFamily(from, to)) {
    // Another drive is another volume: a file is copied and deleted, a directory is not moved.
    if (S_ISDIR(st.st_mode) || !(flags & MOVEFILE_COPY_ALLOWED)) return Fail(ERROR_NOT_SAME_DEVICE);
    if (!CopyFile(existingFileName, newFileName, FALSE)) return FALSE;
    return DeleteFile(existingFileName);
  }
  int64_t replaced = to.exists && !sameEntry ? target.st_size : 0;
  if (::rename(from.host.c_str(), to.host.c_str()) != 0) return FailErrno();
  try {
    EntryMoved(from.HostDir(), from.names.back(), to.HostDir(), to.names.back());
  } catch (const EMachineDbError&) {
    if (!replaced && !to.exists) ::rename(to.host.c_str(), from.host.c_str());  // the move did not happen
    ForgetResolvedPath(from.host);
    ForgetResolvedPath(to.host);
    throw;
  }
  AddDriveUsage(to.drive->letter, -replaced);
  ForgetResolvedPath(from.host);
  ForgetResolvedPath(to.host);
  return TRUE;
}

}  // namespace

BOOL MoveFileEx(const char* existingFileName, const char* newFileName, DWORD flags) {
  if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) return ScheduleFileOperation(existingFileName, newFileName, flags);
  return DbGuarded(FALSE, [&] { return MoveNow(existingFileName, newFileName, flags); });
}

BOOL CopyFile(const char* existingFileName, const char* newFileName, BOOL failIfExists) {
  HostPath from, to;
  struct stat st;
  if (!ResolveExisting(existingFileName, from, st)) return FALSE;
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (!newFileName || !ResolvePath(newFileName, to)) return FALSE;
  if (to.exists && to.host == from.host) return Fail(ERROR_SHARING_VIOLATION);
  DWORD attributes = GetFileAttributes(existingFileName);
  HANDLE source = CreateFile(existingFileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (source == INVALID_HANDLE_VALUE) return FALSE;
  HANDLE dest = CreateFile(newFileName, GENERIC_WRITE, 0, nullptr, failIfExists ? CREATE_NEW : CREATE_ALWAYS,
                           0, nullptr);
  if (dest == INVALID_HANDLE_VALUE) {
    CloseHandle(source);
    return FALSE;
  }
  bool copied = CopyContents(source, dest);
  DWORD error = GetLastError();
  FILETIME written;
  if (copied) copied = GetFileTime(source, nullptr, nullptr, &written) && SetFileTime(dest, nullptr, nullptr, &written);
  CloseHandle(source);
  CloseHandle(dest);
  if (!copied) {
    DeleteFile(newFileName);  // Windows leaves no partial copy behind
    return Fail(error);
  }
  if (attributes != INVALID_FILE_ATTRIBUTES)
    SetFileAttributes(newFileName, attributes & ~FILE_ATTRIBUTE_NORMAL);
  return TRUE;
}

BOOL CreateDirectory(const char* pathName, void*) {
  return DbGuarded(FALSE, [&]() -> BOOL {
    HostPath p;
    if (!pathName) return Fail(ERROR_INVALID_PARAMETER);
    if (!ResolvePath(pathName, p)) return FALSE;
    if (p.exists) return Fail(ERROR_ALREADY_EXISTS);
    if (!p.parentExists) return Fail(ERROR_PATH_NOT_FOUND);
    if (p.full.size() >= kMaxDirectoryPath) return Fail(ERROR_FILENAME_EXCED_RANGE);
    const int64_t made = EntryClock();
    if (::mkdir(p.host.c_str(), 0777) != 0) return FailErrno();
    EntryCreated(p.HostDir(), p.names.back(), made);
    return TRUE;
  });
}

BOOL RemoveDirectory(const char* pathName) {
  return DbGuarded(FALSE, [&]() -> BOOL {
    HostPath p;
    struct stat st;
    if (!ResolveExisting(pathName, p, st)) return FALSE;
    if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
    bool readOnly = false;
    const EntryRows rows = RowsToRemove(p, readOnly);
    if (p.IsRoot() || readOnly) return Fail(ERROR_ACCESS_DENIED);
    // A link to a directory goes as a junction does: the link, never its target.
    if ((IsHostLink(p) ? ::unlink(p.host.c_str()) : ::rmdir(p.host.c_str())) != 0) return FailErrno();
    ForgetRemovedEntry(p, rows);
    return TRUE;
  });
}

DWORD GetTempPath(DWORD bufferLength, char* buffer) {
  const Machine& m = CurrentMachine();
  if (m.Failing("GetTempPath")) return Fail(ERROR_GEN_FAILURE), 0;
  std::string temp = m.GetProfile().folders.temp;
  if (temp.empty() || temp.back() != '\\') temp += "\\";
  return CopyResult(temp, buffer, bufferLength);
}

UINT GetTempFileName(const char* pathName, const char* prefix, UINT unique, char* tempFileName) {
  if (CurrentMachine().Failing("GetTempFileName")) return Fail(ERROR_GEN_FAILURE), 0;
  if (!pathName || !tempFileName) return Fail(ERROR_INVALID_PARAMETER), 0;
  std::string dir = pathName;
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += "\\";
  std::string start = dir + std::string(prefix ? prefix : "").substr(0, 3);
  auto nameOf = [&](UINT n) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", n & 0xFFFF);
    return start + hex + ".TMP";
  };
  std::string name;
  if (unique != 0) {
    name = nameOf(unique);
  } else {
    UINT first = static_cast<UINT>((::getpid() ^ std::time(nullptr)) & 0xFFFF);
    for (UINT i = 0;; ++i) {
      if (i == 0x10000) return Fail(ERROR_FILE_EXISTS), 0;
      unique = ((first + i) & 0xFFFF) ? (first + i) & 0xFFFF : 1;
      name = nameOf(unique);
      HANDLE h = CreateFile(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        break;
      }
      if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ACCESS_DENIED) return 0;
    }
  }
  if (name.size() >= MAX_PATH) return Fail(ERROR_FILENAME_EXCED_RANGE), 0;
  std::memcpy(tempFileName, name.c_str(), name.size() + 1);
  return unique;
}

FILETIME FileTimeOf(const timespec& t) {
  return FromTicks((t.tv_sec + kFileTimeEpoch) * kTicksPerSecond + t.tv_nsec / 100);
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime) {
  if (!fileTime || !localFileTime) return Fail(ERROR_INVALID_PARAMETER);
  *localFileTime = FromTicks(Ticks(*fileTime) - int64_t{rtl::TimeZoneBias()} * 60 * kTicksPerSecond);
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime) {
  if (!fileTime || !localFileTime) return Fail(ERROR_INVALID_PARAMETER);
  *fileTime = FromTicks(Ticks(*localFileTime) + int64_t{rtl::TimeZoneBias()} * 60 * kTicksPerSecond);
  return TRUE;
}

namespace {

// Days since 1 January 1970 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = static_cast<unsigned>(y - era * 400);
  unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = static_cast<unsigned>(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

}  // namespace

BOOL FileTimeToDosDateTime(const FILETIME* fileTime, WORD* fatDate, WORD* fatTime) {
  if (!fileTime || !fatDate || !fatTime) return Fail(ERROR_INVALID_PARAMETER);
  int64_t seconds = Ticks(*fileTime) / kTicksPerSecond - kFileTimeEpoch;
  int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  int64_t rest = seconds - days * 86400;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  if (y < 1980 || y > 2107) return Fail(ERROR_INVALID_PARAMETER);
  *fatDate = static_cast<WORD>(((y - 1980) << 9) | (m << 5) | d);
  *fatTime = static_cast<WORD>(((rest / 3600) << 11) | ((rest / 60 % 60) << 5) | (rest % 60 / 2));
  return TRUE;
}

BOOL DosDateTimeToFileTime(WORD fatDate, WORD fatTime, FILETIME* fileTime) {
  if (!fileTime) return Fail(ERROR_INVALID_PARAMETER);
  unsigned day = fatDate & 31, month = (fatDate >> 5) & 15;
  unsigned hour = fatTime >> 11, minute = (fatTime >> 5) & 63, second = (fatTime & 31) * 2;
  if (day == 0 || month == 0 || month > 12 || hour > 23 || minute > 59 || second > 59)
    return Fail(ERROR_INVALID_PARAMETER);
  int64_t days = DaysFromCivil(1980 + (fatDate >> 9), month, day);
  int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
  *fileTime = FromTicks((seconds + kFileTimeEpoch) * kTicksPerSecond);
  return TRUE;
}

namespace {

// Whether the host can name an unnamed file: through its descriptor's /proc link.
bool CanNameUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", F_OK) == 0;
  return can;
}

// Gives the file of a descriptor the host path. The descriptor itself does where the
// kernel lets the file's opener (one call less); else its /proc link does.
bool LinkDescriptor(int fd, const std::string& hostPath) {
  static std::atomic<bool> byDescriptor{true};
  if (byDescriptor) {
    if (::linkat(fd, "", AT_FDCWD, hostPath.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno != ENOENT) return false;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hostPath.c_str(), AT_SYMLINK_FOLLOW) != 0) return false;
  byDescriptor = false;  // refused for want of the right, not of the folder
  return true;
}

HANDLE MakeUnnamedFile(const char* folder) {
  HostPath p;
  if (!folder) return Fail(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE;
  // A folder resolved before is used at once; should it have gone, it is looked up again.
  const bool before = ResolvedBefore(folder, p);
  if (!before && !ResolvePath(folder, p)) return INVALID_HANDLE_VALUE;
  if (!p.exists) return Fail(ERROR_PATH_NOT_FOUND), INVALID_HANDLE_VALUE;
  if (p.leavesDrive) return Fail(ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE;
  if (p.drive->capacity >= 0 || !CanNameUnnamedFiles()) return Fail(ERROR_NOT_SUPPORTED), INVALID_HANDLE_VALUE;
  auto file = std::make_unique<OpenFile>();
  file->fd = ::open(p.host.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (file->fd < 0 && before && (errno == ENOENT || errno == ENOTDIR)) {
    ForgetResolvedPath(p.host);
    return MakeUnnamedFile(folder);
  }
  if (file->fd < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR) return Fail(ERROR_NOT_SUPPORTED), INVALID_HANDLE_VALUE;
    return FailErrno(), INVALID_HANDLE_VALUE;
  }
  file->drive = p.drive->letter;
  file->access = GENERIC_READ | GENERIC_WRITE;
  file->unnamed = true;
  return AddHandle(std::move(file));
}

BOOL NameFile(HANDLE h, const char* fileName) {
  OpenFile* f = FileOf(h);
  if (!f) return FALSE;
  HostPath p;
  if (!f->unnamed || !fileName) return Fail(ERROR_INVALID_PARAMETER);
  if (!ResolvePath(fileName, p)) return FALSE;
  if (p.IsRoot() || p.leavesDrive) return Fail(ERROR_ACCESS_DENIED);
  if (!p.parentExists) return Fail(ERROR_PATH_NOT_FOUND);
  if (p.exists) return Fail(ERROR_FILE_EXISTS);
  if (p.drive->letter != f->drive) return Fail(ERROR_NOT_SAME_DEVICE);
  const int64_t made = EntryClock();
  if (!LinkDescriptor(f->fd, p.host)) return errno == EEXIST ? Fail(ERROR_FILE_EXISTS) : FailErrno();
  EntryCreated(p.HostDir(), p.names.back(), made);
  f->unnamed = false;
  return TRUE;
}

}  // namespace

HANDLE CreateUnnamedFile(const char* folder) {
  return DbGuarded(INVALID_HANDLE_VALUE, [&] { return MakeUnnamedFile(folder); });
}

BOOL NameUnnamedFile(HANDLE file, const char* fileName) {
  return DbGuarded(FALSE, [&] { return NameFile(file, fileName); });
}

bool CreateDirectories(const std::string& path) {
  HostPath p;
  if (!ResolvePath(path, p)) return false;
  if (p.exists) return true;
  std::string parent = p.full.substr(0, LastSeparatorOf(p.full));
  if (parent.size() == 2) parent += "\\";
  if (!p.parentExists && (parent == p.full || !CreateDirectories(parent))) return false;
  return CreateDirectory(p.full.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

namespace {

// The rewrite's own file beside its target: the extension turned into "~" and its first
// two characters (WININIT.INI: WININIT.~IN), so that a rewrite killed before its rename
// leaves one file, which the next rewrite of the target takes over.
std::string RewriteFileName(const std::string& name) {
  const size_t folder = name.find_last_of("\\:") + 1, dot = name.rfind('.');
  if (dot == std::string::npos || dot < folder) return name + ".~";
  return name.substr(0, dot) + ".~" + name.substr(dot + 1, 2);
}

}  // namespace

BOOL ReplaceFileText(const char* fileName, const std::string& text) {
  const std::string name = fileName ? fileName : "";
  const std::string rewrite = RewriteFileName(name);
  if (rtl::SameText(rewrite, name)) return Fail(ERROR_INVALID_NAME);
  // Held with no sharing but deletion while it is written and renamed, so that no other
  // rewrite of the target writes into it meanwhile.
  HANDLE h = CreateFile(rewrite.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  DWORD written = 0;
  bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
            (written == text.size() || Fail(ERROR_DISK_FULL)) && FlushFileBuffers(h) &&
            MoveFileEx(rewrite.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING);
  DWORD error = GetLastError();
  if (!ok) DeleteFile(rewrite.c_str());
  CloseHandle(h);
  return ok ? TRUE : Fail(error);
}

bool HostPathOf(const std::string& path, std::string& hostPath) {
  HostPath p;
  if (!ResolvePath(path, p)) return false;
  if (p.leavesDrive) return Fail(ERROR_ACCESS_DENIED);
  hostPath = p.host;
  return true;
}

}  // namespace win
