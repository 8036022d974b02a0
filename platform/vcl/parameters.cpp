/*
 * ParamCount and ParamStr split the Windows command line afresh on every call. ParamStr(0) asks
 * for the module's own file name instead of using the command line.
 */
#include "vcl/parameters.h"

#include <string>
#include <vector>

#include "win/processes.h"
#include "win/system_info.h"

namespace vcl {

int ParamCount() {
  size_t count = win::SplitCommandLine(win::GetCommandLine()).size();
  // The first split item is the program itself, so it is not counted; an empty split gives 0.
  return count ? static_cast<int>(count) - 1 : 0;
}

AnsiString ParamStr(int index) {
  if (index == 0) {
    char module[win::MAX_PATH];
    return win::GetModuleFileName(nullptr, module, win::MAX_PATH) ? AnsiString(module) : AnsiString();
  }
  std::vector<std::string> args = win::SplitCommandLine(win::GetCommandLine());
  return index > 0 && static_cast<size_t>(index) < args.size() ? args[index] : AnsiString();
}

}  // namespace vcl
