#include "win/share_modes.h"

#include <fcntl.h>

#include "win/last_error.h"

namespace win {

namespace {

constexpr off_t kBase = 0x7FFFFFFF00000000;
enum Byte : off_t {
  kHasRead = 1, kHasWrite, kHasDelete, kDeniesRead, kDeniesWrite, kDeniesDelete, kRunning
};

bool Lock(int fd, off_t byte, short type) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kBase + byte;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether another open file description holds a lock on the byte.
bool HeldElsewhere(int fd, off_t byte) {
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kBase + byte;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

struct Claim {
  bool read, write, del;
  bool denyRead, denyWrite, denyDelete;
  bool running;
};

// Takes the locks first and then looks for conflicts, so two opens racing each
// other may both fail but never both succeed.
bool Take(int fd, const Claim& c) {
  std::pair<bool, off_t> bytes[] = {{c.read, kHasRead},           {c.write, kHasWrite},
                                    {c.del, kHasDelete},          {c.denyRead, kDeniesRead},
                                    {c.denyWrite, kDeniesWrite},  {c.denyDelete, kDeniesDelete},
                                    {c.running, kRunning}};
  for (auto& [wanted, byte] : bytes)
    if (wanted) Lock(fd, byte, F_RDLCK);
  bool conflict = (c.read && HeldElsewhere(fd, kDeniesRead)) ||
                  (c.write && HeldElsewhere(fd, kDeniesWrite)) ||
                  (c.del && HeldElsewhere(fd, kDeniesDelete)) ||
                  (c.denyRead && HeldElsewhere(fd, kHasRead)) ||
                  (c.denyWrite && HeldElsewhere(fd, kHasWrite)) ||
                  (c.denyDelete && HeldElsewhere(fd, kHasDelete));
  if (!conflict) return true;
  for (auto& [wanted, byte] : bytes)
    if (wanted) Lock(fd, byte, F_UNLCK);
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
  if (!renaming && HeldElsewhere(fd, kRunning)) return ERROR_ACCESS_DENIED;
  if (HeldElsewhere(fd, kDeniesDelete)) return ERROR_SHARING_VIOLATION;
  return ERROR_SUCCESS;
}

}  // namespace win
