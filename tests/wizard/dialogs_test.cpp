// The wizard's framework in the test program: dialog components bound to managers
// by creation order, the managers' broadcasts, the frame's sorting and skipping,
// the two behaviours of a page, the progress forms' life cycle, the status stack
// and the placement rule.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>

#include "archive/cmp_TNetInstallLocation.h"
#include "archive/routines_ArchiveFiles.h"
#include "engine/cmp_TInstall.h"
#include "engine/routines_InstallState.h"
#include "support/exceptions_Tamberly.h"
#include "tests/common/local_servers.h"
#include "tests/common/temp_machine.h"
#include "translator/cmp_TTranslator.h"
#include "vcl/application.h"
#include "vcl/com_ctrls.h"
#include "win/script.h"
#include "win/windows.h"
#include "wizard/dlgcmp_TBaseContainer.h"
#include "wizard/dlgcmp_TCopyFile.h"
#include "wizard/dlgcmp_TGoodInstallationDlg.h"
#include "wizard/dlgcmp_TInstallStatusDlg.h"
#include "wizard/dlgcmp_TLicenseDlg.h"

namespace wizard {

// A page whose component says whether it skips.
class TProbePage : public TBaseInstallForm {
  VCL_CLASS(TProbePage, TBaseInstallForm)
public:
  bool Skip() override;
};

class TProbeDlg : public TBaseInstallDlg {
  VCL_CLASS(TProbeDlg, TBaseInstallDlg)
public:
  // Calls the base Construct first, then registers for dmReboot managers, so a manager made with
  // Manager(dmReboot) in these tests collects the probes created after it.
  void Construct(vcl::TComponent* owner) override {
    TBaseInstallDlg::Construct(owner);
    JoinRegistration(false, dmReboot);
  }
  // The frame creates a TProbePage for each probe it collects.
  vcl::TClass FormClass() override { return TProbePage::StaticClass(); }
  // Read by TProbePage::Skip; tests flip it between frame builds to change which pages are passed
  // over.
  bool SkipPage = false;
};

// A page with a null DC never skips; otherwise DC is cast to TProbeDlg, so this page is only
// correct when built for a TProbeDlg.
bool TProbePage::Skip() { return DC && static_cast<TProbeDlg*>(DC)->SkipPage; }

VCL_CLASS_IMPLEMENT(TProbePage);
VCL_CLASS_IMPLEMENT(TProbeDlg);

namespace {

using engine::TheInstall;

// Each test gets a fresh owner form with an install driver on it; managers, probes and dialogs are
// created with Form as owner, so freeing Form in TearDown frees them too.
class WizardTest : public ::testing::Test {
protected:
  void SetUp() override {
    Form = vcl::TCustomForm::CreateNew<vcl::TForm>(nullptr);
    Driver = engine::TInstall::Create(Form);
  }
  void TearDown() override {
    // Freeing the owner frees every component created with Form as owner, including the driver.
    vcl::Free(Form);
    ::unsetenv("TAMBERLY_SCRIPT");
    win::ResetScriptAnswers();
  }
  // Creation order matters: a dialog component binds to the first manager of its type that already
  // exists, so call this before creating the components it should collect.
  TDialogManager* Manager(TManagerType type) {
    TDialogManager* m = TDialogManager::Create(Form);
    m->SetContainer(Driver);
    m->ManagerType = type;
    return m;
  }
  // The probe is owned by Form; its name is what PageNames reports and its order decides the
  // page's place in the frame.
  TProbeDlg* Probe(const char* name, int order, bool skip = false) {
    TProbeDlg* d = TProbeDlg::Create(Form);
    d->SetName(name);
    d->Order = order;
    d->SkipPage = skip;
    return d;
  }
  void Script(const std::string& text) {
    ::setenv("TAMBERLY_SCRIPT", files.Write("script.txt", text).c_str(), 1);
    win::ResetScriptAnswers();
  }
  // A frame of the manager's pages, built but not shown.
  TBaseFormContainer* BuiltFrame(TDialogManager* manager) {
    // The frame picks its pages from the global CurrentDialogManager while BuildPages runs;
    // resetting it to null afterwards keeps later code from seeing a stale manager.
    CurrentDialogManager = manager;
    // The frame is owned by Application, not Form, so each test frees it itself.
    auto* frame = TBaseFormContainer::Create(static_cast<vcl::TComponent*>(vcl::Application));
    frame->BuildPages();
    CurrentDialogManager = nullptr;
    return frame;
  }
  std::string PageNames(TBaseFormContainer* frame) {
    std::string names;
    // Concatenates the page components' names in frame order, for example "WZYX" for four
    // single-letter probes.
    for (int i = 0; i < frame->PageCount(); ++i) names += frame->Pages(i)->DC->Name();
    return names;
  }

  tests::TempMachine machine{"nt4"};
  tests::TemporaryDirectory files;
  vcl::TForm* Form = nullptr;
  engine::TCustomInstall* Driver = nullptr;
};

TEST_F(WizardTest, ComponentsBindToTheFirstManagerOfTheirTypeCreatedBeforeThem) {
  // Before any test component exists, start-up has registered exactly these two page entries.
  ASSERT_EQ(BIFCount(), 2) << "the welcome and destination pages alone after start-up";
  EXPECT_EQ(GetBIF(0)->FormClass->Name, std::string("TWelcomeForm"));
  EXPECT_EQ(GetBIF(1)->FormClass->Name, std::string("TSelectDestinationForm"));
  TLicenseDlg* early = TLicenseDlg::Create(Form);
  TDialogManager* first = Manager(dmBeforeInstall);
  // A second manager of the same type, made before the late component, shows that the late one
  // picks the first manager and not the newest.
  Manager(dmBeforeInstall);
  TLicenseDlg* late = TLicenseDlg::Create(Form);
  EXPECT_EQ(early->DialogManager(), nullptr) << "created before every manager: stand-alone";
  EXPECT_EQ(late->DialogManager(), first);
  EXPECT_EQ(first->DialogCount(), 0) << "the constructor's binding calls no AddDialog";
  // Each TLicenseDlg adds one entry, whether bound or not: 2 + 2 = 4.
  EXPECT_EQ(BIFCount(), 4);
  vcl::Free(late);
  EXPECT_EQ(BIFCount(), 3) << "a component's registration goes with it";
  vcl::Free(first);
  // Form now holds the driver, early and the second manager, so the lookup must return the last
  // component on Form, the second manager.
  EXPECT_EQ(FindDialogManager(dmBeforeInstall)->Name(), Form->Components(Form->ComponentCount() - 1)->Name());
  // An index equal to the count is one past the end and must raise.
  EXPECT_THROW(GetBIF(BIFCount()), rtl::Exception);
}

TEST_F(WizardTest, ProgressBroadcastsCheckTheirParameterObjects) {
  TDialogManager* manager = Manager(dmDuringCopyFiles);
  manager->SetName("CopyManager");
  engine::TMessageParameter wrong;
  struct Case {
    int code;
    vcl::TObject* po;
    const char* message;
  };
  // Both progress codes check their parameter, first for null and then for its type, and the
  // message names the manager ("CopyManager").
  const Case cases[] = {
      {engine::evFileStatus, nullptr, "CopyManager got a nil PO parameter"},
      {engine::evDownloadStatus, nullptr, "CopyManager got a nil PO parameter"},
      {engine::evFileStatus, &wrong, "The PO object passed to CopyManager is not a TFileStatusParameter object"},
      {engine::evDownloadStatus, &wrong,
       "The PO object passed to CopyManager is not a TDownloadStatusParameter object"},
  };
  for (const Case& c : cases) {
    try {
      manager->HandleEvent(Driver, c.code, c.po);
      // Reached only when HandleEvent returned without raising.
      ADD_FAILURE() << c.message;
    } catch (const translator::IException& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // Pairs outside the table do nothing (a frame would need a script to close).
  EXPECT_NO_THROW(manager->HandleEvent(Driver, engine::evBeforeInstall, nullptr));
  EXPECT_NO_THROW(manager->HandleEvent(Driver, engine::evNewDisk, nullptr));
}

TEST(DialogPosition, TheGridRuleGivesTheWorkedNumbers) {
  struct Case {
    int position, dx, dy, width, height;
    bool rounded;
    int left, top;
  };
  // Screen 800x600 with an extra 18 taken off for bottom positions: bottom right gives left
  // 800-478-10 = 312 and top 600-395-20-18 = 167, and centre gives top (600-395)/2 = 102.5, which
  // becomes 102 in both modes.
  const Case cases[] = {
      {tdpBottomRight, 10, 20, 478, 395, false, 312, 167},  // the frame
      {tdpCenter, 0, 0, 479, 395, false, 160, 102},         // 160.5 truncated
      {tdpCenter, 0, 0, 479, 395, true, 160, 102},          // 160.5 to the even neighbour
      {tdpCenter, 0, 0, 477, 395, false, 161, 102},
      {tdpCenter, 0, 0, 477, 395, true, 162, 102},          // 161.5 to the even neighbour
      {tdpBottomCenter, 0, 30, 474, 146, true, 163, 406},   // the copy progress form
      {tdpTopLeft, 7, 9, 100, 100, false, 7, 9},
      {9, 7, 9, 100, 100, false, -1, -1},                   // off the grid: unchanged
  };
  for (const Case& c : cases) {
    // Starting at -1 shows whether the rule wrote anything, because an off-grid position leaves
    // both outputs as they were.
    int left = -1, top = -1;
    ApplyDialogPosition(c.position, c.dx, c.dy, c.width, c.height, 800, 600, 18, c.rounded, left, top);
    EXPECT_EQ(left, c.left) << c.position << " " << c.width;
    EXPECT_EQ(top, c.top) << c.position << " " << c.width;
  }
}

TEST_F(WizardTest, PagesSortByOrderWithTheUnstableExchangeSort) {
  TDialogManager* manager = Manager(dmReboot);
  Probe("X", 20);
  Probe("Y", 10);
  Probe("Z", 10);
  Probe("W", 5);
  TBaseFormContainer* frame = BuiltFrame(manager);
  // W (5) comes first and X (20) last; Y and Z both have order 10 and were created Y then Z, yet
  // come out Z then Y, which shows that equal keys get exchanged.
  EXPECT_EQ(PageNames(frame), "WZYX");
  // Inside the frame a page is a borderless child covering the display area.
  TBaseInstallForm* page = frame->Pages(0);
  EXPECT_EQ(page->Parent(), frame);
  EXPECT_EQ(page->BorderStyle(), vcl::bsNone);
  // Of the two bits, only WS_CHILD may be set: the page is a child window without a caption.
  EXPECT_EQ(win::GetWindowLongPtr(page->Handle(), win::GWL_STYLE) & (win::WS_CHILD | win::WS_CAPTION),
            static_cast<win::LONG_PTR>(win::WS_CHILD));
  EXPECT_EQ(page->BoundsRect(), frame->DisplayPanel()->BoundsRect());
  vcl::Free(frame);
}

TEST_F(WizardTest, NavigationPassesOverSkippingPages) {
  TDialogManager* manager = Manager(dmReboot);
  TProbeDlg* a = Probe("A", 1, true);
  TProbeDlg* b = Probe("B", 2);
  TBaseFormContainer* frame = BuiltFrame(manager);
  frame->FormShow(frame);
  // Showing starts at the first page that does not skip, here B at index 1.
  EXPECT_EQ(frame->Tabs()->TabIndex(), 1) << "A skips: B first";
  EXPECT_TRUE(frame->Pages(1)->IsFirstPage());
  frame->PreviousPage();
  // Going back from the first shown page stays put, because every page before it skips.
  EXPECT_EQ(frame->Tabs()->TabIndex(), 1) << "nothing before B can be shown";
  vcl::Free(frame);

  a->SkipPage = false;
  b->SkipPage = true;
  frame = BuiltFrame(manager);
  frame->FormShow(frame);
  EXPECT_EQ(frame->Tabs()->TabIndex(), 0);
  // IsLastPage counts B even though B will skip, so A is not reported as last.
  EXPECT_FALSE(frame->Pages(0)->IsLastPage()) << "a skipping page after it still counts";
  // Next from A passes over the skipping B, and with no page left the frame finishes with mrOk.
  frame->NextPage();
  EXPECT_TRUE(frame->Finished);
  EXPECT_EQ(frame->ModalResult, vcl::mrOk);
  vcl::Free(frame);
}

TEST_F(WizardTest, AFrameWhosePagesAllSkipEndsAtOnceAsFinished) {
  TDialogManager* manager = Manager(dmReboot);
  Probe("A", 1, true);
  Probe("B", 2, true);
  Script("");  // nothing in the script could close the frame
  // With every page skipping, ShowDialogs must return without waiting on the empty script, which
  // would otherwise fail.
  EXPECT_NO_THROW(manager->ShowDialogs());
  // ShowDialogs clears the global manager when it ends.
  EXPECT_EQ(CurrentDialogManager, nullptr);
}

TEST_F(WizardTest, CancelAsksTheDriverAndOnlyAConfirmedCancelEndsTheFrame) {
  TDialogManager* manager = Manager(dmReboot);
  Probe("A", 1);
  int asked = 0;
  // The handler declines the first cancel (asked becomes 1, quit false) and confirms the second.
  Driver->OnUserAbort = [&](engine::TCustomInstall*, bool& quit) { quit = ++asked > 1; };
  Script("click ProbePage.CancelBtn\nclick ProbePage.CancelBtn\n");
  // The confirmed cancel surfaces from ShowDialogs as EAIUserAbort.
  EXPECT_THROW(manager->ShowDialogs(), support::EAIUserAbort);
  EXPECT_EQ(asked, 2) << "the declined cancel left the page open";
}

TEST_F(WizardTest, AStandAloneFinalPageIsADialogThatItsCloseBoxFinishes) {
  TGoodInstallationDlg* dialog = TGoodInstallationDlg::Create(Form);
  dialog->SetContainer(Driver);
  ASSERT_EQ(dialog->DialogManager(), nullptr);
  bool seen = false;
  // The posted callback runs while the page is shown modally, so it can inspect the page and then
  // close it.
  vcl::Application->PostMessage([&] {
    vcl::TCustomForm* page = vcl::Screen->FindForm("GoodInstallForm");
    ASSERT_TRUE(page);
    seen = true;
    EXPECT_EQ(page->Parent(), nullptr);
    EXPECT_EQ(page->ClientWidth(), 470);
    EXPECT_EQ(page->ClientHeight(), 368);
    // Stand-alone, the page is centred horizontally on the screen by integer halving.
    EXPECT_EQ(page->Left(), (vcl::Screen->Width() - page->Width()) / 2);
    EXPECT_FALSE(page->FindComponent("BackBtn")->As<vcl::TControl>()->Visible());
    EXPECT_TRUE(page->FindComponent("FinishBtn")->As<vcl::TControl>()->Visible());
    page->Close();  // the close box
  });
  // The broadcast shows the stand-alone page and returns after its close box ends it.
  EXPECT_NO_THROW(Driver->Broadcast(Driver, engine::evGoodInstall, nullptr));
  EXPECT_TRUE(seen);
  // After closing, the component no longer holds the form.
  EXPECT_EQ(dialog->Form(), nullptr);
}

TEST_F(WizardTest, ProgressFormsLiveFromTheFirstStatusToOperationDone) {
  translator::TTranslator* t = translator::TTranslator::Create(Form);
  // Both languages carry string 13. The global translator is set to English, but the component
  // overrides it with Polish, so the form caption must be the Polish entry.
  t->LanguageOf(translator::vlEnglish)->Strings()->SetText("13;Copying installation files\r\n");
  t->LanguageOf(translator::vlPolish)->Strings()->SetText("13;Kopiowanie plik\xF3w\r\n");
  t->SetTranslateIntoLanguage(translator::vlEnglish);
  TDialogManager* manager = Manager(dmDuringCopyFiles);
  TCopyFileDlg* dialog = TCopyFileDlg::Create(Form);
  dialog->OverrideMainTranslator = true;
  dialog->TranslateIntoLanguage = translator::vlPolish;
  engine::TFileStatusParameter file{};
  file.FileName = "a.txt";
  file.FilePercentDone = 40;
  file.TotalPercentDone = 10;
  // A second round shows that a new form is made after evOperationDone discarded the first.
  for (int round = 0; round < 2; ++round) {
    Driver->Broadcast(Driver, engine::evFileStatus, &file);
    ASSERT_EQ(manager->ProgressFormCount(), 1);
    vcl::TForm* form = dialog->Form();
    ASSERT_EQ(form, manager->ProgressForms(0));
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->Caption(), "Kopiowanie plik\xF3w") << "the component's translation settings";
    // Bottom centred on the 800x600 screen, matching the grid case: left (800-474)/2 = 163 and top
    // 600 minus caption height minus 146 minus 30.
    EXPECT_EQ(form->BoundsRect(), vcl::Bounds(163, 600 - vcl::CaptionHeight() - 146 - 30, 474, 146));
    auto* fileBar = form->FindComponent("ProgressBar1")->As<vcl::TProgressBar>();
    auto* totalBar = form->FindComponent("ProgressBar2")->As<vcl::TProgressBar>();
    EXPECT_EQ(fileBar->Position(), 40);
    EXPECT_EQ(totalBar->Position(), 10);
    engine::TDownloadStatusParameter download{};
    download.FileName = "files.1";
    download.Percent = 70;
    // A download status reuses the open form, shows the transfer bitmap and moves the file bar
    // from 40 to 70.
    Driver->Broadcast(Driver, engine::evDownloadStatus, &download);
    EXPECT_TRUE(form->FindComponent("TransferBitmap")->As<vcl::TControl>()->Visible());
    EXPECT_EQ(fileBar->Position(), 70);
    EXPECT_EQ(totalBar->Position(), 10) << "a download moves the file bar only";
    // Operation done closes every progress form the manager holds.
    Driver->Broadcast(Driver, engine::evOperationDone, nullptr);
    EXPECT_EQ(manager->ProgressFormCount(), 0);
    EXPECT_EQ(dialog->Form(), nullptr) << "the closed form is freed and forgotten";
    EXPECT_EQ(vcl::Screen->FindForm("CopyFileForm"), nullptr);
  }
}

TEST_F(WizardTest, CancelOnTheProgressFormStopsExtractionAndDownload) {
  Manager(dmDuringCopyFiles);
  TCopyFileDlg* dialog = TCopyFileDlg::Create(Form);
  engine::TFileStatusParameter file{};
  // The first file status creates the progress form so that its Cancel button can be clicked.
  Driver->Broadcast(Driver, engine::evFileStatus, &file);
  // Both flags are global, so they are set false first to show that the click sets them.
  engine::SharedCompressor->Abort = false;
  archive::NetDownloadAborted = false;
  dialog->Form()->FindComponent("CancelBtn")->As<vcl::TControl>()->Click();
  EXPECT_TRUE(engine::SharedCompressor->Abort);
  EXPECT_TRUE(archive::NetDownloadAborted);
  // Reset afterwards so the set flags do not leak into later tests.
  engine::SharedCompressor->Abort = false;
  archive::NetDownloadAborted = false;
}

TEST_F(WizardTest, TheStatusWindowShowsTheTopOfItsStack) {
  translator::TTranslator* t = translator::TTranslator::Create(Form);
  // String 75 exists in both languages, and the global target language is Polish.
  t->LanguageOf(translator::vlEnglish)->Strings()->SetText("75;Reading file information...\r\n");
  t->LanguageOf(translator::vlPolish)->Strings()->SetText("75;Odczytywanie informacji o plikach...\r\n");
  t->SetTranslateIntoLanguage(translator::vlPolish);
  TInstallStatusDlg* status = TInstallStatusDlg::Create(Form);
  status->SetContainer(Driver);
  auto text = [&] { return status->Form()->FindComponent("lblMessage")->As<vcl::TControl>()->Caption(); };
  // The status window keeps a stack: the second message is pushed over the first and is the one
  // shown.
  Driver->ShowStatusMessage("Reading file information...");
  Driver->ShowStatusMessage("Installing shell links...");
  EXPECT_EQ(text(), "Installing shell links...");
  vcl::TForm* form = status->Form();
  // The window is sized to the shown text: its width is the text extent plus 80.
  EXPECT_EQ(form->Width(), vcl::TextExtentOf(*form->Font(), text()).cx + 80);
  // It is centred by rounding the half-screen minus half-width to the nearest integer.
  EXPECT_EQ(form->Left(), static_cast<int>(std::nearbyint(vcl::Screen->Width() / 2.0 - form->Width() / 2.0)));
  Driver->HideStatusMessage();
  // Popping shows the earlier entry again, translated anew from its stored English text into
  // Polish.
  EXPECT_EQ(text(), "Odczytywanie informacji o plikach...") << "the stack keeps English and translates again";
  EXPECT_TRUE(form->Visible());
  Driver->HideStatusMessage();
  EXPECT_FALSE(form->Visible());
  // Popping an already empty stack is accepted and keeps the window hidden.
  Driver->HideStatusMessage();
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(status->Form(), form) << "the window is made once";
}

}  // namespace
}  // namespace wizard
