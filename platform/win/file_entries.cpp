#include "win/file_entries.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <mutex>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "rtl/codepage.h"
#include "rtl/settings.h"
#include "rtl/strings.h"
#include "win/folder_listings.h"
#include "win/machine_db.h"
#include "win/path_ranges.h"

namespace win {

namespace {

bool IsShortNameChar(unsigned char c) {
  if (c >= 128 || std::isalnum(c)) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

// A double-byte character of the ANSI code page is one character of a short name.
size_t CharSize(const std::string& s, size_t i) {
  return rtl::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// The first characters of s that fit in n bytes, never half a double-byte one.
std::string WholeChars(const std::string& s, size_t n) {
  size_t end = 0;
  while (end < s.size() && end + CharSize(s, end) <= n) end += CharSize(s, end);
  return s.substr(0, end);
}

std::string AnsiName(const std::string& hostName) { return rtl::FromUtf8(hostName, rtl::GetACP()); }

// Windows' basis of an alias: blanks and all dots but the last dropped, characters
// a short name cannot hold turned into "_", upper case, 6 + 3 characters.
void AliasBasis(const std::string& longName, std::string& base, std::string& ext) {
  std::string upper = rtl::AnsiUpperCase(longName);
  size_t dot = upper.find_last_of('.');
  if (dot == 0) dot = std::string::npos;  // a leading dot starts no extension
  auto clean = [](const std::string& part, size_t limit) {
    std::string out;
    for (size_t i = 0; i < part.size(); i += CharSize(part, i)) {
      if (CharSize(part, i) == 2) {
        if (out.size() + 2 > limit) break;
        out += part.substr(i, 2);
        continue;
      }
      unsigned char c = static_cast<unsigned char>(part[i]);
      if (out.size() >= limit) break;
      if (c == ' ' || c == '.') continue;
      out += IsShortNameChar(c) ? static_cast<char>(c) : '_';
    }
    return out;
  };
  base = clean(upper.substr(0, dot), 6);
  ext = dot == std::string::npos ? "" : clean(upper.substr(dot + 1), 3);
  if (base.empty()) base = '_';
}

// Where the "~n" of a generated alias starts in its part before the extension (n a
// number without leading zero), npos when there is none. A trail byte "~" cannot follow
// that tail's digits, so the last "~" is the one.
size_t AliasTail(const std::string& stem) {
  const size_t tilde = stem.find_last_of('~');
  if (tilde == std::string::npos || tilde + 1 == stem.size() || stem[tilde + 1] == '0') return std::string::npos;
  for (size_t i = tilde + 1; i < stem.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(stem[i]))) return std::string::npos;
  return tilde;
}

// The generated alias of a basis with the number n.
std::string GeneratedAlias(const std::string& base, const std::string& ext, int n) {
  const std::string tail = '~' + std::to_string(n);
  return WholeChars(base, 8 - tail.size()) + tail + (ext.empty() ? "" : "." + ext);
}

// The first generated alias of the basis from the number next on that is not taken;
// next moves past it.
template <class Taken>
std::string FirstFreeAlias(const std::string& base, const std::string& ext, int& next, Taken taken) {
  for (;; ++next) {
    std::string alias = GeneratedAlias(base, ext, next);
    if (!taken(alias)) {
      ++next;
      return alias;
    }
  }
}

// Where this process goes on looking for a free alias of a basis in a directory:
// every generated alias below it was taken when last looked at. Lowered when this
// process frees one; another process's aliases are found taken when tried.
std::mutex hintsMutex;
std::map<std::pair<std::string, std::string>, int, PathKeyOrder> aliasHints;  // (host dir, base.ext) -> number

// A generated alias is taken by an entry's alias or by an entry's own name. caughtDir:
// hostDir's status, read once the folder changes were caught (CatchFolderChanges), or null.
bool AliasTaken(const std::string& hostDir, const std::string& alias, const struct stat* caughtDir) {
  DbStatement q("SELECT 1 FROM file_entries WHERE dir = ? AND short_name = ?");
  q.Bind(1, hostDir).Bind(2, alias);
  std::string name;
  return q.Step() || FindFoldedEntry(hostDir, alias, name, caughtDir, caughtDir != nullptr);
}

std::string NewAlias(const std::string& hostDir, const std::string& hostName, const struct stat* caughtDir = nullptr) {
  const std::string ansi = AnsiName(hostName);
  // A valid short name is its own alias: nothing to look up.
  if (IsValidShortName(ansi)) return rtl::AnsiUpperCase(ansi);
  std::string base, ext;
  AliasBasis(ansi, base, ext);
  std::lock_guard<std::mutex> lock(hintsMutex);
  auto hint = aliasHints.try_emplace({hostDir, base + '.' + ext}, 1).first;
  return FirstFreeAlias(base, ext, hint->second,
                        [&](const std::string& alias) { return AliasTaken(hostDir, alias, caughtDir); });
}

// Notes that the entry's alias is free again, should it be a generated one.
void AliasFreed(const std::string& hostDir, const std::string& hostName, const std::string& alias) {
  const size_t tilde = alias.find_last_of('~');
  if (tilde == std::string::npos || IsValidShortName(AnsiName(hostName))) return;
  std::string base, ext;
  AliasBasis(AnsiName(hostName), base, ext);
  std::lock_guard<std::mutex> lock(hintsMutex);
  auto hint = aliasHints.find({hostDir, base + '.' + ext});
  if (hint != aliasHints.end()) hint->second = std::min(hint->second, std::atoi(alias.c_str() + tilde + 1));
}

// Notes the rows a statement ... RETURNING dir, name, short_name removed.
void AliasesFreed(DbStatement& removed) {
  while (removed.Step()) AliasFreed(removed.Text(0), removed.Text(1), removed.Text(2));
}

// Forgets the hints of the directory path and those below it, gone or moved.
void ForgetHintsAt(const std::string& path) {
  std::lock_guard<std::mutex> lock(hintsMutex);
  if (aliasHints.empty()) return;
  EraseAtAndBelow(
      aliasHints, path, [](const auto& hint) -> const std::string& { return hint.first.first; },
      [](auto it) { return aliasHints.erase(it); });
}

bool StoredAlias(const std::string& hostDir, const std::string& hostName, std::string& alias) {
  DbStatement q("SELECT short_name FROM file_entries WHERE dir = ? AND name = ?");
  q.Bind(1, hostDir).Bind(2, hostName);
  if (!q.Step()) return false;
  alias = q.Text(0);
  return true;
}

std::string JoinDir(const std::string& dir, const std::string& name) { return dir == "/" ? "/" + name : dir + "/" + name; }

bool IsAsciiShortName(const std::string& hostName) {
  for (unsigned char c : hostName)
    if (c >= 128) return false;
  return IsValidShortName(hostName);
}

// Entries made by this process whose rows are not written yet, in the order made.
// Their rows go in one transaction before this process next reads an alias or the
// attributes of one of them or changes the table, starts a program, or closes the
// machine (or once kWaitingRowsLimit wait), so that the rows of many new entries cost
// one write and this process sees no alias before it is kept. A row another process
// gives a waiting entry meanwhile is kept; one an old entry of its name left behind
// (removed outside the machine) is replaced only then, and stays should the rows never
// be written (a kill). An entry gone by then gets no row; one left without a row gets
// its alias when next asked for.
constexpr size_t kWaitingRowsLimit = 256;
struct WaitingRow {
  std::string dir, name;  // host names
  int64_t made;           // EntryClock just before the entry was made
};
std::mutex waitingMutex;
std::vector<WaitingRow> waitingRows;

// Whether the entry's row waits to be written.
bool IsWaiting(const std::string& hostDir, const std::string& hostName) {
  std::lock_guard<std::mutex> lock(waitingMutex);
  return std::any_of(waitingRows.begin(), waitingRows.end(),
                     [&](const WaitingRow& row) { return row.name == hostName && row.dir == hostDir; });
}

// The row of an entry with the first alias free, which it returns; "" when a row of
// its name is there already (the alias stays free). caughtDir as for AliasTaken.
std::string InsertRow(const std::string& hostDir, const std::string& hostName, const DWORD* attributes,
                      const struct stat* caughtDir = nullptr) {
  const std::string alias = NewAlias(hostDir, hostName, caughtDir);
  DbStatement insert(
      "INSERT INTO file_entries(dir, name, short_name, attributes, made) VALUES(?, ?, ?, ?, ?) "
      "ON CONFLICT(dir, name) DO NOTHING");
  insert.Bind(1, hostDir).Bind(2, hostName).Bind(3, alias);
  if (attributes)
    insert.Bind(4, static_cast<int64_t>(*attributes));
  else
    insert.BindNull(4);
  insert.Bind(5, EntryClock()).Run();
  if (insert.Changes() > 0) return alias;
  AliasFreed(hostDir, hostName, alias);
  return "";
}

// Assigns an alias in its own transaction unless another process was quicker.
std::string AssignAlias(const std::string& hostDir, const std::string& hostName) {
  DbTransaction transaction;
  std::string alias;
  if (StoredAlias(hostDir, hostName, alias)) return alias;
  alias = InsertRow(hostDir, hostName, nullptr);
  transaction.Commit();
  return alias;
}

// Whether the entry of a waiting row is there: as its folder's listing stands (caughtDir
// as for AliasTaken), else as the disk says.
bool EntryPresent(const std::string& hostDir, const std::string& hostName, const struct stat& caughtDir) {
  std::string found;
  if (const std::optional<bool> listed =
          FindListedEntry(hostDir, caughtDir, FoldedHostName(hostName), hostName, found, true))
    return *listed && found == hostName;
  struct stat st;
  return ::lstat(JoinDir(hostDir, hostName).c_str(), &st) == 0;
}

// The row of a new entry, replacing one left by an entry removed outside the machine.
void InsertEntry(const std::string& hostDir, const std::string& hostName, const DWORD* attributes) {
  DbStatement stale("DELETE FROM file_entries WHERE dir = ? AND name = ? RETURNING dir, name, short_name");
  stale.Bind(1, hostDir).Bind(2, hostName);
  AliasesFreed(stale);
  InsertRow(hostDir, hostName, attributes);
}

// Binds, from first on, the bounds of the directories below path: a byte range of the
// index ("path/" up to "path0"), where a comparison of characters would miss names
// that are not ASCII.
DbStatement& BindBelow(DbStatement& q, int first, const std::string& path) {
  return q.Bind(first, path + "/").Bind(first + 1, path + "0");
}

}  // namespace

bool IsValidShortName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  const std::string chars = base + ext;
  for (size_t i = 0; i < chars.size(); i += CharSize(chars, i))
    if (CharSize(chars, i) == 1 && !IsShortNameChar(static_cast<unsigned char>(chars[i]))) return false;
  return true;
}

bool AnsiHoldsName(const std::string& hostName) {
  return rtl::ToUtf8(AnsiName(hostName), rtl::GetACP()) == hostName;
}

std::string WindowsNameOf(const std::string& hostDir, const std::string& hostName) {
  return AnsiHoldsName(hostName) ? AnsiName(hostName) : ShortNameOf(hostDir, hostName);
}

std::string ShortNameOf(const std::string& hostDir, const std::string& hostName) {
  WriteNewEntries();
  std::string alias;
  if (StoredAlias(hostDir, hostName, alias)) return alias;
  return AssignAlias(hostDir, hostName);
}

std::map<std::string, std::string> DirectoryAliases(const std::string& hostDir, const std::vector<std::string>* listed) {
  WriteNewEntries();
  std::map<std::string, std::string> aliases;
  std::vector<std::string> names, missing;
  auto read = [&](const std::vector<std::string>* entries) {
    aliases.clear();
    names.clear();
    missing.clear();
    DbStatement q("SELECT name, short_name FROM file_entries WHERE dir = ?");
    q.Bind(1, hostDir);
    while (q.Step()) aliases[q.Text(0)] = q.Text(1);
    const auto take = [&](const char* entry) {
      const std::string& name = names.emplace_back(entry);
      if (name == "." || name == ".." || aliases.count(name)) return;
      // A valid short name in ASCII is its own alias in every code page: it needs no row.
      if (IsAsciiShortName(name))
        aliases[name] = rtl::AnsiUpperCase(name);
      else
        missing.push_back(name);
    };
    if (entries) {
      for (const std::string& entry : *entries) take(entry.c_str());
    } else if (DIR* d = ::opendir(hostDir.c_str())) {
      while (dirent* e = ::readdir(d)) take(e->d_name);
      ::closedir(d);
    }
  };
  read(listed);
  if (missing.empty()) return aliases;
  // Read again, the directory too, in the write transaction: another process may have
  // assigned them.
  DbTransaction transaction;
  read(nullptr);
  if (missing.empty()) return aliases;
  std::set<std::string> taken;
  for (const std::string& name : names) taken.insert(rtl::AnsiUpperCase(AnsiName(name)));
  for (const auto& [name, alias] : aliases) taken.insert(alias);
  std::sort(missing.begin(), missing.end());
  std::map<std::string, int> next;  // by basis: nothing is freed meanwhile
  DbStatement insert("INSERT INTO file_entries(dir, name, short_name, made) VALUES(?, ?, ?, ?)");
  const int64_t made = EntryClock();
  for (const std::string& name : missing) {
    const std::string ansi = AnsiName(name);
    std::string& alias = aliases[name];
    if (IsValidShortName(ansi)) {
      alias = rtl::AnsiUpperCase(ansi);
    } else {
      std::string base, ext;
      AliasBasis(ansi, base, ext);
      alias = FirstFreeAlias(base, ext, next.try_emplace(base + '.' + ext, 1).first->second,
                             [&](const std::string& a) { return taken.count(a) > 0; });
    }
    taken.insert(alias);
    insert.Reset();
    insert.Bind(1, hostDir).Bind(2, name).Bind(3, aliases[name]).Bind(4, made).Run();
  }
  transaction.Commit();
  return aliases;
}

bool MayGetAlias(const std::string& hostName, const std::string& shortName) {
  const std::string ansi = AnsiName(hostName);
  if (IsValidShortName(ansi)) return rtl::AnsiUpperCase(ansi) == shortName;
  // A generated alias: the basis cut to make room for "~n", then the extension.
  std::string base, ext;
  AliasBasis(ansi, base, ext);
  const std::string dotExt = ext.empty() ? "" : "." + ext;
  if (shortName.size() <= dotExt.size() || shortName.compare(shortName.size() - dotExt.size(), dotExt.size(), dotExt) != 0)
    return false;
  const std::string stem = shortName.substr(0, shortName.size() - dotExt.size());
  const size_t tilde = AliasTail(stem);
  return tilde != std::string::npos && stem.compare(0, tilde, WholeChars(base, 8 - (stem.size() - tilde))) == 0;
}

bool HasAliasForm(const std::string& shortName) {
  return AliasTail(shortName.substr(0, shortName.find('.'))) != std::string::npos;
}

bool FindByShortName(const std::string& hostDir, const std::string& shortName, bool unassigned,
                     std::string& hostName) {
  WriteNewEntries();
  std::string upper = rtl::AnsiUpperCase(shortName);
  {
    DbStatement q("SELECT name FROM file_entries WHERE dir = ? AND short_name = ?");
    q.Bind(1, hostDir).Bind(2, upper);
    if (q.Step()) {
      hostName = q.Text(0);
      return true;
    }
  }
  if (!unassigned) return false;
  // Entries made outside the machine get their aliases now.
  for (const auto& [name, alias] : DirectoryAliases(hostDir))
    if (alias == upper) {
      hostName = name;
      return true;
    }
  return false;
}

bool StoredAttributes(const std::string& hostDir, const std::string& hostName, DWORD& attributes) {
  // A waiting entry's row may still be an old entry's, whose attributes are not its own.
  if (IsWaiting(hostDir, hostName)) WriteNewEntries();
  DbStatement q("SELECT attributes FROM file_entries WHERE dir = ? AND name = ?");
  q.Bind(1, hostDir).Bind(2, hostName);
  if (!q.Step() || q.IsNull(0)) return false;
  attributes = static_cast<DWORD>(q.Int(0));
  return true;
}

DWORD EntryAttributes(const std::string& hostDir, const std::string& hostName, bool directory) {
  DWORD attributes = 0;
  if (!StoredAttributes(hostDir, hostName, attributes)) attributes = directory ? 0 : FILE_ATTRIBUTE_ARCHIVE;
  return directory ? attributes | FILE_ATTRIBUTE_DIRECTORY : attributes;
}

void StoreAttributes(const std::string& hostDir, const std::string& hostName, DWORD attributes) {
  ShortNameOf(hostDir, hostName);  // makes sure the row exists
  DbStatement q("UPDATE file_entries SET attributes = ?, made = ? WHERE dir = ? AND name = ?");
  q.Bind(1, static_cast<int64_t>(attributes & FILE_ATTRIBUTE_SETTABLE)).Bind(2, EntryClock());
  q.Bind(3, hostDir).Bind(4, hostName).Run();
}

int64_t EntryClock() {
  timespec t;
  ::clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void EntryCreated(const std::string& hostDir, const std::string& hostName, int64_t made) {
  bool full = false;
  {
    std::lock_guard<std::mutex> lock(waitingMutex);
    waitingRows.push_back({hostDir, hostName, made});
    full = waitingRows.size() >= kWaitingRowsLimit;
  }
  try {
    if (full) WriteNewEntries();
  } catch (const EMachineDbError&) {
    // They wait on; the entry is made all the same.
  }
}

// Writes the waiting rows in a transaction of their own, each with the first alias free
// now; while another transaction is open they wait on. Rows that fail to be written
// wait on too.
void WriteNewEntries() {
  std::vector<WaitingRow> rows;
  {
    std::lock_guard<std::mutex> lock(waitingMutex);
    if (waitingRows.empty() || !sqlite3_get_autocommit(MachineDb())) return;
    rows.swap(waitingRows);
  }
  try {
    DbTransaction transaction;
    CatchFolderChanges();  // the folders as they stand now serve every row
    const std::string* dir = nullptr;  // the folder of the rows before, with its status
    struct stat dirStatus;
    bool dirPresent = false;
    for (const WaitingRow& row : rows) {
      if (!dir || *dir != row.dir) {
        dir = &row.dir;
        // Followed, as a listing is made: a folder reached through a link is one too.
        dirPresent = ::stat(dir->c_str(), &dirStatus) == 0 && S_ISDIR(dirStatus.st_mode);
      }
      if (!dirPresent || !EntryPresent(row.dir, row.name, dirStatus)) continue;  // gone meanwhile
      // Mostly no row of the name is there yet. A valid short name in ASCII is its own
      // alias in every code page: it gets a row only when something is stored, or to
      // replace an old entry's.
      if (!IsAsciiShortName(row.name) && !InsertRow(row.dir, row.name, nullptr, &dirStatus).empty()) continue;
      bool older = false;
      {
        DbStatement q("SELECT made FROM file_entries WHERE dir = ? AND name = ?");
        q.Bind(1, row.dir).Bind(2, row.name);
        older = q.Step() && (q.IsNull(0) || q.Int(0) < row.made);
      }
      if (older) InsertEntry(row.dir, row.name, nullptr);
    }
    transaction.Commit();
  } catch (...) {
    ForgetAliasHints();  // the numbers given in the rolled back transaction are free again
    std::lock_guard<std::mutex> lock(waitingMutex);
    rows.insert(rows.end(), waitingRows.begin(), waitingRows.end());
    waitingRows.swap(rows);
    throw;
  }
}

void DropNewEntries() {
  std::lock_guard<std::mutex> lock(waitingMutex);
  waitingRows.clear();
}

EntryRows RowsOfEntry(const std::string& hostDir, const std::string& hostName) {
  WriteNewEntries();
  // Whether the folder last asked about inside a write transaction has no row in it or
  // below it: while the stamp holds, its entries have none either, so that emptying a
  // folder asks once.
  thread_local struct {
    std::string dir;
    DbStamp stamp;
    bool bare = false;
  } folder;
  const bool writing = InWriteTransaction();
  const bool known = writing && folder.dir == hostDir && MachineDbStamp() == folder.stamp;
  if (known && folder.bare) return {};
  const std::string path = JoinDir(hostDir, hostName);
  // The entry's own row; else a row without attributes when any lies in it or below it.
  DbStatement q(
      "SELECT attributes, short_name FROM file_entries WHERE dir = ?1 AND name = ?2 UNION ALL "
      "SELECT NULL, '' WHERE EXISTS(SELECT 1 FROM file_entries WHERE dir = ?3) OR "
      "EXISTS(SELECT 1 FROM file_entries WHERE dir >= ?4 AND dir < ?5) LIMIT 1");
  EntryRows rows;
  if (BindBelow(q.Bind(1, hostDir).Bind(2, hostName).Bind(3, path), 4, path).Step()) {
    rows.any = true;
    rows.alias = q.Text(1);
    rows.attributesStored = !rows.alias.empty() && !q.IsNull(0);
    rows.attributes = static_cast<DWORD>(q.Int(0));
  }
  if (writing && !known) {
    DbStatement any("SELECT 1 FROM file_entries WHERE dir = ?1 OR (dir >= ?2 AND dir < ?3) LIMIT 1");
    folder.bare = !rows.any && !BindBelow(any.Bind(1, hostDir), 2, hostDir).Step();
    folder.dir = hostDir;
    folder.stamp = MachineDbStamp();
  }
  return rows;
}

void EntryDeleted(const std::string& hostDir, const std::string& hostName) {
  EntryDeleted(hostDir, hostName, RowsOfEntry(hostDir, hostName));
}

void EntryDeleted(const std::string& hostDir, const std::string& hostName, const EntryRows& rows) {
  const std::string path = JoinDir(hostDir, hostName);
  // Most entries have no row (a valid short name in ASCII gets none): those cost no write.
  if (!rows.any) {
    ForgetHintsAt(path);
    return;
  }
  DbStatement remove("DELETE FROM file_entries WHERE (dir = ?1 AND name = ?2) OR dir = ?3 OR (dir >= ?4 AND dir < ?5)");
  BindBelow(remove.Bind(1, hostDir).Bind(2, hostName).Bind(3, path), 4, path).Run();
  if (!rows.alias.empty()) AliasFreed(hostDir, hostName, rows.alias);
  ForgetHintsAt(path);
}

void EntryMoved(const std::string& oldDir, const std::string& oldName, const std::string& newDir,
                const std::string& newName) {
  WriteNewEntries();
  const std::string oldPath = JoinDir(oldDir, oldName), newPath = JoinDir(newDir, newName);
  DbTransaction transaction;
  DWORD attributes = 0;
  const bool hasAttributes = StoredAttributes(oldDir, oldName, attributes);
  DbStatement drop(
      "DELETE FROM file_entries WHERE (dir = ? AND name = ?) OR (dir = ? AND name = ?) RETURNING dir, name, short_name");
  drop.Bind(1, oldDir).Bind(2, oldName).Bind(3, newDir).Bind(4, newName);
  AliasesFreed(drop);
  // The tail after the old path is cut by bytes, as the bounds are.
  DbStatement below(
      "UPDATE file_entries SET dir = ? || CAST(substr(CAST(dir AS BLOB), ?) AS TEXT) "
      "WHERE dir = ? OR (dir >= ? AND dir < ?)");
  below.Bind(1, newPath).Bind(2, static_cast<int64_t>(oldPath.size() + 1)).Bind(3, oldPath);
  BindBelow(below, 4, oldPath).Run();
  // The entry gets the alias of its new name, as on Windows, and keeps its attributes.
  InsertEntry(newDir, newName, hasAttributes ? &attributes : nullptr);
  transaction.Commit();
  ForgetHintsAt(oldPath);
  ForgetHintsAt(newPath);
}

void ForgetAliasHints() {
  std::lock_guard<std::mutex> lock(hintsMutex);
  aliasHints.clear();
}

void RegisterFileEntriesSchema() {
  RegisterSchema("file_entries",
                 {"CREATE TABLE file_entries("
                  "dir TEXT NOT NULL, name TEXT NOT NULL, short_name TEXT NOT NULL, "
                  "attributes INTEGER, PRIMARY KEY(dir, name));"
                  "CREATE INDEX file_entries_short ON file_entries(dir, short_name);",
                  "ALTER TABLE file_entries ADD COLUMN made INTEGER;"});
}

}  // namespace win
