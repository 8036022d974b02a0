// The folders the loader makes below the machine's temporary folder for its copy of
// the installation program. A run that was killed leaves its folder; a later run
// removes it once nothing needs it any more: no loader still fills it (a live one
// holds its marker open without sharing), no process uses a file in it, and no
// RunOnce value and no install record names a file in it (a restart still pending
// runs from there).
#pragma once
#include "rtl/strings.h"

namespace engine {

using rtl::AnsiString;

// The prefix of the loader's folder names in the temporary folder.
inline constexpr const char* kLoaderFolderPrefix = "TLD";

// Removes dir when the loader made it and nothing needs it; true when it went.
bool RemoveLeftCopy(const AnsiString& dir);
// RemoveLeftCopy for each of the loader's folders in the temporary folder.
void RemoveLeftCopies();

}  // namespace engine
