// The destination and program-folder pages against a driver and a main shortcut
// group of their own, headless: what they show, what they write back, and what they
// refuse at Next.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/cmp_TInstall.h"
#include "engine/cmp_TInstallShellLink.h"
#include "engine/cmp_TPathSpecifier.h"
#include "engine/cmp_TProgramManager.h"
#include "support/routines_ExpandPaths.h"
#include "tests/common/local_servers.h"
#include "tests/common/temp_machine.h"
#include "vcl/application.h"
#include "vcl/std_ctrls.h"
#include "vcl/sysutils_files.h"
#include "win/script.h"
#include "wizard/dlgcmp_TBaseContainer.h"
#include "wizard/dlgcmp_TSelectFolder.h"
#include "wizard/ordlg_SelectDestination.h"
#include "wizard/ordlg_SelectFolder.h"

namespace wizard {
namespace {

// Each test gets an owner form with a driver whose destination is "\Kelbonar Demo" under the
// Program Files specifier, and a main shortcut group; the pages under test find the driver and
// group on their own.
class PagesTest : public ::testing::Test {
protected:
  void SetUp() override {
    Form = vcl::TCustomForm::CreateNew<vcl::TForm>(nullptr);
    Driver = engine::TInstall::Create(Form);
    Driver->Information()->ProductName = "Kelbonar Demo";
    Driver->SetDestDirType(engine::StandardSpecifier<engine::TpsProgramFiles>());
    // Stored relative to the specifier, so the full destination is the Program Files directory
    // plus "\Kelbonar Demo".
    Driver->SetDestDir("\\Kelbonar Demo");
    Group = engine::TMainLinkGroup::Create(Form);
  }
  void TearDown() override {
    // Page is owned by Application, not Form, so it is freed explicitly before Form.
    vcl::Free(Page);
    vcl::Free(Form);
    ::unsetenv("TAMBERLY_SCRIPT");
    win::ResetScriptAnswers();
  }
  void Script(const std::string& text) {
    ::setenv("TAMBERLY_SCRIPT", files.Write("script.txt", text).c_str(), 1);
    win::ResetScriptAnswers();
  }
  // Reads and then deletes messages.log, so each call returns only the messages since the last
  // one; with no log the result is empty.
  std::string TakeMessages() {
    std::string path = machine.Root() + "/messages.log";
    std::ifstream in(path);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(path);
    return text;
  }
  template <class T> T* Find(const char* name) { return Page->FindComponent(name)->As<T>(); }
  vcl::TEdit* Edit(const char* name) { return Find<vcl::TEdit>(name); }

  tests::TempMachine machine;
  tests::TemporaryDirectory files;
  vcl::TForm* Form = nullptr;
  engine::TCustomInstall* Driver = nullptr;
  engine::TMainLinkGroup* Group = nullptr;
  TBaseInstallForm* Page = nullptr;
};

// --- the destination page

class DestinationPage : public PagesTest {
protected:
  void SetUp() override {
    PagesTest::SetUp();
    Page = TSelectDestinationForm::Create(vcl::Application);
    Destination = static_cast<TSelectDestinationForm*>(Page);
  }
  TSelectDestinationForm* Destination = nullptr;
};

TEST_F(DestinationPage, ShowsTheFullDestinationAndTypingMakesItAbsolute) {
  Destination->Prepare();
  const AnsiString full = support::GetProgramFilesDir() + "\\Kelbonar Demo";
  EXPECT_EQ(Edit("edDestDir")->Text(), full);
  EXPECT_EQ(Driver->DestDir(), "\\Kelbonar Demo") << "showing writes nothing back";

  // Typing an absolute path drops the specifier and stores the path as typed, so the full
  // destination equals it.
  Edit("edDestDir")->SetText("D:\\Apps\\Mine");
  EXPECT_EQ(Driver->DestDirType(), nullptr);
  EXPECT_EQ(Driver->DestDir(), "D:\\Apps\\Mine");
  EXPECT_EQ(Driver->GetFullDestDir(), "D:\\Apps\\Mine");
}

TEST_F(DestinationPage, AnEmptiedDestinationKeepsTheBoxAndIsRefusedAtNext) {
  Destination->Prepare();
  struct Case {
    const char* typed;
    const char* message;  // "" when Next goes on
  } cases[] = {
      {"", "Please enter the directory"},
      {"Apps\\Mine", "is not a full path on a drive"},
      {"\\Apps", "is not a full path on a drive"},
      {"Q:\\nowhere", "is not a full path on a drive"},
      {"C:\\Apps\\New", ""},
      {"C:\\", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Prepare runs again after each edit to show that returning to the page keeps the typed text,
    // even when it is empty.
    Edit("edDestDir")->SetText(c.typed);
    Destination->Prepare();  // leaving the page and coming back
    EXPECT_TRUE(Find<vcl::TControl>("gbDirectory")->Visible());
    EXPECT_EQ(Edit("edDestDir")->Text(), c.typed);
    // Next keeps mrOk when it accepts and resets it to mrNone when it refuses.
    Destination->ModalResult = vcl::mrOk;
    Destination->Next();
    std::string messages = TakeMessages();
    if (*c.message) {
      EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
      EXPECT_EQ(Destination->ModalResult, vcl::mrNone);
    } else {
      EXPECT_EQ(messages, "");
      EXPECT_EQ(Destination->ModalResult, vcl::mrOk);
    }
  }
}

TEST_F(DestinationPage, BrowseStartsInAMissingDestinationAndRemovesItAfterwards) {
  const AnsiString full = Driver->GetFullDestDir();
  // Program Files exists but the destination under it does not, so Browse must make the start
  // folder and remove it again.
  vcl::ForceDirectories(support::GetProgramFilesDir());
  Destination->Prepare();
  Script("browse cancel\n");
  Destination->BrowseBtnClick(nullptr);
  EXPECT_FALSE(vcl::DirectoryExists(full));
  EXPECT_EQ(Driver->DestDir(), "\\Kelbonar Demo") << "cancel leaves the destination";

  // The trailing backslash is dropped from the chosen path, and the path replaces the specifier.
  Script("browse type C:\\Apps\\Chosen\\\nbrowse ok\n");
  Destination->BrowseBtnClick(nullptr);
  EXPECT_EQ(Driver->DestDirType(), nullptr);
  EXPECT_EQ(Driver->DestDir(), "C:\\Apps\\Chosen");
  EXPECT_EQ(Edit("edDestDir")->Text(), "C:\\Apps\\Chosen");
  EXPECT_TRUE(vcl::DirectoryExists("C:\\Apps\\Chosen"));
  EXPECT_FALSE(vcl::DirectoryExists(full));
  // Only the folder made for the start is removed; its parent, which already existed, stays.
  EXPECT_TRUE(vcl::DirectoryExists(support::GetProgramFilesDir()));
}

TEST_F(DestinationPage, BrowseKeepsOnlyTheFoldersTheUserMadeOrChoseAndNotesThemForACancel) {
  // An absolute destination with no specifier, so both C:\Vendor and C:\Vendor\Sub have to be made
  // for the browser to open there.
  Driver->SetDestDirType(nullptr);
  Driver->SetDestDir("C:\\Vendor\\Sub");
  Destination->Prepare();
  Script("browse cancel\n");
  Destination->BrowseBtnClick(nullptr);
  EXPECT_FALSE(vcl::DirectoryExists("C:\\Vendor")) << "the parents made for the start go too";

  // The start chosen as it is: it and its parent stay.
  Script("browse ok\n");
  Destination->BrowseBtnClick(nullptr);
  EXPECT_TRUE(vcl::DirectoryExists("C:\\Vendor\\Sub"));
  EXPECT_EQ(Driver->DestDir(), "C:\\Vendor\\Sub");

  // A folder made with the create-folder button stays, the chosen one too; the start made
  // for the browser goes.
  Driver->SetDestDir("C:\\Apps\\Start");
  Script("browse click New Folder\ninput Made\nbrowse type C:\\Apps\\Chosen\nbrowse ok\n");
  Destination->BrowseBtnClick(nullptr);
  EXPECT_EQ(Driver->DestDir(), "C:\\Apps\\Chosen");
  EXPECT_TRUE(vcl::DirectoryExists("C:\\Apps\\Start\\Made"));
  EXPECT_TRUE(vcl::DirectoryExists("C:\\Apps\\Chosen"));

  // What the browsing made is the run's: a cancelled run removes what it left empty.
  std::ofstream(machine.Host("C:\\Apps\\Start\\Made") + "/kept.txt") << "the user's";
  // Removes the folders the browsing recorded if empty: C:\Vendor and C:\Apps\Chosen go, while
  // Made and its file remain.
  Driver->RemoveFoldersMade();
  for (const char* gone : {"C:\\Vendor", "C:\\Apps\\Chosen"}) EXPECT_FALSE(vcl::DirectoryExists(gone)) << gone;
  EXPECT_TRUE(vcl::FileExists("C:\\Apps\\Start\\Made\\kept.txt"));
}

// --- the program-folder page

class FolderPage : public PagesTest {
protected:
  void SetUp() override {
    PagesTest::SetUp();
    programs = support::GetProgramsDir();
    vcl::ForceDirectories(programs + "\\Zeta Tools");
    vcl::ForceDirectories(programs + "\\Accessories");
    // A plain file in the Programs folder, which the list must leave out.
    std::ofstream(machine.Host(programs + "\\readme.txt")) << "not a folder";
  }
  TSelectFolderForm* Open() {
    Page = TSelectFolderForm::Create(vcl::Application);
    return static_cast<TSelectFolderForm*>(Page);
  }
  std::string Listed() {
    std::string names;
    vcl::TStrings* items = Find<vcl::TListBox>("FolderListBox")->Items();
    for (int i = 0; i < items->Count(); ++i) names += items->Get(i) + ";";
    return names;
  }
  AnsiString programs;
};

TEST_F(FolderPage, ShowsTheGroupsFolderAndTheProgramsFoldersAndAClickChoosesOne) {
  TSelectFolderForm* page = Open();
  EXPECT_EQ(page->Container, Group);
  page->Prepare();
  EXPECT_EQ(page->CurrentFolderName(), "Kelbonar Demo");
  EXPECT_EQ(Edit("FolderEdit")->Text(), "Kelbonar Demo");
  // Folders only: readme.txt is absent, and the names come out sorted.
  EXPECT_EQ(Listed(), "Accessories;StartUp;Zeta Tools;") << "folders only, sorted";

  auto* list = Find<vcl::TListBox>("FolderListBox");
  // Index 2 of the sorted list is "Zeta Tools".
  list->SetItemIndex(2);
  page->FolderListBoxClick(list);
  EXPECT_EQ(Edit("FolderEdit")->Text(), "Zeta Tools");
  EXPECT_EQ(Group->DestDir(), "\\Kelbonar Demo") << "written when Next accepts it";
  page->Next();
  EXPECT_EQ(Group->DestDir(), "\\Zeta Tools");
  // Next stores the name as a single folder under the program-menu specifier.
  EXPECT_TRUE(Group->DestDirType()->Is<engine::TpsProgramMenu>());
}

TEST_F(FolderPage, WritesBackOnlyWhatTheUserEdits) {
  Group->SetDestDir("\\Vendor\\Product");
  TSelectFolderForm* page = Open();
  page->Prepare();
  // The edit shows only the last folder of the group's path.
  EXPECT_EQ(Edit("FolderEdit")->Text(), "Product");
  EXPECT_EQ(Group->DestDir(), "\\Vendor\\Product");
  page->Next();
  EXPECT_EQ(Group->DestDir(), "\\Vendor\\Product") << "Next without a change";

  // An empty folder name becomes the product's name, in the group too.
  Group->SetDestDir("");
  // With an empty group folder, Prepare fills in the product name and writes it to the group as
  // well.
  page->Prepare();
  EXPECT_EQ(Edit("FolderEdit")->Text(), "Kelbonar Demo");
  EXPECT_EQ(Group->DestDir(), "\\Kelbonar Demo");
}

TEST_F(FolderPage, NextRefusesNamesThatAreNoSingleFolder) {
  TSelectFolderForm* page = Open();
  page->Prepare();
  struct Case {
    const char* typed;
    bool refused;
  } cases[] = {{"", true},          {"   ", true},        {"Vendor\\Product", true}, {"..", true},
               {"a:b", true},       {"a|b?", true},       {"tab\there", true},       {"Good Name", false},
               {"Dots.in.it", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Edit("FolderEdit")->SetText(c.typed);
    page->ModalResult = vcl::mrOk;
    page->Next();
    std::string messages = TakeMessages();
    EXPECT_EQ(messages.find("is not a valid folder name") != std::string::npos, c.refused) << messages;
    EXPECT_EQ(page->ModalResult, c.refused ? vcl::mrNone : vcl::mrOk);
  }
}

TEST_F(FolderPage, ARefusedNameNeverReachesTheGroupNotEvenAfterBackAndNext) {
  TSelectFolderForm* page = Open();
  page->Prepare();
  // A name that climbs out of the Programs folder is refused like any name with a separator.
  Edit("FolderEdit")->SetText("..\\..\\..\\Evil");
  page->ModalResult = vcl::mrOk;
  page->Next();
  EXPECT_NE(TakeMessages().find("is not a valid folder name"), std::string::npos);
  EXPECT_EQ(Group->DestDir(), "\\Kelbonar Demo");

  // Prepare shows the group's stored folder, not the refused text, so Next then accepts and writes
  // nothing new.
  page->Prepare();  // Back, then this page again
  EXPECT_EQ(Edit("FolderEdit")->Text(), "Kelbonar Demo");
  page->ModalResult = vcl::mrOk;
  page->Next();
  EXPECT_EQ(page->ModalResult, vcl::mrOk);
  EXPECT_EQ(Group->DestDir(), "\\Kelbonar Demo");
  EXPECT_EQ(Group->GetFullDestDir(), support::GetProgramsDir() + "\\Kelbonar Demo");
}

TEST_F(FolderPage, SkipsWithoutAGroup) {
  // With the group freed, the page has no container and skips.
  vcl::Free(Group);
  EXPECT_TRUE(Open()->Skip());
}

TEST(FolderList, NT351ListsProgramManagersGroups) {
  // A version 3.51 machine, on which the list comes from Program Manager groups and folders on
  // disk are not listed.
  tests::TempMachine machine{"nt4", {{"Windows", "MajorVersion", "3"}, {"Windows", "MinorVersion", "51"}}};
  vcl::ForceDirectories(support::GetProgramsDir() + "\\Not Listed");
  engine::ProgramManager->CreateGroup("Main");
  engine::ProgramManager->CreateGroup("Accessories");
  vcl::TStringList* items = vcl::TStringList::Create();
  // The stale entry must not survive: the fill leaves only the two groups.
  items->Add("stale");
  FillFolderList(items);
  items->SetSorted(true);
  ASSERT_EQ(items->Count(), 2);
  EXPECT_EQ(items->Get(0), "Accessories");
  EXPECT_EQ(items->Get(1), "Main");
  items->Free();
}

// --- the program-folder component

TEST_F(FolderPage, TheComponentShowsThePageAloneAndRefusesABadName) {
  TSelectFolderDlg* dialog = TSelectFolderDlg::Create(Form);
  dialog->SetName("SelectFolderDlg");
  EXPECT_EQ(dialog->GetShellLinkGroup(), Group);
  // The first Proceed is refused for "a:b"; the second, with a valid name, ends the dialog and
  // writes the group.
  Script("set SelectFolderForm.FolderEdit a:b\nclick SelectFolderForm.ProceedBtn\n"
         "set SelectFolderForm.FolderEdit My Folder\nclick SelectFolderForm.ProceedBtn\n");
  EXPECT_TRUE(dialog->Execute());
  EXPECT_NE(TakeMessages().find("\"a:b\" is not a valid folder name"), std::string::npos);
  EXPECT_EQ(Group->DestDir(), "\\My Folder");
}

TEST_F(FolderPage, TheFrameEditsTheComponentsGroupAndSkipsThePageWithoutOne) {
  TDialogManager* manager = TDialogManager::Create(Form);
  manager->SetContainer(Driver);
  manager->ManagerType = dmBeforeInstall;
  TSelectFolderDlg* dialog = TSelectFolderDlg::Create(Form);
  // Finds the folder page by its type among the frame's pages, or null.
  auto folderPageOf = [&](TBaseFormContainer* frame) -> TBaseInstallForm* {
    for (int i = 0; i < frame->PageCount(); ++i)
      if (frame->Pages(i)->Is<TSelectFolderForm>()) return frame->Pages(i);
    return nullptr;
  };
  for (bool withGroup : {true, false}) {
    SCOPED_TRACE(withGroup);
    dialog->SetShellLinkGroup(withGroup ? Group : nullptr);
    // The frame builds its pages from the global manager, which is set only around BuildPages.
    CurrentDialogManager = manager;
    auto* frame = TBaseFormContainer::Create(static_cast<vcl::TComponent*>(vcl::Application));
    frame->BuildPages();
    CurrentDialogManager = nullptr;
    TBaseInstallForm* page = folderPageOf(frame);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Container, withGroup ? Group : nullptr);
    // The page skips exactly when its component has no group.
    EXPECT_EQ(page->Skip(), !withGroup);
    frame->Free();
  }
}

TEST_F(FolderPage, TheComponentNeedsAShortcutGroup) {
  TSelectFolderDlg* dialog = TSelectFolderDlg::Create(Form);
  dialog->SetName("SelectFolderDlg");
  // Without any container, ShowDialog raises and names the component.
  dialog->SetShellLinkGroup(nullptr);
  try {
    dialog->ShowDialog();
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot run this dialog SelectFolderDlg with a blank Container property");
  }
  // The driver is a container but not a shortcut group, so asking for the group raises.
  dialog->SetContainer(Driver);
  try {
    dialog->GetShellLinkGroup();
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "The container for SelectFolderDlg must be a TCustomShellLinkGroup");
  }
}

}  // namespace
}  // namespace wizard
