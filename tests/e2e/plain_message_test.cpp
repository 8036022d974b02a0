// The plain message box at the screen: setup.exe of a broken distribution (the loader
// alone, with no setup.1 beside it) shows why in a window of its own, titled by its
// file name, and waits for the person to close it; only then does it end, with its
// failure status and the message in the machine's record. The help launcher shows its
// refusals there too. The machine's code page is 1250, where 0xB3 is "ł".
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/common/local_servers.h"
#include "tests/common/temp_machine.h"
#include "tests/common/wait_for.h"
#include "tests/e2e/x_person.h"
#include "tests/loader/test_build_toolkit.h"
#include "vcl/sysutils_files.h"
#include "win/files.h"

namespace {

using tests::XPicture;

const std::string kFolder = "C:\\Kelbonar 2000 Demo Distribution";
const std::string kSetup = kFolder + "\\setup.exe";

// The loader's message for the program at path, in UTF-8.
std::string MessageFor(const std::string& path) { return path + " holds no installation and no setup.1 lies beside it"; }

class PlainMessageBox : public ::testing::Test {
protected:
  void SetUp() override {
    tests::InstallToolkitWithTestBuildLoader();
    ASSERT_TRUE(vcl::ForceDirectories(kFolder));
    PlaceLoader(kSetup);
    ::unsetenv("TAMBERLY_HEADLESS");
  }
  void TearDown() override {
    if (setup_ > 0 && !ended_) tests::KillGroup(setup_);
    ::unsetenv("TAMBERLY_SCRIPT");
    ::setenv("TAMBERLY_HEADLESS", "1", 1);
  }

  void PlaceLoader(const std::string& path) {
    ASSERT_TRUE(win::CopyFile(tests::ToolkitLoaderPath().c_str(), path.c_str(), win::FALSE));
  }
  // The program started as a person starts it, with its arguments; its standard error
  // goes to a file.
  void Start(const std::string& path = kSetup, std::vector<const char*> arguments = {}) {
    ended_ = false;
    setup_ = tests::ForkInOwnGroup();
    if (setup_ == 0) {
      const int errors = ::open(errorsPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(errors, 2);
      arguments.insert(arguments.begin(), {MACHINE_PROGRAM, "run", path.c_str()});
      arguments.push_back(nullptr);
      ::execv(MACHINE_PROGRAM, const_cast<char* const*>(arguments.data()));
      ::_exit(127);
    }
  }
  // True once setup.exe has ended, with its exit status.
  bool Ended(int& status) {
    int raw = 0;
    if (!ended_ && ::waitpid(setup_, &raw, WNOHANG) == setup_) {
      ended_ = true;
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    status = status_;
    return ended_;
  }
  std::string Record() {
    win::CloseMachine();  // see what the loader wrote
    return tests::HostText(machine_.Root() + "/messages.log");
  }

  tests::TempMachine machine_{"win98", {{"Windows", "AnsiCodePage", "1250"}}};
  tests::TemporaryDirectory files_;
  tests::XPerson person;
  const std::string errorsPath_ = files_.Path() + "/errors.txt";
  pid_t setup_ = 0;
  bool ended_ = false;
  int status_ = -1;
};

// The middle of OK: its raised edge is all that is white in the box.
void ClickOk(tests::XPerson& person, Window box) {
  const XPicture picture = person.Grab(box);
  int left = picture.width, top = picture.height, right = -1, bottom = -1;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.At(x, y) == 0xFFFFFF) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, left) << "no button shown";
  person.Click(box, (left + right) / 2, (top + bottom) / 2);
}

TEST_F(PlainMessageBox, ShowsTheFailureUntilThePersonClosesIt) {
  // The program's name in the code page, and as its title shows it in UTF-8.
  struct Case {
    const char* how;
    std::string name, title;
    std::function<void(tests::XPerson&, Window)> close;
  } cases[] = {
      {"Enter", "setup", "setup", [](tests::XPerson& p, Window) { p.Press({"Return"}); }},
      {"Escape", "setup", "setup", [](tests::XPerson& p, Window) { p.Press({"Escape"}); }},
      {"a click on OK", "setup", "setup", ClickOk},
      {"the window manager's close", "Instalator \xB3", "Instalator \u0142",
       [](tests::XPerson& p, Window box) { p.CloseBox(box); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ::unlink((machine_.Root() + "/messages.log").c_str());
    const std::string program = kFolder + "\\" + c.name + ".exe";
    PlaceLoader(program);
    Start(program);
    const Window box = person.WaitForWindow(c.title);
    ASSERT_TRUE(box) << ::testing::PrintToString(person.Titles());
    // The message drawn above the button, wrapped to a width a person reads, and the
    // program waiting for the box.
    int dark = 0;
    EXPECT_TRUE(tests::WaitFor([&] {
      const XPicture picture = person.Grab(box);
      return person.Painted(box) && (dark = picture.Dark(0, 0, picture.width, picture.height / 2)) > 200;
    })) << dark;
    EXPECT_LE(person.Grab(box).width, 480);
    int status = 0;
    EXPECT_FALSE(Ended(status));
    EXPECT_EQ(Record(), "");
    c.close(person, box);
    ASSERT_TRUE(tests::WaitFor([&] { return Ended(status); })) << "the box stays up";
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Record(), MessageFor(kFolder + "\\" + c.title + ".exe") + "\tOK\n");
    EXPECT_EQ(tests::HostText(errorsPath_), "");
    EXPECT_EQ(person.Find(c.title), 0u);
  }
}

// The help launcher shows no window of its own, so a topic id it refuses comes in the
// plain box, titled as the launcher's application, and only then does it end.
TEST_F(PlainMessageBox, TheHelpLauncherShowsARefusedTopicInIt) {
  const std::string launcher = win::WindowsPathOfHost(HELP_LAUNCHER_PROGRAM);
  Start(launcher, {"C:\\prod.hlp", "a(b"});
  const Window box = person.WaitForWindow("Quinterel");
  ASSERT_TRUE(box) << ::testing::PrintToString(person.Titles());
  EXPECT_TRUE(tests::WaitFor([&] { return person.Painted(box); }));
  int status = 0;
  EXPECT_FALSE(Ended(status));
  person.Press({"Return"});
  ASSERT_TRUE(tests::WaitFor([&] { return Ended(status); })) << "the box stays up";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Record(), "\"a(b\" is not a help topic id\tOK\n");
  EXPECT_EQ(tests::HostText(machine_.Root() + "/help.log"), "");
  EXPECT_EQ(person.Find("Quinterel"), 0u);
}

TEST_F(PlainMessageBox, AScriptedRunClosesItOnceShown) {
  ::setenv("TAMBERLY_SCRIPT", files_.Write("script.txt", "").c_str(), 1);
  Start();
  int status = 0;
  ASSERT_TRUE(tests::WaitFor([&] { return Ended(status); })) << "the box waits for an answer";
  EXPECT_EQ(status, 1);
  EXPECT_EQ(Record(), MessageFor(kSetup) + "\tOK\n");
}

TEST_F(PlainMessageBox, WithoutAnXServerTheMessageGoesToStandardError) {
  const std::string display = ::getenv("DISPLAY");
  ::setenv("DISPLAY", ":65000", 1);  // nobody serves it
  Start();
  ::setenv("DISPLAY", display.c_str(), 1);
  int status = 0;
  ASSERT_TRUE(tests::WaitFor([&] { return Ended(status); }));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(tests::HostText(errorsPath_), MessageFor(kSetup) + "\n");
  EXPECT_EQ(Record(), MessageFor(kSetup) + "\tOK\n");
}

}  // namespace
