// The folder browser on a real screen (the test program's own Xvfb): its window with
// the create-folder button and the path edit where the dialog lays them out, and a
// refused path reported in a message box while the browser stays open.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/local_servers.h"
#include "tests/common/temp_machine.h"
#include "tests/common/wait_for.h"
#include "tests/e2e/x_person.h"
#include "vcl/display.h"
#include "vcl/forms.h"
#include "vcl/png_file.h"
#include "vcl/sysutils_files.h"
#include "win/script.h"
#include "wizard/routines_FileSystem.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // Pixels of the rectangle that are nearly black (text).
  int Dark(int left, int top, int right, int bottom) const {
    int dark = 0;
    for (int y = top; y < bottom && y < height; ++y)
      for (int x = left; x < right && x < width; ++x) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        dark += p[0] < 64 && p[1] < 64 && p[2] < 64;
      }
    return dark;
  }
};

class FolderBrowserOnScreen : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(vcl::display::Active());
    ::setenv("TAMBERLY_SCREENSHOTS", shots.Path().c_str(), 1);
    vcl::ForceDirectories("C:\\Program Files");
  }
  void TearDown() override {
    vcl::Free(dialog);
    ::unsetenv("TAMBERLY_SCREENSHOTS");
    ::unsetenv("TAMBERLY_SCRIPT");
    win::ResetScriptAnswers();
  }
  void Script(const std::string& text) {
    ::setenv("TAMBERLY_SCRIPT", shots.Write("script.txt", text).c_str(), 1);
    win::ResetScriptAnswers();
  }
  // The picture of the browser's latest showing (FolderBrowser.png, then
  // FolderBrowser-2.png, ...).
  Picture Shot() {
    std::string latest;
    int showing = 0;
    for (const auto& entry : std::filesystem::directory_iterator(shots.Path())) {
      std::string name = entry.path().stem().string();
      if (name.rfind("FolderBrowser", 0) != 0) continue;
      int n = name == "FolderBrowser" ? 1 : std::stoi(name.substr(name.rfind('-') + 1));
      if (n > showing) showing = n, latest = entry.path().string();
    }
    Picture p;
    EXPECT_TRUE(vcl::ReadPng(latest, p.width, p.height, p.rgb)) << latest;
    return p;
  }

  tests::TempMachine machine;
  tests::TemporaryDirectory shots;
  wizard::TOpenFolderDialog* dialog = wizard::TOpenFolderDialog::Create(nullptr);
};

TEST_F(FolderBrowserOnScreen, ShowsItsControlsAndKeepsOpenOnARefusedPath) {
  dialog->Directory = "C:\\Program Files";
  Script("browse type Q:\\nowhere\nbrowse ok\nbrowse type C:\\Program Files\\Acme\\Tools\nbrowse ok\n");
  ASSERT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->Directory, "C:\\Program Files\\Acme\\Tools");
  EXPECT_TRUE(vcl::DirectoryExists(dialog->Directory));
  std::ifstream log(machine.Root() + "/messages.log");
  std::string messages{std::istreambuf_iterator<char>(log), {}};
  EXPECT_NE(messages.find("Q:\\nowhere is not a full path on a drive of this computer"), std::string::npos)
      << messages;

  // The layer's browser is 300 x 300; the create button stands at (15, 233)-(125, 256), its
  // caption below the tree's full height (240), the edit with the selected folder at
  // (15, 195) across the shortened tree's width.
  Picture with = Shot();
  EXPECT_EQ(with.width, 300);
  EXPECT_GT(with.Dark(17, 241, 123, 254), 0) << "the create-folder button's caption";
  EXPECT_GT(with.Dark(15, 195, 285, 216), 0) << "the path edit's text";

  dialog->ShowCreateButton = false;
  dialog->ShowPathEdit = false;
  Script("browse cancel\n");
  EXPECT_FALSE(dialog->Execute());
  Picture without = Shot();
  EXPECT_EQ(without.Dark(17, 241, 123, 254), 0);
}

TEST_F(FolderBrowserOnScreen, TheFormThatOpenedItIsActiveAgainAfterAMessageBoxAndANewFolderInIt) {
  vcl::TForm* page = vcl::TCustomForm::CreateNew<vcl::TForm>(nullptr);
  page->SetName("Page");
  vcl::TButton* browse = vcl::TButton::Create(page);
  browse->SetName("Browse");
  browse->SetParent(page);
  browse->OnClick = [&](vcl::TObject*) {
    dialog->Directory = "C:\\Program Files";
    dialog->Execute();
  };
  vcl::TButton* ok = vcl::TButton::Create(page);
  ok->SetName("OkBtn");
  ok->SetParent(page);
  ok->ModalResult = vcl::mrOk;
  Script("click Page.Browse\nbrowse type Q:\\nowhere\nbrowse ok\nbrowse type C:\\Program Files\n"
         "browse click New Folder\ninput Made\nbrowse cancel\nscreenshot after\nclick Page.OkBtn\n");
  EXPECT_EQ(page->ShowModal(), vcl::mrOk);
  EXPECT_TRUE(vcl::DirectoryExists("C:\\Program Files\\Made"));
  EXPECT_TRUE(std::filesystem::exists(shots.Path() + "/after.png"));
  page->Free();
}

// A person works the tree of the open browser on the X server. The browser opens
// at C:\Program Files, open, its folders Alpha (with Inner) and Beta below it.
void WorkTheTree(tests::XPerson& person) {
  const Window browser = person.WaitForFocus("Browse for Folder");
  ASSERT_TRUE(browser);
  auto tree = [&] { return person.Grab(browser).Part(15, 40, 285, 180); };
  // The selected row's band, once the tree stays still.
  int top = -1, row = 0;
  tests::XPicture last;
  ASSERT_TRUE(tests::WaitFor([&] {
    const tests::XPicture now = tree();
    const bool settled = now == last && !now.rgb.empty();
    last = now;
    if (!settled) return false;
    top = -1;
    for (int y = 0; y < now.height; ++y)
      if (tests::Marked(now.At(260, y))) {
        if (top < 0) top = y;
        row = y - top + 1;
      }
    return top >= 0;
  }));
  // Rows counted from the one first selected (Program Files), their pictures.
  // Inside the row, clear of the focus rectangle round the selected one.
  auto strip = [&](int index) { return tree().Part(0, top + index * row + 2, 270, top + (index + 1) * row - 2); };
  auto selected = [&](int index) { return tests::Marked(tree().At(260, top + index * row + row / 2)); };
  auto middle = [&](int index) { return 40 + top + index * row + row / 2; };
  // A click on the open Program Files keeps it open; Down moves to Alpha, closed,
  // with Beta below it.
  person.Click(browser, 150, middle(0));
  person.Press({"Down"});
  ASSERT_TRUE(tests::WaitFor([&] { return selected(1); })) << "Down selects Alpha";
  tests::XPicture beta;
  ASSERT_TRUE(tests::WaitFor([&] { return (beta = strip(2)) == strip(2); }));
  auto shows = [&](bool innerOpen, const char* what) {
    EXPECT_TRUE(tests::WaitFor([&] { return (strip(2) == beta) != innerOpen; })) << what;
  };
  person.Press({"Right"});
  shows(true, "Right opens Alpha");
  person.Press({"Left"});
  shows(false, "Left closes it");
  person.Press({"KP_Add"});
  shows(true, "numeric + opens it");
  person.Press({"KP_Subtract"});
  shows(false, "numeric - closes it");
  person.DoubleClick(browser, 150, middle(1));
  shows(true, "a double-click opens it");
  person.DoubleClick(browser, 150, middle(1));
  shows(false, "a double-click closes it");
  // Up and Down again: Program Files still open, Alpha still closed.
  person.Press({"Up"});
  EXPECT_TRUE(tests::WaitFor([&] { return selected(0); })) << "Up selects Program Files again";
  person.Press({"Down"});
  EXPECT_TRUE(tests::WaitFor([&] { return selected(1) && strip(2) == beta; })) << "Down selects Alpha, closed";
}

TEST_F(FolderBrowserOnScreen, TheTreeOpensAFolderWhenAskedAndTheArrowsOnlySelect) {
  vcl::ForceDirectories("C:\\Program Files\\Alpha\\Inner");
  vcl::ForceDirectories("C:\\Program Files\\Beta");
  dialog->Directory = "C:\\Program Files";
  std::thread person([] {
    tests::XPerson person;
    WorkTheTree(person);
    person.Press({"Escape"});
  });
  EXPECT_FALSE(dialog->Execute()) << "Escape cancels the browser";
  person.join();
}

}  // namespace
