/*
 * Checks the install engine's shared state: what the global lists, tables and compressor hold
 * after start-up, how the container list follows containers as they are made and freed, that the
 * lists refuse null entries with translated exceptions, and how FindToolkitDirectory searches the
 * registry's library search path for the toolkit marker.
 */
#include "engine/routines_InstallState.h"

#include <gtest/gtest.h>

#include "engine/cmp_TInstallRegistry.h"
#include "engine/cmp_TInstallShellLink.h"
#include "support/routines_Registry.h"
#include "tests/engine/engine_fixture.h"
#include "vcl/sysutils_files.h"

namespace {

using namespace engine;
using tests::EngineTest;

TEST_F(EngineTest, StateAfterStartAndListsFollowLiveContainers) {
  EXPECT_EQ(AllInstallFiles->Count(), 0);
  EXPECT_EQ(FailedActiveX->Count(), 0);
  EXPECT_TRUE(RaiseActiveXErrors);
  EXPECT_TRUE(InstallRecordKey.empty());
  EXPECT_FALSE(UniqueIDTable.Initialized);
  // Every slot of the table stays unused until it is initialized.
  for (bool used : UniqueIDTable.Used) ASSERT_FALSE(used);
  ASSERT_NE(SharedCompressor, nullptr);
  EXPECT_EQ(SharedCompressor->Owner(), nullptr);
  EXPECT_EQ(NetRootDirectories[archive::ipFTP], "FTP Root directory");
  EXPECT_EQ(NetRootDirectories[archive::ipHTTP], "HTTP Root directory");

  // Counts are taken relative to this baseline, so containers made elsewhere in the process do not
  // matter.
  int before = AllContainers->Count();
  tests::TProbe* a = Probe("A", rtFile);
  tests::TProbe* b = Probe("B", rtFile);
  ASSERT_EQ(AllContainers->Count(), before + 2);
  EXPECT_EQ(AllContainers->Get(before), a);  // creation order
  EXPECT_EQ(AllContainers->Get(before + 1), b);
  // Freeing a listed container takes it off AllContainers.
  a->Free();
  EXPECT_EQ(AllContainers->Count(), before + 1);
  EXPECT_EQ(AllContainers->IndexOf(a), -1);
  // b is taken off by hand first, so its Free finds nothing to remove and the count is back at the
  // baseline.
  AllContainers->Remove(b);  // a container that is not listed dies quietly
  b->Free();
  EXPECT_EQ(AllContainers->Count(), before);
}

// Each list names its own class in the message it raises for a null entry.
TEST(InstallStateLists, RefuseNil) {
  try {
    AllContainers->Add(nullptr);
    ADD_FAILURE();
  } catch (const IEContainerList& e) {
    EXPECT_EQ(e.Message(), "Cannot add a blank entry to the TInstallContainerList object");
  }
  try {
    AllInstallFiles->Add(nullptr);
    ADD_FAILURE();
  } catch (const IECustomInstallFileList& e) {
    EXPECT_EQ(e.Message(), "Cannot add a blank entry to the TCustomInstallFileList object");
  }
}

// The lists of shortcuts and registry components have exception classes of their
// own, translated exceptions like the others.
TEST(InstallStateLists, ShortcutAndRegistryListsHaveTheirOwnExceptions) {
  // Catching the base translator::IException shows that both classes derive from it, and ClassName
  // gives the class actually thrown.
  auto check = [](auto raise, const char* name) {
    try {
      raise();
    } catch (const translator::IException& e) {
      EXPECT_STREQ(e.ClassName(), name);
      EXPECT_EQ(e.Message(), "list failure");
    }
  };
  check([] { throw IEInstallShellLinkList::Create("list failure"); }, "IEInstallShellLinkList");
  check([] { throw IEInstallRegistryList::Create("list failure"); }, "IEInstallRegistryList");
}

class ToolkitDirectory : public ::testing::Test {
protected:
  // The search path goes under the current user, and RootDir under the local machine only when one
  // is given.
  void SetSearchPath(const std::string& path, const std::string& rootDir = "") {
    support::RegWriteString(support::hkCurrentUser, kEnvironmentLibraryKey, "Search Path", path);
    if (!rootDir.empty()) support::RegWriteString(support::hkLocalMachine, kEnvironmentKey, "RootDir", rootDir);
  }
  // A toolkit directory is one that holds the marker file, which is created empty here.
  void MakeToolkit(const std::string& dir) {
    ASSERT_TRUE(vcl::ForceDirectories(dir));
    vcl::FileClose(vcl::FileCreate(dir + "\\" + kToolkitMarkerFile));
  }
  tests::TempMachine machine{"nt4"};
};

TEST_F(ToolkitDirectory, FirstEntryHoldingTheMarkerWins) {
  ASSERT_TRUE(vcl::ForceDirectories("C:\\Lib"));
  MakeToolkit("C:\\Toolkit");
  SetSearchPath("C:\\Lib;C:\\Toolkit\\;C:\\Other");
  EXPECT_EQ(FindToolkitDirectory(true), "C:\\Toolkit");
}

// Each root macro is replaced by RootDir, so C:\Env\Tamberly is the directory found.
TEST_F(ToolkitDirectory, RootMacrosStandForTheEnvironmentDirectory) {
  MakeToolkit("C:\\Env\\Tamberly");
  for (const char* macro : kEnvironmentRootMacros) {
    SetSearchPath(std::string("C:\\Lib;") + macro + "\\Tamberly", "C:\\Env");
    EXPECT_EQ(FindToolkitDirectory(false), "C:\\Env\\Tamberly") << macro;
  }
}

// A missing, blank or unmatched search path gives an empty result when not strict and
// IENoTamberlyPath when strict.
TEST_F(ToolkitDirectory, NotFoundRaisesOnlyWhenStrict) {
  EXPECT_EQ(FindToolkitDirectory(false), "");  // no search path at all
  EXPECT_THROW(FindToolkitDirectory(true), IENoTamberlyPath);
  SetSearchPath("  ");
  EXPECT_EQ(FindToolkitDirectory(false), "");
  try {
    FindToolkitDirectory(true);
    ADD_FAILURE();
  } catch (const IENoTamberlyPath& e) {
    EXPECT_EQ(e.Message(), "Cannot find the the Tamberly directory on the VCL library search path");
  }
  SetSearchPath("C:\\Nowhere");
  EXPECT_EQ(FindToolkitDirectory(false), "");
  EXPECT_THROW(FindToolkitDirectory(true), IENoTamberlyPath);
}

}  // namespace
