// The sample's distribution as scripts/demo builds it (the installation program's
// size copy, the toolkit's size copies) transferred to floppies of the real size,
// 1,457,664 bytes, and installed from them.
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

TEST_F(SampleFloppies, TheTransferFitsTheLoaderAndSetup1OnTheFirstDiskAndTheFloppiesInstall) {
  win::IniText profile;
  profile.Parse(HostText(machine_.Root() + "/machine.ini"));
  ASSERT_EQ(profile.ReadOr("Capacity", "A", ""), "1457664") << "the default floppy";
  BuildDistribution();

  // files.1 goes on from the room the first disk has left onto a second one.
  std::string output;
  ASSERT_EQ(Machine("run '" + layout_.Setup() + "' *TODISK", "disk 2\ndisk 1\n", &output), 0) << output << Messages();
  ASSERT_TRUE(tests::WaitFor(
      [&] { return TemporaryCopies() == 0 && Messages().find("disk 1\n") != std::string::npos; }, kRunDeadline))
      << Messages();
  EXPECT_EQ(Messages(), "Please insert disk 2\tdisk 2\nPlease insert disk 1\tdisk 1\n");
  const std::string media = machine_.Root() + "/drive_a/";
  const std::string setup1 = HostText(Host(layout_.distribution + "\\setup.1"));
  EXPECT_TRUE(HostText(media + "1/setup.1") == setup1);
  EXPECT_TRUE(HostText(media + "1/setup.exe") == HostText(Host("C:\\Tamberly\\TamberlyLoadProgram.exe")));
  EXPECT_TRUE(fs::exists(media + "1/files.1"));
  EXPECT_TRUE(fs::exists(media + "2/files.2"));

  // The user installs from disk 1 and changes disks when asked: to disk 2, and back
  // to disk 1 for the font, which its own pass extracts after the files.
  fs::remove(machine_.Root() + "/messages.log");
  ASSERT_EQ(Machine("insert A: 1"), 0);
  ASSERT_TRUE(Install(std::string(kDefaultAnswers) + "disk 2\ndisk 1\n", 0, "A:\\setup.exe")) << Messages();
  EXPECT_EQ(Messages(), "Please insert disk #2\tdisk 2\nPlease insert disk #1\tdisk 1\n");
  for (const std::string& name : SampleFiles())
    EXPECT_TRUE(HostText(Host("C:\\Program Files\\Kelbonar 2000 Demo\\" + name)) ==
                HostText(std::string(SAMPLE_FILES_DIR) + "/" + name))
        << name;
  EXPECT_NE(Record("", "UninstallString"), "<none>");
}

}  // namespace
