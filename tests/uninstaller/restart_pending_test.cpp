// A product whose files Windows is still to move at its next start: the run removes
// nothing and keeps the record until the restart, unless the moves are another
// product's or only deletions.
#include <algorithm>
#include <sstream>

#include "support/routines_API.h"
#include "tests/uninstaller/fixture.h"
#include "win/files.h"
#include "win/restart.h"

using tests::kRecord;

namespace {

// Text that the exception of a refused run must contain.
constexpr const char* kRefusal = "Windows must be restarted before Prod can be removed";

// Every test starts with program_ listed as File1 of the record, a newer copy beside it, and
// another product's pair of files in C:\Other, for the moves that the tests schedule.
class RestartPending : public tests::UninstallerTest {
protected:
  explicit RestartPending(const std::string& profile = "win98") : UninstallerTest(profile) {}
  void SetUp() override {
    UninstallerTest::SetUp();
    program_ = MakeFile("C:\\Prod\\Kelbonar.exe", "the old program");
    MakeFile("C:\\Prod\\Kelbonar.1", "the new program");
    MakeFile("C:\\Other\\SHARED.DLL", "the other product's");
    MakeFile("C:\\Other\\SHARED.NEW", "the other product's new");
    support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", program_);
  }
  std::string Short(const std::string& path) { return support::ShortPathOf(path); }
  std::string Wininit() { return machine_.Host(support::GetWindowsDir()) + "/WININIT.INI"; }
  // The run: whether it was refused, with nothing removed.
  bool Refused() {
    // A fresh form each time, so every call is a complete run of its own.
    StartForm("C:\\Prod\\uninstall.exe Prod");
    try {
      form_->StartBtnClick(nullptr);
    } catch (const rtl::Exception& e) {
      // A run that throws counts as refused only with this message, and only if it removed neither
      // the listed file nor the record.
      EXPECT_NE(std::string(e.Message()).find(kRefusal), std::string::npos) << e.Message();
      EXPECT_TRUE(vcl::FileExists(program_));
      EXPECT_TRUE(tests::KeyExists(kRecord));
      return true;
    }
    // No exception: the run went through and removed what it was meant to.
    return false;
  }
  // The same with WININIT.INI's [rename] section holding the line, which a refused run
  // leaves as it was.
  bool RefusedWith(const std::string& renameLine) {
    // Truncates the file, so the [rename] section holds this line alone.
    std::ofstream(Wininit(), std::ios::binary | std::ios::trunc) << "[rename]\r\n" << renameLine << "\r\n";
    if (!Refused()) return false;
    EXPECT_EQ(tests::FileLines(Wininit()), (std::vector<std::string>{"[rename]", renameLine}));
    return true;
  }

  std::string program_;
};

TEST_F(RestartPending, AListedFileMovedAtTheRestartStopsTheRun) {
  // Three spellings of a pending move that touches the listed file: short paths, long paths, and
  // the file as the source of the move.
  const std::string refused[] = {
      Short(program_) + "=" + Short("C:\\Prod\\Kelbonar.1"),  // the upgrade's line
      "C:\\Prod\\Kelbonar.exe=C:\\Prod\\Kelbonar.1",           // long paths
      "C:\\Prod\\Old.exe=" + Short(program_),                   // the listed file as the source
  };
  for (const std::string& line : refused) EXPECT_TRUE(RefusedWith(line)) << line;
}

TEST_F(RestartPending, AnotherProductsMoveOrADeletionLeavesTheRunAlone) {
  // A NUL target only deletes, so the run completes and takes the file and the record.
  EXPECT_FALSE(RefusedWith("NUL=" + Short(program_)));
  EXPECT_FALSE(vcl::FileExists(program_));
  EXPECT_FALSE(tests::KeyExists(kRecord));

  // The first run removed both, so the file is made again and listed again before the second case.
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", MakeFile(program_));
  const std::string other = Short("C:\\Other\\SHARED.DLL") + "=" + Short("C:\\Other\\SHARED.NEW");
  EXPECT_FALSE(RefusedWith(other));
  EXPECT_FALSE(vcl::FileExists(program_));
  const std::vector<std::string> lines = tests::FileLines(Wininit());
  EXPECT_NE(std::find(lines.begin(), lines.end(), other), lines.end()) << "the other product's line stays";
}

class RestartPendingOnNt : public RestartPending {
protected:
  RestartPendingOnNt() : RestartPending("nt4") {}
};

TEST_F(RestartPendingOnNt, AMoveRecordedForTheRestartStopsTheRunAndADeletionDoesNot) {
  // A pending deletion alone would not refuse the run; the move onto program_ that follows is what
  // does.
  ASSERT_TRUE(win::MoveFileEx(program_.c_str(), nullptr, win::MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(win::MoveFileEx("C:\\Other\\SHARED.NEW", "C:\\Other\\SHARED.DLL",
                              win::MOVEFILE_DELAY_UNTIL_REBOOT | win::MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(win::MoveFileEx("C:\\Prod\\Kelbonar.1", program_.c_str(),
                              win::MOVEFILE_DELAY_UNTIL_REBOOT | win::MOVEFILE_REPLACE_EXISTING));
  EXPECT_TRUE(Refused());
  std::ostringstream boot;
  // Carries out the pending operations, writing its report to boot; after that nothing is pending
  // for Prod.
  EXPECT_TRUE(win::BootMachine(boot)) << boot.str();
  EXPECT_FALSE(Refused()) << "after the restart";
  EXPECT_FALSE(vcl::FileExists(program_));
  EXPECT_FALSE(tests::KeyExists(kRecord));
}

}  // namespace
