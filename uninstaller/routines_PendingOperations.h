// What Windows does to files at its next start: the lines of WININIT.INI's [rename]
// section on the 95 family, and the pending file operations that MoveFileEx records
// with delay-until-reboot elsewhere.
#pragma once
#include <vector>

#include "rtl/exceptions.h"

namespace uninstaller {

using rtl::AnsiString;

// One operation: Source moved to Target, or deleted when Target is empty; the paths
// as written there, without the NT prefixes.
struct TPendingOperation {
  AnsiString Source, Target;
};

// WININIT.INI's renames and deletions ("NUL" as the target), in their order.
std::vector<TPendingOperation> WininitOperations();
// The pending file operations, in their order.
std::vector<TPendingOperation> PendingFileOperations();
// The sources and targets of the moves of both.
std::vector<AnsiString> PendingRenamePaths();

}  // namespace uninstaller
