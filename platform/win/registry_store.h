// The registry's tables in the machine database: one row per key (its parent, the
// name as created, the name folded to upper case in the machine's code page for
// lookups and sorting, the folded path from its root, the rights it grants) and one
// row per value (row order is
// creation order; data appended to a value is kept in pieces after it, so that an
// append costs the same however long the value is). Callers that change rows wrap
// the calls in one DbTransaction.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "win/registry.h"

namespace win::registry {

using KeyId = int64_t;

// A count that moves with each change this process asks of a key or of a value of that
// name (rolled back or not; other names may move it too): a value read before stays
// current while the count holds, unless another process writes it.
uint64_t ChangesOfThisProcess(const std::string& valueName);
// A count that moves with each change this process asks of a key (its creation,
// deletion or rights).
uint64_t KeyChangesOfThisProcess();

// The row of a root handle, or 0 for any other handle.
KeyId RootKeyId(HKEY root);

// The components of a subkey path; false for a path Windows refuses (a leading "\",
// an empty component). An empty path has no components; a trailing "\" is ignored.
bool SplitKeyPath(const std::string& path, std::vector<std::string>& names);

bool KeyRights(KeyId key, REGSAM& rights);  // false when the key no longer exists
void SetKeyRights(KeyId key, REGSAM rights);
bool FindSubKey(KeyId parent, const std::string& name, KeyId& key);
// The key names leads to below base (base itself for no names), and the rights it
// grants, from one query whatever the depth.
bool FindKey(KeyId base, const std::vector<std::string>& names, KeyId& key, REGSAM& rights);
bool FindKey(KeyId base, const std::vector<std::string>& names, KeyId& key);
KeyId AddSubKey(KeyId parent, const std::string& name);
bool HasSubKeys(KeyId key);
// The key, its values and everything below it; subKeys: whether it has any (HasSubKeys).
void DeleteKeyTree(KeyId key, bool subKeys);
bool SubKeyAt(KeyId parent, int64_t index, std::string& name);  // in sorted order
// Every subkey of a key by name, in sorted order, from one query.
std::vector<std::pair<std::string, KeyId>> SubKeysOf(KeyId parent);

struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};
bool FindValue(KeyId key, const std::string& name, Value& value);
// Replaces a value of that name in place (keeping its position), else appends one;
// false when the key is gone.
bool SetValue(KeyId key, const std::string& name, DWORD type, const std::string& data);
// Appends items (each ending in a NUL) to a REG_MULTI_SZ value without rewriting what
// it holds, making the value anew when it is missing or of another type.
void AppendMultiString(KeyId key, const std::string& name, const std::string& items);
bool DeleteValue(KeyId key, const std::string& name);
bool ValueAt(KeyId key, int64_t index, Value& value);  // in creation order
// Hands every value to visit, in creation order, from one query.
void EachValue(KeyId key, const std::function<void(const Value&)>& visit);

struct KeyInfo {
  DWORD subKeys = 0, maxSubKeyLength = 0, values = 0, maxValueNameLength = 0, maxValueLength = 0;
};
// The counts and lengths of a key's subkeys, and of its values when values is set (the
// longest data takes a pass over them).
KeyInfo InfoOf(KeyId key, bool values);

// Registers the tables with the machine database; called from win's start-up.
void RegisterRegistrySchema();

}  // namespace win::registry
