/*
 * Exercises the scripted folder browser and its helpers, with all paths on a temporary emulated
 * machine. NearestExistingDir and LoadDllString are checked directly. TOpenFolderDialog::Execute
 * is driven by script lines read from TAMBERLY_SCRIPT ("browse ok/cancel/select/type/click",
 * "input …"). Its results are checked through Directory, folders created on disk, the layout of
 * the extra controls, the owner window and the refusal messages in messages.log. Each Script call
 * replaces the script file and resets cached answers, so a test may run Execute several times.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "tests/common/temp_machine.h"
#include "vcl/forms.h"
#include "vcl/sysutils_files.h"
#include "win/shell_browse.h"
#include "win/script.h"
#include "wizard/routines_FileSystem.h"

namespace {

using wizard::TOpenFolderDialog;

class FolderDialog : public ::testing::Test {
protected:
  // The fixture's start folders need Program Files to exist on the emulated machine.
  void SetUp() override { vcl::ForceDirectories("C:\\Program Files"); }
  void TearDown() override {
    ::unsetenv("TAMBERLY_SCRIPT");
    win::ResetScriptAnswers();
    // The dialog has no owner, so TearDown must free it.
    vcl::Free(dialog);
  }
  void Script(const std::string& lines) {
    std::string path = machine.Root() + "/script.txt";
    // The ofstream is a temporary, so the script is flushed and closed before the variable points
    // at it.
    std::ofstream(path) << lines;
    ::setenv("TAMBERLY_SCRIPT", path.c_str(), 1);
    win::ResetScriptAnswers();
  }
  std::string Messages() {
    std::ifstream in(machine.Root() + "/messages.log");
    // Reads the whole log; a missing log gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  tests::TempMachine machine;
  // Members initialise in declaration order, so the machine exists before this dialog is created.
  TOpenFolderDialog* dialog = TOpenFolderDialog::Create(nullptr);
};

TEST(NearestExistingDir, WalksUpToAnExistingDirectory) {
  tests::TempMachine machine;
  vcl::ForceDirectories("C:\\Program Files");
  // Sub and New App do not exist, so the walk stops at the first existing parent.
  EXPECT_EQ(wizard::NearestExistingDir("C:\\Program Files\\New App\\Sub"), "C:\\Program Files");
  EXPECT_EQ(wizard::NearestExistingDir("C:\\Program Files"), "C:\\Program Files");
  // When even the drive is missing, the result is empty, as it is for a blank path.
  EXPECT_EQ(wizard::NearestExistingDir("Q:\\Nowhere\\App"), "");
  EXPECT_EQ(wizard::NearestExistingDir("   "), "");
}

TEST(LoadDllString, ReadsSystemStringsAndIsEmptyWhenMissing) {
  // The fault entry makes SHELL32.DLL missing; the new-folder caption must still be non-empty
  // while the browse title comes back empty.
  tests::TempMachine machine("win98", {{"Faults", "MissingModule.SHELL32.DLL", "1"}});
  EXPECT_FALSE(wizard::TOFDResourceStrings::NewFolderCaption().empty());
  EXPECT_EQ(wizard::TOFDResourceStrings::BrowseTitle(), "");
  // A string that cannot be loaded yields an empty result, not an error.
  EXPECT_EQ(wizard::LoadDllString("comdlg32.dll", 1), "");
}

TEST_F(FolderDialog, OpensOnNearestExistingFolderAndReturnsIt) {
  dialog->Directory = "C:\\Program Files\\New App\\Sub";
  Script("browse ok\n");
  // A plain OK returns the folder the browser opened on, the nearest existing one.
  ASSERT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->Directory, "C:\\Program Files");

  dialog->ShowPathEdit = false;
  // With the path edit hidden, the selection alone is returned, and a drive root keeps its
  // backslash.
  Script("browse select C:\\\nbrowse ok\n");
  ASSERT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->Directory, "C:\\");
}

TEST_F(FolderDialog, DriveAloneSelectsItsRoot) {
  // A bare drive opens on, and returns, that drive's root.
  dialog->Directory = "C:";
  dialog->ShowPathEdit = false;
  Script("browse ok\n");
  ASSERT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->Directory, "C:\\");
}

TEST_F(FolderDialog, CancelKeepsDirectory) {
  dialog->Directory = "C:\\Program Files";
  Script("browse cancel\n");
  EXPECT_FALSE(dialog->Execute());
  EXPECT_EQ(dialog->Directory, "C:\\Program Files");
}

TEST_F(FolderDialog, TypedPathIsReturnedAndCreated) {
  dialog->Directory = "C:\\Program Files";
  // A typed path that does not exist is made on OK, parents included.
  Script("browse type C:\\Program Files\\Acme\\Tools\nbrowse ok\n");
  ASSERT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->Directory, "C:\\Program Files\\Acme\\Tools");
  EXPECT_TRUE(vcl::DirectoryExists("C:\\Program Files\\Acme\\Tools"));
}

TEST_F(FolderDialog, CreateButtonAsksForNameAndReopensOnNewFolder) {
  dialog->Directory = "C:\\Program Files";
  // Cancelling the prompt leaves the browser open; the next click creates "Data".
  Script("browse click New Folder\ninput cancel\nbrowse click New Folder\ninput Data\nbrowse ok\n");
  ASSERT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->Directory, "C:\\Program Files\\Data");
  EXPECT_TRUE(vcl::DirectoryExists("C:\\Program Files\\Data"));
}

TEST_F(FolderDialog, CreateFolderCanBeRefused) {
  dialog->Directory = "C:\\Program Files";
  // The handler sees the create button as sender; refusing makes the click create nothing, and the
  // script then cancels.
  dialog->OnCreateFolder = [&](vcl::TObject* sender, bool& allow) {
    EXPECT_NE(sender, nullptr);
    allow = false;
  };
  Script("browse click New Folder\nbrowse cancel\n");
  EXPECT_FALSE(dialog->Execute());
}

TEST_F(FolderDialog, ItemWithoutPathHidesCreateButton) {
  dialog->Directory = "C:\\Program Files";
  Script("browse select-item Control Panel\nbrowse click New Folder\n");
  // Selecting an item that has no file path hides the create button, so the scripted click cannot
  // be carried out and raises.
  EXPECT_THROW(dialog->Execute(), win::EScriptError);
}

TEST_F(FolderDialog, NoScriptedAnswerFailsAtOnce) {
  Script("");
  try {
    dialog->Execute();
    FAIL();
  } catch (const win::EScriptError& e) {
    // With no answer available, the error names the folder browser.
    EXPECT_NE(std::string(e.Message()).find("folder browser"), std::string::npos);
  }
}

// The browser's window and its children's rectangles as offsets from it, read while
// the create-folder click is being asked about.
struct Layout {
  win::HWND browser = nullptr;
  win::RECT button{}, edit{}, tree{};
  bool hasEdit = false;
};

// The child's screen rectangle expressed in the browser's coordinates, so the numbers do not
// depend on where the browser sits on screen.
win::RECT OffsetOf(win::HWND child, win::HWND browser) {
  win::RECT c, b;
  win::GetWindowRect(child, &c);
  win::GetWindowRect(browser, &b);
  return {c.left - b.left, c.top - b.top, c.right - b.left, c.bottom - b.top};
}

// The sender of OnCreateFolder is the create button, and its parent window is the browser itself.
Layout ReadLayout(vcl::TObject* sender) {
  Layout layout;
  win::HWND button = static_cast<wizard::TOFDCreateButton*>(sender)->Handle();
  layout.browser = win::GetParent(button);
  layout.button = OffsetOf(button, layout.browser);
  // Walks the browser's child windows and picks the tree and the path edit by window class;
  // returning TRUE keeps the enumeration going, and Layout is passed through the LPARAM.
  win::EnumChildWindows(
      layout.browser,
      [](win::HWND child, win::LPARAM param) -> win::BOOL {
        auto* l = reinterpret_cast<Layout*>(param);
        char name[64];
        win::GetClassName(child, name, sizeof name);
        if (std::string(name) == "SysTreeView32") l->tree = OffsetOf(child, l->browser);
        if (std::string(name) == "Edit") {
          l->edit = OffsetOf(child, l->browser);
          l->hasEdit = true;
        }
        return win::TRUE;
      },
      reinterpret_cast<win::LPARAM>(&layout));
  return layout;
}

// The browser of the layer puts its tree at (15, 40)-(285, 240), OK at (130, 255)-(205, 278)
// and Cancel at (210, 255)-(285, 278).
TEST_F(FolderDialog, ExtraControlsAreLaidOutAgainstTreeAndButtons) {
  Layout layout;
  dialog->OnCreateFolder = [&](vcl::TObject* sender, bool& allow) {
    layout = ReadLayout(sender);
    allow = false;
  };
  Script("browse click New Folder\nbrowse cancel\n");
  dialog->Execute();
  // OK moved left by the distance to Cancel (80) and up by 22; starts at the tree's left.
  EXPECT_EQ(layout.button.left, 15);
  EXPECT_EQ(layout.button.top, 233);
  EXPECT_EQ(layout.button.right, 125);
  EXPECT_EQ(layout.button.bottom, 256);
  // The tree 60 shorter; the edit across its width, 15 below it.
  EXPECT_EQ(layout.tree.left, 15);
  EXPECT_EQ(layout.tree.top, 40);
  EXPECT_EQ(layout.tree.right, 285);
  EXPECT_EQ(layout.tree.bottom, 180);
  ASSERT_TRUE(layout.hasEdit);
  EXPECT_EQ(layout.edit.left, 15);
  EXPECT_EQ(layout.edit.top, 195);
  EXPECT_EQ(layout.edit.right, 285);

  // Without the path edit, the tree keeps its full height, ending at 240 as in the unmodified
  // browser.
  dialog->ShowPathEdit = false;
  Script("browse click New Folder\nbrowse cancel\n");
  dialog->Execute();
  EXPECT_FALSE(layout.hasEdit);
  EXPECT_EQ(layout.tree.bottom, 240);
}

TEST_F(FolderDialog, ActiveFormOwnsTheBrowserAndIsDisabledMeanwhile) {
  vcl::TForm* page = vcl::TCustomForm::CreateNew<vcl::TForm>(nullptr);
  // The active form becomes the browser's owner.
  page->Activate();
  win::HWND owner = nullptr;
  bool ownerEnabled = true;
  dialog->OnCreateFolder = [&](vcl::TObject* sender, bool& allow) {
    win::HWND browser = win::GetParent(static_cast<wizard::TOFDCreateButton*>(sender)->Handle());
    // GWLP_HWNDPARENT on a top-level window gives its owner, here the active page.
    owner = reinterpret_cast<win::HWND>(win::GetWindowLongPtr(browser, win::GWLP_HWNDPARENT));
    ownerEnabled = win::IsWindowEnabled(owner);
    allow = false;
  };
  Script("browse click New Folder\nbrowse cancel\n");
  dialog->Execute();
  EXPECT_EQ(owner, page->Handle());
  EXPECT_FALSE(ownerEnabled);
  // The owner is disabled only while the browser is open and is enabled again once Execute
  // returns.
  EXPECT_TRUE(win::IsWindowEnabled(page->Handle()));
  page->Free();
}

// A typed path that is not a full path on a drive of the machine, or cannot be created,
// is reported and the browser stays open (the script then cancels it).
TEST_F(FolderDialog, RefusesPathsThatCannotBeCreated) {
  // A file where a folder is needed, so making "Sub" under it must fail.
  std::ofstream(machine.Host("C:\\Program Files\\file.txt")) << "x";
  struct Case {
    const char* typed;
    const char* message;
  } cases[] = {
      {"", "not a full path"},
      {"Acme\\Tools", "not a full path"},
      {"\\Acme", "not a full path"},
      {"Q:\\nowhere", "not a full path"},
      {"C:\\Program Files\\file.txt\\Sub", "Unable to create directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    dialog->Directory = "C:\\Program Files";
    // The log is deleted before each run so that the checks see only this case's message.
    std::remove((machine.Root() + "/messages.log").c_str());
    // The refused OK keeps the browser open, and the following cancel makes Execute return false.
    Script(std::string("browse type ") + c.typed + "\nbrowse ok\nbrowse cancel\n");
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(dialog->Directory, "C:\\Program Files");
    EXPECT_NE(Messages().find(c.message), std::string::npos) << Messages();
    EXPECT_NE(Messages().find(c.typed), std::string::npos);

    // The create-folder button takes a typed missing path as the folder to make.
    std::remove((machine.Root() + "/messages.log").c_str());
    // Same cases through the create-folder button, which treats the typed missing path as the
    // folder to make.
    Script(std::string("browse type ") + c.typed + "\nbrowse click New Folder\nbrowse cancel\n");
    EXPECT_FALSE(dialog->Execute());
    EXPECT_NE(Messages().find(c.message), std::string::npos);
  }
}

}  // namespace
