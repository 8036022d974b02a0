/*
 * Tests the registry helpers and TvornRegistry against a temporary machine. Besides the values
 * read and written, it compares the access masks each registry open asks for, which Masks collects
 * and clears. Key tree deletion runs on both the win98 and nt4 profiles. The RunOnce test spawns
 * this same program in its child mode to read values from another process. The last test keeps
 * keys open across writes with KeptRegistryReads and changes the key in between.
 */
#include "support/routines_Registry.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/common/other_connection.h"
#include "tests/common/temp_machine.h"
#include "tests/support/registry_child.h"

extern char** environ;

namespace {

using namespace support;
using win::HKEY_LOCAL_MACHINE;

const char* const kRunOnce = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// Owns a TvornRegistry rooted at HKEY_LOCAL_MACHINE and frees it when the scope ends.
struct Registry {
  TvornRegistry* r = TvornRegistry::Create();
  Registry() { r->SetRootKey(HKEY_LOCAL_MACHINE); }
  ~Registry() { vcl::Free(r); }
  TvornRegistry* operator->() const { return r; }
};

// Opens through the raw API with read access only, so checking existence never creates the key.
bool Exists(const std::string& path) {
  win::HKEY key = nullptr;
  if (win::RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
    return false;
  win::RegCloseKey(key);
  return true;
}

// Returns the masks recorded since the last call and clears them, so a bare call just discards
// earlier records.
std::vector<win::REGSAM> Masks() {
  std::vector<win::REGSAM> masks;
  for (const auto& r : win::RegistryAccessRequests()) masks.push_back(r.desired);
  win::ClearRegistryAccessRequests();
  return masks;
}

TEST(TvornRegistry, OpenKeyAsksForNoMoreThanItNeeds) {
  tests::TempMachine machine;
  Registry reg;
  RegWriteString(hkLocalMachine, "\\Software\\Fjord", "v", "x");
  // Drops the masks recorded by the setup write, so only those from OpenKey are compared.
  Masks();
  ASSERT_TRUE(reg->OpenKey("\\Software\\Fjord", true));  // exists: tested, then opened
  EXPECT_EQ((std::vector<win::REGSAM>{win::KEY_READ, 0x2001F}), Masks());
  // Tool is relative, so it is created under the current key; the path comes out without a leading
  // backslash.
  ASSERT_TRUE(reg->OpenKey("Tool", true));  // missing: created with full access
  EXPECT_EQ((std::vector<win::REGSAM>{win::KEY_READ, win::KEY_ALL_ACCESS}), Masks());
  EXPECT_EQ("Software\\Fjord\\Tool", reg->CurrentPath());
  // An empty name reopens the current key with a single open and adds a trailing backslash to the
  // path.
  ASSERT_TRUE(reg->OpenKey("", true));  // the base key itself, nothing created
  EXPECT_EQ((std::vector<win::REGSAM>{0x2001F}), Masks());
  EXPECT_EQ("Software\\Fjord\\Tool\\", reg->CurrentPath());
  // With false, a missing key is not created, and only one open is recorded.
  EXPECT_FALSE(reg->OpenKey("\\Missing", false));
  EXPECT_EQ((std::vector<win::REGSAM>{0x2001F}), Masks());
  EXPECT_FALSE(Exists("Missing"));
  Masks();
  EXPECT_TRUE(reg->KeyExistsReadOnly("\\Software\\Fjord"));
  EXPECT_EQ((std::vector<win::REGSAM>{win::KEY_READ}), Masks());
  EXPECT_TRUE(IsRelativeKey("Software"));
  EXPECT_FALSE(IsRelativeKey("\\Software"));
}

TEST(RoutinesRegistry, RootIndexes) {
  tests::TempMachine machine;
  const win::HKEY roots[] = {win::HKEY_CLASSES_ROOT, win::HKEY_CURRENT_CONFIG, win::HKEY_CURRENT_USER,
                             win::HKEY_DYN_DATA,     win::HKEY_LOCAL_MACHINE,  win::HKEY_USERS};
  Registry reg;
  for (int i = 0; i < 6; ++i) {
    // Indexes 0 to 5 follow the order of roots. For a root outside the list, RootKeyIndexOf
    // returns its second argument, as the 9 below shows.
    EXPECT_EQ(i, RootKeyIndexOf(roots[i], -1));
    SetRootKeyIndex(reg.r, i);
    EXPECT_EQ(roots[i], reg->RootKey());
  }
  SetRootKeyIndex(reg.r, 6);
  EXPECT_EQ(win::HKEY_USERS, reg->RootKey());
  EXPECT_EQ(9, RootKeyIndexOf(win::HKEY_PERFORMANCE_DATA, 9));
}

TEST(RoutinesRegistry, ReadsAskForReadAccessAlone) {
  tests::TempMachine machine;
  RegWriteString(hkLocalMachine, "\\Software\\Fjord", "Dir", "C:\\Fjord");
  RegWriteInteger(hkLocalMachine, "\\Software\\Fjord", "Count", 3);
  // The value name is matched regardless of case, and key paths work with or without a leading
  // backslash.
  EXPECT_EQ("C:\\Fjord", RegReadString(hkLocalMachine, "\\Software\\Fjord", "dir", "none"));
  EXPECT_EQ(3, RegReadInteger(hkLocalMachine, "Software\\Fjord", "Count", -1));
  // Another type, a missing value or key, another root: the default.
  EXPECT_EQ("none", RegReadString(hkLocalMachine, "\\Software\\Fjord", "Count", "none"));
  EXPECT_EQ(-1, RegReadInteger(hkLocalMachine, "\\Software\\Fjord", "Dir", -1));
  EXPECT_EQ("none", RegReadString(hkLocalMachine, "\\Software\\Fjord", "Other", "none"));
  EXPECT_EQ(-1, RegReadInteger(hkCurrentUser, "\\Software\\Fjord", "Count", -1));
  EXPECT_EQ("none", RegReadString(hkLocalMachine, "\\Software\\Nothing", "Dir", "none"));
  EXPECT_FALSE(Exists("Software\\Nothing"));

  // A key the user may only read reads; one the user may not even read gives the default.
  ASSERT_TRUE(win::SetRegistryKeyRights(HKEY_LOCAL_MACHINE, "Software\\Fjord", win::KEY_READ));
  Masks();
  EXPECT_EQ("C:\\Fjord", RegReadString(hkLocalMachine, "\\Software\\Fjord", "Dir", "none"));
  EXPECT_EQ(3, RegReadInteger(hkLocalMachine, "\\Software\\Fjord", "Count", -1));
  for (win::REGSAM mask : Masks()) EXPECT_EQ(mask, win::KEY_READ);
  // With no rights at all, the read fails quietly and returns the default.
  ASSERT_TRUE(win::SetRegistryKeyRights(HKEY_LOCAL_MACHINE, "Software\\Fjord", 0));
  EXPECT_EQ("none", RegReadString(hkLocalMachine, "\\Software\\Fjord", "Dir", "none"));
}

TEST(RoutinesRegistry, FailedWritesRaiseWithTheirMessages) {
  tests::TempMachine machine;
  RegWriteString(hkLocalMachine, "\\Software\\Locked", "v", "x");
  ASSERT_TRUE(win::SetRegistryKeyRights(HKEY_LOCAL_MACHINE, "Software\\Locked", win::KEY_READ));
  try {
    // Sub does not exist and cannot be created under a read-only key; this failure carries only
    // the key path as its message.
    RegWriteInteger(hkLocalMachine, "\\Software\\Locked\\Sub", "Count", 1);
    FAIL() << "no exception";
  } catch (const EIRCannotWriteValue& e) {
    EXPECT_STREQ("\\Software\\Locked\\Sub", e.what());
  }
  // The key exists but does not open for writing.
  try {
    RegWriteString(hkLocalMachine, "\\Software\\Locked", "Name", "Value");
    FAIL() << "no exception";
  } catch (const EIRCannotWriteValue& e) {
    EXPECT_STREQ("Cannot install into registry. Key: \\Software\\Locked Ident: Name Value Value", e.what());
  }
}

class RegistryTrees : public testing::TestWithParam<const char*> {};

TEST_P(RegistryTrees, DeleteThreeLevelsAndNeverARoot) {
  tests::TempMachine machine(GetParam());
  for (const char* path : {"\\Software\\Fjord\\A\\B\\C", "\\Software\\Fjord\\A\\B2", "\\Software\\Fjord\\D",
                           "\\Software\\Keep"})
    RegWriteString(hkLocalMachine, path, "v", "x");
  RegDeleteKeyTree(hkLocalMachine, "\\Software\\Fjord");
  EXPECT_FALSE(Exists("Software\\Fjord"));
  EXPECT_TRUE(Exists("Software\\Keep"));
  // Deleting a tree that is already gone neither changes anything nor raises.
  RegDeleteKeyTree(hkLocalMachine, "\\Software\\Fjord");  // missing: nothing, no error

  // Both spellings of the root are refused: RegDeleteKeyTree does nothing, DeleteKeyTree returns
  // false, and Software\Keep survives.
  for (const char* root : {"", "\\"}) {
    RegDeleteKeyTree(hkLocalMachine, root);
    Registry reg;
    EXPECT_FALSE(reg->DeleteKeyTree(root));
    EXPECT_TRUE(Exists("Software\\Keep")) << "'" << root << "'";
  }

  RegWriteString(hkLocalMachine, "\\Software\\Fjord\\A\\B", "v", "x");
  Registry reg;
  EXPECT_TRUE(reg->DeleteKeyTree("\\Software\\Fjord"));
  EXPECT_FALSE(Exists("Software\\Fjord"));
  // DeleteKeyTree reports false once the tree is gone.
  EXPECT_FALSE(reg->DeleteKeyTree("\\Software\\Fjord"));
}

INSTANTIATE_TEST_SUITE_P(Profiles, RegistryTrees, testing::Values("win98", "nt4"));

TEST(TvornRegistry, AnUndeletableSubkeyKeepsItsParentOnNt) {
  tests::TempMachine machine("nt4");
  RegWriteString(hkLocalMachine, "\\Software\\Fjord\\Stuck", "v", "x");
  RegWriteString(hkLocalMachine, "\\Software\\Fjord\\Free", "v", "x");
  ASSERT_TRUE(win::SetRegistryKeyRights(HKEY_LOCAL_MACHINE, "Software\\Fjord\\Stuck", win::KEY_READ));
  Registry reg;
  // On nt4 the read-only Stuck subkey cannot be removed, so its parent stays and the call returns
  // false; its sibling Free is still deleted.
  EXPECT_FALSE(reg->DeleteKeyTree("\\Software\\Fjord"));
  EXPECT_TRUE(Exists("Software\\Fjord\\Stuck"));
  EXPECT_FALSE(Exists("Software\\Fjord\\Free"));
}

TEST(RoutinesRegistry, AddRunOnceNamesAndAnotherProcessReadsThem) {
  tests::TempMachine machine;
  // With true, a taken name gets the next free number: first goes to Setup, second to Setup1 and
  // third to Setup2. With false, the fourth call overwrites Setup itself.
  ASSERT_TRUE(AddRunOnce("Setup", "first", true));
  ASSERT_TRUE(AddRunOnce("Setup", "second", true));
  ASSERT_TRUE(AddRunOnce("Setup", "third", true));
  ASSERT_TRUE(AddRunOnce("Setup", "replaced", false));
  std::string report = machine.Root() + "/report";
  for (const char* name : {"Setup", "Setup1", "Setup2", "Setup3"}) {
    // Root index 4 is HKEY_LOCAL_MACHINE in the order RootIndexes checks. Each child appends one
    // line, and Setup3 was never written, so its line is <default>.
    std::string args[] = {"/proc/self/exe", tests::kRegistryReadSwitch, "4", kRunOnce, name, report};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(),
                    args[5].data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(0, posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ));
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    // A nonzero exit means bad arguments (2) or a failed report write (1).
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::ifstream in(report);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ((std::vector<std::string>{"replaced", "second", "third", "<default>"}), lines);

  // With RunOnce read-only, AddRunOnce returns false instead of raising.
  ASSERT_TRUE(win::SetRegistryKeyRights(HKEY_LOCAL_MACHINE, kRunOnce, win::KEY_READ));
  EXPECT_FALSE(AddRunOnce("Setup", "denied", true));
}

// In a run the writes keep the key they wrote open; whatever becomes of the key
// meanwhile, the next write does what it would do through a fresh opening.
TEST(RoutinesRegistry, ARunsWritesAnswerForTheKeyAsItIsNow) {
  const char* const key = "\\Software\\Fjord";
  struct Case {
    const char* change;
    std::function<void(tests::OtherConnection&)> make;
    bool writes;
  };
  const Case cases[] = {
      {"deleted by another process", [](tests::OtherConnection& other) { other.DeleteLeafKeys("FJORD"); }, true},
      {"deleted by this process", [&](tests::OtherConnection&) { RegDeleteKeyTree(hkLocalMachine, key); }, true},
      {"made read-only by this process",
       [](tests::OtherConnection&) {
         ASSERT_TRUE(win::SetRegistryKeyRights(HKEY_LOCAL_MACHINE, "Software\\Fjord", win::KEY_READ));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    tests::TempMachine machine;
    tests::OtherConnection other(machine.Root());
    // Held for the whole case, so the writes reuse the key they opened; each case also gets a
    // fresh machine.
    const KeptRegistryReads run;
    RegWriteStrings(hkLocalMachine, key, {{"File1", "C:\\a"}, {"Entries", "1"}});
    RegWriteStrings(hkLocalMachine, key, {{"File2", "C:\\b"}, {"Entries", "2"}});
    // The change lands between the second and third writes, while the key is still kept open.
    c.make(other);
    if (c.writes) {
      EXPECT_NO_THROW(RegWriteStrings(hkLocalMachine, key, {{"File3", "C:\\c"}, {"Entries", "3"}}));
      EXPECT_EQ("C:\\c", RegReadString(hkLocalMachine, key, "File3", ""));
      EXPECT_EQ("3", RegReadString(hkLocalMachine, key, "Entries", ""));
    } else {
      EXPECT_THROW(RegWriteStrings(hkLocalMachine, key, {{"File3", "C:\\c"}, {"Entries", "3"}}),
                   EIRCannotWriteValue);
      EXPECT_EQ("2", RegReadString(hkLocalMachine, key, "Entries", ""));
    }
  }
}

}  // namespace
