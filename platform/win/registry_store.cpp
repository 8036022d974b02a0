#include "win/registry_store.h"

#include "rtl/strings.h"
#include "win/machine_db.h"
#include "win/paths.h"

namespace win::registry {

namespace {

std::string Fold(const std::string& name) { return rtl::AnsiUpperCase(name); }

// The rows of a key and everything below it.
const char* const kTree =
    "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL "
    "SELECT k.id FROM registry_keys k JOIN tree ON k.parent = tree.id) ";

}  // namespace

KeyId RootKeyId(HKEY root) {
  uintptr_t value = reinterpret_cast<uintptr_t>(root);
  switch (value) {
    case 0x80000000: case 0x80000001: case 0x80000002:
    case 0x80000003: case 0x80000005: case 0x80000006:
      return static_cast<KeyId>(value - 0x80000000 + 1);
    default:
      return 0;
  }
}

bool SplitKeyPath(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  if (path.empty()) return true;
  if (path[0] == '\\') return false;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = FindSeparator(path, start);
    if (end == start) return false;
    names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

bool KeyRights(KeyId key, REGSAM& rights) {
  DbStatement query("SELECT rights FROM registry_keys WHERE id = ?");
  query.Bind(1, key);
  if (!query.Step()) return false;
  rights = static_cast<REGSAM>(query.Int(0));
  return true;
}

void SetKeyRights(KeyId key, REGSAM rights) {
  DbStatement("UPDATE registry_keys SET rights = ? WHERE id = ?")
      .Bind(1, static_cast<int64_t>(rights)).Bind(2, key).Run();
}

bool FindSubKey(KeyId parent, const std::string& name, KeyId& key) {
  DbStatement query("SELECT id FROM registry_keys WHERE parent = ? AND fold = ?");
  query.Bind(1, parent).Bind(2, Fold(name));
  if (!query.Step()) return false;
  key = query.Int(0);
  return true;
}

KeyId AddSubKey(KeyId parent, const std::string& name) {
  DbStatement insert("INSERT INTO registry_keys(parent, name, fold) VALUES(?, ?, ?) RETURNING id");
  insert.Bind(1, parent).Bind(2, name).Bind(3, Fold(name));
  insert.Step();
  KeyId id = insert.Int(0);
  insert.Run();
  return id;
}

bool HasSubKeys(KeyId key) {
  DbStatement query("SELECT 1 FROM registry_keys WHERE parent = ? LIMIT 1");
  query.Bind(1, key);
  return query.Step();
}

void DeleteKeyTree(KeyId key) {
  DbStatement((std::string(kTree) + "DELETE FROM registry_values WHERE key_id IN tree").c_str())
      .Bind(1, key).Run();
  DbStatement((std::string(kTree) + "DELETE FROM registry_keys WHERE id IN tree").c_str())
      .Bind(1, key).Run();
}

bool SubKeyAt(KeyId parent, int64_t index, std::string& name) {
  DbStatement query("SELECT name FROM registry_keys WHERE parent = ? ORDER BY fold LIMIT 1 OFFSET ?");
  query.Bind(1, parent).Bind(2, index);
  if (!query.Step()) return false;
  name = query.Text(0);
  return true;
}

std::vector<std::pair<std::string, KeyId>> SubKeysOf(KeyId parent) {
  std::vector<std::pair<std::string, KeyId>> keys;
  DbStatement query("SELECT name, id FROM registry_keys WHERE parent = ? ORDER BY fold");
  query.Bind(1, parent);
  while (query.Step()) keys.emplace_back(query.Text(0), query.Int(1));
  return keys;
}

bool FindValue(KeyId key, const std::string& name, Value& value) {
  DbStatement query("SELECT name, type, data FROM registry_values WHERE key_id = ? AND fold = ?");
  query.Bind(1, key).Bind(2, Fold(name));
  if (!query.Step()) return false;
  value = {query.Text(0), static_cast<DWORD>(query.Int(1)), query.Text(2)};
  return true;
}

void SetValue(KeyId key, const std::string& name, DWORD type, const std::string& data) {
  DbStatement update("UPDATE registry_values SET type = ?, data = ? WHERE key_id = ? AND fold = ?");
  update.Bind(1, int64_t{type}).BindBlob(2, data.data(), data.size()).Bind(3, key).Bind(4, Fold(name));
  update.Run();
  if (update.Changes() > 0) return;
  DbStatement("INSERT INTO registry_values(key_id, name, fold, type, data) VALUES(?, ?, ?, ?, ?)")
      .Bind(1, key).Bind(2, name).Bind(3, Fold(name)).Bind(4, int64_t{type})
      .BindBlob(5, data.data(), data.size()).Run();
}

bool DeleteValue(KeyId key, const std::string& name) {
  DbStatement remove("DELETE FROM registry_values WHERE key_id = ? AND fold = ?");
  remove.Bind(1, key).Bind(2, Fold(name)).Run();
  return remove.Changes() > 0;
}

bool ValueAt(KeyId key, int64_t index, Value& value) {
  DbStatement query(
      "SELECT name, type, data FROM registry_values WHERE key_id = ? ORDER BY id LIMIT 1 OFFSET ?");
  query.Bind(1, key).Bind(2, index);
  if (!query.Step()) return false;
  value = {query.Text(0), static_cast<DWORD>(query.Int(1)), query.Text(2)};
  return true;
}

std::vector<Value> ValuesOf(KeyId key) {
  std::vector<Value> values;
  DbStatement query("SELECT name, type, data FROM registry_values WHERE key_id = ? ORDER BY id");
  query.Bind(1, key);
  while (query.Step()) values.push_back({query.Text(0), static_cast<DWORD>(query.Int(1)), query.Text(2)});
  return values;
}

KeyInfo InfoOf(KeyId key) {
  KeyInfo info;
  DbStatement keys(
      "SELECT COUNT(*), IFNULL(MAX(LENGTH(CAST(name AS BLOB))), 0) FROM registry_keys WHERE parent = ?");
  keys.Bind(1, key);
  keys.Step();
  info.subKeys = static_cast<DWORD>(keys.Int(0));
  info.maxSubKeyLength = static_cast<DWORD>(keys.Int(1));
  DbStatement values(
      "SELECT COUNT(*), IFNULL(MAX(LENGTH(CAST(name AS BLOB))), 0), IFNULL(MAX(LENGTH(data)), 0) "
      "FROM registry_values WHERE key_id = ?");
  values.Bind(1, key);
  values.Step();
  info.values = static_cast<DWORD>(values.Int(0));
  info.maxValueNameLength = static_cast<DWORD>(values.Int(1));
  info.maxValueLength = static_cast<DWORD>(values.Int(2));
  return info;
}

void RegisterRegistrySchema() {
  win::RegisterSchema(
      "registry",
      {"CREATE TABLE registry_keys("
       "id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL, fold TEXT NOT NULL, "
       "rights INTEGER NOT NULL DEFAULT 983103, UNIQUE(parent, fold));"
       "CREATE TABLE registry_values("
       "id INTEGER PRIMARY KEY, key_id INTEGER NOT NULL, name TEXT NOT NULL, fold TEXT NOT NULL, "
       "type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key_id, fold));"
       "INSERT INTO registry_keys(id, parent, name, fold) VALUES"
       "(1, 0, 'HKEY_CLASSES_ROOT', 'HKEY_CLASSES_ROOT'),"
       "(2, 0, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),"
       "(3, 0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),"
       "(4, 0, 'HKEY_USERS', 'HKEY_USERS'),"
       "(6, 0, 'HKEY_CURRENT_CONFIG', 'HKEY_CURRENT_CONFIG'),"
       "(7, 0, 'HKEY_DYN_DATA', 'HKEY_DYN_DATA');"});
}

}  // namespace win::registry
