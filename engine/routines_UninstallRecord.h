// The "Files" sequence of the uninstall record (Files, Files1, Files2, ...), which
// lists the installed files and shortcut files for the uninstaller.
#pragma once
#include <vector>

#include "rtl/strings.h"

namespace engine {

using rtl::AnsiString;

// Adds path as the next File value of the first subkey of the sequence whose count is
// a number and that takes the value, and writes that subkey's new count. False when
// none of the first hundred subkeys takes it.
bool AddToUninstallFiles(const AnsiString& recordKey, const AnsiString& path);
// The paths the sequence lists, subkey by subkey up to the first without a count.
std::vector<AnsiString> UninstallFiles(const AnsiString& recordKey);

}  // namespace engine
