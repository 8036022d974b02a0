// The few Windows system calls the installation needs, as plain routines that
// return texts and raise EAPIRoutines when the system fails.
#pragma once
#include <cstdint>

#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "win/types.h"

namespace support {

using rtl::AnsiString;

// The short (8.3) form of Path. A path of more than 400 characters, or one the system
// cannot convert, comes back unchanged: callers build WININIT.INI lines, batch lines
// and value names from the result, which must never be empty.
AnsiString ShortPathOf(const AnsiString& path);
// 0 Win32s, 1 the Windows 95 family, 2 Windows NT other than 3.5x, 3 Windows NT 3.5x,
// 4 any other platform.
int GetWindowsKind();
// A new, unique file "bat....TMP" in the temporary directory; deleted again unless keep.
AnsiString TempFileName(bool keep);
// A new, empty file "bat...." with the extension ext (".1", ".bat") in the temporary
// directory, created exclusively: its name stays reserved for as long as the file
// exists, and no other file is left behind.
AnsiString NewTempFileWithExt(const AnsiString& ext);
// A new folder parent\prefixXXXX (four hex digits), made by this call alone, so that
// no two callers share one; its path without a trailing backslash.
AnsiString CreateUniqueFolder(const AnsiString& parent, const AnsiString& prefix);
// Deletes the folder with everything below it; false when anything stays.
bool DeleteFolderTree(const AnsiString& dir);
AnsiString GetSystemDir();
AnsiString GetWindowsDir();
// Removes, once per folder and process, the temporary files (~vc*.TMP) a killed
// extraction left in the folder (given with its trailing backslash). One still being
// written is open without sharing and stays.
void RemoveLeftTemporaries(const AnsiString& folder);

// The DOS date-times of the first and last moments a DOS date-time holds.
inline constexpr uint16_t kEarliestDosDate = 0x0021;  // 1 January 1980
inline constexpr uint16_t kLatestDosDate = 0xFF9F;    // 31 December 2107
inline constexpr uint16_t kLatestDosTime = 0xBF7D;    // 23:59:58
// The last-write time of an open file as local time at DOS resolution, moved to the
// nearest time DOS holds when it lies outside 1980 to 2107; false when the system
// refuses.
bool GetFileDate(win::HANDLE handle, rtl::TDateTime& date);

}  // namespace support
