// The folder browser on a real screen (the test program's own Xvfb): its window with
// the create-folder button and the path edit where the dialog lays them out, and a
// refused path reported in a message box while the browser stays open.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/common/local_servers.h"
#include "tests/common/temp_machine.h"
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

}  // namespace
