// Polish texts on a machine of another code page, as a person at the screen meets
// them: the message boxes of the installation program and of the uninstaller read back
// from the X server beside the words as they are to look, and letters typed into an
// edit line that the machine's code page lacks.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "rtl/codepage.h"
#include "support/routines_Registry.h"
#include "tests/common/wait_for.h"
#include "tests/e2e/sample_fixture.h"
#include "tests/e2e/x_person.h"
#include "vcl/application.h"
#include "vcl/forms.h"
#include "vcl/std_ctrls.h"
#include "win/machine.h"

namespace {

namespace fs = std::filesystem;

using tests::XPicture;

// The nearly black pixels of a picture, cut to the smallest rectangle that holds them.
struct Ink {
  int width = 0, height = 0;
  std::vector<bool> dark;
  bool At(int x, int y) const { return dark[static_cast<size_t>(y) * width + x]; }
};

Ink InkOf(const XPicture& picture) {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.Dark(x, y, x + 1, y + 1)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  Ink ink;
  if (right < 0) return ink;
  ink.width = right - left + 1;
  ink.height = bottom - top + 1;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) ink.dark.push_back(picture.Dark(x, y, x + 1, y + 1) > 0);
  return ink;
}

// The fewest pixels in which the word's ink and the picture differ, over every place
// of the word in the picture: 0 where the picture shows the word.
int Mismatch(const XPicture& picture, const Ink& word) {
  const Ink shown = InkOf(picture);
  int best = INT_MAX;
  for (int top = 0; top + word.height <= shown.height; ++top)
    for (int left = 0; left + word.width <= shown.width; ++left) {
      int differ = 0;
      for (int y = 0; y < word.height && differ < best; ++y)
        for (int x = 0; x < word.width; ++x) differ += shown.At(left + x, top + y) != word.At(x, y);
      best = std::min(best, differ);
    }
  return best;
}

struct BoxCase {
  const char* name;
  const char* codePage;  // the machine's
  int raise;             // what the person does until the box shows (Raise below)
  const char* word;      // a word of the box's text, as it is to be read (UTF-8)
};

enum { kNowhere, kEmptyDestination, kBadFolderName, kBrowsedPath, kUninstallerNote };

// The sample's machine with that ANSI code page, its programs worked at the screen.
class CodePageAtTheScreen : public tests::SampleMachine {
protected:
  explicit CodePageAtTheScreen(const char* codePage)
      : SampleMachine("win98", {{"Windows", "AnsiCodePage", codePage}}) {}
  void SetUp() override {
    SampleMachine::SetUp();
    ::unsetenv("TAMBERLY_SCRIPT");
  }
  void TearDown() override {
    ::setenv("TAMBERLY_HEADLESS", "1", 1);
    EXPECT_TRUE(person.KillShownClients()) << "what the test left running is ended";
    if (started_) {
      EXPECT_TRUE(tests::WaitFor([&] { return ::waitpid(started_, nullptr, WNOHANG) == started_; }));
    }
    SampleMachine::TearDown();
  }

  // A program of the machine on the screen, with nobody but the person to answer it.
  void Run(const std::string& program, const std::string& argument = "") {
    ::unsetenv("TAMBERLY_HEADLESS");
    ::unsetenv("TAMBERLY_SCRIPT");  // the build's
    const char* argv[] = {MACHINE_PROGRAM, "run", program.c_str(), argument.empty() ? nullptr : argument.c_str(),
                          nullptr};
    ASSERT_EQ(::posix_spawn(&started_, MACHINE_PROGRAM, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  }
  // The word's ink as a form of this program shows its bytes in the code page of
  // charset: the letters a box is to show, or those of the fault.
  Ink WordShown(const std::string& utf8, int charset) {
    vcl::TForm* form = vcl::TCustomForm::CreateNew<vcl::TForm>(nullptr);
    form->SetCaption("Reference");
    form->SetBorderStyle(vcl::bsDialog);
    form->SetBounds(30, 20, 200, 80);
    form->Font()->SetCharset(charset);
    auto* label = vcl::TLabel::Create(form);
    label->SetBounds(10, 10, 180, 20);
    label->SetParent(form);
    label->SetCaption(rtl::FromUtf8(utf8, 1250));
    form->Show();
    XPicture shown;
    EXPECT_TRUE(tests::WaitFor([&] {
      vcl::Application->ProcessMessages();
      const Window window = person.Find("Reference");
      return window && person.Painted(window) && (shown = person.Grab(window)).Dark(0, 0, 200, 40) > 10;
    }));
    form->Free();
    EXPECT_TRUE(tests::WaitFor([&] {
      vcl::Application->ProcessMessages();
      return !person.Find("Reference");
    }));
    return InkOf(shown.Part(0, 0, 200, 40));
  }

  // Through the welcome and licence pages by Enter; the frame on the destination page.
  Window DestinationPage() {
    BuildDistribution();
    Run(layout_.Setup());
    for (const char* page : {"Instalator wita", "Umowa licencyjna"}) {
      if (!person.WaitForFocus(page)) return 0;
      person.Press({"Return"});
    }
    Window frame = 0;
    EXPECT_TRUE(tests::WaitFor([&] {
      frame = person.Find(kDestinationPage);
      return frame && person.Painted(frame);
    })) << ::testing::PrintToString(person.Titles());
    return frame;
  }
  // A click into the edit line at (x, y) of the window, and text typed in place of its own.
  void Retype(Window window, int x, int y, const std::string& text) {
    person.Click(window, x, y);
    person.Press({"Control_L", "a"});
    person.Press({"BackSpace"});
    person.Type(text);
  }
  // What the person does until the case's box shows; the box's title.
  std::string Raise(int raise) {
    if (raise == kUninstallerNote) {
      // The uninstaller of a product with an empty record removes nothing but itself.
      support::RegWriteString(support::hkLocalMachine,
                              "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Nothing", "DisplayName",
                              "Nothing");
      win::CloseMachine();
      Run("C:\\Tamberly\\uninstall.exe", "Nothing");
      if (person.WaitForFocus("Usuwanie Nothing")) person.Press({"Return"});
      return "uninstall";
    }
    Window frame = DestinationPage();
    if (!frame) return "";
    if (raise == kNowhere || raise == kEmptyDestination) {
      Retype(frame, 254, 275, raise == kNowhere ? "Q:\\nowhere" : "");
      person.Click(frame, 326, 349);  // Next
    } else if (raise == kBadFolderName) {
      person.Click(frame, 326, 349);
      if (!tests::WaitFor([&] { return person.Title(frame) == "Wybierz folder w menu Start"; })) return "";
      Retype(frame, 300, 99, "A|B");
      person.Press({"Return"});
    } else if (raise == kBrowsedPath) {
      Window browser = BrowserOnDestination(frame);
      if (!browser) return "";
      Retype(browser, 150, 205, "C:\\A|B");
      person.Click(browser, 167, 266);  // OK
    }
    return "KelboProj";
  }
  // Browse pressed on the destination page; the browser once its path edit shows a folder.
  Window BrowserOnDestination(Window frame) {
    person.Click(frame, 410, 275);
    Window browser = person.WaitForFocus("Browse for Folder");
    if (browser && !tests::WaitFor([&] { return person.Grab(browser).Dark(15, 195, 285, 216) > 20; })) return 0;
    return browser;
  }

  // Types a letter the keyboard has no key for, on a spare key given it.
  void TypeLetter(KeySym letter) {
    ::Display* display = person.Display();
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(display, &first, &last);
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perCode);
    int spare = last;
    while (spare > first && map[(spare - first) * perCode] != NoSymbol) --spare;
    XFree(map);
    KeySym symbols[] = {letter, letter};
    XChangeKeyboardMapping(display, spare, 2, symbols, 1);
    XSync(display, False);
    XTestFakeKeyEvent(display, static_cast<KeyCode>(spare), True, CurrentTime);
    XTestFakeKeyEvent(display, static_cast<KeyCode>(spare), False, CurrentTime);
    XSync(display, False);
  }

  static constexpr const char* kDestinationPage = "Choose Destination Location";
  tests::XPerson person;
  pid_t started_ = 0;
};

class MessageBoxLetters : public CodePageAtTheScreen, public testing::WithParamInterface<BoxCase> {
protected:
  MessageBoxLetters() : CodePageAtTheScreen(GetParam().codePage) {}
};

class WesternMachineAtTheScreen : public CodePageAtTheScreen {
protected:
  WesternMachineAtTheScreen() : CodePageAtTheScreen("1252") {}
};

// The box shows the word in the letters of its language; the same bytes read in the
// Western code page would not match.
TEST_P(MessageBoxLetters, TheBoxShowsItsTextInItsOwnLetters) {
  const Ink right = WordShown(GetParam().word, 238), wrong = WordShown(GetParam().word, 0);
  ASSERT_GT(right.width, 0);
  const std::string title = Raise(GetParam().raise);
  ASSERT_FALSE(title.empty()) << ::testing::PrintToString(person.Titles());
  Window box = person.WaitForFocus(title);
  ASSERT_TRUE(box) << ::testing::PrintToString(person.Titles());
  XPicture shown;
  int mismatch = INT_MAX;
  EXPECT_TRUE(tests::WaitFor([&] {
    shown = person.Grab(box);
    return (mismatch = Mismatch(shown, right)) == 0;
  })) << mismatch << " pixels differ from \"" << GetParam().word << "\"";
  EXPECT_GT(Mismatch(shown, wrong), 0);
  person.Press({"Return"});
  EXPECT_TRUE(tests::WaitFor([&] { return Messages().find(GetParam().word) != std::string::npos; }))
      << "the log records the text as shown: " << Messages();
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, MessageBoxLetters,
    testing::Values(BoxCase{"NotAFullPath", "1252", kNowhere, "\u015bcie\u017ck\u0105"},
                    BoxCase{"NotAFullPathOn1250", "1250", kNowhere, "\u015bcie\u017ck\u0105"},
                    BoxCase{"EmptyDestination", "1252", kEmptyDestination, "zosta\u0107"},
                    BoxCase{"BadFolderName", "1252", kBadFolderName, "poprawn\u0105"},
                    BoxCase{"BrowsedPathNotMade", "1252", kBrowsedPath, "mo\u017cna"},
                    BoxCase{"UninstallerNote", "1252", kUninstallerNote, "usuni\u0119ty"}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// Letters the machine's code page lacks are refused where they are typed: the caret
// stays, and the folder made is called what the edit shows.
TEST_F(WesternMachineAtTheScreen, ALetterTheCodePageLacksIsNotTyped) {
  Window frame = DestinationPage();
  ASSERT_TRUE(frame);
  Window browser = BrowserOnDestination(frame);
  ASSERT_TRUE(browser) << ::testing::PrintToString(person.Titles());
  Retype(browser, 150, 205, "C:\\Gry ");
  TypeLetter(XK_aogonek);
  TypeLetter(XK_eogonek);
  person.Type("x");
  person.Click(browser, 167, 266);  // OK
  ASSERT_TRUE(tests::WaitFor([&] { return !person.Find("Browse for Folder"); }))
      << ::testing::PrintToString(person.Titles());
  EXPECT_TRUE(fs::is_directory(Host("C:\\Gry x")));
  EXPECT_EQ(Messages(), "") << "no refusal of a path typed awry";
}

}  // namespace
