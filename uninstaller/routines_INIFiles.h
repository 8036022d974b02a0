// The uninstaller's own INI-file routine: scheduling a file's deletion at the next
// restart of Windows.
#pragma once
#include "rtl/exceptions.h"

namespace uninstaller {

using rtl::AnsiString;

// On the Windows 95 family a "Nul=" line with the file's short path directly below
// the [RENAME] header of WININIT.INI (made when missing; a failed save is ignored);
// elsewhere MoveFileEx with delay-until-reboot (its result is ignored).
void DeleteFileAtReboot(const AnsiString& path);

}  // namespace uninstaller
