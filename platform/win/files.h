// Windows' file functions on the emulated machine, with their semantics and their
// GetLastError codes. Share modes hold across processes (win/share_modes.h), a
// running program's own file is in use, read-only attributes are enforced by the
// layer itself, and a drive with a capacity fills up (win/disk_space.h). Every host
// descriptor is opened close-on-exec.
#pragma once
#include <ctime>
#include <string>

#include "win/handles.h"  // CloseHandle closes what CreateFile opens
#include "win/types.h"

namespace win {

HANDLE CreateFile(const char* fileName, DWORD desiredAccess, DWORD shareMode, void* security,
                  DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void* overlapped);
// On a full drive writes what fits, reports it in bytesWritten and fails with
// ERROR_DISK_FULL.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten,
               void* overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
DWORD GetFileSize(HANDLE file, DWORD* fileSizeHigh);
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess,
                 const FILETIME* lastWrite);

DWORD GetFileAttributes(const char* fileName);
// Whether a name stands for a file or a directory, as GetFileAttributes tells it, but
// without the attributes the machine database keeps: the cheap answer to "is there a
// file (a directory) of this name". Missing sets the last error as GetFileAttributes
// does when it fails.
enum class EntryKind { Missing, File, Directory };
EntryKind GetEntryKind(const char* fileName);
BOOL SetFileAttributes(const char* fileName, DWORD attributes);
BOOL DeleteFile(const char* fileName);
BOOL MoveFile(const char* existingFileName, const char* newFileName);
// MOVEFILE_REPLACE_EXISTING and MOVEFILE_COPY_ALLOWED; MOVEFILE_DELAY_UNTIL_REBOOT
// records the operation for the next boot (win/restart.h).
BOOL MoveFileEx(const char* existingFileName, const char* newFileName, DWORD flags);
BOOL CopyFile(const char* existingFileName, const char* newFileName, BOOL failIfExists);
BOOL CreateDirectory(const char* pathName, void* security);
BOOL RemoveDirectory(const char* pathName);

// Wildcards "*" and "?" as Windows matches them, against long and short names;
// "." and ".." come first in a directory that is not a root, the rest in name order.
HANDLE FindFirstFile(const char* fileName, WIN32_FIND_DATA* findData);
BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* findData);
BOOL FindClose(HANDLE find);

DWORD GetTempPath(DWORD bufferLength, char* buffer);  // the profile's, with a trailing "\"
// path\<up to 3 prefix characters><4 hex digits>.TMP; unique 0 picks a free number and
// creates the file empty.
UINT GetTempFileName(const char* pathName, const char* prefix, UINT unique, char* tempFileName);

// File times: FILETIME is UTC; local time follows the machine's time-zone bias.
FILETIME FileTimeOf(const timespec& hostTime);
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime);
BOOL FileTimeToDosDateTime(const FILETIME* fileTime, WORD* fatDate, WORD* fatTime);
BOOL DosDateTimeToFileTime(WORD fatDate, WORD fatTime, FILETIME* fileTime);

// A new file of folder that has no name yet, so that nobody else sees or opens it, open
// for reading and writing; it is gone when closed unnamed. INVALID_HANDLE_VALUE with
// the last error for a missing folder, and ERROR_NOT_SUPPORTED where the host keeps no
// such files or the drive has a capacity (its usage is counted by named files only).
HANDLE CreateUnnamedFile(const char* folder);
// Gives an unnamed file a name on its drive, complete as it is: ERROR_FILE_EXISTS when
// the name is taken. The named file holds no share claim: the caller closes it next.
BOOL NameUnnamedFile(HANDLE file, const char* fileName);

// The directory and its missing parents; true when it exists afterwards.
bool CreateDirectories(const std::string& path);
// Makes text the whole content of the file: written to a file of the same folder named
// after it (WININIT.INI: WININIT.~IN), which then takes the file's place in one rename,
// so that a failure or a kill at any moment leaves the old file whole, and what a
// killed rewrite left is taken over by the next. FALSE with the last error when that
// file cannot be made (ERROR_SHARING_VIOLATION while another rewrite holds it), written
// in full or renamed (it is removed again).
BOOL ReplaceFileText(const char* fileName, const std::string& text);
// The host path a Windows path maps to (missing components as given); false with the
// last error set when it maps nowhere or to a link out of its drive.
bool HostPathOf(const std::string& path, std::string& hostPath);

}  // namespace win
