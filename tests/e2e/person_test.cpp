// The sample installation worked by a person at the screen: no script, real key
// presses and clicks through XTest, and what the X server shows read back (window
// pixels, titles) on the test program's own Xvfb.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/common/wait_for.h"
#include "tests/e2e/sample_fixture.h"
#include "tests/e2e/x_person.h"
#include "tests/e2e/x_window_manager.h"

namespace {

namespace fs = std::filesystem;

using tests::HostText;
using tests::Marked;
using tests::XPicture;

const std::string kProductDir = "C:\\Program Files\\Kelbonar 2000 Demo";
const std::string kFolderPage = "Wybierz folder w menu Start";  // the program-folder page's title

// The wizard's page text beside the picture, above the buttons (the frame's
// client coordinates).
XPicture PagePanel(const XPicture& frame) { return frame.Part(140, 0, 470, 312); }

int MarkedPixels(const XPicture& picture) {
  int marked = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) marked += Marked(picture.At(x, y));
  return marked;
}

class PersonAtTheScreen : public tests::SampleMachine {
protected:
  void SetUp() override {
    PlaceProduct(SAMPLE_FILES_DIR, tests::SampleFiles(), Program());
    ChangeProduct();
    BuildDistribution();
    ::unsetenv("TAMBERLY_SCRIPT");
  }
  void TearDown() override {
    ::setenv("TAMBERLY_HEADLESS", "1", 1);
    EXPECT_TRUE(person.KillShownClients()) << "what the test left running is ended";
    manager_.reset();
    // setup.exe ends with the installation program it waits for.
    if (setup_) {
      EXPECT_TRUE(tests::WaitFor([&] { return ::waitpid(setup_, nullptr, WNOHANG) == setup_; }));
    }
    SampleMachine::TearDown();
  }

  // The installation program the distribution is built with.
  virtual const char* Program() { return KELBOPROJ_PROGRAM; }
  // What a test changes in the product's files before the distribution is built.
  virtual void ChangeProduct() {}
  // The windows framed by a window manager from here on, as on a person's desktop.
  void UseWindowManager() { manager_ = std::make_unique<tests::WindowManager>(); }

  // setup.exe on the screen, with nobody but the person to answer it; it runs until
  // the installation ends.
  void StartSetup(const char* setup = "C:\\Kelbonar\\Dist\\setup.exe", const char* argument = nullptr) {
    ::unsetenv("TAMBERLY_HEADLESS");
    const char* argv[] = {MACHINE_PROGRAM, "run", setup, argument, nullptr};
    ASSERT_EQ(::posix_spawn(&setup_, MACHINE_PROGRAM, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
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
    EXPECT_TRUE(tests::WaitFor([&] {
      frame = Frame();
      if (!frame) return false;
      title = person.Title(frame);
      panel = PagePanel(person.Grab(frame));
      return title != titleBefore && !(panel == panelBefore) && panel.Dark(0, 0, panel.width, panel.height) > 50;
    })) << "after " << titleBefore << "; windows shown: " << ::testing::PrintToString(person.Titles());
    return frame;
  }

  // setup.exe started and Enter pressed on its first pages; title: the last one's.
  bool StartAndEnter(int pages, std::string& title, std::vector<std::string>* titles = nullptr) {
    StartSetup();
    return EnterOnPages(pages, title, titles);
  }
  // Enter pressed on the pages of the installation started.
  bool EnterOnPages(int pages, std::string& title, std::vector<std::string>* titles = nullptr) {
    XPicture panel;
    for (int page = 0; page < pages; ++page) {
      if (!NextPage(title, panel)) return false;
      if (titles) titles->push_back(title);
      person.Press({"Return"});
    }
    return true;
  }
  // From the start to the destination page, by Enter.
  Window DestinationPage() {
    std::string title;
    XPicture panel;
    return StartAndEnter(2, title) ? NextPage(title, panel) : 0;
  }
  // The program-folder page, reached by Next from the destination page, once its
  // edit shows the folder offered (offered: the edit's picture then).
  Window FolderPage(XPicture& offered) {
    Window frame = DestinationPage();
    if (!frame) return 0;
    person.Click(frame, 326, 349);  // Next
    EXPECT_TRUE(tests::WaitFor([&] { return person.Title(frame) == kFolderPage; })) << person.Title(frame);
    return tests::WaitFor([&] { return (offered = FolderEdit(frame)).Dark(0, 0, 1000, 1000) > 30; }) ? frame : 0;
  }
  XPicture FolderEdit(Window frame) { return person.Grab(frame).Part(146, 90, 448, 109); }
  // The destination page's edit line, as the frame shows it.
  XPicture DestinationEdit(Window frame) { return person.Grab(frame).Part(152, 268, 356, 284); }
  // Enter on the final page, and the installation's windows gone.
  void CloseFinalPage() {
    ASSERT_TRUE(person.WaitForFocus("Instalacja zako\u0144czona")) << ::testing::PrintToString(person.Titles());
    person.Press({"Return"});
    ASSERT_TRUE(tests::WaitFor([&] { return person.Titles().empty(); })) << ::testing::PrintToString(person.Titles());
  }
  // Enter on the remaining pages, then the end of the installation.
  void Finish(Window frame) {
    person.Click(frame, 326, 349);  // Next
    ASSERT_TRUE(tests::WaitFor([&] { return person.Title(frame) == kFolderPage; })) << person.Title(frame);
    person.Press({"Return"});
    CloseFinalPage();
  }
  // Enter on every page of the installation; the pages' titles.
  void InstallWithEnter(std::vector<std::string>& titles) {
    // Welcome, licence, destination, program folder; the copy; the final page.
    std::string title;
    if (!StartAndEnter(4, title, &titles)) return;
    CloseFinalPage();
  }
  bool Installed(const std::string& folder) { return fs::exists(Host(folder + "\\Kelbonar.exe")); }
  // An older help file of the product and a file of the user's own in its folder.
  void PlaceTheUsersFiles() {
    fs::create_directories(Host(kProductDir));
    std::ofstream(Host(kProductDir + "\\Kelbonar.hlp"), std::ios::binary) << "an older help file";
    std::ofstream(Host(kProductDir + "\\Notes.txt"), std::ios::binary) << "the user's notes";
  }
  // The page of the broken-off installation, closed by Enter; the machine as the
  // user had it.
  void ExpectTheCopyCancelled() {
    ASSERT_TRUE(person.WaitForFocus("Instalacja niepe\u0142na")) << ::testing::PrintToString(person.Titles());
    person.Press({"Return"});
    int status = 0;
    ASSERT_TRUE(tests::WaitFor([&] { return ::waitpid(setup_, &status, WNOHANG) == setup_; }));
    setup_ = 0;
    EXPECT_EQ(WEXITSTATUS(status), 1) << "setup.exe reports the broken-off installation";
    EXPECT_EQ(HostText(Host(kProductDir + "\\Kelbonar.hlp")), "an older help file");
    EXPECT_EQ(HostText(Host(kProductDir + "\\Notes.txt")), "the user's notes");
    for (const auto& entry : fs::directory_iterator(Host(kProductDir)))
      EXPECT_LT(entry.file_size(), 1 << 20) << entry.path() << ": no part of the large copy stays";
    EXPECT_EQ(Record("", "DisplayName"), "<none>");
    EXPECT_FALSE(InstallRecordExists());
    EXPECT_TRUE(tests::WaitFor([&] { return TemporaryCopies() == 0; })) << "the loader's copy of the program is removed";
  }

  tests::XPerson person;
  pid_t setup_ = 0;
  std::unique_ptr<tests::WindowManager> manager_;
};

TEST_F(PersonAtTheScreen, InstallsTheSampleWithEnterOnEveryPage) {
  std::vector<std::string> titles;
  InstallWithEnter(titles);
  EXPECT_TRUE(Installed(kProductDir));
  EXPECT_EQ(titles.front(), "Instalator wita");
}

TEST_F(PersonAtTheScreen, TheUninstallerStartsOnEnterAndItsMessagesCloseWithEnter) {
  std::vector<std::string> titles;
  InstallWithEnter(titles);
  ASSERT_TRUE(Installed(kProductDir));
  // Add/Remove Programs runs it; Enter presses Start, the first button in tab order,
  // then answers each message box (Yes to the question, OK to the news).
  pid_t uninstall = 0;
  const char* argv[] = {MACHINE_PROGRAM, "uninstall", "Kelbonar 2000 Demo", nullptr};
  ASSERT_EQ(::posix_spawn(&uninstall, MACHINE_PROGRAM, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  const std::string form = "Usuwanie Kelbonar 2000 Demo";
  ASSERT_TRUE(person.WaitForFocus(form)) << ::testing::PrintToString(person.Titles());
  person.Press({"Return"});
  int status = 0, boxes = 0;
  ASSERT_TRUE(tests::WaitFor([&] {
    if (::waitpid(uninstall, &status, WNOHANG) == uninstall) return true;
    std::vector<std::string> shown = person.Titles();
    if (shown.size() > 1 && std::find(shown.begin(), shown.end(), form) != shown.end()) {
      const size_t before = shown.size();
      ++boxes;
      person.Press({"Return"});
      tests::WaitFor([&] { return person.Titles().size() < before; });
    }
    return false;
  })) << ::testing::PrintToString(person.Titles());
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_GE(boxes, 1);
  EXPECT_FALSE(Installed(kProductDir));
}

TEST_F(PersonAtTheScreen, EveryCharacterTypedIntoTheDestinationShowsAndTheProductGoesThere) {
  Window frame = DestinationPage();
  ASSERT_TRUE(frame);
  person.Click(frame, 254, 275);
  person.Press({"Control_L", "a"});
  person.Press({"BackSpace"});
  // Nothing left but the insertion mark.
  int dark = 0;
  ASSERT_TRUE(tests::WaitFor([&] { return (dark = DestinationEdit(frame).Dark(0, 0, 1000, 1000)) < 30; }))
      << dark;
  for (char c : std::string("C:\\Typed\\Demo")) {
    person.Type(std::string(1, c));
    // The characters before stay as each new one joins them.
    EXPECT_TRUE(tests::WaitFor([&] {
      int now = DestinationEdit(frame).Dark(0, 0, 1000, 1000);
      return now > dark && (dark = now);
    })) << "after typing " << c;
  }
  Finish(frame);
  EXPECT_TRUE(Installed("C:\\Typed\\Demo"));
}

TEST_F(PersonAtTheScreen, AProgramFolderTypedStaysAfterBackAndNextAndGetsTheShortcuts) {
  XPicture offered;
  Window frame = FolderPage(offered);
  ASSERT_TRUE(frame);
  auto folderEdit = [&] { return FolderEdit(frame); };
  person.Click(frame, 300, 99);
  person.Press({"Control_L", "a"});
  person.Press({"BackSpace"});
  person.Type("Kelbo Gry");
  ASSERT_TRUE(tests::WaitFor([&] { return !(folderEdit() == offered); }));
  person.Click(frame, 246, 349);  // Back
  ASSERT_TRUE(tests::WaitFor([&] { return person.Title(frame) != kFolderPage; }));
  person.Click(frame, 326, 349);  // Next
  ASSERT_TRUE(tests::WaitFor([&] { return person.Title(frame) == kFolderPage; }));
  EXPECT_TRUE(tests::WaitFor([&] { return !(folderEdit() == offered); }, std::chrono::seconds(5)))
      << "the typed name, not the one offered first";
  person.Press({"Return"});
  ASSERT_NO_FATAL_FAILURE(CloseFinalPage());
  EXPECT_TRUE(fs::is_directory(Host("C:\\WINDOWS\\Start Menu\\Programs\\Kelbo Gry")));
  EXPECT_FALSE(fs::exists(Host("C:\\WINDOWS\\Start Menu\\Programs\\Kelbonar 2000 Demo")));
}

// The machine's program folder holds only "StartUp": the list has one row.
TEST_F(PersonAtTheScreen, TheProgramFolderPagesLabelsTakeTheFocusToTheirControlsAndNextKeepsTheHeavyFrame) {
  UseWindowManager();
  XPicture offered;
  Window frame = FolderPage(offered);
  ASSERT_TRUE(frame);
  // Next, the page's Default button, keeps its heavy frame wherever the focus is;
  // Back never has it.
  auto nextIsHeavy = [&] {
    const XPicture shown = person.Grab(frame);
    return shown.At(289, 342) == 0 && shown.At(209, 342) != 0;
  };
  auto list = [&] { return person.Grab(frame).Part(147, 144, 455, 300); };  // inside its frame
  person.Press({"Alt_L", "s"});  // "I&stniejace foldery": the list
  // Nothing is selected yet: the focus rectangle shows on the first row.
  EXPECT_TRUE(tests::WaitFor([&] { return list().Dark(0, 0, 2, 14) > 3 && nextIsHeavy(); }))
      << "the list's focus on its first row, and Next framed";
  person.Press({"Down"});
  XPicture chosen;
  ASSERT_TRUE(tests::WaitFor([&] {
    const XPicture rows = list();
    return MarkedPixels(rows.Part(0, 0, rows.width, 14)) > 0 && !((chosen = FolderEdit(frame)) == offered);
  })) << "the first row, selected by Down, in the edit";
  EXPECT_TRUE(nextIsHeavy());
  person.Press({"Alt_L", "f"});  // "&Folder programu": the edit, its text selected
  person.Type("x");
  EXPECT_TRUE(tests::WaitFor([&] {
    const XPicture typed = FolderEdit(frame);
    // One letter in place of "StartUp": fewer dark pixels than before, not more.
    return !(typed == chosen) && typed.Dark(0, 0, 1000, 1000) < chosen.Dark(0, 0, 1000, 1000) && nextIsHeavy();
  })) << "the x typed in place of the folder's name, Next framed";
}

TEST_F(PersonAtTheScreen, BrowseChoosesAFolderClickedInTheTree) {
  fs::create_directories(Host("C:\\Program Files\\Joint"));  // just before the product's folder
  Window frame = DestinationPage();
  ASSERT_TRUE(frame);
  const XPicture before = DestinationEdit(frame);
  person.Click(frame, 410, 275);
  Window browser = person.WaitForWindow("Browse for Folder");
  ASSERT_TRUE(browser) << ::testing::PrintToString(person.Titles());
  // It opens centred on the wizard.
  auto centre = [&](Window window) {
    int x = 0, y = 0;
    person.Origin(window, x, y);
    const XPicture shown = person.Grab(window);
    return std::make_pair(x + shown.width / 2, y + shown.height / 2);
  };
  EXPECT_NEAR(centre(browser).first, centre(frame).first, 12);
  EXPECT_NEAR(centre(browser).second, centre(frame).second, 12);
  // The tree opens at the destination, its row marked: the row above is the folder
  // before it.
  // The browser is ready once its path edit shows the folder and it stays still.
  int top = -1, bottom = -1;
  XPicture last;
  ASSERT_TRUE(tests::WaitFor([&] {
    XPicture whole = person.Grab(browser), tree = whole.Part(15, 40, 285, 180);
    const bool settled = tree == last && whole.Dark(15, 195, 285, 216) > 20;
    last = tree;
    if (!settled) return false;
    top = bottom = -1;
    for (int y = 0; y < tree.height; ++y)
      if (Marked(tree.At(40, y))) {
        if (top < 0) top = y;
        bottom = y;
      }
    return top > 0;
  }));
  const int row = bottom - top + 1;
  person.Click(browser, 60, 40 + top - row / 2);
  ASSERT_TRUE(tests::WaitFor([&] {
    XPicture tree = person.Grab(browser).Part(15, 40, 285, 180);
    return Marked(tree.At(40, top - row / 2));
  })) << "the clicked row is selected";
  person.Click(browser, 167, 266);  // OK
  ASSERT_TRUE(tests::WaitFor([&] { return !person.Find("Browse for Folder"); }));
  EXPECT_TRUE(tests::WaitFor([&] { return !(DestinationEdit(frame) == before); }));
  Finish(frame);
  EXPECT_TRUE(Installed("C:\\Program Files\\Joint"));
  EXPECT_FALSE(fs::exists(Host(kProductDir))) << "made only for the browser to open in";
}

TEST_F(PersonAtTheScreen, EscapeClosesTheBrowserThenCancelsTheInstallation) {
  Window frame = DestinationPage();
  ASSERT_TRUE(frame);
  const std::string page = person.Title(frame);
  person.Press({"Alt_L", "p"});  // "&Przeglądaj", the page's Browse button
  ASSERT_TRUE(person.WaitForFocus("Browse for Folder"));
  person.Press({"Escape"});
  ASSERT_TRUE(tests::WaitFor([&] { return !person.Find("Browse for Folder"); }));
  EXPECT_EQ(person.Title(frame), page);
  // Escape on the page is its Cancel button: the page of the broken-off
  // installation follows, closed by Enter.
  person.Press({"Escape"});
  ASSERT_TRUE(person.WaitForFocus("Instalacja niepe\u0142na")) << ::testing::PrintToString(person.Titles());
  person.Press({"Return"});
  ASSERT_TRUE(tests::WaitFor([&] { return person.Titles().empty(); })) << ::testing::PrintToString(person.Titles());
  EXPECT_FALSE(Installed(kProductDir));
}

TEST_F(PersonAtTheScreen, POnTheWelcomePageReachesNoButtonOfALaterPage) {
  StartSetup();
  std::string title;
  XPicture panel;
  ASSERT_TRUE(NextPage(title, panel));
  // The destination page's Browse button is "&Przeglądaj": neither Alt+P nor P
  // reaches it from the welcome page.
  person.Press({"Alt_L", "p"});
  person.Press({"p"});
  person.Press({"Return"});
  ASSERT_TRUE(NextPage(title, panel));
  EXPECT_EQ(title, "Umowa licencyjna");
  EXPECT_FALSE(person.Find("Browse for Folder"));
}

TEST_F(PersonAtTheScreen, ThePagesCancelButtonShowsItsGlyph) {
  StartSetup();
  std::string title;
  XPicture panel;
  Window frame = NextPage(title, panel);
  ASSERT_TRUE(frame);
  // The red cross left of "Anuluj" (the button at 368, 15 of the panel along the
  // bottom).
  int red = 0;
  EXPECT_TRUE(tests::WaitFor([&] {
    const XPicture button = person.Grab(frame).Part(369, 331, 458, 364);
    red = 0;
    for (int y = 0; y < button.height; ++y)
      for (int x = 0; x < button.width; ++x) {
        const uint32_t color = button.At(x, y);
        red += (color >> 16) > 0x90 && ((color >> 8) & 0xFF) < 0x40 && (color & 0xFF) < 0x40;
      }
    return red > 20;
  })) << red;
}

TEST_F(PersonAtTheScreen, ARelativeScreenshotFolderLiesBelowTheDirectorySetupStartedIn) {
  // setup.exe starts the installation program in a folder of its own.
  const fs::path started = fs::current_path();
  fs::current_path(files_.Path());
  fs::create_directory("shots");
  ::setenv("TAMBERLY_SCREENSHOTS", "shots", 1);
  StartSetup();
  fs::current_path(started);
  ::unsetenv("TAMBERLY_SCREENSHOTS");
  std::string title;
  XPicture panel;
  ASSERT_TRUE(NextPage(title, panel));
  EXPECT_TRUE(fs::exists(files_.Path() + "/shots/Instalator.png"));
}

TEST_F(PersonAtTheScreen, UnderAWindowManagerTheMainWindowComesBackWhereItWasAfterEachMinimise) {
  UseWindowManager();
  StartSetup();
  std::string title;
  XPicture panel;
  const Window frame = NextPage(title, panel);
  ASSERT_TRUE(frame);
  const Window main = person.Find("Instalator");
  ASSERT_TRUE(main);
  EXPECT_TRUE(person.AsksForCloseBox(main));
  EXPECT_FALSE(person.AsksForCloseBox(frame)) << "the wizard frame has no border icons";
  // Neither can be resized: the manager offers no resizing and no maximising.
  for (Window window : {main, frame})
    for (const char* action : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
      EXPECT_TRUE(tests::WaitFor([&] { return person.ManagerAllows(window, "_NET_WM_ACTION_MOVE"); }) &&
                  !person.ManagerAllows(window, action))
          << person.Title(window) << " " << action;
  int left = 0, top = 0;
  person.Origin(main, left, top);
  // The manager animates the frame down to the screen's bottom edge and back.
  for (int round = 1; round <= 2; ++round) {
    person.Minimise(main);
    ASSERT_TRUE(tests::WaitFor([&] { return !person.Find("Instalator"); })) << "round " << round;
    person.Restore(main);
    ASSERT_TRUE(person.WaitForWindow("Instalator")) << "round " << round;
    int x = 0, y = 0;
    EXPECT_TRUE(tests::WaitFor([&] {
      person.Origin(main, x, y);
      return x == left && y == top;
    })) << "round " << round << ": at (" << x << "," << y << "), before at (" << left << "," << top << ")";
  }
}

// The sample with a help file so large that its copy lasts while the person watches.
class PersonAtALongCopy : public PersonAtTheScreen {
protected:
  // Zeros: the build packs them small and fast, the copy writes every byte.
  void ChangeProduct() override { fs::resize_file(Host("C:\\Kelbonar\\Demo\\Kelbonar.hlp"), int64_t{1} << 30); }

  // Over the user's older files, Enter through the pages; the progress window once
  // its bars show some of the copy done, and again further on.
  Window ProgressWhileTheBarsMove() {
    PlaceTheUsersFiles();
    std::string title;
    if (!StartAndEnter(4, title)) return 0;
    Window progress = 0;
    int filled = 0;
    EXPECT_TRUE(tests::WaitFor([&] {
      progress = Frame();
      return progress && person.Title(progress) != title && (filled = MarkedPixels(person.Grab(progress))) > 0;
    })) << ::testing::PrintToString(person.Titles());
    EXPECT_TRUE(tests::WaitFor([&] { return MarkedPixels(person.Grab(progress)) > filled; }))
        << "the bars move on the screen";
    return progress;
  }
};

TEST_F(PersonAtALongCopy, CancelClickedWhileTheBarsMoveEndsOnTheBadPageAndLeavesTheMachineAsItWas) {
  Window progress = ProgressWhileTheBarsMove();
  ASSERT_TRUE(progress);
  person.Click(progress, 417, 36);  // Cancel
  ExpectTheCopyCancelled();
}

TEST_F(PersonAtALongCopy, UnderAWindowManagerTheMainWindowsCloseBoxDuringTheCopyCancelsIt) {
  UseWindowManager();
  ASSERT_TRUE(ProgressWhileTheBarsMove());
  const Window main = person.Find("Instalator");
  ASSERT_TRUE(main);
  person.CloseByManager(main);
  ExpectTheCopyCancelled();
}

TEST_F(PersonAtALongCopy, EscapeOnTheProgressWindowCancelsTheCopy) {
  ASSERT_TRUE(ProgressWhileTheBarsMove());
  person.Press({"Escape"});
  ExpectTheCopyCancelled();
}

// The sample with a help file larger than a floppy, of random bytes that the build
// cannot pack: its distribution goes onto two disks, and a person transfers it and
// installs from them, changing the disks as asked.
class PersonAtFloppies : public PersonAtTheScreen {
protected:
  // The toolkit's small copy: the program and the loader leave room on the first disk.
  const char* Program() override { return KELBOPROJ_SIZE_PROGRAM; }
  void ChangeProduct() override {
    std::mt19937 random(43);
    std::string bytes(3 << 19, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    std::ofstream(Host("C:\\Kelbonar\\Demo\\Kelbonar.hlp"), std::ios::binary | std::ios::trunc) << bytes;
  }

  // A message box's kind as the person sees it: its title and the mark on its round
  // icon, an information box's narrow "i" or a question's wide "?".
  struct BoxKind {
    const char* title;
    bool question;
  };
  static constexpr BoxKind kConfirmation{"Confirm", true}, kInformation{"Information", false};

  // The width of the white mark on a message box's icon (32 pixels at 12, 12).
  static int MarkWidth(const XPicture& box) {
    const XPicture inside = box.Part(20, 20, 36, 36);
    int left = inside.width, right = -1;
    for (int y = 0; y < inside.height; ++y)
      for (int x = 0; x < inside.width; ++x)
        if ((inside.At(x, y) >> 16) > 0x80) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    return right < left ? 0 : right - left + 1;
  }
  // The disk prompt once it holds the focus, checked to be of the kind; 0 when none.
  Window DiskPrompt(const BoxKind& kind, int medium) {
    const Window box = person.WaitForFocus(kind.title);
    int mark = 0;
    EXPECT_TRUE(box && tests::WaitFor([&] { return person.Painted(box) && (mark = MarkWidth(person.Grab(box))) > 0; }))
        << "no " << kind.title << " box for disk " << medium << "; windows shown "
        << ::testing::PrintToString(person.Titles());
    if (kind.question) {
      EXPECT_GE(mark, 8) << "a question mark on the prompt for disk " << medium;
    } else {
      EXPECT_LE(mark, 6) << "an i on the prompt for disk " << medium;
    }
    return box;
  }
  // Each prompt in turn answered as a person does: the medium into A: by the
  // machine's command, then Enter; true once the last prompt has gone.
  bool ChangeDisks(const BoxKind& kind, std::initializer_list<int> media) {
    for (int medium : media) {
      const Window box = DiskPrompt(kind, medium);
      if (!box) return false;
      EXPECT_EQ(Machine("insert A: " + std::to_string(medium)), 0);
      person.Press({"Return"});
      // The next prompt may follow at once: another window.
      if (!tests::WaitFor([&] { return person.Find(kind.title) != box; })) return false;
    }
    return true;
  }

  // setup.exe *TODISK on the screen: the transfer asks for the second disk, then the
  // first again for the archive's list of entries.
  void TransferToTwoFloppies() {
    StartSetup("C:\\Kelbonar\\Dist\\setup.exe", "*TODISK");
    ASSERT_TRUE(ChangeDisks(kConfirmation, {2, 1}));
    int status = 0;
    ASSERT_TRUE(tests::WaitFor([&] { return ::waitpid(setup_, &status, WNOHANG) == setup_; }));
    setup_ = 0;
    EXPECT_EQ(WEXITSTATUS(status), 0) << Messages();
    const std::string media = machine_.Root() + "/drive_a/";
    ASSERT_TRUE(fs::exists(media + "1/files.1") && fs::exists(media + "2/files.2")) << Messages();
    ASSERT_FALSE(fs::exists(media + "3")) << "two disks";
    fs::remove(machine_.Root() + "/messages.log");
  }
  // From the first disk, Enter through the pages up to the copy.
  void InstallFromTheFirstDisk() {
    ASSERT_EQ(Machine("insert A: 1"), 0);
    StartSetup("A:\\setup.exe");
    std::string title;
    ASSERT_TRUE(EnterOnPages(4, title));
  }
};

TEST_F(PersonAtFloppies, TransfersToTwoDisksAndInstallsFromThemAnsweringEachDiskPromptOfItsKind) {
  ASSERT_NO_FATAL_FAILURE(TransferToTwoFloppies());
  ASSERT_NO_FATAL_FAILURE(InstallFromTheFirstDisk());
  // The help file runs on to the second disk; the font, installed after the files,
  // lies on the first.
  ASSERT_TRUE(ChangeDisks(kInformation, {2, 1}));
  ASSERT_NO_FATAL_FAILURE(CloseFinalPage());
  EXPECT_EQ(Messages(), "Please insert disk #2\tOK\nPlease insert disk #1\tOK\n");
  for (const std::string& name : tests::SampleFiles())
    EXPECT_TRUE(HostText(Host(kProductDir + "\\" + name)) == HostText(Host("C:\\Kelbonar\\Demo\\" + name))) << name;
  EXPECT_NE(Record("", "UninstallString"), "<none>");
}

TEST_F(PersonAtFloppies, CancelOnTheDiskPromptEndsOnTheBadPageAndLeavesTheUsersFiles) {
  ASSERT_NO_FATAL_FAILURE(TransferToTwoFloppies());
  PlaceTheUsersFiles();
  ASSERT_NO_FATAL_FAILURE(InstallFromTheFirstDisk());
  ASSERT_TRUE(DiskPrompt(kInformation, 2));
  person.Press({"Escape"});
  ExpectTheCopyCancelled();
}

}  // namespace
