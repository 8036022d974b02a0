#include "win/folder_listings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/common/temp_machine.h"

namespace {

using tests::TempMachine;

std::string MakeDir(const std::string& path) {
  std::filesystem::create_directories(path);
  return path;
}

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// What the listing of dir answers for folded with preferred; nullopt when dir has none.
std::optional<std::string> Listed(const std::string& dir, const std::string& folded,
                                  const std::string& preferred = "") {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) return std::nullopt;
  std::string hostName;
  const std::optional<bool> found = win::FindListedEntry(dir, st, folded, preferred, hostName);
  if (!found) return std::nullopt;
  return *found ? hostName : "<none>";
}

std::string Found(const std::string& dir, const std::string& folded) {
  std::string hostName;
  return win::FindFoldedEntry(dir, folded, hostName) ? hostName : "<none>";
}

// Names are found by their folded form, in the code page's case, with the host name
// as it is on disk; of names folding alike the preferred one wins.
TEST(FolderListings, FindsHostNamesByTheirFoldedForm) {
  TempMachine machine;
  const std::string dir = MakeDir(machine.Root() + "/drive_c/Names");
  for (const char* name : {"ReadMe.Txt", "Same.txt", "SAME.TXT", "\xc3\x89t\xc3\xa9.txt", "a-much-longer-name-than-sso.dat"})
    Touch(dir + "/" + name);
  EXPECT_EQ("ReadMe.Txt", Found(dir, "README.TXT"));
  EXPECT_EQ("<none>", Found(dir, "README"));
  struct Case {
    const char* folded;
    const char* preferred;
    const char* expected;
  } cases[] = {
      {"README.TXT", "", "ReadMe.Txt"},
      {"\xc9T\xc9.TXT", "", "\xc3\x89t\xc3\xa9.txt"},  // code page 1252 bytes
      {"A-MUCH-LONGER-NAME-THAN-SSO.DAT", "", "a-much-longer-name-than-sso.dat"},
      {"SAME.TXT", "Same.txt", "Same.txt"},
      {"SAME.TXT", "SAME.TXT", "SAME.TXT"},
      {"readme.txt", "", "<none>"},  // not a folded form
      {"MISSING.TXT", "", "<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, Listed(dir, c.folded, c.preferred)) << c.folded;
  const std::optional<std::string> either = Listed(dir, "SAME.TXT", "other");
  EXPECT_TRUE(either == "Same.txt" || either == "SAME.TXT") << either.value_or("<nothing>");
}

// A listing left idle while another folder is worked on is dropped; the folder is read
// anew when next looked at, with what changed meanwhile. The folder in use, however
// large, keeps its listing.
TEST(FolderListings, AnIdleListingIsDroppedAndReadAgainWhenNeeded) {
  TempMachine machine;
  const std::string idle = MakeDir(machine.Root() + "/drive_c/Idle");
  const std::string busy = MakeDir(machine.Root() + "/drive_c/Busy");
  Touch(idle + "/Old.txt");
  for (int i = 0; i < 3000; ++i) Touch(busy + "/f" + std::to_string(i));
  EXPECT_EQ("Old.txt", Found(idle, "OLD.TXT"));
  EXPECT_EQ("Old.txt", Listed(idle, "OLD.TXT"));
  for (int i = 0; i < 20000; ++i) ASSERT_EQ("<none>", Found(busy, "NEW" + std::to_string(i)));
  EXPECT_EQ("f2999", Listed(busy, "F2999"));
  EXPECT_EQ(std::nullopt, Listed(idle, "OLD.TXT"));
  Touch(idle + "/New.txt");
  EXPECT_EQ("New.txt", Found(idle, "NEW.TXT"));
  EXPECT_EQ("Old.txt", Listed(idle, "OLD.TXT"));
}

}  // namespace
