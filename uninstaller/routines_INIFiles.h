// The uninstaller's own INI-file routines: removing entries from an INI file, and
// scheduling a file's or a directory's deletion at the next restart of Windows.
#pragma once
#include <vector>

#include "rtl/exceptions.h"

namespace uninstaller {

using rtl::AnsiString;

// On the Windows 95 family a "Nul=" line with the file's short path directly below
// the [RENAME] header of WININIT.INI (made when missing), the file replaced whole,
// unless the section holds that line already; elsewhere MoveFileEx with
// delay-until-reboot, unless that deletion is recorded already. False when WININIT.INI cannot be
// saved (it stays as it was) or MoveFileEx fails.
bool DeleteFileAtReboot(const AnsiString& path);
// The same for an empty directory, scheduled after every deletion scheduled before it:
// its "Nul=" line goes at the end of WININIT.INI's [RENAME] section, since Windows
// works through the section from the top.
bool RemoveDirectoryAtReboot(const AnsiString& path);

// The entries of one section that are to go.
struct TIniSectionEntries {
  AnsiString Section;
  std::vector<AnsiString> Names;
};

// Deletes from the INI file the lines of the entries whose name equals one of its
// section's names (both without regard to case), in every section of that name; a
// section left without a line but blank ones goes with its header. Every other byte
// of the file stays as it was; the file is replaced whole, and only when a line went.
// Raises EWriteError when it cannot be, leaving the file as it was.
void RemoveIniFileEntries(const AnsiString& fileName, const std::vector<TIniSectionEntries>& sections);

}  // namespace uninstaller
