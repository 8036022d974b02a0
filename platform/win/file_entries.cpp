#include "win/file_entries.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "rtl/codepage.h"
#include "rtl/settings.h"
#include "rtl/strings.h"
#include "win/machine_db.h"

namespace win {

namespace {

bool IsShortNameChar(unsigned char c) {
  if (c >= 128 || std::isalnum(c)) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string AnsiName(const std::string& hostName) { return rtl::FromUtf8(hostName, rtl::GetACP()); }

// The upper-case names, long and short, already taken in a directory.
std::set<std::string> TakenNames(const std::string& hostDir) {
  std::set<std::string> taken;
  if (DIR* d = ::opendir(hostDir.c_str())) {
    while (dirent* e = ::readdir(d)) taken.insert(rtl::AnsiUpperCase(AnsiName(e->d_name)));
    ::closedir(d);
  }
  DbStatement q("SELECT short_name FROM file_entries WHERE dir = ?");
  q.Bind(1, hostDir);
  while (q.Step()) taken.insert(q.Text(0));
  return taken;
}

// Windows' basis of an alias: blanks and all dots but the last dropped, characters
// a short name cannot hold turned into "_", upper case, 6 + 3 characters.
void AliasBasis(const std::string& longName, std::string& base, std::string& ext) {
  std::string upper = rtl::AnsiUpperCase(longName);
  size_t dot = upper.find_last_of('.');
  if (dot == 0) dot = std::string::npos;  // a leading dot starts no extension
  auto clean = [](const std::string& part, size_t limit) {
    std::string out;
    for (unsigned char c : part) {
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

// An alias for the name that none of the taken names has; it joins them.
std::string MakeAlias(const std::string& ansi, std::set<std::string>& taken) {
  std::string alias;
  if (IsValidShortName(ansi)) {
    alias = rtl::AnsiUpperCase(ansi);
  } else {
    std::string base, ext;
    AliasBasis(ansi, base, ext);
    for (int n = 1;; ++n) {
      std::string tail = '~' + std::to_string(n);
      alias = base.substr(0, 8 - tail.size()) + tail + (ext.empty() ? "" : "." + ext);
      if (!taken.count(alias)) break;
    }
  }
  taken.insert(alias);
  return alias;
}

std::string NewAlias(const std::string& hostDir, const std::string& hostName) {
  std::set<std::string> taken = TakenNames(hostDir);
  return MakeAlias(AnsiName(hostName), taken);
}

bool StoredAlias(const std::string& hostDir, const std::string& hostName, std::string& alias) {
  DbStatement q("SELECT short_name FROM file_entries WHERE dir = ? AND name = ?");
  q.Bind(1, hostDir).Bind(2, hostName);
  if (!q.Step()) return false;
  alias = q.Text(0);
  return true;
}

// Assigns an alias in its own transaction unless another process was quicker.
std::string AssignAlias(const std::string& hostDir, const std::string& hostName) {
  DbTransaction transaction;
  std::string alias;
  if (StoredAlias(hostDir, hostName, alias)) return alias;
  alias = NewAlias(hostDir, hostName);
  DbStatement insert("INSERT INTO file_entries(dir, name, short_name) VALUES(?, ?, ?)");
  insert.Bind(1, hostDir).Bind(2, hostName).Bind(3, alias).Run();
  transaction.Commit();
  return alias;
}

}  // namespace

bool IsValidShortName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  for (unsigned char c : base + ext)
    if (!IsShortNameChar(c)) return false;
  return true;
}

std::string ShortNameOf(const std::string& hostDir, const std::string& hostName) {
  std::string alias;
  if (StoredAlias(hostDir, hostName, alias)) return alias;
  return AssignAlias(hostDir, hostName);
}

std::map<std::string, std::string> DirectoryAliases(const std::string& hostDir) {
  std::map<std::string, std::string> aliases;
  DbTransaction transaction;
  {
    DbStatement q("SELECT name, short_name FROM file_entries WHERE dir = ?");
    q.Bind(1, hostDir);
    while (q.Step()) aliases[q.Text(0)] = q.Text(1);
  }
  std::vector<std::string> missing;
  std::set<std::string> taken;
  if (DIR* d = ::opendir(hostDir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      taken.insert(rtl::AnsiUpperCase(AnsiName(name)));
      if (name != "." && name != ".." && !aliases.count(name)) missing.push_back(name);
    }
    ::closedir(d);
  }
  if (missing.empty()) return aliases;
  for (const auto& [name, alias] : aliases) taken.insert(alias);
  std::sort(missing.begin(), missing.end());
  DbStatement insert("INSERT INTO file_entries(dir, name, short_name) VALUES(?, ?, ?)");
  for (const std::string& name : missing) {
    aliases[name] = MakeAlias(AnsiName(name), taken);
    insert.Reset();
    insert.Bind(1, hostDir).Bind(2, name).Bind(3, aliases[name]).Run();
  }
  transaction.Commit();
  return aliases;
}

bool FindByShortName(const std::string& hostDir, const std::string& shortName, std::string& hostName) {
  std::string upper = rtl::AnsiUpperCase(shortName);
  {
    DbStatement q("SELECT name FROM file_entries WHERE dir = ? AND short_name = ?");
    q.Bind(1, hostDir).Bind(2, upper);
    if (q.Step()) {
      hostName = q.Text(0);
      return true;
    }
  }
  // Entries made outside the machine get their aliases now.
  for (const auto& [name, alias] : DirectoryAliases(hostDir))
    if (alias == upper) {
      hostName = name;
      return true;
    }
  return false;
}

bool StoredAttributes(const std::string& hostDir, const std::string& hostName, DWORD& attributes) {
  DbStatement q("SELECT attributes FROM file_entries WHERE dir = ? AND name = ?");
  q.Bind(1, hostDir).Bind(2, hostName);
  if (!q.Step() || q.IsNull(0)) return false;
  attributes = static_cast<DWORD>(q.Int(0));
  return true;
}

void StoreAttributes(const std::string& hostDir, const std::string& hostName, DWORD attributes) {
  ShortNameOf(hostDir, hostName);  // makes sure the row exists
  DbStatement q("UPDATE file_entries SET attributes = ? WHERE dir = ? AND name = ?");
  q.Bind(1, static_cast<int64_t>(attributes & FILE_ATTRIBUTE_SETTABLE)).Bind(2, hostDir).Bind(3, hostName).Run();
}

void EntryCreated(const std::string& hostDir, const std::string& hostName) {
  DbTransaction transaction;
  // A row left by an entry removed outside the machine describes another entry.
  DbStatement stale("DELETE FROM file_entries WHERE dir = ? AND name = ?");
  stale.Bind(1, hostDir).Bind(2, hostName).Run();
  std::string alias = NewAlias(hostDir, hostName);
  DbStatement insert("INSERT INTO file_entries(dir, name, short_name) VALUES(?, ?, ?)");
  insert.Bind(1, hostDir).Bind(2, hostName).Bind(3, alias).Run();
  transaction.Commit();
}

void EntryDeleted(const std::string& hostDir, const std::string& hostName) {
  std::string path = hostDir == "/" ? "/" + hostName : hostDir + "/" + hostName;
  DbTransaction transaction;
  DbStatement row("DELETE FROM file_entries WHERE dir = ? AND name = ?");
  row.Bind(1, hostDir).Bind(2, hostName).Run();
  DbStatement below("DELETE FROM file_entries WHERE dir = ? OR substr(dir, 1, ?) = ?");
  below.Bind(1, path).Bind(2, static_cast<int64_t>(path.size() + 1)).Bind(3, path + "/").Run();
  transaction.Commit();
}

void EntryMoved(const std::string& oldDir, const std::string& oldName, const std::string& newDir,
                const std::string& newName) {
  auto join = [](const std::string& d, const std::string& n) { return d == "/" ? "/" + n : d + "/" + n; };
  std::string oldPath = join(oldDir, oldName), newPath = join(newDir, newName);
  DWORD attributes = 0;
  bool hasAttributes = StoredAttributes(oldDir, oldName, attributes);
  {
    DbTransaction transaction;
    DbStatement drop("DELETE FROM file_entries WHERE (dir = ? AND name = ?) OR (dir = ? AND name = ?)");
    drop.Bind(1, oldDir).Bind(2, oldName).Bind(3, newDir).Bind(4, newName).Run();
    DbStatement below(
        "UPDATE file_entries SET dir = ? || substr(dir, ?) WHERE dir = ? OR substr(dir, 1, ?) = ?");
    below.Bind(1, newPath)
        .Bind(2, static_cast<int64_t>(oldPath.size() + 1))
        .Bind(3, oldPath)
        .Bind(4, static_cast<int64_t>(oldPath.size() + 1))
        .Bind(5, oldPath + "/")
        .Run();
    transaction.Commit();
  }
  EntryCreated(newDir, newName);
  if (hasAttributes) StoreAttributes(newDir, newName, attributes);
}

void RegisterFileEntriesSchema() {
  RegisterSchema("file_entries",
                 {"CREATE TABLE file_entries("
                  "dir TEXT NOT NULL, name TEXT NOT NULL, short_name TEXT NOT NULL, "
                  "attributes INTEGER, PRIMARY KEY(dir, name));"
                  "CREATE INDEX file_entries_short ON file_entries(dir, short_name);"});
}

}  // namespace win
