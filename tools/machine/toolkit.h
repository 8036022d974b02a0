// The toolkit on the emulated machine, as its maker's development machine has it:
// the folder C:\Tamberly with the toolkit's marker file, the loader program that
// build mode copies as setup.exe, and the uninstaller and help launcher that an
// installation definition installs from there; and the development environment's
// registry values (its library search path naming that folder, its root folder)
// through which build mode finds the folder.
#pragma once
#include <string>

namespace machine_tool {

inline constexpr const char* kToolkitDirectory = "C:\\Tamberly";

// Installs the toolkit into the current machine, replacing an earlier copy. Raises
// rtl::Exception naming what could not be copied or written.
void InstallToolkit();

}  // namespace machine_tool
