// The fuzz builds read from memory only and leave the machine's file layer out. The
// class library's streams, string lists and path routines they link still name its
// entry points; reaching one is a fault of the target, so each of them aborts.
#include <cstdlib>

#include "vcl/sysutils_files.h"
#include "win/files.h"

namespace vcl {

win::HANDLE FileOpen(const AnsiString&, uint16_t) { std::abort(); }
win::HANDLE FileCreate(const AnsiString&) { std::abort(); }
void FileClose(win::HANDLE) { std::abort(); }
int FileRead(win::HANDLE, void*, int) { std::abort(); }
int FileWrite(win::HANDLE, const void*, int) { std::abort(); }
int64_t FileSeek(win::HANDLE, int64_t, int) { std::abort(); }
void RaiseLastWin32Error() { std::abort(); }
int LastDelimiter(const AnsiString&, const AnsiString&) { std::abort(); }

}  // namespace vcl

namespace win {

BOOL SetEndOfFile(HANDLE) { std::abort(); }

}  // namespace win
