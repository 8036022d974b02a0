#include "win/share_modes.h"

#include <fcntl.h>

#include "win/last_error.h"

namespace win {

namespace {

constexpr off_t kBase = 0x7FFFFFFF00000000;
// In this order the common claims (reading with full sharing; reading and writing
// without sharing) are one run of bytes each, locked with one call.
enum Byte : off_t {
  kHasRead = 1, kHasWrite, kDeniesRead, kDeniesWrite, kDeniesDelete, kHasDelete, kRunning
};

// Locks (or unlocks) count bytes from byte on.
bool Lock(int fd, off_t byte, off_t count, short type) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kBase + byte;
  fl.l_len = count;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether another open file description holds a lock on a byte from first to last.
bool HeldElsewhere(int fd, off_t first, off_t last) {
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kBase + first;
  fl.l_len = last - first + 1;
  return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

bool HeldElsewhere(int fd, off_t byte) { return HeldElsewhere(fd, byte, byte); }

// Locks the wanted bytes (indexed from kHasRead) with one call per run of them.
void LockRuns(int fd, const bool (&wanted)[kRunning + 1], short type) {
  for (off_t byte = kHasRead; byte <= kRunning;) {
    if (!wanted[byte]) {
      ++byte;
      continue;
    }
    off_t end = byte;
    while (end + 1 <= kRunning && wanted[end + 1]) ++end;
    Lock(fd, byte, end - byte + 1, type);
    byte = end + 1;
  }
}

struct Claim {
  bool read, write, del;
  bool denyRead, denyWrite, denyDelete;
  bool running;
};

// Takes the locks first and then looks for conflicts, so two opens racing each
// other may both fail but never both succeed. Most files are open nowhere else: one
// look over every byte that could conflict settles those.
bool Take(int fd, const Claim& c) {
  bool wanted[kRunning + 1] = {};
  wanted[kHasRead] = c.read;
  wanted[kHasWrite] = c.write;
  wanted[kHasDelete] = c.del;
  wanted[kDeniesRead] = c.denyRead;
  wanted[kDeniesWrite] = c.denyWrite;
  wanted[kDeniesDelete] = c.denyDelete;
  wanted[kRunning] = c.running;
  LockRuns(fd, wanted, F_RDLCK);
  // Each wanted access meets the other side's deny byte, and each deny the access byte.
  bool conflict = false;
  if (HeldElsewhere(fd, kHasRead, kHasDelete)) {
    conflict = (c.read && HeldElsewhere(fd, kDeniesRead)) || (c.write && HeldElsewhere(fd, kDeniesWrite)) ||
               (c.del && HeldElsewhere(fd, kDeniesDelete)) || (c.denyRead && HeldElsewhere(fd, kHasRead)) ||
               (c.denyWrite && HeldElsewhere(fd, kHasWrite)) || (c.denyDelete && HeldElsewhere(fd, kHasDelete));
  }
  if (!conflict) return true;
  LockRuns(fd, wanted, F_UNLCK);
  SetLastError(ERROR_SHARING_VIOLATION);
  return false;
}

}  // namespace

bool ClaimShare(int fd, DWORD access, DWORD share) {
  bool read = access & (GENERIC_READ | GENERIC_EXECUTE), write = access & GENERIC_WRITE;
  bool del = access & DELETE;
  if (!read && !write && !del) return true;  // a query of attributes shares with everything
  return Take(fd, {read, write, del, !(share & FILE_SHARE_READ), !(share & FILE_SHARE_WRITE),
                   !(share & FILE_SHARE_DELETE), false});
}

bool ClaimRunningImage(int fd) { return Take(fd, {true, false, false, false, true, false, true}); }

DWORD DeleteConflict(int fd, bool renaming) {
  // Most files are open nowhere else: one look over both bytes and the one between settles those.
  static_assert(kDeniesDelete + 2 == kRunning);
  if (!HeldElsewhere(fd, kDeniesDelete, kRunning)) return ERROR_SUCCESS;
  if (!renaming && HeldElsewhere(fd, kRunning)) return ERROR_ACCESS_DENIED;
  if (HeldElsewhere(fd, kDeniesDelete)) return ERROR_SHARING_VIOLATION;
  return ERROR_SUCCESS;
}

}  // namespace win
