// Windows' private profile functions: INI files of the machine read and changed with
// Windows' semantics (win/ini_text.h). A file name without a directory lies in the
// Windows directory. Every change is written to the file at once.
#pragma once
#include "win/types.h"

namespace win {

// section nullptr: the section names; key nullptr: the keys of the section; each
// name ends with a zero and the list with another. Otherwise the value or the
// default (its trailing blanks dropped). Returns the characters copied without the
// final zero; a truncated result returns size - 1 (size - 2 for a list).
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                              char* buffer, DWORD size, const char* fileName);
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName);
// The "key=value" lines of a section, as a zero-separated list.
DWORD GetPrivateProfileSection(const char* section, char* buffer, DWORD size, const char* fileName);
// key nullptr erases the section, value nullptr deletes the key; all three nullptr
// only flushes (nothing is held back here).
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName);

}  // namespace win
