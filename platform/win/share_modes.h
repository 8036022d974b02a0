// Windows share modes honoured across processes. Every open of a file takes shared
// open-file-description locks (F_OFD_SETLK) on bytes, far beyond any file's data,
// that stand for its access (read, write, delete) and for what it denies (the share
// bits it leaves out); an open conflicts with another when one's access meets the
// other's deny. OFD locks belong to the open file description, so they hold between
// two opens of one process too, and no other descriptor's close drops them.
#pragma once
#include "win/types.h"

namespace win {

// Takes the claim of an open with Windows access and share bits on fd; false and
// ERROR_SHARING_VIOLATION when an open of the same file conflicts.
bool ClaimShare(int fd, DWORD access, DWORD share);
// The claim of a running program on its own file: read, denying write, marked running.
bool ClaimRunningImage(int fd);
// What stops the file from being deleted (ERROR_ACCESS_DENIED while it is a running
// program's file) or deleted and renamed (ERROR_SHARING_VIOLATION while an open
// denies delete); ERROR_SUCCESS when nothing does.
DWORD DeleteConflict(int fd, bool renaming);

}  // namespace win
