// Reading the current machine's registry in tests, through the product's own
// registry class.
#pragma once
#include <string>

#include "support/cmp_TVornRegistry.h"
#include "support/routines_Registry.h"

namespace tests {

inline const std::string kSharedDLLs = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

inline bool KeyExists(const std::string& key, int root = support::hkLocalMachine) {
  support::TvornRegistry* r = support::TvornRegistry::Create();
  support::SetRootKeyIndex(r, root);
  bool exists = r->KeyExistsReadOnly(key);
  r->Free();
  return exists;
}

// The file's count under SharedDLLs; -1 when there is none.
inline int SharedCount(const std::string& path) {
  support::TvornRegistry* r = support::TvornRegistry::Create();
  support::SetRootKeyIndex(r, support::hkLocalMachine);
  int count = r->OpenKey(kSharedDLLs, false) && r->ValueExists(path) ? r->ReadInteger(path) : -1;
  r->Free();
  return count;
}

}  // namespace tests
