// Windows' last error, kept per thread, and the text of an error code.
#pragma once
#include <string>

#include "win/types.h"

namespace win {

DWORD GetLastError();
void SetLastError(DWORD error);
// "The system cannot find the file specified." and the like; the code for an unknown one.
std::string SysErrorMessage(DWORD error);
// The Windows error for a host errno.
DWORD ErrorFromErrno(int error);

}  // namespace win
