#include "engine/routines_UninstallRecord.h"

#include <gtest/gtest.h>

#include "support/routines_Registry.h"
#include "tests/common/other_connection.h"
#include "tests/engine/engine_fixture.h"

namespace {

using namespace engine;
using tests::EngineTest;

// An install run keeps the count of the Files list it wrote instead of reading it
// back for each file: another process's change of the count shows in the next run, a
// change of this process at once.
TEST_F(EngineTest, ARunKeepsTheCountOfTheFilesListItWrote) {
  const AnsiString record = "\\Software\\Tests\\Record", files = record + "\\Files";
  support::RegWriteString(support::hkLocalMachine, "\\Software\\Tests", "Seven", "7");
  tests::OtherConnection other(Machine.Root());
  auto otherSetsSeven = [&] { other.CopyValue("SEVEN", "ENTRIES"); };
  auto value = [&](const char* name) { return support::RegReadString(support::hkLocalMachine, files, name, ""); };
  {
    const support::KeptRegistryReads run;
    ASSERT_TRUE(AddToUninstallFiles(record, "C:\\a"));
    otherSetsSeven();
    ASSERT_TRUE(AddToUninstallFiles(record, "C:\\b"));
    EXPECT_EQ(value("File2"), "C:\\b");
    EXPECT_EQ(value("Entries"), "2");
    support::RegWriteString(support::hkLocalMachine, files, "Entries", "4");
    ASSERT_TRUE(AddToUninstallFiles(record, "C:\\c"));
    EXPECT_EQ(value("File5"), "C:\\c");
  }
  {
    const support::KeptRegistryReads next;
    otherSetsSeven();
    ASSERT_TRUE(AddToUninstallFiles(record, "C:\\d"));
    EXPECT_EQ(value("File8"), "C:\\d");
  }
  EXPECT_EQ(UninstallFiles(record), (std::vector<AnsiString>{"C:\\a", "C:\\b", "C:\\c", "C:\\d"}));
}

// The record's Files key deleted by another process in the middle of a run: the next
// path goes into the key made again, where the uninstaller looks first.
TEST_F(EngineTest, ARunGoesOnWritingTheFilesListAnotherProcessDeleted) {
  const AnsiString record = "\\Software\\Tests\\Record";
  tests::OtherConnection other(Machine.Root());
  const support::KeptRegistryReads run;
  ASSERT_TRUE(AddToUninstallFiles(record, "C:\\a"));
  ASSERT_TRUE(AddToUninstallFiles(record, "C:\\b"));
  other.DeleteLeafKeys("FILES");
  ASSERT_TRUE(AddToUninstallFiles(record, "C:\\c"));
  ASSERT_TRUE(AddToUninstallFiles(record, "C:\\d"));
  EXPECT_EQ(UninstallFiles(record), (std::vector<AnsiString>{"C:\\c", "C:\\d"}));
}

// A group refused as a whole marks none of its values as the run's own: a value
// another run writes later in the same place is one of the earlier runs'.
TEST_F(EngineTest, ARefusedGroupLeavesNoValueMarkedAsTheRunsOwn) {
  const AnsiString taken = "\\Software\\Tests\\Taken", full = "\\Software\\Tests\\Full";
  for (int i = 0; i < 100; ++i)  // no subkey of the sequence takes a value
    support::RegWriteString(support::hkLocalMachine, full + "\\Files" + (i ? std::to_string(i) : ""), "Entries", "x");
  StartUninstallRecordRun();
  std::vector<UninstallFilesEntry> group{{taken, "C:\\a"}, {full, "C:\\b"}};
  ASSERT_FALSE(AddToUninstallFiles(group));
  EXPECT_TRUE(UninstallFiles(taken).empty());
  support::RegWriteStrings(support::hkLocalMachine, taken + "\\Files", {{"File1", "C:\\other"}, {"Entries", "1"}});
  EXPECT_EQ(UninstallFilesOfEarlierRuns(taken), (std::vector<AnsiString>{"C:\\other"}));
  std::vector<UninstallFilesEntry> accepted{{taken, "C:\\c"}};
  ASSERT_TRUE(AddToUninstallFiles(accepted));
  EXPECT_EQ(UninstallFilesOfEarlierRuns(taken), (std::vector<AnsiString>{"C:\\other"}));
}

}  // namespace
