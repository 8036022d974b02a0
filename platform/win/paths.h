// Windows paths on the emulated machine: a drive letter maps to a host directory,
// each component is resolved without regard to case (keeping the case it was
// created with), "/" is a separator too, ".." stops at a drive's root, and every
// process has its own current directory. What resolves is cached. Short (8.3)
// names are aliases kept in the machine database (win/file_entries.h).
#pragma once
#include <sys/stat.h>

#include <string>
#include <vector>

#include "win/machine.h"
#include "win/types.h"

namespace win {

// Makes path absolute against the current directory and removes ".", ".." and
// repeated separators; the drive letter is upper case, there is no trailing "\"
// except after a drive's root. False with the last error for an empty path, a UNC
// path (ERROR_BAD_NETPATH), a character Windows forbids (ERROR_INVALID_NAME) or a path
// of MAX_PATH characters or more (ERROR_FILENAME_EXCED_RANGE).
bool NormalizePath(const std::string& path, std::string& full);

struct HostPath {
  std::string full;                 // the normalized Windows path
  const Drive* drive = nullptr;
  std::vector<std::string> names;   // host name of each component below the root
  std::string host;                 // the host path; missing components as given
  bool exists = false;              // every component exists
  bool parentExists = false;        // every component but the last exists
  bool leavesDrive = false;         // the last component is a link out of its drive: not to be followed
  bool entryKnown = false;          // entry holds the last component's lstat, taken while resolving
  struct stat entry = {};
  bool IsRoot() const { return names.empty(); }
  std::string HostDir() const;      // host directory of the last component
};

// Resolves path. A missing component is no failure (see exists); false with the last
// error set for a path NormalizePath refuses, an unmapped drive (ERROR_PATH_NOT_FOUND),
// a reserved device name or a wildcard in a component (ERROR_INVALID_NAME), or a path
// through a link out of its drive (ERROR_ACCESS_DENIED). removing: the caller is to
// remove the entry, which is not cached.
bool ResolvePath(const std::string& path, HostPath& out, bool removing = false);
// The entry of path by its own name in its folder as that folder was resolved before,
// without a look at the host: out names it (exists and entryKnown unset), for a caller
// whose own host call finds whether it is there. False when the folder is not at hand
// or ResolvePath would refuse the path; the caller then resolves it.
bool InResolvedFolder(const std::string& path, HostPath& out);
// An existing path as it was resolved before, without a look at the host; false when
// it is not at hand. For a call that fails by itself should the entry have gone: it
// then forgets it (ForgetResolvedPath) and resolves the path afresh.
bool ResolvedBefore(const std::string& path, HostPath& out);
// The last error for a path that does not exist: file or path not found.
void SetNotFoundError(const HostPath& p);

// The Windows path of a host path, through the drive whose directory holds it most
// closely (so C: before Z:); empty when no drive maps it.
std::string WindowsPathOfHost(const std::string& hostPath);
std::string JoinHost(const std::string& dir, const std::string& name);

// Windows paths read as Windows' ANSI functions read them: a double-byte character of
// the ANSI code page is one character, so a trail byte 0x5C is no "\\". The position
// of the first of separators at or after start (the size when none), of the last one
// (npos when none); whether path ends with "\\" or "/".
size_t FindSeparator(const std::string& path, size_t start, const char* separators = "\\");
size_t LastSeparatorOf(const std::string& path, const char* separators = "\\");
bool EndsWithSeparator(const std::string& path);

void ForgetResolvedPaths();  // and the folder listings and alias hints, when the machine closes
// After a delete, move or removal: forgets every path resolved to the host entry or
// to what lies below it.
void ForgetResolvedPath(const std::string& hostPath);
void ResetCurrentDirectory();  // from TAMBERLY_CURRENT_DIRECTORY or the host's

// Windows' functions. The results are full paths.
DWORD GetFullPathName(const char* fileName, DWORD bufferLength, char* buffer, char** filePart);
DWORD GetShortPathName(const char* longPath, char* shortPath, DWORD bufferLength);
DWORD GetLongPathName(const char* shortPath, char* longPath, DWORD bufferLength);
DWORD GetCurrentDirectory(DWORD bufferLength, char* buffer);
BOOL SetCurrentDirectory(const char* path);

// Copies text into a Windows result buffer: its length when it fits, else the size
// needed with the terminating zero (and ERROR_INSUFFICIENT_BUFFER is not set: the
// caller asks again, as with Windows).
DWORD CopyResult(const std::string& text, char* buffer, DWORD bufferLength);

}  // namespace win
