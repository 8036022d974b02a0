/*
 * Extends the VCL registry wrapper with read-only probing of keys, an OpenKey that creates a
 * missing key with full access but otherwise opens it with read and write access only, and a
 * recursive DeleteKeyTree that removes every subkey before its parent.
 */
#include "support/cmp_TVornRegistry.h"

#include <string>
#include <vector>

namespace support {

using namespace win;

bool IsRelativeKey(const AnsiString& key) { return vcl::TRegistry::IsRelative(key); }

VCL_CLASS_IMPLEMENT(TvornRegistry);

HKEY TvornRegistry::GetKeyHandle(const AnsiString& key) { return GetKey(key); }

// Opens without creating and with read access only; the caller closes the handle.
HKEY TvornRegistry::GetKeyHandleReadOnly(const AnsiString& key) { return OpenKeyAccess(key, KEY_READ, false); }

bool TvornRegistry::KeyExistsReadOnly(const AnsiString& key) {
  HKEY handle = GetKeyHandleReadOnly(key);
  if (handle) RegCloseKey(handle);
  return handle != nullptr;
}

bool TvornRegistry::OpenKey(const AnsiString& key, bool canCreate) {
  bool relative = false;
  // Creation applies only to a non-empty path that does not exist yet.
  if (canCreate && !SplitKey(key, relative).empty() && !KeyExistsReadOnly(key))
    return OpenCurrentKey(key, KEY_ALL_ACCESS, true);
  return OpenCurrentKey(key, KEY_READ | KEY_WRITE, false);
}

bool TvornRegistry::DeleteKeyTree(const AnsiString& key) {
  bool relative = false;
  AnsiString path = SplitKey(key, relative);
  if (path.empty()) return false;
  if (HKEY handle = GetKeyHandle(key)) {
    // Child names are gathered before any deletion, since deleting while enumerating by index
    // would shift the remaining indices.
    std::vector<std::string> names;
    DWORD count = 0, maxLength = 0;
    if (RegQueryInfoKey(handle, nullptr, nullptr, nullptr, &count, &maxLength, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
      std::string name(maxLength + 1, '\0');
      for (DWORD i = 0; i < count; ++i) {
        // RegEnumKeyEx overwrites size with the name's length, so it is reset for each child.
        DWORD size = maxLength + 1;
        if (RegEnumKeyEx(handle, i, name.data(), &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
          names.push_back(name.substr(0, size));
      }
    }
    HKEY previous = CurrentKey();
    // The children's names are relative, so the key being deleted becomes the current key for the
    // recursion and is restored afterwards.
    SetCurrentKey(handle);
    for (const std::string& name : names) DeleteKeyTree(name);
    SetCurrentKey(previous);
    RegCloseKey(handle);
  }
  // The key is deleted even when it could not be opened; the result reflects only this final
  // delete.
  return RegDeleteKey(GetBaseKey(relative), path.c_str()) == ERROR_SUCCESS;
}

}  // namespace support
