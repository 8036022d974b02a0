#include "win/registry_store.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <limits>

#include "rtl/strings.h"
#include "win/machine_db.h"
#include "win/paths.h"

namespace win::registry {

namespace {

std::string Fold(const std::string& name) { return rtl::AnsiUpperCase(name); }

// A key's path is the folds of its root's name and of every name below it, each
// after a NUL: no name holds one, so that no two paths run together (a backslash
// may be the trail byte of a double-byte character).
const char* const kPathBelow = "CAST((SELECT path FROM registry_keys WHERE id = ?1) || X'00' || ?2 AS BLOB)";

// This process's changes: of keys, and of values by a hash of their folded name.
constexpr size_t kValueNameBuckets = 64;
std::atomic<uint64_t> keyChanges{0};
std::atomic<uint64_t> valueChanges[kValueNameBuckets];

std::atomic<uint64_t>& ValueChangesOf(const std::string& fold) {
  return valueChanges[std::hash<std::string>{}(fold) % kValueNameBuckets];
}
void NoteChange() { keyChanges.fetch_add(1, std::memory_order_relaxed); }
void NoteChange(const std::string& name) { ValueChangesOf(Fold(name)).fetch_add(1, std::memory_order_relaxed); }

// The rows of a key and everything below it.
const char* const kTree =
    "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL "
    "SELECT k.id FROM registry_keys k JOIN tree ON k.parent = tree.id) ";

// A query of values with the columns Whole reads: name, type, data, whether pieces
// follow the data, the row's id. Only a REG_MULTI_SZ value has pieces (appended
// items), so that no other value's row costs a look for them.
std::string ValueQuery(const char* rest) {
  return std::string("SELECT name, type, data, CASE WHEN type = 7 THEN EXISTS(SELECT 1 FROM registry_value_pieces p "
                     "WHERE p.value_id = registry_values.id) ELSE 0 END, id FROM registry_values ") + rest;
}

// The value of a row of ValueQuery, its appended pieces joined on.
Value Whole(const DbStatement& row) {
  Value value{row.Text(0), static_cast<DWORD>(row.Int(1)), row.Text(2)};
  if (row.Int(3)) {
    DbStatement pieces("SELECT data FROM registry_value_pieces WHERE value_id = ? ORDER BY id");
    pieces.Bind(1, row.Int(4));
    while (pieces.Step()) value.data += pieces.Text(0);
  }
  return value;
}

// Where this thread's last enumeration call on a key stopped: the call for the next
// index goes on after that row instead of counting past every row before it, when
// the database is unchanged since.
template <class SortKey>
struct Position {
  KeyId key = 0;
  int64_t index = -1;
  SortKey after{};  // the sort column of the row at index
  DbStamp stamp;

  bool Precedes(KeyId k, int64_t i) const { return index >= 0 && key == k && index + 1 == i; }
  // Whether the read just made saw the database as the last call did.
  bool Unchanged() const { return MachineDbStamp() == stamp; }
  // The answer of a call whose query found the row read returns the sort column of.
  template <class Read>
  bool Answer(bool found, KeyId k, int64_t i, Read read) {
    index = -1;
    if (!found) return false;
    after = read();
    key = k;
    index = i;
    stamp = MachineDbStamp();
    return true;
  }
};

// Few values have pieces (appended lists): none at all spares the look for a value's.
bool AnyPieces() { return DbStatement("SELECT 1 FROM registry_value_pieces LIMIT 1").Step(); }

void DeletePieces(KeyId key, const std::string& name) {
  DbStatement(
      "DELETE FROM registry_value_pieces WHERE value_id = "
      "(SELECT id FROM registry_values WHERE key_id = ? AND fold = ?)")
      .Bind(1, key).Bind(2, Fold(name)).Run();
}

}  // namespace

uint64_t ChangesOfThisProcess(const std::string& valueName) {
  return keyChanges.load(std::memory_order_relaxed) + ValueChangesOf(Fold(valueName)).load(std::memory_order_relaxed);
}

uint64_t KeyChangesOfThisProcess() { return keyChanges.load(std::memory_order_relaxed); }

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
  NoteChange();
  DbStatement("UPDATE registry_keys SET rights = ? WHERE id = ?")
      .Bind(1, static_cast<int64_t>(rights)).Bind(2, key).Run();
}

bool FindKey(KeyId base, const std::vector<std::string>& names, KeyId& key, REGSAM& rights) {
  if (names.empty()) {
    key = base;
    return KeyRights(base, rights);
  }
  std::string below;  // folded whole: the zeros between the names fold to themselves
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) below += '\0';
    below += names[i];
  }
  below = Fold(below);
  // Inside one transaction the answer holds until this process changes a key: a key
  // tested for and then opened (or opened twice) is looked up once.
  struct Answer {
    uint64_t serial = 0, changes = 0;
    KeyId base = 0;
    std::string below;
    bool found = false;
    KeyId key = 0;
    REGSAM rights = 0;
  };
  thread_local Answer last;
  const bool inTransaction = !sqlite3_get_autocommit(MachineDb());
  const uint64_t serial = TransactionSerial(), changes = keyChanges.load(std::memory_order_relaxed);
  if (inTransaction && last.serial == serial && last.changes == changes && last.base == base && last.below == below) {
    key = last.key;
    rights = last.rights;
    return last.found;
  }
  static const std::string sql = std::string("SELECT id, rights FROM registry_keys WHERE path = ") + kPathBelow;
  DbStatement query(sql.c_str());
  query.Bind(1, base).BindBlob(2, below.data(), below.size());
  const bool found = query.Step();
  if (found) {
    key = query.Int(0);
    rights = static_cast<REGSAM>(query.Int(1));
  }
  if (inTransaction) last = {serial, changes, base, std::move(below), found, found ? key : 0, found ? rights : 0};
  return found;
}

bool FindKey(KeyId base, const std::vector<std::string>& names, KeyId& key) {
  REGSAM rights = 0;
  return FindKey(base, names, key, rights);
}

bool FindSubKey(KeyId parent, const std::string& name, KeyId& key) {
  DbStatement query("SELECT id FROM registry_keys WHERE parent = ? AND fold = ?");
  query.Bind(1, parent).Bind(2, Fold(name));
  if (!query.Step()) return false;
  key = query.Int(0);
  return true;
}

KeyId AddSubKey(KeyId parent, const std::string& name) {
  NoteChange();
  static const std::string sql =
      std::string("INSERT INTO registry_keys(parent, fold, name, path) VALUES(?1, ?2, ?3, ") + kPathBelow +
      ") RETURNING id";
  DbStatement insert(sql.c_str());
  insert.Bind(1, parent).Bind(2, Fold(name)).Bind(3, name);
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

void DeleteKeyTree(KeyId key, bool subKeys) {
  NoteChange();
  // The rows of a key without subkeys are found without the walk of a tree, which costs
  // temporary tables of its own.
  const std::string with = subKeys ? kTree : "", ofKeys = subKeys ? " IN tree" : " = ?1";
  if (AnyPieces())
    DbStatement((with + "DELETE FROM registry_value_pieces WHERE value_id IN "
                        "(SELECT id FROM registry_values WHERE key_id" + ofKeys + ")").c_str())
        .Bind(1, key).Run();
  DbStatement((with + "DELETE FROM registry_values WHERE key_id" + ofKeys).c_str()).Bind(1, key).Run();
  DbStatement((with + "DELETE FROM registry_keys WHERE id" + ofKeys).c_str()).Bind(1, key).Run();
}

bool SubKeyAt(KeyId parent, int64_t index, std::string& name) {
  thread_local Position<std::string> last;
  auto read = [&](const DbStatement& row) {
    name = row.Text(0);
    return row.Text(1);
  };
  if (last.Precedes(parent, index)) {
    DbStatement next("SELECT name, fold FROM registry_keys WHERE parent = ? AND fold > ? ORDER BY fold LIMIT 1");
    const bool found = next.Bind(1, parent).Bind(2, last.after).Step();
    if (last.Unchanged()) return last.Answer(found, parent, index, [&] { return read(next); });
  }
  DbStatement query("SELECT name, fold FROM registry_keys WHERE parent = ? ORDER BY fold LIMIT 1 OFFSET ?");
  const bool found = query.Bind(1, parent).Bind(2, index).Step();
  return last.Answer(found, parent, index, [&] { return read(query); });
}

std::vector<std::pair<std::string, KeyId>> SubKeysOf(KeyId parent) {
  std::vector<std::pair<std::string, KeyId>> keys;
  DbStatement query("SELECT name, id FROM registry_keys WHERE parent = ? ORDER BY fold");
  query.Bind(1, parent);
  while (query.Step()) keys.emplace_back(query.Text(0), query.Int(1));
  return keys;
}

bool FindValue(KeyId key, const std::string& name, Value& value) {
  static const std::string sql = ValueQuery("WHERE key_id = ? AND fold = ?");
  DbStatement query(sql.c_str());
  query.Bind(1, key).Bind(2, Fold(name));
  if (!query.Step()) return false;
  value = Whole(query);
  return true;
}

bool SetValue(KeyId key, const std::string& name, DWORD type, const std::string& data) {
  NoteChange(name);
  // One statement: a value of that name keeps its row (its position), a new one is
  // appended, and nothing is written once the key is gone.
  DbStatement upsert(
      "INSERT INTO registry_values(key_id, name, fold, type, data) "
      "SELECT ?1, ?2, ?3, ?4, ?5 WHERE EXISTS(SELECT 1 FROM registry_keys WHERE id = ?1) "
      "ON CONFLICT(key_id, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
  upsert.Bind(1, key).Bind(2, name).Bind(3, Fold(name)).Bind(4, int64_t{type}).BindBlob(5, data.data(), data.size());
  upsert.Run();
  if (upsert.Changes() == 0) return false;
  if (AnyPieces()) DeletePieces(key, name);  // a replaced list's appended items go with it
  return true;
}

void AppendMultiString(KeyId key, const std::string& name, const std::string& items) {
  NoteChange(name);
  DbStatement query(
      "SELECT v.id, v.type, substr(v.data, -1) = X'00', p.id, substr(p.data, -1) = X'00' "
      "FROM registry_values v LEFT JOIN registry_value_pieces p "
      "ON p.id = (SELECT MAX(id) FROM registry_value_pieces WHERE value_id = v.id) "
      "WHERE v.key_id = ? AND v.fold = ?");
  query.Bind(1, key).Bind(2, Fold(name));
  if (!query.Step() || query.Int(1) != REG_MULTI_SZ) {
    SetValue(key, name, REG_MULTI_SZ, items + '\0');
    return;
  }
  const int64_t valueId = query.Int(0);
  const bool hasPieces = !query.IsNull(3);
  const int64_t lastPiece = hasPieces ? query.Int(3) : 0;
  // The list's terminator goes from the end, wherever the end is kept.
  const bool terminated = hasPieces ? query.Int(4) != 0 : query.Int(2) != 0;
  query.Reset();
  if (terminated) {
    if (hasPieces)
      DbStatement("UPDATE registry_value_pieces SET data = substr(data, 1, length(data) - 1) WHERE id = ?")
          .Bind(1, lastPiece).Run();
    else
      DbStatement("UPDATE registry_values SET data = substr(data, 1, length(data) - 1) WHERE id = ?")
          .Bind(1, valueId).Run();
  }
  const std::string piece = items + '\0';
  DbStatement("INSERT INTO registry_value_pieces(value_id, data) VALUES(?, ?)")
      .Bind(1, valueId).BindBlob(2, piece.data(), piece.size()).Run();
}

bool DeleteValue(KeyId key, const std::string& name) {
  NoteChange(name);
  if (AnyPieces()) DeletePieces(key, name);
  DbStatement remove("DELETE FROM registry_values WHERE key_id = ? AND fold = ?");
  remove.Bind(1, key).Bind(2, Fold(name)).Run();
  return remove.Changes() > 0;
}

bool ValueAt(KeyId key, int64_t index, Value& value) {
  thread_local Position<int64_t> last;
  // The rows after the one last answered, read with it inside a write transaction (up
  // to 64 of them and 64 KB of data): they answer the next calls while the stamp holds.
  thread_local std::deque<std::pair<Value, int64_t>> ahead;
  constexpr size_t kAheadBytes = 64 << 10;
  const bool writing = InWriteTransaction();
  const int64_t rows = writing ? 64 : 1;
  // Answers from a query of rows rows, keeping those after the first.
  auto answer = [&](DbStatement& query, bool found) {
    ahead.clear();
    return last.Answer(found, key, index, [&] {
      value = Whole(query);
      const int64_t id = query.Int(4);
      for (size_t bytes = value.data.size(); query.Step();) {
        Value next = Whole(query);
        if ((bytes += next.data.size()) > kAheadBytes) break;  // the next call reads it
        ahead.emplace_back(std::move(next), query.Int(4));
      }
      return id;
    });
  };
  const bool following = last.Precedes(key, index);
  if (following && writing && !ahead.empty() && last.Unchanged()) {
    value = std::move(ahead.front().first);
    const int64_t id = ahead.front().second;
    ahead.pop_front();
    return last.Answer(true, key, index, [id] { return id; });
  }
  // The first row and the one after the last answered come from one statement: the first
  // is the one after the least id there can be.
  if (following || index == 0) {
    static const std::string nextSql = ValueQuery("WHERE key_id = ? AND id > ? ORDER BY id LIMIT ?");
    DbStatement next(nextSql.c_str());
    const int64_t after = following ? last.after : std::numeric_limits<int64_t>::min();
    const bool found = next.Bind(1, key).Bind(2, after).Bind(3, rows).Step();
    if (!following || last.Unchanged()) return answer(next, found);
  }
  static const std::string sql = ValueQuery("WHERE key_id = ? ORDER BY id LIMIT ? OFFSET ?");
  DbStatement query(sql.c_str());
  const bool found = query.Bind(1, key).Bind(2, rows).Bind(3, index).Step();
  return answer(query, found);
}

void EachValue(KeyId key, const std::function<void(const Value&)>& visit) {
  static const std::string sql = ValueQuery("WHERE key_id = ? ORDER BY id");
  DbStatement query(sql.c_str());
  query.Bind(1, key);
  while (query.Step()) visit(Whole(query));
}

KeyInfo InfoOf(KeyId key, bool values) {
  KeyInfo info;
  DbStatement keys(
      "SELECT COUNT(*), IFNULL(MAX(LENGTH(CAST(name AS BLOB))), 0) FROM registry_keys WHERE parent = ?");
  keys.Bind(1, key);
  keys.Step();
  info.subKeys = static_cast<DWORD>(keys.Int(0));
  info.maxSubKeyLength = static_cast<DWORD>(keys.Int(1));
  if (!values) return info;
  // The longest data among the rows alone (a blob's length is read without its bytes),
  // and among values with pieces, found from the pieces (few: appended lists only).
  DbStatement rows(
      "SELECT COUNT(*), IFNULL(MAX(LENGTH(CAST(name AS BLOB))), 0), IFNULL(MAX(LENGTH(data)), 0) "
      "FROM registry_values WHERE key_id = ?");
  rows.Bind(1, key);
  rows.Step();
  info.values = static_cast<DWORD>(rows.Int(0));
  info.maxValueNameLength = static_cast<DWORD>(rows.Int(1));
  info.maxValueLength = static_cast<DWORD>(rows.Int(2));
  DbStatement pieced(
      "SELECT IFNULL(MAX(total), 0) FROM (SELECT LENGTH(v.data) + SUM(LENGTH(p.data)) AS total "
      "FROM registry_value_pieces p CROSS JOIN registry_values v ON v.id = p.value_id "
      "WHERE v.key_id = ? GROUP BY p.value_id)");
  pieced.Bind(1, key);
  pieced.Step();
  info.maxValueLength = std::max(info.maxValueLength, static_cast<DWORD>(pieced.Int(0)));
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
       "(7, 0, 'HKEY_DYN_DATA', 'HKEY_DYN_DATA');",
       // Data appended to a value after its row: the value's data continues with its
       // pieces in row order.
       "CREATE TABLE registry_value_pieces("
       "id INTEGER PRIMARY KEY, value_id INTEGER NOT NULL, data BLOB NOT NULL);"
       "CREATE INDEX registry_value_pieces_value ON registry_value_pieces(value_id, id);",
       // A key's values in creation order, without sorting them.
       "CREATE INDEX registry_values_order ON registry_values(key_id, id);",
       // A key found by its whole path in one lookup.
       "ALTER TABLE registry_keys ADD COLUMN path BLOB;"
       "WITH RECURSIVE walk(id, path) AS (SELECT id, CAST(fold AS BLOB) FROM registry_keys WHERE parent = 0 "
       "UNION ALL SELECT k.id, CAST(walk.path || X'00' || k.fold AS BLOB) FROM registry_keys k "
       "JOIN walk ON k.parent = walk.id) "
       "UPDATE registry_keys SET path = walk.path FROM walk WHERE walk.id = registry_keys.id;"
       "CREATE UNIQUE INDEX registry_keys_path ON registry_keys(path);"});
}

}  // namespace win::registry
