/*
 * Tests the registry functions on a scratch machine backed by its SQLite machine database. It
 * covers: names matched ignoring case but kept in their first spelling; value types and the sizes
 * answered for short buffers; enumeration by index while keys and values change, inside and
 * outside a DbBatch; nested transactions rolled back; per-key rights and the access-request log;
 * deletes of keys with subkeys by profile; and several processes sharing one machine. Small
 * helpers wrap create, open, string values and enumeration. RegistryProcesses starts this same
 * test program again in its registry child mode and reads back what the child appended to a report
 * file.
 */
#include "win/registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/common/temp_machine.h"
#include "tests/common/wait_for.h"
#include "tests/win/registry_child.h"
#include "win/machine.h"
#include "win/machine_db.h"
#include "win/registry_store.h"

extern char** environ;

namespace {

using namespace win;

// A failed create is recorded as a test failure without stopping the test, and the returned handle
// then stays null.
HKEY Create(HKEY root, const std::string& path, REGSAM access = KEY_ALL_ACCESS) {
  HKEY key = nullptr;
  EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyEx(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                          access, nullptr, &key, nullptr));
  return key;
}

LONG Open(HKEY root, const std::string& path, REGSAM access, HKEY& key) {
  return RegOpenKeyEx(root, path.c_str(), 0, access, &key);
}

// Stores the text with its terminating zero, so the stored size is the length plus one. The ASSERT
// ends only this helper, not the calling test.
void SetString(HKEY key, const char* name, const std::string& text) {
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                         static_cast<DWORD>(text.size() + 1)));
}

// Any failure reads as "<missing>". Otherwise the terminator counted in size is dropped, and a
// size of 0 gives an empty string.
std::string GetString(HKEY key, const char* name) {
  char buffer[256];
  DWORD size = sizeof buffer, type = 0;
  if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return "<missing>";
  return std::string(buffer, size ? size - 1 : 0);
}

// Asks index 0, 1, 2 and so on until a call fails, whatever the error. size is reset each pass
// because the call writes the name's length back into it.
std::vector<std::string> SubKeys(HKEY key) {
  std::vector<std::string> names;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    if (RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  return names;
}

// Same walk as SubKeys, over the value names in the key's enumeration order.
std::vector<std::string> ValueNames(HKEY key) {
  std::vector<std::string> names;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    if (RegEnumValue(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  return names;
}

TEST(Registry, NamesIgnoreCaseAndKeepIt) {
  tests::TempMachine machine;
  HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Fjord\\Tool");
  SetString(key, "InstallDir", "C:\\Tool");
  HKEY again = nullptr;
  DWORD disposition = 0;
  // A different case and a trailing backslash still reach the key made above, reported as an
  // existing key.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\FJORD\\tool\\", 0, nullptr, 0,
                                          KEY_READ, nullptr, &again, &disposition));
  EXPECT_EQ(REG_OPENED_EXISTING_KEY, disposition);
  EXPECT_EQ("C:\\Tool", GetString(again, "installdir"));
  SetString(key, "INSTALLDIR", "D:\\Tool");  // the same value: its name keeps its first case
  // The overwrite through the upper-case name left a single value, still listed under its first
  // spelling.
  EXPECT_EQ(std::vector<std::string>{"InstallDir"}, ValueNames(again));

  HKEY software = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_LOCAL_MACHINE, "software", KEY_READ, software));
  EXPECT_EQ((std::vector<std::string>{"Fjord", "Microsoft"}), SubKeys(software));  // beside the profile's own
  for (HKEY k : {key, again, software}) EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(k));
}

// A key found by its whole path: a name ending in a lead byte and the next name are
// not the name whose trail byte is a backslash.
TEST(Registry, DoubleByteNamesKeepTheirPathsApart) {
  tests::TempMachine machine("win98", {{"Windows", "AnsiCodePage", "932"}});
  HKEY lead = Create(HKEY_LOCAL_MACHINE, "Jp\\A\x81");  // the name ends in a lead byte
  RegCloseKey(Create(lead, "B"));
  // The trail byte after the lead byte is not a separator, so this is a sibling of "A\x81" under
  // Jp, not its subkey B.
  HKEY whole = Create(HKEY_LOCAL_MACHINE, "Jp\\A\x81\\B");  // one name: its trail byte is "\"
  SetString(whole, "v", "whole");
  HKEY jp = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_LOCAL_MACHINE, "Jp", KEY_READ, jp));
  EXPECT_EQ((std::vector<std::string>{"A\x81", "A\x81\\B"}), SubKeys(jp));
  EXPECT_EQ(std::vector<std::string>{"B"}, SubKeys(lead));
  HKEY again = nullptr;
  // The lower-case path reaches the one-name key, not lead's B, so the lookup reads the same lead
  // and trail bytes as a single character.
  ASSERT_EQ(ERROR_SUCCESS, Open(jp, "a\x81\\b", KEY_READ, again));
  EXPECT_EQ("whole", GetString(again, "v"));
  for (HKEY k : {lead, whole, jp, again}) RegCloseKey(k);
}

// A machine made before keys were found by their paths gets the paths when it opens.
TEST(Registry, AnOlderMachinesKeysAreFoundAfterItOpens) {
  tests::TempMachine machine;
  HKEY tool = Create(HKEY_LOCAL_MACHINE, "Software\\Fjord\\Tool");
  SetString(tool, "InstallDir", "C:\\Tool");
  RegCloseKey(tool);
  RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Fjord"));
  // Closes the machine so its database can be changed behind it. The next registry call opens the
  // machine again.
  CloseMachine();
  {  // the older schema: no paths
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open((machine.Root() + "/machine.db").c_str(), &db));
    // Drops the path column and its index and lowers the registry schema version by one, so the
    // reopening sees an older database.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db,
                                      "DROP INDEX registry_keys_path; ALTER TABLE registry_keys DROP COLUMN path;"
                                      "UPDATE schema_versions SET version = version - 1 WHERE component = 'registry'",
                                      nullptr, nullptr, nullptr))
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  HKEY key = nullptr;
  // This first call after the change reopens the machine, which has to give the existing keys
  // their paths before this lookup by path can succeed.
  ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\fjord\\TOOL", KEY_READ, key));
  EXPECT_EQ("C:\\Tool", GetString(key, "InstallDir"));
  RegCloseKey(key);
  // HKEY_CURRENT_USER only has Software\Fjord. A path under one root does not find a key of the
  // same path under another root.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, Open(HKEY_CURRENT_USER, "Software\\Fjord\\Tool", KEY_READ, key));
  // Keys made below the older ones are found by their paths too, and go with them.
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Software\\Fjord\\Tool\\Plugins\\Zip"));
  ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_LOCAL_MACHINE, "software\\fjord\\tool\\plugins\\zip", KEY_READ, key));
  RegCloseKey(key);
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Fjord"));  // the Windows 95 rule
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, Open(HKEY_LOCAL_MACHINE, "Software\\Fjord\\Tool", KEY_READ, key));
  // Recreating Tool under HKEY_LOCAL_MACHINE leaves HKEY_CURRENT_USER's Software\Fjord untouched
  // by either the delete or the create.
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Software\\Fjord\\Tool"));
  ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_CURRENT_USER, "Software\\Fjord", KEY_READ, key));
  RegCloseKey(key);
}

TEST(Registry, SubkeysSortedAndValuesInCreationOrder) {
  tests::TempMachine machine;
  HKEY key = Create(HKEY_CURRENT_USER, "Order");
  for (const char* name : {"delta", "Alpha", "charlie", "Bravo"}) RegCloseKey(Create(key, name));
  // Subkeys sort ignoring case: "Bravo" comes before "charlie" and "delta".
  EXPECT_EQ((std::vector<std::string>{"Alpha", "Bravo", "charlie", "delta"}), SubKeys(key));

  for (const char* name : {"Zeta", "alpha", "Mid"}) SetString(key, name, name);
  SetString(key, "ALPHA", "again");  // an overwrite keeps the value's place
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteValue(key, "zeta"));
  SetString(key, "Zeta", "new");  // a value made anew goes last
  // Traced: Zeta, alpha and Mid are made in that order. ALPHA overwrites alpha in place and keeps
  // its spelling. Zeta is deleted and made again, so it now comes last.
  EXPECT_EQ((std::vector<std::string>{"alpha", "Mid", "Zeta"}), ValueNames(key));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValue(key, "nothing"));

  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr,
                                           &values, &maxName, &maxData, nullptr, nullptr));
  EXPECT_EQ(4u, subKeys);
  EXPECT_EQ(7u, maxSubKey);  // "charlie"
  EXPECT_EQ(3u, values);
  // The longest value name is "alpha", at 5 characters.
  EXPECT_EQ(5u, maxName);
  EXPECT_EQ(6u, maxData);  // "again" and its zero
  // Each asked for alone is the same.
  const DWORD expected[] = {subKeys, maxSubKey, values, maxName, maxData};
  // Each pass fills one out pointer and passes null for the rest, so every figure must come out
  // right when asked for alone, not only alongside the others.
  for (int i = 0; i < 5; ++i) {
    DWORD out[5] = {};
    DWORD* asked[5] = {};
    asked[i] = &out[i];
    ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKey(key, nullptr, nullptr, nullptr, asked[0], asked[1], nullptr, asked[2],
                                             asked[3], asked[4], nullptr, nullptr));
    EXPECT_EQ(out[i], expected[i]) << i;
  }
  RegCloseKey(key);
}

// An enumeration by index answers for the registry as it is at each call, also when it
// changed since the call for the index before: in this process, or in another one.
TEST(Registry, EnumerationByIndexFollowsChangesBetweenCalls) {
  struct Case {
    const char* what;
    bool otherConnection, batch;
  } cases[] = {{"this process", false, false},
               {"another connection", true, false},
               {"this process within a batch, which reads ahead", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tests::TempMachine machine;
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Walk");
    // Makes five values v0 to v4 and five subkeys k0 to k4, both in that order.
    for (const char* name : {"v0", "v1", "v2", "v3", "v4"}) {
      SetString(key, name, name);
      RegCloseKey(Create(key, std::string("k") + (name + 1)));
    }
    std::optional<DbBatch> batch;
    // In the batch case the batch stays open across both the reads before the change and the reads
    // after it, until the reset below.
    if (c.batch) batch.emplace();
    char name[32];
    auto valueAt = [&](DWORD index) {
      DWORD size = sizeof name;
      return RegEnumValue(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS
                 ? std::string(name, size) : std::string("<none>");
    };
    auto subKeyAt = [&](DWORD index) {
      DWORD size = sizeof name;
      return RegEnumKeyEx(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS
                 ? std::string(name, size) : std::string("<none>");
    };
    EXPECT_EQ("v0", valueAt(0));
    EXPECT_EQ("v1", valueAt(1));
    EXPECT_EQ("k0", subKeyAt(0));
    EXPECT_EQ("k1", subKeyAt(1));
    // Another connection deletes the rows straight from the database tables, without going through
    // this process's registry calls, so only a fresh read at each index can see the change.
    if (c.otherConnection) {
      sqlite3* other = OpenMachineDbAt(machine.Root() + "/machine.db");
      ASSERT_EQ(SQLITE_OK, sqlite3_exec(other,
                                        "DELETE FROM registry_values WHERE name = 'v0';"
                                        "DELETE FROM registry_keys WHERE name = 'k0'",
                                        nullptr, nullptr, nullptr));
      CloseMachineDb(other);
    } else {
      ASSERT_EQ(ERROR_SUCCESS, RegDeleteValue(key, "v0"));
      ASSERT_EQ(ERROR_SUCCESS, RegDeleteKey(key, "k0"));
    }
    // With v0 and k0 gone, v1 to v4 sit at indexes 0 to 3. Index 2 now answers v3 rather than the
    // v2 it held before the change.
    EXPECT_EQ("v3", valueAt(2));
    EXPECT_EQ("v4", valueAt(3));
    EXPECT_EQ("<none>", valueAt(4));
    EXPECT_EQ("k3", subKeyAt(2));
    EXPECT_EQ("k4", subKeyAt(3));
    EXPECT_EQ("<none>", subKeyAt(4));
    // The batch ends before the key is closed.
    batch.reset();
    RegCloseKey(key);
  }
}

// Values a batch's enumeration read ahead are not answered once a rollback took them
// back.
TEST(Registry, EnumerationInABatchForgetsWhatARollbackTookBack) {
  tests::TempMachine machine;
  HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Walk");
  SetString(key, "kept", "kept");
  DbBatch batch;
  char name[32];
  auto valueAt = [&](DWORD index) {
    DWORD size = sizeof name;
    return RegEnumValue(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS
               ? std::string(name, size) : std::string("<none>");
  };
  {
    // The inner transaction is never committed, so leaving the block rolls back "taken back".
    DbTransaction taken;
    SetString(key, "taken back", "taken back");
    // Inside the batch this read may fetch the later value ahead, while "taken back" still exists.
    EXPECT_EQ("kept", valueAt(0));
  }
  // After the rollback, index 1 must be absent, so anything read ahead before the rollback is not
  // answered.
  EXPECT_EQ("<none>", valueAt(1));
  RegCloseKey(key);
}

// A deleted key, or a deleted value, takes the items appended to its string lists with
// it: none is left in the database, and a list made after it reads only its own.
TEST(Registry, ADeletedKeysAppendedItemsGoWithIt) {
  for (const bool wholeKey : {true, false}) {
    SCOPED_TRACE(wholeKey ? "key" : "value");
    tests::TempMachine machine;
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Software\\Lists\\Inner"));
    registry::KeyId inner = 0;
    // Looks the key up by its name parts from the root's id, to reach the lower-level store
    // functions.
    ASSERT_TRUE(registry::FindKey(registry::RootKeyId(HKEY_LOCAL_MACHINE), {"Software", "Lists", "Inner"}, inner));
    registry::AppendMultiString(inner, "list", std::string("a\0", 2));
    registry::AppendMultiString(inner, "list", std::string("b\0", 2));  // kept apart from the value's row
    if (wholeKey) {
      ASSERT_EQ(ERROR_SUCCESS, RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Lists\\Inner"));
    } else {
      HKEY list = Create(HKEY_LOCAL_MACHINE, "Software\\Lists\\Inner");
      ASSERT_EQ(ERROR_SUCCESS, RegDeleteValue(list, "list"));
      RegCloseKey(list);
    }
    // No piece row may remain after deleting either the key or just the value.
    EXPECT_FALSE(DbStatement("SELECT 1 FROM registry_value_pieces").Step());
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Lists");
    // A REG_MULTI_SZ value set afterwards must read back its own three bytes only, with none of
    // the deleted list's items joined to it.
    const std::string fresh("z\0\0", 3);
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, "fresh", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(fresh.data()),
                                           static_cast<DWORD>(fresh.size())));
    char data[64];
    DWORD size = sizeof data;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(key, "fresh", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size));
    EXPECT_EQ(std::string(data, size), fresh);
    RegCloseKey(key);
  }
}

// In a batch the enumeration reads ahead a bounded amount: values larger than that
// still come whole and in order.
TEST(Registry, LargeValuesEnumerateWholeInABatch) {
  tests::TempMachine machine;
  HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Large");
  // Six values of 30000 bytes each, every one filled with its own letter, v0 with 'a' through v5
  // with 'f'.
  for (int i = 0; i < 6; ++i) SetString(key, ("v" + std::to_string(i)).c_str(), std::string(30000, static_cast<char>('a' + i)));
  DbBatch batch;
  std::string data(40000, '\0');
  for (DWORD i = 0; i < 7; ++i) {
    char name[16];
    // The 40000-byte buffer holds each 30001-byte value, which is its letters plus the terminator.
    DWORD nameSize = sizeof name, dataSize = static_cast<DWORD>(data.size());
    const LONG result =
        RegEnumValue(key, i, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &dataSize);
    // Index 6 is one past the last value, so the call answers ERROR_NO_MORE_ITEMS.
    if (i == 6) {
      EXPECT_EQ(result, ERROR_NO_MORE_ITEMS);
      break;
    }
    ASSERT_EQ(result, ERROR_SUCCESS) << i;
    EXPECT_EQ(std::string(name, nameSize), "v" + std::to_string(i));
    EXPECT_EQ(data.substr(0, dataSize), std::string(30000, static_cast<char>('a' + i)) + '\0') << i;
  }
  batch.Commit();
  RegCloseKey(key);
}

TEST(Registry, ValueTypesAndBufferSizes) {
  tests::TempMachine machine;
  HKEY key = Create(HKEY_LOCAL_MACHINE, "Types");
  // Two zero-terminated strings and a closing zero make 9 bytes, and all 9 are stored.
  const std::string multi("one\0two\0\0", 9);
  const DWORD number = 0xDEADBEEF;
  struct Case {
    const char* name;
    DWORD type;
    std::string data;
  } cases[] = {
      {"sz", REG_SZ, std::string("text", 5)},
      {"expand", REG_EXPAND_SZ, std::string("%windir%\\x", 11)},
      {"binary", REG_BINARY, std::string("\x00\x01\xFF", 3)},
      {"dword", REG_DWORD, std::string(reinterpret_cast<const char*>(&number), 4)},
      {"multi", REG_MULTI_SZ, multi},
      {"", REG_SZ, std::string("default", 8)},
  };
  for (const Case& c : cases)
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.data.data()),
                                           static_cast<DWORD>(c.data.size())));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD type = 0, size = 0;
    // A null data buffer asks only for the type and the size.
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(key, c.name, nullptr, &type, nullptr, &size));
    EXPECT_EQ(c.type, type);
    ASSERT_EQ(c.data.size(), size);
    // One byte short of the size is refused with ERROR_MORE_DATA, and smallSize is set to the full
    // size.
    std::string small(size - 1, '?');
    DWORD smallSize = size - 1;
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueEx(key, c.name, nullptr, nullptr,
                                               reinterpret_cast<BYTE*>(small.data()), &smallSize));
    EXPECT_EQ(size, smallSize);
    std::string data(size, '?');
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(key, c.name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size));
    EXPECT_EQ(c.data, data);
  }
  // The value made with an empty name is read back through a null name.
  EXPECT_EQ("default", GetString(key, nullptr));
  // An enumerated name that does not fit is refused.
  char name[3];
  DWORD nameSize = sizeof name;
  // Index 1 is "expand", which needs 7 bytes with its terminator, so a 3-byte buffer is refused.
  EXPECT_EQ(ERROR_MORE_DATA, RegEnumValue(key, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr));
  nameSize = sizeof name;
  // Six values were set, so index 6 finds none.
  EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValue(key, 6, name, &nameSize, nullptr, nullptr, nullptr, nullptr));
  RegCloseKey(key);
}

TEST(Registry, HandlesAndPathsRefused) {
  tests::TempMachine machine;
  HKEY key = nullptr;
  // A root outside the supported set and a made-up handle value are both refused as invalid
  // handles.
  EXPECT_EQ(ERROR_INVALID_HANDLE, Open(HKEY_PERFORMANCE_DATA, "x", KEY_READ, key));
  EXPECT_EQ(ERROR_INVALID_HANDLE, Open(reinterpret_cast<HKEY>(uintptr_t{0x1234}), "x", KEY_READ, key));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, Open(HKEY_LOCAL_MACHINE, "Missing\\Key", KEY_READ, key));
  // A failed open leaves the output handle null.
  EXPECT_EQ(nullptr, key);
  // A leading separator and an empty name between two separators are both bad paths.
  EXPECT_EQ(ERROR_BAD_PATHNAME, Open(HKEY_LOCAL_MACHINE, "\\Software", KEY_READ, key));
  EXPECT_EQ(ERROR_BAD_PATHNAME, Open(HKEY_LOCAL_MACHINE, "A\\\\B", KEY_READ, key));
  // Deleting with an empty path, which is the root itself, is refused.
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKey(HKEY_LOCAL_MACHINE, ""));

  // Each root is its own tree, and an empty path opens the root itself.
  RegCloseKey(Create(HKEY_DYN_DATA, "Only"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, Open(HKEY_CURRENT_CONFIG, "Only", KEY_READ, key));
  ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_DYN_DATA, "", KEY_READ, key));
  EXPECT_EQ(std::vector<std::string>{"Only"}, SubKeys(key));
  RegCloseKey(key);

  // A handle whose key was deleted answers so.
  HKEY doomed = Create(HKEY_CURRENT_USER, "Doomed");
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteKey(HKEY_CURRENT_USER, "Doomed"));
  EXPECT_EQ(ERROR_KEY_DELETED, RegSetValueEx(doomed, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1));
  // Reading it too, though no row of it is left to find.
  char name[8];
  DWORD size = sizeof name;
  EXPECT_EQ(ERROR_KEY_DELETED, RegQueryValueEx(doomed, "v", nullptr, nullptr, nullptr, &size));
  EXPECT_EQ(ERROR_KEY_DELETED, RegEnumValue(doomed, 0, name, &size, nullptr, nullptr, nullptr, nullptr));
  size = sizeof name;
  EXPECT_EQ(ERROR_KEY_DELETED, RegEnumKeyEx(doomed, 0, name, &size, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(doomed));
  EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(doomed));
  // Closing a predefined root handle succeeds, unlike closing an already closed key handle.
  EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(HKEY_LOCAL_MACHINE));
}

// One delete case: the machine profile, and whether that profile deletes a key along with its
// subkeys.
struct DeleteCase {
  const char* profile;
  bool deletesTree;
};

// The case's name in test names, in place of its raw bytes.
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.profile; }

class RegistryDelete : public testing::TestWithParam<DeleteCase> {};

TEST_P(RegistryDelete, KeyWithSubkeysByProfile) {
  tests::TempMachine machine(GetParam().profile);
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Tree\\Middle\\Leaf"));
  HKEY middle = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_LOCAL_MACHINE, "Tree\\Middle", KEY_ALL_ACCESS, middle));
  SetString(middle, "v", "x");
  RegCloseKey(middle);

  // The lower-case "tree" names the Tree key made above, which has subkeys and a value below it.
  LONG result = RegDeleteKey(HKEY_LOCAL_MACHINE, "tree");
  HKEY key = nullptr;
  // win98 removes the whole subtree. nt4 refuses while subkeys remain, so there the leaf and then
  // the middle key are deleted one at a time.
  if (GetParam().deletesTree) {
    EXPECT_EQ(ERROR_SUCCESS, result);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, Open(HKEY_LOCAL_MACHINE, "Tree\\Middle", KEY_READ, key));
    // Nothing of the tree is left behind: a key made anew under the name is empty.
    HKEY fresh = Create(HKEY_LOCAL_MACHINE, "Tree\\Middle");
    EXPECT_TRUE(ValueNames(fresh).empty());
    EXPECT_TRUE(SubKeys(fresh).empty());
    RegCloseKey(fresh);
  } else {
    EXPECT_EQ(ERROR_ACCESS_DENIED, result);
    ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_LOCAL_MACHINE, "Tree\\Middle\\Leaf", KEY_READ, key));
    RegCloseKey(key);
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKey(HKEY_LOCAL_MACHINE, "Tree\\Middle\\Leaf"));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKey(HKEY_LOCAL_MACHINE, "Tree\\Middle"));
  }
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKey(HKEY_LOCAL_MACHINE, "Tree\\Nothing"));
}

// Names each instance after its profile, giving "win98" and "nt4".
INSTANTIATE_TEST_SUITE_P(Profiles, RegistryDelete,
                         testing::Values(DeleteCase{"win98", true}, DeleteCase{"nt4", false}),
                         [](const auto& info) { return std::string(info.param.profile); });

TEST(Registry, KeyRightsAreEnforcedAndRequestsLogged) {
  tests::TempMachine machine;
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Locked\\ReadOnly"));
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Locked\\Hidden"));
  // KEY_READ is the most a handle to ReadOnly can be granted, and 0 lets no handle open Hidden at
  // all. A missing key cannot be given rights.
  ASSERT_TRUE(SetRegistryKeyRights(HKEY_LOCAL_MACHINE, "Locked\\ReadOnly", KEY_READ));
  ASSERT_TRUE(SetRegistryKeyRights(HKEY_LOCAL_MACHINE, "Locked\\Hidden", 0));
  EXPECT_FALSE(SetRegistryKeyRights(HKEY_LOCAL_MACHINE, "Locked\\Missing", 0));
  // Empties the request log so the indexes checked below count only this test's calls.
  ClearRegistryAccessRequests();

  HKEY key = nullptr;
  // Asking for writing as well as the allowed reading is refused, even though reading alone
  // succeeds below.
  EXPECT_EQ(ERROR_ACCESS_DENIED, Open(HKEY_LOCAL_MACHINE, "Locked\\ReadOnly", KEY_READ | KEY_WRITE, key));
  EXPECT_EQ(ERROR_ACCESS_DENIED, Open(HKEY_LOCAL_MACHINE, "Locked\\Hidden", KEY_READ, key));
  ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_LOCAL_MACHINE, "Locked\\ReadOnly", KEY_READ, key));
  // The handle holds only what was asked for.
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegSetValueEx(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1));
  // No subkey can be made below it, whatever the handle asks, and it cannot be deleted.
  HKEY child = nullptr;
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Locked\\ReadOnly\\New", 0, nullptr, 0,
                                                KEY_ALL_ACCESS, nullptr, &child, nullptr));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, Open(HKEY_LOCAL_MACHINE, "Locked\\ReadOnly\\New", KEY_READ, child));
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKey(HKEY_LOCAL_MACHINE, "Locked\\ReadOnly"));
  // A handle opened for reading cannot make subkeys below itself either.
  HKEY locked = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_LOCAL_MACHINE, "Locked", KEY_READ, locked));
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegCreateKeyEx(locked, "Other", 0, nullptr, 0, KEY_READ, nullptr, &child, nullptr));
  RegCloseKey(locked);
  RegCloseKey(key);

  // Seven entries: the three opens, the create and open of ReadOnly\New, the open of Locked and
  // the create of Other. The set and delete calls add none. The create through the Locked handle
  // is logged under its full path.
  std::vector<RegistryAccessRequest> requests = RegistryAccessRequests();
  ASSERT_EQ(7u, requests.size());
  EXPECT_EQ("HKEY_LOCAL_MACHINE\\Locked\\ReadOnly", requests[0].path);
  EXPECT_EQ(KEY_READ | KEY_WRITE, requests[0].desired);
  EXPECT_EQ(KEY_READ, requests[2].desired);
  EXPECT_EQ(KEY_ALL_ACCESS, requests[3].desired);
  EXPECT_EQ("HKEY_LOCAL_MACHINE\\Locked\\Other", requests[6].path);

  // A long run keeps only the latest requests.
  for (size_t i = 0; i < kKeptRegistryAccessRequests; ++i) Open(HKEY_LOCAL_MACHINE, "Locked\\Missing", KEY_READ, key);
  requests = RegistryAccessRequests();
  ASSERT_EQ(kKeptRegistryAccessRequests, requests.size());
  EXPECT_EQ("HKEY_LOCAL_MACHINE\\Locked\\Missing", requests.front().path);
}

TEST(Registry, ARootsOwnRightsAreEnforced) {
  tests::TempMachine machine;
  RegCloseKey(Create(HKEY_CURRENT_USER, "Existing"));
  // An empty path sets the root's own rights, leaving the rights of the keys below it as they
  // were.
  ASSERT_TRUE(SetRegistryKeyRights(HKEY_CURRENT_USER, "", KEY_READ));
  const BYTE* data = reinterpret_cast<const BYTE*>("x");
  HKEY key = nullptr;
  // Nothing is made directly below it, and no value set on it; a key below keeps its own rights.
  EXPECT_EQ(ERROR_ACCESS_DENIED,
            RegCreateKeyEx(HKEY_CURRENT_USER, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, Open(HKEY_CURRENT_USER, "New", KEY_READ, key));
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegSetValueEx(HKEY_CURRENT_USER, "v", 0, REG_SZ, data, 2));
  ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_CURRENT_USER, "Existing", KEY_ALL_ACCESS, key));
  EXPECT_EQ(ERROR_SUCCESS, RegSetValueEx(key, "v", 0, REG_SZ, data, 2));
  RegCloseKey(key);
  // Giving the root all rights back lets it have subkeys created below it again.
  ASSERT_TRUE(SetRegistryKeyRights(HKEY_CURRENT_USER, "", KEY_ALL_ACCESS));
  EXPECT_EQ(ERROR_SUCCESS,
            RegCreateKeyEx(HKEY_CURRENT_USER, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
  RegCloseKey(key);
}

// A key made in a part of a transaction that is rolled back is gone for the rest of it.
TEST(Registry, AKeyMadeInAPartRolledBackIsGoneForTheRestOfTheTransaction) {
  tests::TempMachine machine;
  HKEY key = nullptr;
  DbTransaction transaction;
  {
    // This nested transaction is never committed, so leaving the block rolls back the creation of
    // Brief.
    DbTransaction part;
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Brief"));
    ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_LOCAL_MACHINE, "Brief", KEY_READ, key));
    RegCloseKey(key);
  }
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, Open(HKEY_LOCAL_MACHINE, "Brief", KEY_READ, key));
  // The outer transaction still commits, without Brief.
  transaction.Commit();
}

TEST(Registry, ProfileFoldersAreInTheRegistry) {
  for (const char* profile : {"win98", "nt4"}) {
    SCOPED_TRACE(profile);
    tests::TempMachine machine(profile);
    // Writes the profile's folders into the registry, and each is compared with the Folders of the
    // current machine's profile.
    WriteProfileRegistry();
    const Folders& f = CurrentMachine().GetProfile().folders;
    HKEY shell = nullptr, current = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                  KEY_READ, shell));
    EXPECT_EQ(f.desktop, GetString(shell, "Desktop"));
    EXPECT_EQ(f.programs, GetString(shell, "Programs"));
    EXPECT_EQ(f.startMenu, GetString(shell, "Start Menu"));
    EXPECT_EQ(f.startup, GetString(shell, "Startup"));
    EXPECT_EQ(f.fonts, GetString(shell, "Fonts"));
    ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", KEY_READ, current));
    EXPECT_EQ(f.programFiles, GetString(current, "ProgramFilesDir"));
    EXPECT_EQ(f.commonFiles, GetString(current, "CommonFilesDir"));
    RegCloseKey(shell);
    RegCloseKey(current);
  }
}

// Other processes of the machine: this test program started again in a child mode.
class RegistryProcesses : public testing::Test {
protected:
  // Runs /proc/self/exe, which is this same test program, with the child switch before the
  // arguments. The argv pointers point into args, which lives until this call returns.
  pid_t Start(std::vector<std::string> args) {
    args.insert(args.begin(), {"/proc/self/exe", tests::kRegistryChildSwitch});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // A failed spawn is recorded without stopping the test, and the pid returned is then 0.
    EXPECT_EQ(0, posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ));
    return pid;
  }
  // Gives the exit code, or -1 when the child did not exit normally, such as when a signal killed
  // it.
  static int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Each test gets a fresh machine, which the children reach through the same database.
  tests::TempMachine machine_;
};

TEST_F(RegistryProcesses, AValueWrittenByOneIsReadByAnother) {
  std::string report = machine_.Root() + "/report";
  // A count of 1 writes only v0 = "value 0", then the child exits with 0.
  ASSERT_EQ(0, Wait(Start({"write", "Shared", "1", report})));
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_LOCAL_MACHINE, "Shared", KEY_ALL_ACCESS, key));
  EXPECT_EQ("value 0", GetString(key, "v0"));
  SetString(key, "fromParent", "hello");
  RegCloseKey(key);
  ASSERT_EQ(0, Wait(Start({"read", "Shared", "fromParent", report})));
  // The read child appends one line, so the last line of the report is the value it read.
  EXPECT_EQ("hello", Lines(report).back());
}

// A key looked up inside one transaction is looked up again in the next: another
// process may have made it in between.
TEST_F(RegistryProcesses, AKeyMadeByAnotherBetweenTwoTransactionsIsFound) {
  HKEY key = nullptr;
  {
    // The lookup fails inside a committed transaction, before the child makes the key.
    DbTransaction transaction;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, Open(HKEY_LOCAL_MACHINE, "Later", KEY_READ, key));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, Open(HKEY_LOCAL_MACHINE, "Later", KEY_READ, key));
    transaction.Commit();
  }
  ASSERT_EQ(0, Wait(Start({"write", "Later", "1", machine_.Root() + "/report"})));
  DbTransaction transaction;
  // In the next transaction the same path must be looked up again in the database and found.
  ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_LOCAL_MACHINE, "Later", KEY_READ, key));
  EXPECT_EQ("value 0", GetString(key, "v0"));
  RegCloseKey(key);
  transaction.Commit();
}

TEST_F(RegistryProcesses, ConcurrentWritersLoseNothing) {
  const int count = 150;
  pid_t a = Start({"write", "Writers\\A", std::to_string(count), machine_.Root() + "/a"});
  pid_t b = Start({"write", "Writers\\B", std::to_string(count), machine_.Root() + "/b"});
  // The parent writes 150 values of its own while the two children each write 150, all at the same
  // time on one database.
  for (int i = 0; i < count; ++i) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Writers\\Parent");
    SetString(key, ('p' + std::to_string(i)).c_str(), "x");
    RegCloseKey(key);
  }
  ASSERT_EQ(0, Wait(a));
  ASSERT_EQ(0, Wait(b));
  for (const char* path : {"Writers\\A", "Writers\\B", "Writers\\Parent"}) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_LOCAL_MACHINE, path, KEY_READ, key));
    // Every key ends up with all 150 values, so no concurrent write was lost.
    EXPECT_EQ(static_cast<size_t>(count), ValueNames(key).size()) << path;
    RegCloseKey(key);
  }
}

TEST_F(RegistryProcesses, AKilledWriterLeavesEveryReportedWrite) {
  std::string report = machine_.Root() + "/report";
  pid_t writer = Start({"write", "Crash", "0", report});
  // Waits until at least 200 writes were reported, then kills the writer part way through its next
  // one.
  tests::WaitFor([&] { return Lines(report).size() >= 200; });
  ::kill(writer, SIGKILL);
  // The killed child did not exit normally, so Wait answers -1.
  EXPECT_EQ(-1, Wait(writer));
  std::vector<std::string> reported = Lines(report);
  ASSERT_GE(reported.size(), 200u);

  // A fresh connection, as the next program would open it.
  CloseMachine();
  CurrentMachine();
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_LOCAL_MACHINE, "Crash", KEY_READ, key));
  // Every reported index must read back, traced as a line "17" requiring v17 = "value 17". A write
  // that returned is never lost to the kill.
  for (const std::string& index : reported) ASSERT_EQ("value " + index, GetString(key, ("v" + index).c_str()));
  RegCloseKey(key);
}

}  // namespace
