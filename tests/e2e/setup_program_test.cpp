// The installation program's wizard on the test program's own Xvfb, in English and
// in Polish: each page pressed through by the script and saved as a screenshot.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/local_servers.h"
#include "tests/common/temp_machine.h"
#include "vcl/picture.h"
#include "vcl/png_file.h"

namespace {

// A screenshot's size and its RGB bytes, three per pixel, row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// Parameterised by the language name set in TEST_SETUP_LANGUAGE. Each test copies the setup
// program into C:\Setup of a new temporary machine before any run.
class SetupProgramOnScreen : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    std::filesystem::create_directories(machine.Host("C:\\Setup"));
    std::filesystem::copy_file(SETUP_PROGRAM_PATH, machine.Host("C:\\Setup") + "/setup.exe");
    ::setenv("TAMBERLY_SCREENSHOTS", shots.Path().c_str(), 1);
    ::setenv("TEST_SETUP_LANGUAGE", GetParam(), 1);
  }
  void TearDown() override {
    ::unsetenv("TAMBERLY_SCREENSHOTS");
    ::unsetenv("TAMBERLY_SCRIPT");
    ::unsetenv("TEST_SETUP_LANGUAGE");
  }
  // Writes the script, then runs setup.exe with -sC:\Setup on the machine with stderr joined to
  // stdout. It reads the pipe to its end and returns the exit code taken from pclose's wait
  // status. output is appended to, so later calls keep what earlier calls printed.
  int Start(const std::string& script, std::string& output) {
    ::setenv("TAMBERLY_SCRIPT", shots.Write("script.txt", script).c_str(), 1);
    FILE* pipe = ::popen((std::string(MACHINE_PROGRAM) + " run 'C:\\Setup\\setup.exe' '-sC:\\Setup' 2>&1").c_str(), "r");
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    return WEXITSTATUS(::pclose(pipe));
  }
  Picture Shot(const std::string& name) {
    Picture p;
    EXPECT_TRUE(vcl::ReadPng(shots.Path() + "/" + name + ".png", p.width, p.height, p.rgb)) << name;
    return p;
  }

  tests::TempMachine machine;
  tests::TemporaryDirectory shots;
};

// The first run goes to the licence page, back to the welcome page and on again, picks
// C:\Apps\Picked in the folder browser and finishes. The second run cancels on the welcome page
// and must exit with 1.
TEST_P(SetupProgramOnScreen, EveryPageIsShownAndSaved) {
  std::string output;
  int status = Start(
      "screenshot welcome\nclick WelcomeForm.ProceedBtn\nscreenshot license\nclick LicenseForm.BackBtn\n"
      "click WelcomeForm.ProceedBtn\nclick LicenseForm.ProceedBtn\n"
      "click SelectDestinationForm.BrowseBtn\nbrowse type C:\\Apps\\Picked\nbrowse ok\nscreenshot destination\n"
      "click SelectDestinationForm.ProceedBtn\nscreenshot good\nclick GoodInstallForm.FinishBtn\n",
      output);
  ASSERT_EQ(status, 0) << output;
  status = Start("click WelcomeForm.CancelBtn\nscreenshot bad\nclick BadInstallForm.FinishBtn\n", output);
  ASSERT_EQ(status, 1) << "a cancelled installation fails: " << output;
  // The frame's client area (outer 478 x 395 less its dialog frame and caption).
  Picture welcome = Shot("welcome");
  EXPECT_GT(welcome.width, 400);
  EXPECT_GT(welcome.height, 300);
  Picture license = Shot("license"), good = Shot("good"), bad = Shot("bad");
  EXPECT_EQ(license.width, welcome.width);
  // Compares whole pixel buffers, so any drawn difference is enough.
  EXPECT_NE(license.rgb, welcome.rgb) << "the licence page stands in front of the welcome page";
  EXPECT_NE(Shot("destination").rgb, license.rgb);
  EXPECT_EQ(Shot("FolderBrowser").width, 300) << "the destination page's Browse showed the folder browser";
  EXPECT_NE(good.rgb, bad.rgb);
  // The status window of the archive reading was on the screen too.
  EXPECT_TRUE(std::filesystem::exists(shots.Path() + "/InstallStatusForm.png"));
}

// Each language name gives one instance of every test above.
INSTANTIATE_TEST_SUITE_P(Languages, SetupProgramOnScreen, ::testing::Values("vlEnglish", "vlPolish"));

// Each pass makes its own machine and screenshot folder, and both go at the end of the pass, so
// the second run cannot see the first one's files.
TEST(SetupProgramLanguages, ThePolishPagesDifferFromTheEnglishOnes) {
  // Each run has its own machine; compare the welcome pages of both languages.
  std::vector<uint8_t> pictures[2];
  const char* languages[2] = {"vlEnglish", "vlPolish"};
  for (int i = 0; i < 2; ++i) {
    tests::TempMachine machine;
    tests::TemporaryDirectory shots;
    std::filesystem::create_directories(machine.Host("C:\\Setup"));
    std::filesystem::copy_file(SETUP_PROGRAM_PATH, machine.Host("C:\\Setup") + "/setup.exe");
    ::setenv("TAMBERLY_SCREENSHOTS", shots.Path().c_str(), 1);
    ::setenv("TEST_SETUP_LANGUAGE", languages[i], 1);
    ::setenv("TAMBERLY_SCRIPT", shots.Write("script.txt", "screenshot welcome\nclick WelcomeForm.CancelBtn\n"
                                                          "click BadInstallForm.FinishBtn\n").c_str(), 1);
    // system returns a wait status, and WEXITSTATUS takes the exit code out of it. The variables
    // are unset before the ASSERT so that a failing pass still clears them.
    int status = ::system((std::string(MACHINE_PROGRAM) + " run 'C:\\Setup\\setup.exe' '-sC:\\Setup'").c_str());
    ::unsetenv("TAMBERLY_SCREENSHOTS");
    ::unsetenv("TEST_SETUP_LANGUAGE");
    ::unsetenv("TAMBERLY_SCRIPT");
    ASSERT_EQ(WEXITSTATUS(status), 1) << "cancelled";
    int w = 0, h = 0;
    ASSERT_TRUE(vcl::ReadPng(shots.Path() + "/welcome.png", w, h, pictures[i]));
  }
  EXPECT_NE(pictures[0], pictures[1]);
}

// Loads the default theme picture's own pixels, runs a cancelled setup, and then looks for the
// picture's top-left 117 x 290 block in the welcome screenshot.
TEST(SetupProgramPicture, APageWithoutAPictureOfItsOwnShowsTheDefaultCutTo117By290) {
  // The program's default picture is larger than that.
  vcl::TBitmap* theme = vcl::TBitmap::Create();
  std::vector<uint8_t> picture;
  theme->LoadFromData(tests::HostText(DEFAULT_THEME_PICTURE));
  const int width = theme->Width(), height = theme->Height();
  const bool read = theme->Pixels(picture);
  theme->Free();
  ASSERT_TRUE(read);
  ASSERT_GT(width, 117);
  ASSERT_GT(height, 290);

  tests::TempMachine machine;
  tests::TemporaryDirectory shots;
  std::filesystem::create_directories(machine.Host("C:\\Setup"));
  std::filesystem::copy_file(SETUP_PROGRAM_PATH, machine.Host("C:\\Setup") + "/setup.exe");
  ::setenv("TAMBERLY_SCREENSHOTS", shots.Path().c_str(), 1);
  ::setenv("TAMBERLY_SCRIPT", shots.Write("script.txt", "screenshot welcome\nclick WelcomeForm.CancelBtn\n"
                                                        "click BadInstallForm.FinishBtn\n").c_str(), 1);
  int status = ::system((std::string(MACHINE_PROGRAM) + " run 'C:\\Setup\\setup.exe' '-sC:\\Setup'").c_str());
  ::unsetenv("TAMBERLY_SCREENSHOTS");
  ::unsetenv("TAMBERLY_SCRIPT");
  ASSERT_EQ(WEXITSTATUS(status), 1) << "cancelled";
  Picture shot;
  ASSERT_TRUE(vcl::ReadPng(shots.Path() + "/welcome.png", shot.width, shot.height, shot.rgb));

  // Where the picture's top-left 117 x 290 are on the page, and whether more of the
  // picture goes on past them.
  auto shown = [&](int x, int y, int w, int h, int px, int py) {
    if (x + w > shot.width || y + h > shot.height) return false;
    for (int j = 0; j < h; ++j)
      if (!std::equal(&shot.rgb[(static_cast<size_t>(y + j) * shot.width + x) * 3],
                      &shot.rgb[(static_cast<size_t>(y + j) * shot.width + x + w) * 3],
                      &picture[(static_cast<size_t>(py + j) * width + px) * 3]))
        return false;
    return true;
  };
  int found = 0;
  // Tries every position at which a 117 x 290 block fits; found counts the matches.
  for (int y = 0; y + 290 <= shot.height; ++y)
    for (int x = 0; x + 117 <= shot.width; ++x) {
      if (!shown(x, y, 117, 290, 0, 0)) continue;
      ++found;
      // At each match, the picture's next columns must not follow to the right, nor its next rows
      // below. With a picture 150 wide, for example, the 33 columns after column 117 are compared.
      EXPECT_FALSE(shown(x + 117, y, width - 117, 290, 117, 0)) << "the picture is wider than 117";
      EXPECT_FALSE(shown(x, y + 290, 117, height - 290, 0, 290)) << "the picture is higher than 290";
    }
  EXPECT_EQ(found, 1) << "the picture's top-left part is shown once";
}

// Started on the host with no machine behind it, the installation program names the
// missing machine, once, and fails.
TEST(InstallationProgramOutsideAMachine, SaysWhichMachineIsMissingAndExitsWithOne) {
  // An empty temporary directory is given as the machine. The variables on the command line are
  // set for the child only.
  tests::TemporaryDirectory nowhere;
  const std::string command =
      "TAMBERLY_HEADLESS=1 TAMBERLY_MACHINE='" + nowhere.Path() + "' '" + KELBOPROJ_PROGRAM + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 1) << output;
  EXPECT_NE(output.find(nowhere.Path()), std::string::npos) << output;
  // A single newline means that the program wrote exactly one line.
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

}  // namespace
