// The sample installation worked by a person at the screen: no script, real key
// presses and clicks through XTest, and what the X server shows read back (window
// pixels, titles) on the test program's own Xvfb.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/local_servers.h"
#include "tests/common/temp_machine.h"
#include "tests/e2e/x_person.h"
#include "tools/machine/toolkit.h"
#include "win/machine.h"

namespace {

namespace fs = std::filesystem;

using tests::XPicture;

const std::string kProductDir = "C:\\Program Files\\Kelbonar 2000 Demo";

// The wizard's page text beside the picture, above the buttons (the frame's
// client coordinates).
XPicture PagePanel(const XPicture& frame) { return frame.Part(140, 0, 470, 312); }

class PersonAtTheScreen : public ::testing::Test {
protected:
  void SetUp() override {
    machine_tool::InstallToolkit();
    fs::create_directories(Host("C:\\Kelbonar\\Demo"));
    for (const auto& entry : fs::directory_iterator(SAMPLE_FILES_DIR))
      fs::copy_file(entry.path(), Host("C:\\Kelbonar\\Demo") + "/" + entry.path().filename().string());
    fs::create_directories(Host("C:\\Kelbonar\\Dev"));
    fs::copy_file(KELBOPROJ_PROGRAM, Host("C:\\Kelbonar\\Dev") + "/KelboProj.exe");
    std::ofstream(Host("C:\\Kelbonar\\Dev") + "/BUILD.INF", std::ios::binary) << "C:\\Kelbonar\\Dist\r\n";
    ::setenv("TAMBERLY_SCRIPT", files_.Write("script.txt", "").c_str(), 1);
    ASSERT_EQ(Machine("run 'C:\\Kelbonar\\Dev\\KelboProj.exe' -b"), 0);
    ::unsetenv("TAMBERLY_SCRIPT");
  }
  void TearDown() override { ::setenv("TAMBERLY_HEADLESS", "1", 1); }

  std::string Host(const std::string& winPath) { return machine_.Host(winPath); }
  int Machine(const std::string& args) {
    int status = ::system((std::string(MACHINE_PROGRAM) + " " + args + " >/dev/null 2>&1").c_str());
    win::CloseMachine();  // see what the programs wrote
    return WEXITSTATUS(status);
  }
  // setup.exe on the screen, with nobody but the person to answer it.
  void StartSetup() {
    ::unsetenv("TAMBERLY_HEADLESS");
    ASSERT_EQ(Machine("run 'C:\\Kelbonar\\Dist\\setup.exe'"), 0);
  }
  bool Ended() {
    win::CloseMachine();
    return !fs::exists(Host("C:\\WINDOWS\\TEMP")) || fs::is_empty(Host("C:\\WINDOWS\\TEMP"));
  }
  // The wizard's frame: the shown window that is not the main form's.
  Window Frame() {
    for (const std::string& title : person.Titles())
      if (title != "Instalator" && !title.empty()) return person.Find(title);
    return 0;
  }
  // The frame once it shows a page other than the one before: another title, another
  // panel with text on it.
  Window NextPage(std::string& title, XPicture& panel) {
    const std::string titleBefore = title;
    const XPicture panelBefore = panel;
    Window frame = 0;
    EXPECT_TRUE(person.WaitUntil([&] {
      frame = Frame();
      if (!frame) return false;
      title = person.Title(frame);
      panel = PagePanel(person.Grab(frame));
      return title != titleBefore && !(panel == panelBefore) && panel.Dark(0, 0, panel.width, panel.height) > 50;
    })) << "after " << titleBefore << "; windows shown: " << ::testing::PrintToString(person.Titles());
    return frame;
  }

  tests::TempMachine machine_;
  tests::TemporaryDirectory files_;
  tests::XPerson person;
};

TEST_F(PersonAtTheScreen, InstallsTheSampleWithEnterOnEveryPage) {
  StartSetup();
  std::string title;
  XPicture panel;
  std::vector<std::string> titles;
  // Welcome, licence, destination, program folder; the copy; the final page.
  for (int page = 0; page < 4; ++page) {
    if (!NextPage(title, panel)) return;
    titles.push_back(title);
    person.Press({"Return"});
  }
  ASSERT_TRUE(person.WaitForWindow("Instalacja zako\u0144czona")) << ::testing::PrintToString(person.Titles());
  titles.push_back(title);
  person.Press({"Return"});
  EXPECT_TRUE(person.WaitUntil([&] { return person.Titles().empty(); })) << ::testing::PrintToString(person.Titles());
  EXPECT_TRUE(fs::exists(Host(kProductDir + "\\Kelbonar.exe")));
  EXPECT_EQ(titles.front(), "Instalator wita");
}

}  // namespace
