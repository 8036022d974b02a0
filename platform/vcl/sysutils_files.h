// The class library's file routines over the machine's file functions. File names
// are Windows paths; the name routines split at the last "\" or ":" (and "." for
// extensions), skipping the trail bytes of a double-byte code page.
#pragma once
#include <cstdint>
#include <vector>

#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "win/types.h"

namespace vcl {

using rtl::AnsiString;

// File attributes of FindFirst and FileGetAttr.
constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faVolumeID = 0x08;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
constexpr int faAnyFile = 0x3F;

// Raises EOSError with the system's text of GetLastError.
[[noreturn]] void RaiseLastWin32Error();

// Handles of the class library's file routines are the system's; -1 or
// INVALID_HANDLE_VALUE stands for failure.
win::HANDLE FileOpen(const AnsiString& fileName, uint16_t mode);  // fmOpen* | fmShare*
win::HANDLE FileCreate(const AnsiString& fileName);                // exclusive, truncating
void FileClose(win::HANDLE handle);
int FileRead(win::HANDLE handle, void* buffer, int count);  // -1 on failure
// The bytes written, also when the drive filled up before all of them were; -1 when
// nothing could be written.
int FileWrite(win::HANDLE handle, const void* buffer, int count);
int64_t FileSeek(win::HANDLE handle, int64_t offset, int origin);  // -1 on failure

// DOS date-time (date in the high word) of the last write in local time, -1 when
// there is no such file (a directory has no age).
int FileAge(const AnsiString& fileName);
int FileGetDate(win::HANDLE handle);
int FileSetDate(win::HANDLE handle, int age);  // 0, or the system's error code
int FileGetAttr(const AnsiString& fileName);   // -1 when missing
int FileSetAttr(const AnsiString& fileName, int attr);  // 0, or the error code

bool FileExists(const AnsiString& fileName);
bool DirectoryExists(const AnsiString& name);
// Creates the directory and its missing parents; Exception "Unable to create
// directory" for an empty name.
bool ForceDirectories(AnsiString dir);
// The directories ForceDirectories(dir) would create, outermost first.
std::vector<AnsiString> MissingDirectories(AnsiString dir);
bool CreateDir(const AnsiString& dir);
bool RemoveDir(const AnsiString& dir);
bool DeleteFile(const AnsiString& fileName);
bool RenameFile(const AnsiString& oldName, const AnsiString& newName);
AnsiString GetCurrentDir();
bool SetCurrentDir(const AnsiString& dir);

AnsiString ExtractFilePath(const AnsiString& fileName);  // up to and with the last "\" or ":"
AnsiString ExtractFileDir(const AnsiString& fileName);   // the same without a trailing "\" (but "C:\")
AnsiString ExtractFileName(const AnsiString& fileName);
AnsiString ExtractFileExt(const AnsiString& fileName);   // with its dot; empty when none
AnsiString ExtractFileDrive(const AnsiString& fileName); // "C:" or "\\server\share"
AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension);
AnsiString ExpandFileName(const AnsiString& fileName);
// The 1-based position of the last of the delimiters in s, 0 when none (a trail byte
// of a double-byte character is never taken for one).
int LastDelimiter(const AnsiString& delimiters, const AnsiString& s);

struct TSearchRec {
  int Time = 0;  // DOS date-time, local
  int64_t Size = 0;
  int Attr = 0;
  AnsiString Name;
  int ExcludeAttr = 0;
  win::HANDLE FindHandle = nullptr;
  win::WIN32_FIND_DATA FindData{};
};

// 0, or the system's error code (ERROR_NO_MORE_FILES at the end). Entries carrying
// faHidden, faSysFile, faVolumeID or faDirectory are returned only when attr asks for them.
int FindFirst(const AnsiString& path, int attr, TSearchRec& f);
int FindNext(TSearchRec& f);
void FindClose(TSearchRec& f);

}  // namespace vcl
