// The sample's distribution as scripts/demo builds it (the installation program's
// size copy, the toolkit's size copies) transferred to a floppy of the real size,
// 1,457,664 bytes, and installed from it: the whole distribution fits the one disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/common/wait_for.h"
#include "tests/e2e/sample_fixture.h"
#include "win/ini_text.h"

namespace {

using tests::HostText;
using tests::kDefaultAnswers;
using tests::SampleFiles;

namespace fs = std::filesystem;

class SampleFloppies : public tests::SampleMachine {
protected:
  void SetUp() override { PlaceProduct(SAMPLE_FILES_DIR, SampleFiles(), KELBOPROJ_SIZE_PROGRAM); }
};

TEST_F(SampleFloppies, TheTransferFitsTheWholeDistributionOnOneFloppyAndItInstallsFromIt) {
  win::IniText profile;
  profile.Parse(HostText(machine_.Root() + "/machine.ini"));
  ASSERT_EQ(profile.ReadOr("Capacity", "A", ""), "1457664") << "the default floppy";
  BuildDistribution();

  // The loader, setup.1 and files.1 go onto the first disk; no other disk is asked for.
  std::string output;
  ASSERT_EQ(Machine("run '" + layout_.Setup() + "' *TODISK", "", &output), 0) << output << Messages();
  ASSERT_TRUE(tests::WaitFor([&] { return TemporaryCopies() == 0; }, kRunDeadline)) << Messages();
  EXPECT_EQ(Messages(), "");
  const std::string media = machine_.Root() + "/drive_a/";
  const std::string setup1 = HostText(Host(layout_.distribution + "\\setup.1"));
  EXPECT_TRUE(HostText(media + "1/setup.1") == setup1);
  EXPECT_TRUE(HostText(media + "1/setup.exe") == HostText(Host("C:\\Tamberly\\TamberlyLoadProgram.exe")));
  EXPECT_TRUE(fs::exists(media + "1/files.1"));
  EXPECT_FALSE(fs::exists(media + "2"));

  // The user installs from the disk without being asked for another.
  fs::remove(machine_.Root() + "/messages.log");
  ASSERT_EQ(Machine("insert A: 1"), 0);
  ASSERT_TRUE(Install(kDefaultAnswers, 0, "A:\\setup.exe")) << Messages();
  EXPECT_EQ(Messages(), "");
  for (const std::string& name : SampleFiles())
    EXPECT_TRUE(HostText(Host("C:\\Program Files\\Kelbonar 2000 Demo\\" + name)) ==
                HostText(std::string(SAMPLE_FILES_DIR) + "/" + name))
        << name;
  EXPECT_NE(Record("", "UninstallString"), "<none>");
}

}  // namespace
