// The few Windows system calls the installation needs, as plain routines that
// return texts and raise EAPIRoutines when the system fails.
#pragma once
#include "rtl/exceptions.h"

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
AnsiString GetSystemDir();
AnsiString GetWindowsDir();
// Removes, once per folder and process, the temporary files (~vc*.TMP) a killed
// extraction left in the folder (given with its trailing backslash). One still being
// written is open without sharing and stays.
void RemoveLeftTemporaries(const AnsiString& folder);

}  // namespace support
