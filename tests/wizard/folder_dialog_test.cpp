#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "tests/common/temp_machine.h"
#include "vcl/sysutils_files.h"
#include "win/script.h"
#include "wizard/routines_FileSystem.h"

namespace {

using wizard::TOpenFolderDialog;

class FolderDialog : public ::testing::Test {
protected:
  void SetUp() override { vcl::ForceDirectories("C:\\Program Files"); }
  void TearDown() override {
    ::unsetenv("TAMBERLY_SCRIPT");
    win::ResetScriptAnswers();
    vcl::Free(dialog);
  }
  void Script(const std::string& lines) {
    std::string path = machine.Root() + "/script.txt";
    std::ofstream(path) << lines;
    ::setenv("TAMBERLY_SCRIPT", path.c_str(), 1);
    win::ResetScriptAnswers();
  }
  tests::TempMachine machine;
  TOpenFolderDialog* dialog = TOpenFolderDialog::Create(nullptr);
};

TEST(NearestExistingDir, WalksUpToAnExistingDirectory) {
  tests::TempMachine machine;
  vcl::ForceDirectories("C:\\Program Files");
  EXPECT_EQ(wizard::NearestExistingDir("C:\\Program Files\\New App\\Sub"), "C:\\Program Files");
  EXPECT_EQ(wizard::NearestExistingDir("C:\\Program Files"), "C:\\Program Files");
  EXPECT_EQ(wizard::NearestExistingDir("Q:\\Nowhere\\App"), "");
  EXPECT_EQ(wizard::NearestExistingDir("   "), "");
}

TEST(LoadDllString, ReadsSystemStringsAndIsEmptyWhenMissing) {
  tests::TempMachine machine("win98", {{"Faults", "MissingModule.SHELL32.DLL", "1"}});
  EXPECT_FALSE(wizard::TOFDResourceStrings::NewFolderCaption().empty());
  EXPECT_EQ(wizard::TOFDResourceStrings::BrowseTitle(), "");
  EXPECT_EQ(wizard::LoadDllString("comdlg32.dll", 1), "");
}

TEST_F(FolderDialog, OpensOnNearestExistingFolderAndReturnsIt) {
  dialog->Directory = "C:\\Program Files\\New App\\Sub";
  Script("browse ok\n");
  ASSERT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->Directory, "C:\\Program Files");

  dialog->ShowPathEdit = false;
  Script("browse select C:\\\nbrowse ok\n");
  ASSERT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->Directory, "C:\\");
}

TEST_F(FolderDialog, DriveAloneSelectsItsRoot) {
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
  EXPECT_THROW(dialog->Execute(), win::EScriptError);
}

TEST_F(FolderDialog, NoScriptedAnswerFailsAtOnce) {
  Script("");
  try {
    dialog->Execute();
    FAIL();
  } catch (const win::EScriptError& e) {
    EXPECT_NE(std::string(e.Message()).find("folder browser"), std::string::npos);
  }
}

}  // namespace
