#include "support/cmp_TVornRegistry.h"

#include <string>
#include <vector>

namespace support {

using namespace win;

bool IsRelativeKey(const AnsiString& key) { return key.empty() || key[0] != '\\'; }

VCL_CLASS_IMPLEMENT(TvornRegistry);

HKEY TvornRegistry::OpenHandle(const AnsiString& key, REGSAM access) {
  bool relative = false;
  AnsiString path = SplitKey(key, relative);
  HKEY result = nullptr;
  RegOpenKeyEx(GetBaseKey(relative), path.c_str(), 0, access, &result);
  return result;
}

HKEY TvornRegistry::GetKeyHandle(const AnsiString& key) { return OpenHandle(key, KEY_ALL_ACCESS); }

HKEY TvornRegistry::GetKeyHandleReadOnly(const AnsiString& key) { return OpenHandle(key, KEY_READ); }

bool TvornRegistry::KeyExistsReadOnly(const AnsiString& key) {
  HKEY handle = GetKeyHandleReadOnly(key);
  if (handle) RegCloseKey(handle);
  return handle != nullptr;
}

bool TvornRegistry::OpenKey(const AnsiString& key, bool canCreate) {
  bool relative = false;
  AnsiString path = SplitKey(key, relative);
  HKEY opened = nullptr;
  LONG result;
  if (!canCreate || path.empty() || KeyExistsReadOnly(key))
    result = RegOpenKeyEx(GetBaseKey(relative), path.c_str(), 0, KEY_READ | KEY_WRITE, &opened);
  else
    result = RegCreateKeyEx(GetBaseKey(relative), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &opened, nullptr);
  if (result != ERROR_SUCCESS) return false;
  if (CurrentKey() && relative) path = CurrentPath() + "\\" + path;
  ChangeKey(opened, path);
  return true;
}

bool TvornRegistry::DeleteKeyTree(const AnsiString& key) {
  bool relative = false;
  AnsiString path = SplitKey(key, relative);
  if (path.empty()) return false;
  if (HKEY handle = GetKeyHandle(key)) {
    std::vector<std::string> names;
    DWORD count = 0, maxLength = 0;
    if (RegQueryInfoKey(handle, nullptr, nullptr, nullptr, &count, &maxLength, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
      std::string name(maxLength + 1, '\0');
      for (DWORD i = 0; i < count; ++i) {
        DWORD size = maxLength + 1;
        if (RegEnumKeyEx(handle, i, name.data(), &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
          names.push_back(name.substr(0, size));
      }
    }
    HKEY previous = CurrentKey();
    SetCurrentKey(handle);
    for (const std::string& name : names) DeleteKeyTree(name);
    SetCurrentKey(previous);
    RegCloseKey(handle);
  }
  return RegDeleteKey(GetBaseKey(relative), path.c_str()) == ERROR_SUCCESS;
}

}  // namespace support
