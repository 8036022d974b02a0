/*
 * LoadString answers from fixed string tables keyed by module file name, and the start and stop
 * functions register and unregister each table's module as a built-in module. The name from
 * ModuleFileNameOf is matched exactly, so it must arrive spelled as in the table.
 */
#include "win/string_resources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "win/last_error.h"
#include "win/libraries.h"

namespace win {

namespace {

// The strings of each built-in module, by upper-case file name.
const std::map<std::string, std::map<UINT, std::string>>& Tables() {
  static const std::map<std::string, std::map<UINT, std::string>> tables{
      {"COMDLG32.DLL", {{703, "New Folder"}}},
      {"SHELL32.DLL", {{8977, "Name of the new folder:"}, {9248, "Choose a folder:"}}}};
  return tables;
}

}  // namespace

int LoadString(HMODULE module, UINT id, char* buffer, int size) {
  // Emptying the buffer first means every failure path below leaves an empty string.
  if (buffer && size > 0) buffer[0] = '\0';
  std::string name = ModuleFileNameOf(module);
  if (name.empty()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  auto table = Tables().find(name);
  if (table != Tables().end()) {
    auto it = table->second.find(id);
    if (it != table->second.end() && buffer && size > 0) {
      // Truncates to size - 1 characters to keep room for the terminator: "New Folder" (10) into
      // size 6 copies "New F" and returns 5.
      int n = std::min(static_cast<int>(it->second.size()), size - 1);
      std::memcpy(buffer, it->second.data(), n);
      buffer[n] = '\0';
      return n;
    }
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return 0;
}

void StartStringResources() {
  // Only the names are registered; LoadString reads the strings from Tables() directly.
  for (const auto& [name, strings] : Tables()) RegisterBuiltInModule(name, {});
}

void StopStringResources() {
  for (const auto& [name, strings] : Tables()) UnregisterBuiltInModule(name);
}

}  // namespace win
