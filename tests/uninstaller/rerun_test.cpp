// A run that ends early (killed, or stopped by an error) and the rerun that finishes
// the job: nothing is done twice and nothing is left behind.
#include "tests/uninstaller/fixture.h"
#include "win/files.h"
#include "win/handles.h"
#include "uninstaller/routines_PendingOperations.h"

using tests::kRecord;
using tests::kSharedDLLs;
using tests::SharedCount;

namespace {

using Rerun = tests::UninstallerTest;

// The first run lowers a shared count, then stops at a value it cannot read; once the
// record is mended, the rerun neither lowers the count again nor asks about the file.
TEST_F(Rerun, ASharedCountIsLoweredOnce) {
  std::string shared = MakeFile("C:\\Common\\shared.dll");
  support::RegWriteInteger(support::hkLocalMachine, kSharedDLLs, shared, 2);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", shared);
  support::RegWriteInteger(support::hkLocalMachine, kRecord + "\\Files", "File2", 7);  // not text
  EXPECT_THROW(form_->StartBtnClick(nullptr), rtl::Exception);
  EXPECT_EQ(SharedCount(shared), 1);
  support::TvornRegistry* record = support::TvornRegistry::Create();
  support::SetRootKeyIndex(record, support::hkLocalMachine);
  ASSERT_TRUE(record->OpenKey(kRecord + "\\Files", false));
  record->DeleteValue("File2");
  record->Free();
  StartForm("C:\\Prod\\uninstall.exe Prod");
  form_->StartBtnClick(nullptr);  // a question would fail: there is no scripted answer
  EXPECT_EQ(SharedCount(shared), 1);
  EXPECT_TRUE(vcl::FileExists(shared));
  EXPECT_FALSE(tests::KeyExists(kRecord));
}

// A run killed while it lowered a count leaves the count before noted in the record:
// the rerun lowers the count only when the killed run had not.
TEST_F(Rerun, ANotedCountIsLoweredOnlyWhenItWasNot) {
  const std::string shared = MakeFile("C:\\Common\\shared.dll");
  const std::string bde = "\\Software\\Borland\\Database Engine";
  struct Case {
    int sharedNow, sharedAfter;
    const char* usesNow;
    const char* usesAfter;
  };
  for (const Case& c : {Case{3, 2, "5", "3"}, Case{2, 2, "3", "3"}}) {
    SCOPED_TRACE(c.sharedNow);
    support::RegWriteInteger(support::hkLocalMachine, kSharedDLLs, shared, c.sharedNow);
    support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", "*3*" + shared);
    support::RegWriteString(support::hkLocalMachine, bde, "UseCount", c.usesNow);
    support::RegWriteString(support::hkLocalMachine, kRecord + "\\BDE", "Entries", "*5*2");
    StartForm("C:\\Prod\\uninstall.exe Prod");
    form_->StartBtnClick(nullptr);
    EXPECT_EQ(SharedCount(shared), c.sharedAfter);
    EXPECT_EQ(support::RegReadString(support::hkLocalMachine, bde, "UseCount", ""), c.usesAfter);
    EXPECT_TRUE(vcl::FileExists(shared));
  }
}

// The folders of files a killed run deleted, and the temporary files a killed
// extraction left in them, go with the rerun.
TEST_F(Rerun, FoldersOfRemovedFilesGoWithTheirTemporaryFiles) {
  std::string gone = "C:\\Prod\\gone\\a.txt";  // deleted by the killed run
  ASSERT_TRUE(vcl::ForceDirectories("C:\\Prod\\gone"));
  std::string kept = MakeFile("C:\\Prod\\data\\b.txt");
  MakeFile("C:\\Prod\\data\\~vc1A2B.TMP", "half an extraction");
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", gone);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File2", kept);
  form_->StartBtnClick(nullptr);
  EXPECT_FALSE(vcl::DirectoryExists("C:\\Prod\\gone"));
  EXPECT_FALSE(vcl::DirectoryExists("C:\\Prod\\data"));
}

// A run that stops after the files are gone and before their folders: the rerun still
// knows the folders from the record.
TEST_F(Rerun, FoldersGoWhenTheRunStoppedBeforeThem) {
  std::string file = MakeFile("C:\\Prod\\data\\a.txt");
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", file);
  // An INI file held open without sharing: the run stops in the INI step.
  std::string ini = MakeFile("C:\\Prod.ini", "[Prod]\nKey=1\n");
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\INIFiles\\Prod", "FilePath", ini);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\INIFiles\\Prod\\Entries\\Prod", "Key", "");
  win::HANDLE held = win::CreateFile(ini.c_str(), win::GENERIC_READ, 0, nullptr, win::OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, win::INVALID_HANDLE_VALUE);
  EXPECT_THROW(form_->StartBtnClick(nullptr), rtl::Exception);
  win::CloseHandle(held);
  EXPECT_FALSE(vcl::FileExists(file));
  StartForm("C:\\Prod\\uninstall.exe Prod");
  form_->StartBtnClick(nullptr);
  EXPECT_FALSE(vcl::DirectoryExists("C:\\Prod\\data"));
}

// A run killed after it scheduled its own deletion for the restart, before the record
// went: the rerun does not schedule it again, which would fail at the restart.
class RerunOnProfiles : public tests::UninstallerTest, public testing::WithParamInterface<const char*> {
protected:
  RerunOnProfiles() : UninstallerTest(GetParam()) {}
  static size_t Scheduled() {
    return uninstaller::WininitOperations().size() + uninstaller::PendingFileOperations().size();
  }
};

TEST_P(RerunOnProfiles, ARerunSchedulesNothingTwiceForTheRestart) {
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", MakeFile("C:\\Prod\\a.txt"));
  form_->StartBtnClick(nullptr);
  ASSERT_EQ(Scheduled(), 1u) << "the program's own deletion";
  support::RegWriteString(support::hkLocalMachine, kRecord, "DisplayName", "Prod");  // as the killed run left it
  StartForm("C:\\Prod\\uninstall.exe Prod");
  form_->StartBtnClick(nullptr);
  EXPECT_EQ(Scheduled(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Profiles, RerunOnProfiles, testing::Values("win98", "nt4"));

// The program's own deletion is scheduled before the record goes: a run that stops
// while scheduling it keeps the record, and with it the way to run it again.
class RerunWithoutVersion : public tests::UninstallerTest {
protected:
  RerunWithoutVersion() : UninstallerTest("win98", {{"Faults", "GetVersionEx", "1"}}) {}
};

TEST_F(RerunWithoutVersion, ARunStoppedBeforeItsOwnDeletionKeepsTheRecord) {
  std::string file = MakeFile("C:\\Prod\\a.txt");
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", file);
  EXPECT_THROW(form_->StartBtnClick(nullptr), rtl::Exception);
  EXPECT_FALSE(vcl::FileExists(file));
  EXPECT_TRUE(tests::KeyExists(kRecord));
}

// Both runs stop at the end, after the BDE step: its share of the use count goes once.
TEST_F(RerunWithoutVersion, TheBDEsUseCountIsLoweredOnce) {
  const std::string bde = "\\Software\\Borland\\Database Engine";
  support::RegWriteString(support::hkLocalMachine, bde, "UseCount", "3");
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\BDE", "Entries", "1");
  EXPECT_THROW(form_->StartBtnClick(nullptr), rtl::Exception);
  StartForm("C:\\Prod\\uninstall.exe Prod");
  EXPECT_THROW(form_->StartBtnClick(nullptr), rtl::Exception);
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, bde, "UseCount", ""), "2");
}

}  // namespace
