// The running system's font table. AddFontResource adds the fonts of a font file
// (TrueType, OpenType, a TrueType collection or a .FON executable) and returns how
// many it added: 1 for a file it recognises, 0 with the last error set otherwise.
// The table lives as long as the process, as Windows keeps it until the next start.
#pragma once
#include <string>
#include <vector>

#include "win/types.h"

namespace win {

int AddFontResource(const char* fileName);
BOOL RemoveFontResource(const char* fileName);
// The paths added and not removed, in the order they were added.
std::vector<std::string> LoadedFontResources();

}  // namespace win
