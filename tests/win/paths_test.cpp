#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/temp_machine.h"
#include "win/file_entries.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/last_error.h"
#include "win/paths.h"

namespace {

using tests::TempMachine;

void MakeFile(const std::string& path, const std::string& text = "x") {
  win::HANDLE h = win::CreateFile(path.c_str(), win::GENERIC_WRITE, 0, nullptr, win::CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, win::INVALID_HANDLE_VALUE) << path << " error " << win::GetLastError();
  win::DWORD written = 0;
  ASSERT_TRUE(win::WriteFile(h, text.data(), static_cast<win::DWORD>(text.size()), &written, nullptr));
  win::CloseHandle(h);
}

std::string ReadAll(const std::string& path) {
  win::HANDLE h = win::CreateFile(path.c_str(), win::GENERIC_READ, win::FILE_SHARE_READ, nullptr,
                                  win::OPEN_EXISTING, 0, nullptr);
  if (h == win::INVALID_HANDLE_VALUE) return "<error " + std::to_string(win::GetLastError()) + ">";
  char buffer[256];
  win::DWORD got = 0;
  win::ReadFile(h, buffer, sizeof buffer, &got, nullptr);
  win::CloseHandle(h);
  return std::string(buffer, got);
}

std::string LongPath(const std::string& path) {
  char buffer[win::MAX_PATH];
  return win::GetLongPathName(path.c_str(), buffer, sizeof buffer) ? buffer : "";
}

std::string ShortPath(const std::string& path) {
  char buffer[win::MAX_PATH];
  return win::GetShortPathName(path.c_str(), buffer, sizeof buffer) ? buffer : "";
}

TEST(Paths, NormalizesAgainstTheCurrentDirectory) {
  TempMachine machine;
  ASSERT_TRUE(win::CreateDirectories("C:\\Work\\Sub"));
  ASSERT_TRUE(win::SetCurrentDirectory("c:\\work"));
  struct Case {
    const char* path;
    const char* full;
  } cases[] = {
      {"file.txt", "C:\\work\\file.txt"},
      {"sub/../other\\.\\x", "C:\\work\\other\\x"},
      {"\\rooted", "C:\\rooted"},
      {"c:relative", "C:\\work\\relative"},
      {"D:relative", "D:\\relative"},
      {"C:\\a\\..\\..\\..\\b", "C:\\b"},
      {"C:\\a\\\\b\\", "C:\\a\\b"},
      {"c:\\a\\b\\", "C:\\a\\b"},
      {"c:\\", "C:\\"},
      {"C:\\a\\b. \\", "C:\\a\\b"},
      {"C:\\a\\b.", "C:\\a\\b"},
      {"C:\\a\\\\", "C:\\a"},
      {"C:\\trailing. \\x", "C:\\trailing\\x"},
  };
  for (const Case& c : cases) {
    std::string full;
    ASSERT_TRUE(win::NormalizePath(c.path, full)) << c.path;
    EXPECT_EQ(full, c.full) << c.path;
  }
  char buffer[win::MAX_PATH];
  char* filePart = nullptr;
  ASSERT_GT(win::GetFullPathName("sub\\name.ext", sizeof buffer, buffer, &filePart), 0u);
  EXPECT_STREQ(buffer, "C:\\work\\sub\\name.ext");
  EXPECT_STREQ(filePart, "name.ext");
  EXPECT_EQ(win::GetFullPathName("x", 3, buffer, nullptr), strlen("C:\\work\\x") + 1);  // size needed
}

TEST(Paths, RefusesWhatWindowsRefuses) {
  TempMachine machine;
  struct Case {
    const char* path;
    win::DWORD error;
  } cases[] = {
      {"\\\\server\\share\\file", win::ERROR_BAD_NETPATH},
      {"//server/share", win::ERROR_BAD_NETPATH},
      {"C:\\a|b", win::ERROR_INVALID_NAME},
      {"C:\\a\"b", win::ERROR_INVALID_NAME},
      {"C:\\dir\\CON", win::ERROR_INVALID_NAME},
      {"C:\\lpt1.txt", win::ERROR_INVALID_NAME},
      {"C:\\a:b", win::ERROR_INVALID_NAME},
      {"Q:\\unmapped\\file", win::ERROR_PATH_NOT_FOUND},
      {"", win::ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    win::SetLastError(0);
    EXPECT_EQ(win::CreateFile(c.path, win::GENERIC_WRITE, 0, nullptr, win::CREATE_ALWAYS, 0, nullptr),
              win::INVALID_HANDLE_VALUE)
        << c.path;
    EXPECT_EQ(win::GetLastError(), c.error) << c.path;
  }
  EXPECT_EQ(win::GetFileAttributes("Q:\\"), win::INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
}

// A name Windows forbids makes neither a folder nor a file, as the last name or on
// the way to it, and leaves nothing on the host; names that only look alike are made.
TEST(Paths, ForbiddenNamesMakeNothing) {
  TempMachine machine;
  const std::string forbidden[] = {"A|B", "A<B", "A>B", "A\"B", "A?B", "A*B", std::string("A\x01" "B"), "A\x1F",
                                   "A:B", "CON", "con.txt", "PRN", "AUX.dat", "NUL", "NUL .txt", "COM1",
                                   "com9.log", "LPT1", "Lpt9.txt"};
  const std::string host = machine.Host("C:\\");
  auto hostEntries = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(host)) names.push_back(entry.path());
    return names;
  };
  const std::vector<std::string> before = hostEntries();
  for (const std::string& name : forbidden) {
    SCOPED_TRACE(name);
    for (const std::string& folder : {"C:\\" + name, "C:\\Data\\" + name + "\\Sub"}) {
      win::SetLastError(0);
      EXPECT_FALSE(win::CreateDirectory(folder.c_str(), nullptr)) << folder;
      EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_NAME) << folder;
    }
    for (const std::string& file : {"C:\\" + name, "C:\\" + name + "\\file.txt"}) {
      win::SetLastError(0);
      EXPECT_EQ(win::CreateFile(file.c_str(), win::GENERIC_WRITE, 0, nullptr, win::CREATE_ALWAYS, 0, nullptr),
                win::INVALID_HANDLE_VALUE)
          << file;
      EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_NAME) << file;
    }
  }
  EXPECT_EQ(hostEntries(), before);
  for (const char* name : {"COM0", "LPT10", "CONSOLE", "NUL1.txt", "A.B"}) {
    EXPECT_TRUE(win::CreateDirectory((std::string("C:\\") + name).c_str(), nullptr)) << name;
    MakeFile(std::string("C:\\") + name + "\\" + name);
  }
}

TEST(Paths, LookupIgnoresCaseAndKeepsTheStoredCase) {
  TempMachine machine;
  ASSERT_TRUE(win::CreateDirectories("C:\\Data\\MixedCase"));
  MakeFile("c:\\data\\mixedcase\\ReadMe.Txt", "hello");
  EXPECT_EQ(ReadAll("C:\\DATA\\MIXEDCASE\\readme.txt"), "hello");
  EXPECT_EQ(LongPath("c:\\data\\MIXEDCASE\\README.TXT"), "C:\\Data\\MixedCase\\ReadMe.Txt");
  // Host entries carry the case they were created with; no second entry appears.
  EXPECT_TRUE(std::filesystem::exists(machine.Root() + "/drive_c/Data/MixedCase/ReadMe.Txt"));
  MakeFile("C:\\DATA\\MIXEDCASE\\README.TXT", "again");
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(machine.Root() + "/drive_c/Data/MixedCase")) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(ReadAll("c:\\data\\mixedcase\\readme.txt"), "again");
}

TEST(Paths, DotDotStopsAtTheDriveRoot) {
  TempMachine machine;
  MakeFile("C:\\..\\..\\..\\escape.txt");
  EXPECT_TRUE(std::filesystem::exists(machine.Root() + "/drive_c/escape.txt"));
  EXPECT_FALSE(std::filesystem::exists(machine.Root() + "/escape.txt"));
  EXPECT_EQ(machine.Host("C:\\dir\\..\\..\\x"), machine.Root() + "/drive_c/x");
}

TEST(Paths, ShortAliasesOpenTheSameFile) {
  TempMachine machine;
  MakeFile("C:\\Program Files\\Long File Name.text", "one");
  MakeFile("C:\\Program Files\\Long File Nameless.text", "two");
  MakeFile("C:\\Program Files\\SHORT.TXT", "three");
  EXPECT_EQ(ShortPath("C:\\Program Files\\Long File Name.text"), "C:\\PROGRA~1\\LONGFI~1.TEX");
  EXPECT_EQ(ShortPath("c:\\program files\\long file nameless.text"), "C:\\PROGRA~1\\LONGFI~2.TEX");
  EXPECT_EQ(ShortPath("C:\\Program Files\\short.txt"), "C:\\PROGRA~1\\SHORT.TXT");
  EXPECT_EQ(ReadAll("C:\\PROGRA~1\\longfi~1.tex"), "one");
  EXPECT_EQ(LongPath("c:\\progra~1\\LONGFI~2.TEX"), "C:\\Program Files\\Long File Nameless.text");
  // Writing through the alias changes the file the long name opens.
  MakeFile("C:\\PROGRA~1\\LONGFI~1.TEX", "changed");
  EXPECT_EQ(ReadAll("C:\\Program Files\\Long File Name.text"), "changed");
  // The alias stays when a file with an earlier alias goes.
  ASSERT_TRUE(win::DeleteFile("C:\\Program Files\\Long File Name.text"));
  EXPECT_EQ(ShortPath("C:\\Program Files\\Long File Nameless.text"), "C:\\PROGRA~1\\LONGFI~2.TEX");
}

TEST(Paths, AMoveForgetsEveryNameThatReachedTheEntry) {
  TempMachine machine;
  ASSERT_TRUE(win::CreateDirectories("C:\\Dir"));
  MakeFile("C:\\Dir\\Long Name A.txt", "a");
  MakeFile("C:\\Dir\\Kept.txt", "kept");
  EXPECT_EQ(ReadAll("C:\\DIR\\LONGNA~1.TXT"), "a");
  EXPECT_EQ(ReadAll("C:\\Dir\\Kept.txt"), "kept");
  // Away and back: the alias went to another file meanwhile, so the old alias names that one.
  ASSERT_TRUE(win::MoveFileEx("C:\\Dir\\Long Name A.txt", "C:\\Dir\\Other.txt", 0));
  MakeFile("C:\\Dir\\Long Name B.txt", "b");
  ASSERT_TRUE(win::MoveFileEx("C:\\Dir\\Other.txt", "C:\\Dir\\Long Name A.txt", 0));
  EXPECT_EQ(ReadAll("C:\\DIR\\LONGNA~1.TXT"), "b");
  EXPECT_EQ(ReadAll("C:\\DIR\\LONGNA~2.TXT"), "a");
  // A moved folder takes what is below it; the old names resolve no more.
  ASSERT_TRUE(win::MoveFileEx("C:\\Dir", "C:\\Moved", 0));
  EXPECT_EQ(ReadAll("C:\\Dir\\Kept.txt"), "<error 3>");
  EXPECT_EQ(ReadAll("C:\\MOVED\\kept.txt"), "kept");
}

TEST(Paths, EntriesMadeOutsideTheMachineGetAliasesOnRequest) {
  TempMachine machine;
  std::filesystem::create_directories(machine.Root() + "/drive_c/Outside Dir");
  std::ofstream(machine.Root() + "/drive_c/Outside Dir/data file.bin") << "host";
  EXPECT_EQ(ReadAll("C:\\OUTSID~1\\DATAFI~1.BIN"), "host");
  EXPECT_EQ(ShortPath("C:\\Outside Dir\\data file.bin"), "C:\\OUTSID~1\\DATAFI~1.BIN");
}

TEST(Paths, AFreedAliasIsGivenAgainAndAFolderMadeAnewStartsAtOne) {
  TempMachine machine;
  ASSERT_TRUE(win::CreateDirectories("C:\\Dir"));
  for (const char* name : {"Long Name 1.txt", "Long Name 2.txt", "Long Name 3.txt"}) MakeFile(std::string("C:\\Dir\\") + name);
  ASSERT_TRUE(win::DeleteFile("C:\\Dir\\Long Name 2.txt"));
  MakeFile("C:\\Dir\\Long Name 4.txt");
  EXPECT_EQ(ShortPath("C:\\Dir\\Long Name 4.txt"), "C:\\DIR\\LONGNA~2.TXT");
  MakeFile("C:\\Dir\\Long Name 5.txt");
  EXPECT_EQ(ShortPath("C:\\Dir\\Long Name 5.txt"), "C:\\DIR\\LONGNA~4.TXT");
  // The folder moves away with its aliases; a new one of that name has none taken.
  ASSERT_TRUE(win::MoveFileEx("C:\\Dir", "C:\\Old", 0));
  ASSERT_TRUE(win::CreateDirectories("C:\\Dir"));
  MakeFile("C:\\Dir\\Long Name 6.txt");
  EXPECT_EQ(ShortPath("C:\\Dir\\Long Name 6.txt"), "C:\\DIR\\LONGNA~1.TXT");
  EXPECT_EQ(ShortPath("C:\\Old\\Long Name 5.txt"), "C:\\OLD\\LONGNA~4.TXT");
  // So do the folders below it.
  ASSERT_TRUE(win::CreateDirectories("C:\\Dir\\Sub"));
  for (const char* name : {"Long Name 1.txt", "Long Name 2.txt"}) MakeFile(std::string("C:\\Dir\\Sub\\") + name);
  EXPECT_EQ(ShortPath("C:\\Dir\\Sub\\Long Name 2.txt"), "C:\\DIR\\SUB\\LONGNA~2.TXT");
  ASSERT_TRUE(win::MoveFileEx("C:\\Dir", "C:\\Older", 0));
  ASSERT_TRUE(win::CreateDirectories("C:\\Dir\\Sub"));
  MakeFile("C:\\Dir\\Sub\\Long Name 3.txt");
  EXPECT_EQ(ShortPath("C:\\Dir\\Sub\\Long Name 3.txt"), "C:\\DIR\\SUB\\LONGNA~1.TXT");
}

// The rows of new entries are written together, later: each alias is still the first
// one free in the order the entries were made; an alias another process gave a new
// entry first stays, a row left by an old entry removed outside the machine does not
// pass its alias or attributes on, and an entry gone meanwhile takes no alias.
TEST(Paths, NewEntriesKeepTheAliasesOfTheOrderTheyWereMadeIn) {
  TempMachine machine;
  const std::string dir = machine.Root() + "/drive_c/Dir";
  sqlite3* other = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open((machine.Root() + "/machine.db").c_str(), &other));
  // A row as another process writes it, made now.
  auto insertRow = [&](const char* name, const char* alias, int attributes) {
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(other, "INSERT INTO file_entries(dir, name, short_name, attributes, made) VALUES(?, ?, ?, ?, ?)",
                       -1, &q, nullptr);
    sqlite3_bind_text(q, 1, dir.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(q, 2, name, -1, SQLITE_STATIC);
    sqlite3_bind_text(q, 3, alias, -1, SQLITE_STATIC);
    sqlite3_bind_int(q, 4, attributes);
    sqlite3_bind_int64(q, 5, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count());
    EXPECT_EQ(SQLITE_DONE, sqlite3_step(q));
    sqlite3_finalize(q);
  };
  insertRow("Long Name D.txt", "LONGNA~8.TXT", win::FILE_ATTRIBUTE_READONLY);  // its entry went outside
  ASSERT_TRUE(win::CreateDirectories("C:\\Dir"));
  MakeFile("C:\\Dir\\Long Name B.txt");
  MakeFile("C:\\Dir\\Long Name A.txt");
  MakeFile("C:\\Dir\\Long Name C.txt");
  insertRow("Long Name C.txt", "LONGNA~9.TXT", 0);  // another process asked first
  MakeFile("C:\\Dir\\Long Name D.txt");
  MakeFile("C:\\Dir\\Long Name E.txt");
  std::filesystem::remove(dir + "/Long Name E.txt");  // gone before its row was written: it gets none
  MakeFile("C:\\Dir\\Long Name F.txt");
  EXPECT_EQ(ShortPath("C:\\Dir\\Long Name B.txt"), "C:\\DIR\\LONGNA~1.TXT");
  EXPECT_EQ(ShortPath("C:\\Dir\\Long Name A.txt"), "C:\\DIR\\LONGNA~2.TXT");
  EXPECT_EQ(ShortPath("C:\\Dir\\Long Name C.txt"), "C:\\DIR\\LONGNA~9.TXT");
  EXPECT_EQ(ShortPath("C:\\Dir\\Long Name D.txt"), "C:\\DIR\\LONGNA~3.TXT");
  EXPECT_EQ(ShortPath("C:\\Dir\\Long Name F.txt"), "C:\\DIR\\LONGNA~4.TXT");
  EXPECT_EQ(win::GetFileAttributes("C:\\Dir\\Long Name D.txt") & win::FILE_ATTRIBUTE_READONLY, 0u);
  sqlite3_close(other);
  // So do the entries of a folder reached through a link.
  std::filesystem::create_directory(machine.Root() + "/drive_c/Real");
  std::filesystem::create_directory_symlink("Real", machine.Root() + "/drive_c/Link");
  MakeFile("C:\\Link\\Long Name B.txt");
  MakeFile("C:\\Link\\Long Name A.txt");
  EXPECT_EQ(ShortPath("C:\\Link\\Long Name A.txt"), "C:\\LINK\\LONGNA~2.TXT");
}

// A folder above a known one moved away and another put in its place: the path names
// the new one at once, also where only the known folder was ever listed.
TEST(Paths, AFolderReplacedAboveAKnownOneIsSeenAtOnce) {
  TempMachine machine;
  const std::string top = machine.Root() + "/drive_c/Top";
  std::filesystem::create_directories(top + "/Mid/Dir");
  EXPECT_EQ(ReadAll("C:\\Top\\Mid\\Dir\\NEW.TXT"), "<error 2>");
  std::filesystem::rename(top, machine.Root() + "/drive_c/Gone");
  std::filesystem::create_directories(top + "/Mid/Dir");
  std::ofstream(top + "/Mid/Dir/New.txt") << "new";
  EXPECT_EQ(ReadAll("C:\\Top\\Mid\\Dir\\NEW.TXT"), "new");
}

// Names made, removed and moved beside the machine (as by another process) count at
// once, however the folder was looked at before.
TEST(Paths, ChangesMadeOutsideTheMachineAreSeenAtOnce) {
  TempMachine machine;
  ASSERT_TRUE(win::CreateDirectories("C:\\Top\\Dir"));
  MakeFile("C:\\Top\\Dir\\Long Name A.txt", "a");
  const std::string top = machine.Root() + "/drive_c/Top", dir = top + "/Dir";
  EXPECT_EQ(ReadAll("C:\\Top\\Dir\\host file.txt"), "<error 2>");
  std::ofstream(dir + "/Host File.TXT") << "host";
  EXPECT_EQ(ReadAll("C:\\Top\\Dir\\host file.txt"), "host");
  std::filesystem::remove(dir + "/Host File.TXT");
  EXPECT_EQ(ReadAll("C:\\Top\\Dir\\HOST FILE.TXT"), "<error 2>");
  // A name outside takes the alias that would come next.
  std::ofstream(dir + "/longna~2.txt") << "two";
  MakeFile("C:\\Top\\Dir\\Long Name B.txt", "b");
  EXPECT_EQ(ShortPath("C:\\Top\\Dir\\Long Name B.txt"), "C:\\TOP\\DIR\\LONGNA~3.TXT");
  // The folder's path names another folder once one above it was moved.
  std::filesystem::rename(top, machine.Root() + "/drive_c/Gone");
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/Other.txt") << "other";
  EXPECT_EQ(ReadAll("C:\\Top\\Dir\\long name b.txt"), "<error 2>");
  EXPECT_EQ(ReadAll("C:\\Top\\Dir\\OTHER.TXT"), "other");
}

TEST(Paths, HostPathsHaveWindowsNamesThroughZ) {
  TempMachine machine;
  EXPECT_EQ(win::WindowsPathOfHost(machine.Root() + "/drive_c/Data"), "C:\\Data");
  EXPECT_EQ(win::WindowsPathOfHost("/usr/bin"), "Z:\\usr\\bin");
  EXPECT_EQ(machine.Host("Z:\\usr\\BIN"), "/usr/bin");
}

TEST(Paths, CurrentDirectoryMustExist) {
  TempMachine machine;
  EXPECT_FALSE(win::SetCurrentDirectory("C:\\missing"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
  MakeFile("C:\\plain.txt");
  EXPECT_FALSE(win::SetCurrentDirectory("C:\\plain.txt"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_DIRECTORY);
  ASSERT_TRUE(win::SetCurrentDirectory("C:\\WINDOWS\\system"));
  char buffer[win::MAX_PATH];
  ASSERT_GT(win::GetCurrentDirectory(sizeof buffer, buffer), 0u);
  EXPECT_STREQ(buffer, "C:\\WINDOWS\\system");  // as given, as Windows keeps it
}

// Only a name of this form is looked up among the aliases; any other is found by its
// folded name or not at all.
TEST(Paths, TheFormOfAGeneratedAlias) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"PROGRA~1", true},      {"LONGN~10.TXT", true}, {"~1234567.TXT", true}, {"\x83\x7E~1.TXT", true},
      {"~VC1A2B.TMP", false},  {"SHORT.TXT", false},   {"AB~.TXT", false},     {"A~01.TXT", false},
      {"\x83\x7E.TXT", false}, {"A~1B.TXT", false},
  };
  for (const auto& [name, form] : cases) EXPECT_EQ(form, win::HasAliasForm(name)) << name;
}

}  // namespace
