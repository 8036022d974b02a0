// Files that are not the product's own, rewritten on a drive without room: each stays
// whole, the run says so and keeps the record, and a rerun with room finishes.
#include "tests/uninstaller/fixture.h"

#include "support/routines_API.h"
#include "uninstaller/routines_INIFiles.h"
#include "vcl/application.h"

using tests::kRecord;

namespace {

const std::string kWininit = "C:\\WINDOWS\\WININIT.INI";
const std::string kOthersLine = "C:\\WINDOWS\\SYSTEM\\SHARED.DLL=C:\\WINDOWS\\TEMP\\SHARED.NEW";

class FullDrive : public tests::UninstallerTest {
protected:
  FullDrive() : UninstallerTest("win98", {{"Capacity", "C", "2000000"}}) {}
  void SetUp() override {
    UninstallerTest::SetUp();
    MakeFile(kWininit, "[rename]\r\n" + kOthersLine + "\r\n");
    MakeFile(kIni, kIniText);
    support::RegWriteString(support::hkLocalMachine, kRecord + "\\INIFiles\\Other", "FilePath", kIni);
    support::RegWriteString(support::hkLocalMachine, kRecord + "\\INIFiles\\Other\\Entries\\Prod", "Path", "");
  }
  std::string Text(const std::string& winPath) { return tests::HostText(machine_.Host(winPath)); }

  const std::string kIni = "C:\\WINDOWS\\OTHER.INI";
  const std::string kIniText = "[Other]\r\nKeep=1\r\n[Prod]\r\nPath=C:\\Prod\r\nMine=2\r\n";
};

TEST_F(FullDrive, ForeignFilesStayWholeAndTheFailureIsReported) {
  tests::FillDrive("C:\\filler.bin", 10);
  EXPECT_FALSE(uninstaller::DeleteFileAtReboot("C:\\Prod\\a.txt"));
  EXPECT_EQ(Text(kWininit), "[rename]\r\n" + kOthersLine + "\r\n");
  EXPECT_THROW(uninstaller::RemoveIniFileEntries(kIni, {{"Prod", {"Path"}}}), rtl::EWriteError);
  EXPECT_EQ(Text(kIni), kIniText);

  // The whole run stops at the INI step and keeps the record.
  EXPECT_THROW(form_->StartBtnClick(nullptr), rtl::EWriteError);
  EXPECT_EQ(Text(kIni), kIniText);
  EXPECT_TRUE(tests::KeyExists(kRecord + "\\INIFiles\\Other"));
  EXPECT_TRUE(vcl::FileExists("C:\\filler.bin"));
  EXPECT_EQ(Messages(), std::vector<std::string>{});

  // With room, the rerun finishes; the other program's pending line stays.
  vcl::DeleteFile("C:\\filler.bin");
  StartForm("C:\\Prod\\uninstall.exe Prod");
  form_->StartBtnClick(nullptr);
  EXPECT_EQ(Text(kIni), "[Other]\r\nKeep=1\r\n[Prod]\r\nMine=2\r\n");
  EXPECT_EQ(tests::FileLines(machine_.Host(kWininit)),
            (std::vector<std::string>{"[rename]", "Nul=" + support::ShortPathOf(vcl::ParamStr(0)), kOthersLine}));
  EXPECT_FALSE(tests::KeyExists(kRecord));
}

// The program's own deletion cannot be scheduled: no closing message, the record stays.
TEST_F(FullDrive, AnUnscheduledSelfDeletionKeepsTheRecord) {
  support::RegDeleteKeyTree(support::hkLocalMachine, kRecord + "\\INIFiles");
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", MakeFile("C:\\Prod\\a.txt"));
  tests::FillDrive("C:\\filler.bin", 10);
  try {
    form_->StartBtnClick(nullptr);
    FAIL() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_NE(e.Message().find("run the uninstallation again"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(Text(kWininit), "[rename]\r\n" + kOthersLine + "\r\n");
  EXPECT_TRUE(tests::KeyExists(kRecord));
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// A file in use whose deletion at the restart cannot be scheduled stays, and so does
// the record.
TEST_F(FullDrive, AFileInUseThatCannotBeScheduledStopsTheRun) {
  support::RegDeleteKeyTree(support::hkLocalMachine, kRecord + "\\INIFiles");
  const std::string held = MakeFile("C:\\Prod\\held.dll");
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", held);
  tests::FillDrive("C:\\filler.bin", 10);
  win::HANDLE h = win::CreateFile(held.c_str(), win::GENERIC_READ, 0, nullptr, win::OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, win::INVALID_HANDLE_VALUE);
  EXPECT_THROW(form_->StartBtnClick(nullptr), rtl::Exception);
  win::CloseHandle(h);
  EXPECT_TRUE(vcl::FileExists(held));
  EXPECT_EQ(Text(kWininit), "[rename]\r\n" + kOthersLine + "\r\n");
  EXPECT_TRUE(tests::KeyExists(kRecord + "\\Files"));
}

}  // namespace
