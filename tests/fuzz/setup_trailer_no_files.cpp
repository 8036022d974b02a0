// The fuzz build decodes trailers from memory only: reading one from a file is never
// called there, so the machine's file layer is left out of it.
#include "vcl/sysutils_files.h"

namespace vcl {

win::HANDLE FileOpen(const AnsiString&, uint16_t) { return win::INVALID_HANDLE_VALUE; }
void FileClose(win::HANDLE) {}
int FileRead(win::HANDLE, void*, int) { return -1; }
int64_t FileSeek(win::HANDLE, int64_t, int) { return -1; }

}  // namespace vcl
