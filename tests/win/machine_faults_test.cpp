// The machine layer under a held database lock, hostile names and links, and paths
// Windows refuses.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/common/temp_machine.h"
#include "win/files.h"
#include "win/last_error.h"
#include "win/machine_db.h"
#include "win/paths.h"
#include "win/registry.h"
#include "win/restart.h"

namespace {

using tests::MachineSetting;
using tests::TempMachine;
using namespace win;

// Writes straight to the host file system, creating any missing parent folders, so the entry
// exists on disk but was never made through the machine layer. Binary mode keeps the text byte for
// byte.
void WriteHost(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Reads through the machine layer. On failure it returns "<error N>" with the last error, so a
// test can compare one string for both content and error code. It makes one read of at most 4096
// bytes and trims the result to the bytes actually read.
std::string ReadAll(const std::string& path) {
  HANDLE h = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<error " + std::to_string(GetLastError()) + ">";
  std::string text(4096, '\0');
  DWORD got = 0;
  ReadFile(h, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
  CloseHandle(h);
  return text.substr(0, got);
}

// Gathers every name the find functions return for the pattern. A failed first call gives an empty
// vector, the same as a match that lists nothing.
std::vector<std::string> Listed(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATA data;
  HANDLE find = FindFirstFile(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.push_back(data.cFileName);
  while (FindNextFile(find, &data));
  FindClose(find);
  return names;
}

// Another process's write transaction on the machine database, held until the end.
class HeldDbLock {
public:
  // Opens the database file on a connection of its own. BEGIN IMMEDIATE takes the write lock at
  // once. No COMMIT is ever run, so the lock lasts until the destructor closes the connection,
  // which ends the transaction without committing it.
  explicit HeldDbLock(const std::string& root) {
    sqlite3_open((root + "/machine.db").c_str(), &db_);
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
  }
  ~HeldDbLock() { sqlite3_close(db_); }

private:
  // The lock holder's connection, separate from the one MachineDb() returns.
  sqlite3* db_ = nullptr;
};

// Checks three things. While another connection holds the write lock, creation still succeeds and
// anything needing a row write fails with ERROR_LOCK_VIOLATION. Deferred rows land once the lock
// is gone. Reopening the machine still works.
TEST(MachineFaults, AHeldDatabaseLockGivesAnErrorCodeAndLeavesNothing) {
  TempMachine machine;
  WriteHost(machine.Host("C:\\Old file name.txt"), "old");
  WriteHost(machine.Root() + "/drive_c/Made outside/Not yet aliased.txt", "");
  {
    HeldDbLock lock(machine.Root());
    // Sets a 20 ms busy time-out on the layer's own connection, so a blocked write gives up
    // quickly instead of stalling the test.
    sqlite3_busy_timeout(MachineDb(), 20);  // the lock outlasts the busy time-out

    // New entries need no write yet: their rows wait for the next use of the table.
    HANDLE h = CreateFile("C:\\New file name.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    // Creation succeeds under the lock because the new entry's row is only queued.
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    CloseHandle(h);
    EXPECT_TRUE(CreateDirectory("C:\\New folder name", nullptr));
    // What must write fails and changes nothing.
    EXPECT_FALSE(SetFileAttributes("C:\\Old file name.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ERROR_LOCK_VIOLATION, GetLastError());
    EXPECT_FALSE(MoveFile("C:\\Old file name.txt", "C:\\Moved file name.txt"));
    // The content is unchanged under the old name, which shows the failed move left the file where
    // it was.
    EXPECT_EQ("old", ReadAll("C:\\Old file name.txt"));
    // Aliases are assigned on request: listing and short names fail alike.
    WIN32_FIND_DATA data;
    // Entries made outside have no alias rows yet. Listing them would have to assign aliases, so
    // the listing fails.
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFile("C:\\Made outside\\*", &data));
    EXPECT_EQ(ERROR_LOCK_VIOLATION, GetLastError());
    char shortPath[MAX_PATH];
    EXPECT_EQ(0u, GetShortPathName("C:\\Made outside\\Not yet aliased.txt", shortPath, MAX_PATH));
    EXPECT_EQ(ERROR_LOCK_VIOLATION, GetLastError());
    // The new file's row is still queued, so it has no alias to report yet.
    EXPECT_EQ(0u, GetShortPathName("C:\\New file name.txt", shortPath, MAX_PATH));
  }
  // The lock gone, the waiting rows are written at the next use.
  char shortPath[MAX_PATH];
  // The lock has been released, so this call writes the queued rows. The file gets the first free
  // alias, ~1.
  ASSERT_NE(0u, GetShortPathName("C:\\New file name.txt", shortPath, MAX_PATH));
  EXPECT_STREQ("C:\\NEWFIL~1.TXT", shortPath);
  ASSERT_NE(0u, GetShortPathName("C:\\New folder name", shortPath, MAX_PATH));
  EXPECT_STREQ("C:\\NEWFOL~1", shortPath);

  // A machine whose schemas are current opens without waiting for the writer.
  CloseMachine();
  // Closing and reopening must succeed and must still map C:\Windows onto the host's upper-case
  // WINDOWS folder.
  EXPECT_NO_THROW(CurrentMachine());
  EXPECT_EQ(machine.Root() + "/drive_c/WINDOWS", machine.Host("C:\\Windows"));
}

// Returns an empty string on failure, so a failed call shows up as a mismatch in EXPECT_EQ.
std::string ShortPathOf(const char* path) {
  char buffer[MAX_PATH];
  return GetShortPathName(path, buffer, MAX_PATH) ? buffer : "";
}

// Rows of new entries wait while the database cannot be written, and go with the
// machine's close when it still cannot: no other machine gets them, and the entries
// get their aliases when next asked for.
TEST(MachineFaults, RowsThatCannotBeWrittenWaitAndStayWithTheirMachine) {
  TempMachine first;
  // Made before the lock is taken, so the folder's own row is already written.
  ASSERT_TRUE(CreateDirectory("C:\\Many", nullptr));
  {
    HeldDbLock lock(first.Root());
    sqlite3_busy_timeout(MachineDb(), 20);
    // More new entries than wait at most: each is made all the same.
    for (int i = 0; i < 300; ++i) {
      const std::string name = "C:\\Many\\Long file name " + std::to_string(i) + ".txt";
      HANDLE h = CreateFile(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
      ASSERT_NE(INVALID_HANDLE_VALUE, h) << name;
      CloseHandle(h);
    }
    // The machine closes while its rows still cannot be written.
    CloseMachine();
  }
  {
    // A second machine with its own root and database. Its ordinary work must not carry rows
    // queued by the first machine.
    TempMachine second;
    WriteHost(second.Host("C:\\Second long name.txt"), "");
    EXPECT_EQ("C:\\SECOND~1.TXT", ShortPathOf("C:\\Second long name.txt"));
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open((second.Root() + "/machine.db").c_str(), &db));
    sqlite3_stmt* q = nullptr;
    // Counts rows whose dir begins with the first machine's root. substr with the root's length is
    // a prefix test.
    sqlite3_prepare_v2(db, "SELECT count(*) FROM file_entries WHERE substr(dir, 1, ?) = ?", -1, &q, nullptr);
    sqlite3_bind_int(q, 1, static_cast<int>(first.Root().size()));
    sqlite3_bind_text(q, 2, first.Root().c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(q));
    EXPECT_EQ(0, sqlite3_column_int(q, 0));
    sqlite3_finalize(q);
    sqlite3_close(db);
  }
  // Asked again once the lock is gone, the first of the 300 entries still receives alias ~1.
  EXPECT_EQ("C:\\MANY\\LONGFI~1.TXT", ShortPathOf("C:\\Many\\Long file name 0.txt"));
  // All 300 host files exist, whatever happened to their rows.
  EXPECT_EQ(300u, static_cast<size_t>(std::distance(std::filesystem::directory_iterator(first.Root() + "/drive_c/Many"),
                                                    std::filesystem::directory_iterator())));
}

// 日本.txt: a host name code page 1252 cannot hold.
TEST(MachineFaults, NamesTheCodePageCannotHoldGoByTheirAlias) {
  TempMachine machine;
  WriteHost(machine.Root() + "/drive_c/Dir/\xE6\x97\xA5\xE6\x9C\xAC.txt", "nihon");
  WIN32_FIND_DATA data;
  HANDLE find = FindFirstFile("C:\\Dir\\*.*", &data);
  ASSERT_NE(INVALID_HANDLE_VALUE, find);
  // Skips the "." and ".." entries to reach the one real file.
  while (std::string(data.cFileName) == "." || std::string(data.cFileName) == "..")
    ASSERT_TRUE(FindNextFile(find, &data));
  FindClose(find);
  // The listing can only report a generated alias, because the host name has no code page 1252
  // form.
  EXPECT_EQ(std::string("__~1.TXT"), data.cFileName);
  EXPECT_EQ(FILE_ATTRIBUTE_ARCHIVE, data.dwFileAttributes);
  // 5 is the length of "nihon".
  EXPECT_EQ(5u, data.nFileSizeLow);
  std::string listed = std::string("C:\\Dir\\") + data.cFileName;
  EXPECT_EQ("nihon", ReadAll(listed));
  char longPath[MAX_PATH];
  // No long name can be written in the code page, so the long path is the alias path itself.
  ASSERT_NE(0u, GetLongPathName(listed.c_str(), longPath, MAX_PATH));
  EXPECT_EQ(listed, longPath);
  EXPECT_TRUE(DeleteFile(listed.c_str()));
  // Deleting through the alias removes the host file.
  EXPECT_TRUE(std::filesystem::is_empty(machine.Root() + "/drive_c/Dir"));
}

TEST(MachineFaults, LinksOutOfADriveAreNotFollowed) {
  TempMachine machine;
  {  // the machine without the Z: mapping of the host's root
    // Copies machine.ini without any line that starts with "Z=". rfind from position 0 only
    // matches a prefix.
    std::ifstream in(machine.Root() + "/machine.ini");
    std::string text, line;
    while (std::getline(in, line))
      if (line.rfind("Z=", 0) != 0) text += line + "\n";
    in.close();
    std::ofstream(machine.Root() + "/machine.ini", std::ios::trunc) << text;
    // Closes the machine so the next call reads the rewritten ini.
    CloseMachine();
  }
  const std::string outside = machine.Root() + "/outside", drive = machine.Root() + "/drive_c";
  WriteHost(outside + "/secret.txt", "secret");
  WriteHost(drive + "/Real/inside.txt", "inside");
  // Three links: a folder leaving the drive, a file leaving it, and a folder that stays inside.
  std::filesystem::create_directory_symlink(outside, drive + "/Out");
  std::filesystem::create_symlink(outside + "/secret.txt", drive + "/Secret.txt");
  std::filesystem::create_directory_symlink(drive + "/Real", drive + "/Inside");

  // Error 5 is ERROR_ACCESS_DENIED, the error both links out of the drive give on reading.
  EXPECT_EQ("<error 5>", ReadAll("C:\\Out\\secret.txt"));
  EXPECT_EQ("<error 5>", ReadAll("C:\\Secret.txt"));
  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFile("C:\\Out\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  EXPECT_FALSE(DeleteFile("C:\\Out\\secret.txt"));
  EXPECT_FALSE(MoveFile("C:\\Out\\secret.txt", "C:\\taken.txt"));
  EXPECT_TRUE(Listed("C:\\Out\\*").empty());
  EXPECT_FALSE(SetCurrentDirectory("C:\\Out"));
  std::string host;
  EXPECT_FALSE(HostPathOf("C:\\Out\\secret.txt", host));
  // The outside folder still holds only secret.txt, so neither the create nor the move put
  // anything there.
  EXPECT_EQ((std::vector<std::string>{"secret.txt"}), [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(outside)) names.push_back(e.path().filename());
    return names;
  }());
  // A link that stays inside the drive is followed; one that leaves can still be removed.
  EXPECT_EQ("inside", ReadAll("C:\\Inside\\inside.txt"));
  // Deleting the link removes only the link. The read below shows the target survives.
  EXPECT_TRUE(DeleteFile("C:\\Secret.txt"));
  EXPECT_TRUE(RemoveDirectory("C:\\Out"));
  EXPECT_EQ("secret", [&] {
    std::ifstream in(outside + "/secret.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }());
}

// ソ and ポ in code page 932: their trail bytes are "\" and "|".
TEST(MachineFaults, DoubleByteNamesAreWholeCharacters) {
  // A win98 machine whose ANSI and OEM code pages are both 932.
  TempMachine machine("win98", {{"Windows", "AnsiCodePage", "932"}, {"Windows", "OemCodePage", "932"}});
  const std::string so = "\x83\x5C", po = "\x83\x7C";
  ASSERT_TRUE(CreateDirectory(("C:\\" + so).c_str(), nullptr)) << GetLastError();
  const std::string file = "C:\\" + so + "\\" + po + ".txt";
  HANDLE h = CreateFile(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h) << GetLastError();
  DWORD written = 0;
  WriteFile(h, "dbcs", 4, &written, nullptr);
  CloseHandle(h);
  EXPECT_EQ("dbcs", [&] {
    // On the host, both names are stored converted to UTF-8 rather than as raw code page bytes.
    std::ifstream in(machine.Root() + "/drive_c/\xE3\x82\xBD/\xE3\x83\x9D.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }());
  EXPECT_EQ(std::vector<std::string>{po + ".txt"}, Listed("C:\\" + so + "\\*.txt"));
  char full[MAX_PATH], *filePart = nullptr;
  // The file part must begin after the real separator, not after the backslash trail byte inside
  // the first character.
  ASSERT_NE(0u, GetFullPathName((so + "\\" + po + ".txt").c_str(), MAX_PATH, full, &filePart));
  EXPECT_EQ(po + ".txt", filePart);
  for (const std::string& folder : {"C:\\" + so, "C:\\" + so + "\\"}) {  // the trail byte stays, the separator goes
    std::string normal;
    ASSERT_TRUE(NormalizePath(folder, normal));
    EXPECT_EQ("C:\\" + so, normal);
  }
  char shortPath[MAX_PATH];
  ASSERT_NE(0u, GetShortPathName(file.c_str(), shortPath, MAX_PATH));
  EXPECT_EQ("C:\\" + so + "\\" + po + ".TXT", shortPath);  // each a valid short name of its own
  EXPECT_EQ("dbcs", ReadAll(shortPath));
  const std::string longName = "C:\\" + so + "\\" + po + po + po + " long.txt";  // 6 bytes of the basis: 3 characters
  CloseHandle(CreateFile(longName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  ASSERT_NE(0u, GetShortPathName(longName.c_str(), shortPath, MAX_PATH));
  // The three double-byte characters fill the six-byte basis, and ~1 follows them whole.
  EXPECT_EQ("C:\\" + so + "\\" + po + po + po + "~1.TXT", shortPath);
  EXPECT_TRUE(SetCurrentDirectory(("C:\\" + so).c_str()));
  // A relative name resolves against a current directory whose name ends in a trail byte.
  EXPECT_EQ("dbcs", ReadAll(po + ".txt"));

  HKEY key = nullptr, opened = nullptr;
  // Registry key paths must also split only at real separators, so the enumeration below finds
  // exactly one subkey.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_LOCAL_MACHINE, ("Software\\" + so + "\\" + po).c_str(), 0, nullptr, 0,
                                          KEY_ALL_ACCESS, nullptr, &key, nullptr));
  RegCloseKey(key);
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_LOCAL_MACHINE, ("Software\\" + so).c_str(), 0, KEY_READ, &opened));
  char name[64];
  DWORD size = sizeof name;
  EXPECT_EQ(ERROR_SUCCESS, RegEnumKeyEx(opened, 0, name, &size, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(po, name);
  RegCloseKey(opened);
}

TEST(MachineFaults, PathsOfMaxPathOrMoreAreRefused) {
  TempMachine machine;
  const std::string a(100, 'a'), b(100, 'b');
  ASSERT_TRUE(CreateDirectories("C:\\" + a + "\\" + b));
  const std::string tooLong = "C:\\" + a + "\\" + b + "\\" + std::string(60, 'c');  // 265 characters
  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFile(tooLong.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  EXPECT_EQ(ERROR_FILENAME_EXCED_RANGE, GetLastError());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributes(tooLong.c_str()));
  // The relative name is short, but joined to the current directory it reaches 265 characters.
  ASSERT_TRUE(SetCurrentDirectory(("C:\\" + a + "\\" + b).c_str()));  // a short name, a long full path
  EXPECT_EQ(INVALID_HANDLE_VALUE,
            CreateFile(std::string(60, 'c').c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  EXPECT_EQ(ERROR_FILENAME_EXCED_RANGE, GetLastError());
  // 259 characters, plus the terminating zero, makes 260, which still fits.
  const std::string longest = "C:\\" + a + "\\" + b + "\\" + std::string(54, 'c');  // 259
  HANDLE h = CreateFile(longest.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  EXPECT_NE(INVALID_HANDLE_VALUE, h) << GetLastError();
  CloseHandle(h);
  // A directory (248 characters at most, with its terminating zero) leaves room for an 8.3 name below it.
  EXPECT_FALSE(CreateDirectory(("C:\\" + a + "\\" + b + "\\" + std::string(43, 'd')).c_str(), nullptr));
  EXPECT_EQ(ERROR_FILENAME_EXCED_RANGE, GetLastError());
  EXPECT_TRUE(CreateDirectory(("C:\\" + a + "\\" + b + "\\" + std::string(42, 'd')).c_str(), nullptr));
}

// Each code in the list must have a message of its own rather than the fallback text containing
// "System error".
TEST(MachineFaults, EveryErrorTheLayerReturnsHasItsText) {
  for (DWORD code : {ERROR_INVALID_FUNCTION, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_TOO_MANY_OPEN_FILES,
                     ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE, ERROR_NOT_ENOUGH_MEMORY, ERROR_BAD_FORMAT,
                     ERROR_INVALID_DRIVE, ERROR_CURRENT_DIRECTORY, ERROR_NOT_SAME_DEVICE, ERROR_NO_MORE_FILES,
                     ERROR_NOT_READY, ERROR_GEN_FAILURE, ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION,
                     ERROR_HANDLE_EOF, ERROR_NOT_SUPPORTED, ERROR_BAD_NETPATH, ERROR_FILE_EXISTS,
                     ERROR_INVALID_PARAMETER, ERROR_DISK_FULL, ERROR_CALL_NOT_IMPLEMENTED, ERROR_INSUFFICIENT_BUFFER,
                     ERROR_INVALID_NAME, ERROR_MOD_NOT_FOUND, ERROR_PROC_NOT_FOUND, ERROR_NEGATIVE_SEEK,
                     ERROR_DIR_NOT_EMPTY, ERROR_BAD_PATHNAME, ERROR_ALREADY_EXISTS, ERROR_BAD_EXE_FORMAT,
                     ERROR_FILENAME_EXCED_RANGE, DWORD{ERROR_MORE_DATA}, DWORD{ERROR_NO_MORE_ITEMS}, ERROR_DIRECTORY,
                     DWORD{ERROR_BADKEY}, DWORD{1012}, DWORD{1013}, DWORD{ERROR_KEY_DELETED}, ERROR_NOT_ALL_ASSIGNED,
                     ERROR_NO_SUCH_PRIVILEGE, ERROR_PRIVILEGE_NOT_HELD, ERROR_RESOURCE_NAME_NOT_FOUND})
    EXPECT_EQ(std::string::npos, SysErrorMessage(code).find("System error")) << code;
  // One code is pinned to its exact text.
  EXPECT_EQ("The filename or extension is too long.", SysErrorMessage(ERROR_FILENAME_EXCED_RANGE));
}

}  // namespace
