// A registry key and everything below it as REGEDIT4 text (CR LF line ends).
#pragma once
#include <ostream>
#include <string>

namespace win {

// key: a root's name, full or short ("HKLM"), optionally followed by "\" and a path.
// False with nothing written when the key does not exist or cannot be read.
bool ExportRegistryKey(const std::string& key, std::ostream& out);

}  // namespace win
