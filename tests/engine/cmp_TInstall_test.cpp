/*
 * Tests the install driver TCustomInstall: how it parses switches, how Loaded picks a mode and
 * install type, how definitions load from text, how a run ends, and how it keeps install records,
 * unfinished entries and the RunOnce value in the registry. Tests also cover extraction info in
 * self-extracting files and build failures. Driver, Form, Log and Machine come from the EngineTest
 * fixture, and probes record each broadcast they hear into Log. A test sets the command line
 * before ParseCommandLine, then copies the -s value into SourceDir. It starts a run through the
 * application's dispatcher, so that exceptions reach the driver's handler. InstallRecordKey is
 * process-wide, so TearDown clears it.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/cmp_TInstall.h"
#include "engine/cmp_TInstallFile.h"
#include "engine/cmp_TInstallGroup.h"
#include "engine/routines_InstallState.h"
#include "support/exceptions_Tamberly.h"
#include "support/routines_Registry.h"
#include "tests/common/registry_checks.h"
#include "tests/engine/engine_fixture.h"
#include "translator/cmp_TTranslator.h"
#include "vcl/application.h"
#include "vcl/data_module.h"
#include "vcl/owned.h"
#include "vcl/reader.h"
#include "vcl/streams.h"
#include "win/restart.h"

namespace {

using tests::KeyExists;
using tests::ReadText;

using namespace engine;
using support::hkLocalMachine;

// A helper that raises on one broadcast code, as a wizard page would.
class TRaisingProbe : public tests::TProbe {
  VCL_CLASS(TRaisingProbe, tests::TProbe)
public:
  // The base class logs first, so the broadcast that raises is itself the last entry the page
  // leaves in Log, which the endings table compares.
  void HandleEvent(TInstallContainer* sender, int code, vcl::TObject* po) override {
    TProbe::HandleEvent(sender, code, po);
    // Tests pass 0 for RaiseOn where the run must go through without the page raising.
    if (code != RaiseOn) return;
    // This runs just before the throw, so a test can shape the disk as it would stand when the
    // failure happens.
    if (BeforeRaising) BeforeRaising();
    // EAIUserAbort stands for the user cancelling and any other exception for a failure. The
    // endings table and the folder-removal test expect different cleanup for the two.
    if (UserAbort) throw support::EAIUserAbort();
    throw rtl::Exception("disk on fire");
  }
  int RaiseOn = 0;
  bool UserAbort = true;
  std::function<void()> BeforeRaising;
};
VCL_CLASS_IMPLEMENT(TRaisingProbe);

// A helper that notes the screen's and the host form's cursor whenever a status shows.
class TCursorProbe : public tests::TProbe {
  VCL_CLASS(TCursorProbe, tests::TProbe)
public:
  void HandleEvent(TInstallContainer* sender, int code, vcl::TObject* po) override {
    TProbe::HandleEvent(sender, code, po);
    // Only status broadcasts are sampled, so Seen gets one pair per status shown.
    if (code != evStatusPush) return;
    // With no driver or no host form, crNone fills the second slot, as the floppy case expects.
    vcl::TCustomForm* host = TheInstall ? TheInstall->HostForm : nullptr;
    Seen.push_back({vcl::Screen->Cursor(), host ? host->Cursor() : vcl::crNone});
  }
  std::vector<std::pair<vcl::TCursor, vcl::TCursor>> Seen;  // screen, host form
};
VCL_CLASS_IMPLEMENT(TCursorProbe);

// A helper whose work after a reboot is logged, with whether the program's RunOnce
// value was there while it ran; it raises while Fail is set, as a run cut short.
class TRebootProbe : public tests::TProbe {
  VCL_CLASS(TRebootProbe, tests::TProbe)
public:
  void AfterReboot() override {
    // The empty default means ":held" is logged only when the registered value equals the exact
    // command line this driver would register.
    const AnsiString held = support::RegReadString(support::hkLocalMachine, kRunOnceKey, "TamberlyUnfinished", "");
    Done->push_back(Name() + (held == TheInstall->AfterRebootCommandLine() ? ":held" : ":not held"));
    // The entry is pushed before the throw, so a run cut short still shows the work it attempted.
    if (Fail) throw rtl::Exception("cut short");
  }
  bool Fail = false;
  std::vector<std::string>* Done = nullptr;  // the work after the reboot, in order
};
VCL_CLASS_IMPLEMENT(TRebootProbe);

AnsiString Read(const AnsiString& key, const AnsiString& name) {
  return support::RegReadString(hkLocalMachine, key, name, "<none>");
}

bool Has(const std::vector<std::string>& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

class InstallTest : public tests::EngineTest {
protected:
  void TearDown() override {
    // A test may install a handler that captures its own locals. Clearing it keeps a later test's
    // exception from calling into a finished test's stack.
    vcl::Application->OnException = nullptr;
    InstallRecordKey = "";  // process-wide: the next test starts without a record
    tests::EngineTest::TearDown();
  }
  // A driver whose run finds its files beside the program (-s).
  TCustomInstall* RunnableDriver(const std::string& arguments = "\"-sC:\\Setup\"") {
    // ParseCommandLine reads the command line set here, so the two must come in this order.
    tests::SetCommandLine(arguments);
    TCustomInstall* driver = Driver("Product");
    driver->ParseCommandLine();
    // A run reads its files from SourceDir, not from the switch value, so the -s value is copied
    // across by hand.
    driver->SourceDir = driver->SwitchValues[swSourceDir];
    return driver;
  }
  // The run as the activation handler starts it: an exception reaches the driver's
  // exception handler through the application's dispatcher.
  void Run(TCustomInstall* driver) {
    // Process is not called directly: its exception must travel through Application->OnException,
    // which the driver has taken over, just as when the form's activation starts the run.
    vcl::Application->Dispatch([driver] { driver->Process(); });
  }
  TRaisingProbe* Page(TCustomInstall* driver, int raiseOn, bool userAbort = true) {
    // Form owns the page, so the fixture frees it even when a test does not.
    TRaisingProbe* page = TRaisingProbe::Create(Form);
    page->SetName("Page");
    page->Rank = rtDialog;
    page->Log = &Log;
    page->RaiseOn = raiseOn;
    page->UserAbort = userAbort;
    // Joining the driver's container is what makes the page hear the run's broadcasts.
    page->SetContainer(driver);
    return page;
  }
};

// Rows show that switches are case-blind (-B), that a later -s replaces an earlier one ("-sA -sB"
// gives "B"), and that *TODISK and *E are the star forms. A slash switch, a bare word, a lone dash
// and the unknown -t are rejected.
TEST_F(InstallTest, CommandLineTable) {
  struct Case {
    std::string arguments;
    TInstallSwitches switches;
    std::string sourceValue;  // the -s value
    bool invalid;
  };
  const Case cases[] = {
      {"-b", {swBuild}, "", false},
      {"-B -r", {swBuild, swAfterReboot}, "", false},
      {"\"-sC:\\My Build\" -d", {swSourceDir, swDebug}, "C:\\My Build", false},
      {"-s", {swSourceDir}, "", false},
      {"-sA -sB", {swSourceDir}, "B", false},
      {"*TODISK -c", {swCleanup}, "", false},
      {"*E", {swSelfExtractor}, "", false},
      {"-t", {}, "", true},
      {"x", {}, "", true},
      {"-", {}, "", true},
      {"/b", {}, "", true},
  };
  // One driver reparses every row, so each row expects only its own switches and nothing left from
  // the row before.
  TCustomInstall* driver = Driver();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    tests::SetCommandLine(c.arguments);
    if (c.invalid) {
      try {
        driver->ParseCommandLine();
        // Reached only when a rejected argument parsed without raising.
        ADD_FAILURE();
      } catch (const translator::IException& e) {
        EXPECT_NE(e.Message().find("Invalid parameter <"), std::string::npos);
      }
      continue;
    }
    driver->ParseCommandLine();
    EXPECT_EQ(driver->Switches, c.switches);
    EXPECT_EQ(driver->SwitchValues[swSourceDir], c.sourceValue);
  }
}

TEST_F(InstallTest, LoadedChecksTheDebugDirectoryAndChoosesTheInstallType) {
  struct Case {
    TInstallTypeSet offered;
    TInstallType chosen;
  };
  // Each offered set maps to a chosen type: {Compact, Full} picks Compact, {Custom} alone falls
  // back to Full, and {Default, Compact} picks Default.
  const Case cases[] = {{{itCompact, itFull}, itCompact}, {{itCustom}, itFull}, {{itDefault, itCompact}, itDefault},
                        {{itFull}, itFull}};
  for (const Case& c : cases) {
    TCustomInstall* driver = Driver();
    TInstallDirectory* dir = TInstallDirectory::Create(Form);
    dir->SetContainer(driver);
    driver->SetInstallTypes(c.offered);
    // The loading state is set first, so Loaded behaves as after the form reader streamed the
    // driver in.
    driver->IncludeState(vcl::csLoading);
    driver->Loaded();
    EXPECT_EQ(driver->CurrentInstallType, c.chosen);
    // The chosen type is pushed down to the directory helper as well as kept on the driver.
    EXPECT_EQ(dir->CurrentInstallType, c.chosen);
    vcl::Free(driver);
  }
  // Debug mode needs a real source directory: a missing -s, an empty one and one of spaces all
  // make Loaded raise IEInstall.
  for (const char* args : {"-d", "-d -s", "-d \"-s  \""}) {
    tests::SetCommandLine(args);
    TCustomInstall* driver = Driver();
    driver->IncludeState(vcl::csLoading);
    EXPECT_THROW(driver->Loaded(), IEInstall) << args;
    vcl::Free(driver);
  }
}

TEST_F(InstallTest, ModeDispatch) {
  // Build mode and the floppy transfer show their failure and end the program; a
  // missing BUILD.INF names the directory it was looked for in.
  struct Case {
    const char* args;
    const char* message;
    bool namesDirectory;
  } modes[] = {
      {"-b", "Need to have a BUILD.INF file in this directory with the first line specifying the build directory",
       true},
      {"-f",
       "Sorry... You can only transfer this installation to floppies through the self-extracting file. "
       "Usage example: setup.exe *TODISK",
       false},
  };
  for (const Case& c : modes) {
    // The log is deleted so that its first line is this row's message and not one left by a
    // previous row.
    std::filesystem::remove(Machine.Root() + "/messages.log");
    tests::SetCommandLine(c.args);
    TCustomInstall* driver = Driver();
    driver->IncludeState(vcl::csLoading);
    EXPECT_NO_THROW(driver->Loaded()) << c.args;
    std::ifstream log(Machine.Root() + "/messages.log");
    std::string line;
    std::getline(log, line);
    // Each messages.log line is the message, a tab, and the button that answered it. Only the -b
    // message ends with ": " and the program directory.
    EXPECT_EQ(line, std::string(c.message) + (c.namesDirectory ? ": " + driver->ProgramDirectory() : "") + "\tOK")
        << c.args;
    vcl::Free(driver);
  }
  // Otherwise the host form's activation starts the run, once.
  tests::SetCommandLine("");
  int ownActivations = 0;
  Form->OnActivate = [&](vcl::TObject*) { ++ownActivations; };
  Form->SetBounds(0, 0, 400, 300);
  TCustomInstall* driver = Driver();
  driver->SetHideMainForm(true);
  EXPECT_FALSE(driver->AutoMaximizeWindow());
  driver->RunAutomatic = false;
  driver->IncludeState(vcl::csLoading);
  driver->Loaded();
  EXPECT_EQ(driver->HostForm, Form);
  // Hiding the main form moves it off screen by twice its size: a 400 by 300 form at 0,0 ends up
  // at -800, -600.
  EXPECT_EQ(Form->Left(), -800);
  EXPECT_EQ(Form->Top(), -600);
  Form->OnActivate(Form);
  Form->OnActivate(Form);
  // Across the two activations the form's own handler ran once and the run was started.
  EXPECT_EQ(ownActivations, 1);
  EXPECT_TRUE(driver->Activated);
  vcl::Free(driver);
  // After the driver is freed, activation reaches the form's handler directly and the count goes
  // to 2.
  Form->OnActivate(Form);  // the form has its own handler back
  EXPECT_EQ(ownActivations, 2);
}

TEST_F(InstallTest, DataModuleOwnsADefinition) {
  // The module has no form, so the driver must load with no host form and still register its
  // helpers and path specifiers under the module.
  vcl::TDataModule* module = vcl::TDataModule::CreateNew<vcl::TDataModule>(nullptr);
  const char* text =
      "object Module: TDataModule\n"
      "  object Install1: TInstall\n"
      "    RunAutomatic = False\n"
      "    Information.ProductName = 'Data Product'\n"
      "  end\n"
      "  object Group: TInstallGroup\n"
      "    Container = Install1\n"
      "  end\n"
      "end\n";
  ReadText(text, module);
  ASSERT_NE(TheInstall, nullptr);
  EXPECT_EQ(TheInstall->Owner(), module);
  EXPECT_EQ(TheInstall->HostForm, nullptr);
  // "Container = Install1" in the text is resolved by name during reading, which puts the group
  // among the driver's helpers.
  EXPECT_EQ(tests::HelperNames(TheInstall), std::vector<std::string>{"Group"});
  EXPECT_NE(module->FindComponent("psProgramFiles"), nullptr);
  vcl::Free(module);
  // Freeing the owner frees the driver, and the driver clears the global TheInstall on its way
  // out.
  EXPECT_EQ(TheInstall, nullptr);
}

// A form class whose published methods a definition's events name.
class TEventsForm : public vcl::TForm {
  // The reader can bind an event only to a published method whose signature matches the event's
  // type, so each method here mirrors one event of TInstallGroup.
  VCL_CLASS(TEventsForm, vcl::TForm)
  VCL_PUBLISHED_METHODS(TEventsForm)
public:
  void Objects(TInstallContainer*, bool) {}
  void Container(TInstallContainer*) {}
  void Disk(TCustomInstallFile*, int, AnsiString&) {}
  void File(TCustomInstallFile*) {}
  void Status(TCustomInstallFile*, int, int) {}
};
VCL_METHODS_IMPLEMENT(TEventsForm, vcl::Method<&TEventsForm::Objects>("Objects"),
                      vcl::Method<&TEventsForm::Container>("Container"), vcl::Method<&TEventsForm::Disk>("Disk"),
                      vcl::Method<&TEventsForm::File>("File"), vcl::Method<&TEventsForm::Status>("Status"));
VCL_CLASS_IMPLEMENT(TEventsForm);

// All five event properties are stored in one definition. The check proves each name was bound,
// not just read and dropped.
TEST_F(InstallTest, AGroupStoringEachOfItsEventsLoads) {
  TEventsForm* form = vcl::TCustomForm::CreateNew<TEventsForm>(nullptr);
  const char* text =
      "object F: TEventsForm\n"
      "  object Group: TInstallGroup\n"
      "    OnAfterInstallObjects = Objects\n"
      "    OnBeforeInstallObjects = Container\n"
      "    OnNewDisk = Disk\n"
      "    OnReplacing = File\n"
      "    OnStatus = Status\n"
      "  end\n"
      "end\n";
  ReadText(text, form);
  auto* group = form->FindComponent("Group")->As<TInstallGroup>();
  EXPECT_TRUE(group->OnAfterInstallObjects && group->OnBeforeInstallObjects && group->OnNewDisk &&
              group->OnReplacing && group->OnStatus);
  vcl::Free(form);
}

TEST_F(InstallTest, AStoredStateIsOnlyStoredWhileLoading) {
  Driver();
  // The definition stores State = ifsCopying. Reading that property while loading must only set
  // it, not start the copy that the same state triggers at run time.
  const char* text =
      "object F: TForm\n"
      "  object Font1: TInstallFont\n"
      "    FileName = 'a.ttf'\n"
      "    IncludeFromDir = 'C:\\src'\n"
      "    DestDir = 'C:\\dest'\n"
      "    State = ifsCopying\n"
      "    Order = -1\n"
      "  end\n"
      "end\n";
  vcl::ForceDirectories("C:\\src");
  // The source file is real, so a missing destination can only mean loading did not copy it.
  std::ofstream(Machine.Host("C:\\src") + "/a.ttf") << "font";
  vcl::TForm* form = vcl::TCustomForm::CreateNew<vcl::TForm>(nullptr);
  ReadText(text, form);
  EXPECT_FALSE(vcl::FileExists("C:\\dest\\a.ttf")) << "loading copied the file";
  vcl::Free(form);
}

TEST_F(InstallTest, TheExceptionHandlerIsGivenBackWhenTheDriverGoes) {
  int previous = 0;
  // This handler stands for whatever handler the application had before the driver was made.
  vcl::Application->OnException = [&](vcl::TObject*, rtl::Exception&) { ++previous; };
  TCustomInstall* driver = Driver();
  vcl::Application->Dispatch([] { throw rtl::Exception("while the driver lives"); });
  // While the driver lives, its own handler takes the exception and the earlier one is not called.
  EXPECT_EQ(previous, 0);
  vcl::Free(driver);
  vcl::Application->Dispatch([] { throw rtl::Exception("after it"); });
  // Freeing the driver restores the earlier handler, which now counts the second exception.
  EXPECT_EQ(previous, 1);
}

// The four endings, one row each.
TEST_F(InstallTest, EndingsTable) {
  enum Ending { kGood, kReboot, kCancelOnFirstPage, kOtherException };
  struct Case {
    Ending ending;
    bool recordKept;
    bool runOnce;
    const char* finalPage;  // broadcast heard last by the page
  };
  // Per ending: a good run deletes its record; a reboot keeps it and registers RunOnce; a cancel
  // deletes it; any other failure keeps it.
  const Case cases[] = {{kGood, false, false, "Page:-979"},
                        {kReboot, true, true, "Page:-987"},
                        {kCancelOnFirstPage, false, false, "Page:-978"},
                        {kOtherException, true, false, "Page:-978"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending);
    Log.clear();
    TCustomInstall* driver = RunnableDriver();
    // The cancel row raises EAIUserAbort at evBeforeInstall. The other-exception row raises a
    // plain exception at evAfterInitialized. The good and reboot rows never raise.
    TRaisingProbe* page = Page(driver, c.ending == kCancelOnFirstPage  ? evBeforeInstall
                                       : c.ending == kOtherException ? evAfterInitialized
                                                                     : 0,
                               c.ending == kCancelOnFirstPage);
    driver->Reboot = c.ending == kReboot;
    Run(driver);
    AnsiString record = InstallRecordKey;
    // Every row's run got far enough to name a record, even the cancelled one.
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(KeyExists(record), c.recordKept);
    EXPECT_EQ(Read(kRunOnceKey, "TamberlyUnfinished") != "<none>", c.runOnce);
    EXPECT_EQ(Log.back(), c.finalPage);
    EXPECT_EQ(driver->Installing, c.ending == kReboot) << "the program ends; the run after the reboot finishes";
    // The check relies on the enum's order, in which both failure endings come after
    // kCancelOnFirstPage.
    EXPECT_EQ(driver->Aborted, c.ending >= kCancelOnFirstPage);
    EXPECT_EQ(win::RebootRequested(), c.ending == kReboot);
    // The registry is wiped between rows, so the next row finds no record or RunOnce value from
    // this one.
    support::RegDeleteKeyTree(hkLocalMachine, kRunOnceKey);
    support::RegDeleteKeyTree(hkLocalMachine, "\\Software\\Tamberly");
    vcl::Free(page);
    vcl::Free(driver);
    std::ostringstream ignored;
    // The test machine is booted so the next row starts without this row's reboot request; the
    // boot's output is not checked.
    win::BootMachine(ignored);
  }
}

// The reboot ending: the request made, given up by OnBeforeReboot, or refused by the
// machine, with the message or OnFailedReboot in its place. The run after the reboot
// stays registered in every row.
TEST_F(InstallTest, RebootEndingTable) {
  enum Handler { kNone, kClearsContinue, kFailedReboot };
  struct Case {
    const char* name;
    std::vector<tests::MachineSetting> settings;
    Handler handler;
    bool requested;
    std::string messages;
  } cases[] = {
      {"no handler", {}, kNone, true, ""},
      {"OnBeforeReboot clears Continue", {}, kClearsContinue, false, ""},
      {"ExitWindowsEx fails",
       {{"Faults", "ExitWindowsEx", "1"}},
       kNone,
       false,
       "Could not reboot windows. Please manually reboot windows.\tOK\n"},
      {"ExitWindowsEx fails with OnFailedReboot", {{"Faults", "ExitWindowsEx", "1"}}, kFailedReboot, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own test machine; the ExitWindowsEx fault makes the reboot request fail
    // there.
    tests::TempMachine machine{"nt4", c.settings};
    TCustomInstall* driver = RunnableDriver();
    driver->Reboot = true;
    int asked = 0, failed = 0;
    driver->OnBeforeReboot = [&](TCustomInstall*, bool& goOn) {
      ++asked;
      // OnBeforeReboot is always asked with Continue already true, so a handler only ever clears
      // it.
      EXPECT_TRUE(goOn);
      if (c.handler == kClearsContinue) goOn = false;
    };
    if (c.handler == kFailedReboot) driver->OnFailedReboot = [&](vcl::TObject*) { ++failed; };
    Run(driver);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(failed, c.handler == kFailedReboot ? 1 : 0);
    EXPECT_EQ(win::RebootRequested(), c.requested);
    // The failure message is shown only when no OnFailedReboot handler takes its place.
    EXPECT_EQ(tests::HostText(machine.Root() + "/messages.log"), c.messages);
    EXPECT_NE(Read(kRunOnceKey, "TamberlyUnfinished"), "<none>");
    EXPECT_TRUE(KeyExists(InstallRecordKey)) << "the run after the reboot finishes it";
    vcl::Free(driver);
    // The key named a record on the row's machine, which is gone, so TearDown must not find it.
    InstallRecordKey.clear();  // the record went with the row's machine
  }
}

// The good ending's events: the cleanup given up, one file kept from starting, the
// other started, the program kept running; each event asked once, in the ending's order.
TEST_F(InstallTest, TheGoodEndingAsksItsEventsBeforeItsSteps) {
  TCustomInstall* driver = RunnableDriver("\"-sC:\\Setup\" -c");
  for (const char* name : {"kept.sh", "started.sh"}) {
    // Each script exits 0, so starting it cannot fail the run.
    tests::Put(std::string("C:\\Prod\\") + name, "#!/bin/sh\nexit 0\n");
    ::chmod(Machine.Host(std::string("C:\\Prod\\") + name).c_str(), 0755);
    TCustomInstallFile* file = TCustomInstallFile::CreateInContainer(
        TInstallFile::StaticClass(), Form, std::string("C:\\Prod\\") + name, nullptr);
    // With no destination type, SetDestDir is taken as a literal path.
    file->SetDestDirType(nullptr);
    file->SetDestDir("C:\\Prod");
    file->SetDestName(name);
    file->RunAfterInstall = true;
  }
  std::vector<std::string> asked;
  driver->OnBeforeCleanup = [&](TCustomInstall*, bool& goOn) {
    asked.push_back("cleanup");
    // Giving up the cleanup must leave CleanupBatchPending false, even though -c asked for it.
    goOn = false;
  };
  driver->OnBeforeShutdown = [&](TCustomInstall*, bool& quitOut) {
    asked.push_back("shutdown");
    // Clearing quitOut keeps the application from being terminated at the end of the good ending.
    quitOut = false;
  };
  driver->OnBeforeRunFile = [&](TCustomInstall*, TCustomInstallFile* file, bool& defaultAction) {
    asked.push_back("run " + file->DestName());
    EXPECT_TRUE(defaultAction);
    // The handler is asked for both files, but only the one it leaves at the default is started.
    if (file->DestName() == "kept.sh") defaultAction = false;
  };
  // Terminated cannot be reset within one process, so the check below is made only when no earlier
  // test ended the application.
  const bool endedBefore = vcl::Application->Terminated();  // by a test before, in one process
  Run(driver);
  EXPECT_EQ(asked, (std::vector<std::string>{"cleanup", "shutdown", "run kept.sh", "run started.sh"}));
  EXPECT_FALSE(driver->CleanupBatchPending);
  if (!endedBefore) {
    EXPECT_FALSE(vcl::Application->Terminated()) << "OnBeforeShutdown kept the program running";
  }
  std::istringstream starts(tests::HostText(Machine.Root() + "/start.log"));
  std::vector<std::string> started;
  // The command is the text after the last tab of each start.log line; only started.sh appears,
  // quoted.
  for (std::string line; std::getline(starts, line);) started.push_back(line.substr(line.rfind('\t') + 1));
  EXPECT_EQ(started, (std::vector<std::string>{"\"C:\\Prod\\started.sh\""}));
}

TEST_F(InstallTest, AFinalPageClosedByItsCloseBoxDoesNotCancelACompleteInstallation) {
  TCustomInstall* driver = RunnableDriver("\"-sC:\\Setup\" -c");
  // The page raises EAIUserAbort at evAfterGoodInstall, as a close box on the last page would. The
  // run is already complete, so it must still end as a good run.
  Page(driver, evAfterGoodInstall);
  Run(driver);
  EXPECT_FALSE(Has(Log, "Page:-994")) << "the bad ending ran";
  EXPECT_FALSE(KeyExists(InstallRecordKey));
  // The good ending went through: record deleted, cleanup batch pending, not installing and not
  // aborted.
  EXPECT_TRUE(driver->CleanupBatchPending);
  EXPECT_FALSE(driver->Installing);
  EXPECT_FALSE(driver->Aborted);
  driver->CleanupBatchPending = false;  // the batch would erase this test program
  vcl::DeleteFile(driver->CleanupBatchFile);
}

TEST_F(InstallTest, ACancelledRunRemovesTheDestinationFoldersItMadeAndLeftEmpty) {
  // The true row cancels (EAIUserAbort); the false row fails with a plain exception at the same
  // point.
  for (bool cancelled : {true, false}) {
    SCOPED_TRACE(cancelled);
    TCustomInstall* driver = RunnableDriver();
    driver->SetDestDirType(nullptr);
    driver->SetDestDir("C:\\Vendor\\Product\\Bin");
    // The copy has made the destination when the user cancels; the vendor folder
    // holds a file of its own.
    TRaisingProbe* page = Page(driver, evContainerInstall, cancelled);
    // The folders are made during evContainerInstall, so the driver sees them as made by this run.
    // The readme makes the vendor folder non-empty.
    page->BeforeRaising = [this] {
      vcl::ForceDirectories("C:\\Vendor\\Product\\Bin");
      std::ofstream(Machine.Host("C:\\Vendor") + "/readme.txt") << "kept";
    };
    Run(driver);
    EXPECT_TRUE(driver->Aborted);
    // A cancel removes Product and Bin, which it made and left empty. A failure keeps them. Vendor
    // stays either way because it holds a file.
    EXPECT_EQ(vcl::DirectoryExists("C:\\Vendor\\Product"), !cancelled) << "a failed run keeps what it made";
    EXPECT_TRUE(vcl::FileExists("C:\\Vendor\\readme.txt"));
    vcl::Free(page);
    vcl::Free(driver);
    std::filesystem::remove_all(Machine.Host("C:\\Vendor"));
  }
}

TEST_F(InstallTest, AProductNameThatCannotNameTheRecordIsRefusedBeforeTheRecordExists) {
  // Blank, backslash-holding and empty product names each must stop the run before any install
  // record is written.
  for (const char* name : {"   ", "Other\\Product", ""}) {
    TCustomInstall* driver = RunnableDriver();
    driver->Information()->ProductName = name;
    Page(driver, 0);
    Run(driver);
    EXPECT_TRUE(driver->Aborted) << name;
    EXPECT_FALSE(KeyExists(kInstallRecordsKey)) << name;
    // No "-980" entry in the page's log shows the wizard never started for that name.
    EXPECT_FALSE(Has(Log, "Page:-980")) << "the wizard ran for " << name;
    Log.clear();
    // The page is freed by name so the next row can create a new page named "Page" under the same
    // owner.
    vcl::Free(Form->FindComponent("Page"));
    vcl::Free(driver);
  }
}

TEST_F(InstallTest, TypedPassesInTheirOrderWithTheStatusOnlyForPassesThatFoundObjects) {
  TCustomInstall* driver = RunnableDriver();
  Page(driver, 0);
  for (int type : {rtRegistry, rtINIFiles, rtLink, rtLinkGroup, rtLastPass})
    Probe("T" + std::to_string(type), type, driver);
  Run(driver);
  std::vector<std::string> passes;
  // Only the pass installs and the status entries are kept, dropping every other broadcast from
  // the comparison.
  for (const std::string& entry : Log)
    if ((entry.starts_with("T") && entry.ends_with(":install")) || entry.starts_with("Page:-974") ||
        entry == "Page:-973")
      passes.push_back(entry);
  // The passes run in the driver's own order, not in the order the probes were created. The final
  // pass, T8700, runs with no status before it.
  EXPECT_EQ(passes, (std::vector<std::string>{"Page:-974=Reading file information...", "Page:-973",
                                              "Page:-974=Installing shell links...", "T7000:install", "Page:-973",
                                              "Page:-974=Installing shell links...", "T8000:install", "Page:-973",
                                              "Page:-974=Installing INI files...", "T4000:install", "Page:-973",
                                              "Page:-974=Installing registry keys...", "T8500:install", "Page:-973",
                                              "T8700:install"}));
}

TEST_F(InstallTest, InstallRecordTable) {
  TCustomInstall* driver = Driver();
  // Another program's record, and one missing its size, lie there already.
  const AnsiString other = AnsiString(kInstallRecordsKey) + "\\Install0";
  support::RegWriteString(hkLocalMachine, other, "Path", "C:\\other.exe");
  support::RegWriteInteger(hkLocalMachine, other, "Size", 1);
  const AnsiString broken = AnsiString(kInstallRecordsKey) + "\\Install1";
  support::RegWriteString(hkLocalMachine, broken, "Path", driver->ModuleFileName());
  EXPECT_EQ(driver->FindInstallRecord(false), "");
  AnsiString own = driver->FindInstallRecord(true);
  // Creating takes the next unused number, Install2, since 0 and 1 are taken.
  EXPECT_EQ(own, AnsiString(kInstallRecordsKey) + "\\Install2");
  EXPECT_EQ(driver->FindInstallRecord(false), own) << "found again by date and size";
  // A date off by 1e-7 days or more does not match.
  support::TvornRegistry* registry = support::TvornRegistry::Create();
  registry->SetRootKey(win::HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(registry->OpenKey(own, false));
  double created = registry->ReadFloat("CreationDate");
  // CreationDate is a float in days. A shift of 1e-7 is rejected and one of 0.5e-7 is accepted, so
  // the match tolerance lies between the two.
  registry->WriteFloat("CreationDate", created + 1e-7);
  registry->CloseKey();
  EXPECT_EQ(driver->FindInstallRecord(false), "");
  ASSERT_TRUE(registry->OpenKey(own, false));
  registry->WriteFloat("CreationDate", created + 0.5e-7);
  registry->CloseKey();
  registry->Free();
  EXPECT_EQ(driver->FindInstallRecord(false), own) << "within the tolerance";
  // The freed number is taken again.
  support::RegDeleteKeyTree(hkLocalMachine, other);
  support::RegDeleteKeyTree(hkLocalMachine, own);
  // With Install0 and Install2 deleted, creating takes the lowest free number, Install0, even
  // though Install1 still exists.
  EXPECT_EQ(driver->FindInstallRecord(true), other);
  // Removal deletes the downloaded copies and the parent keys left empty.
  InstallRecordKey = other;
  vcl::ForceDirectories("C:\\dl");
  std::ofstream(Machine.Host("C:\\dl") + "/net.1") << "x";
  // A LocalFile value under the record names a downloaded copy, which removal deletes from disk.
  support::RegWriteString(hkLocalMachine, other + "\\Dir1", "LocalFile", "C:\\dl\\net.1");
  support::RegWriteString(hkLocalMachine, "\\Software\\Tamberly\\Other", "x", "y");
  // Install1 is deleted first so that, once this record goes, the records key is empty and is
  // removed too.
  support::RegDeleteKeyTree(hkLocalMachine, broken);
  driver->RemoveInstallRecord();
  EXPECT_FALSE(vcl::FileExists("C:\\dl\\net.1"));
  EXPECT_FALSE(KeyExists(kInstallRecordsKey));
  // Removal stops climbing at the first parent key that still holds something, here the Other key.
  EXPECT_TRUE(KeyExists("\\Software\\Tamberly")) << "it holds another key";
}

TEST_F(InstallTest, UnfinishedEntriesAndTheSavedLanguage) {
  TCustomInstall* driver = Driver();
  // Unfinished entries are stored under the install record, so adding one before a record exists
  // raises IEInstall.
  EXPECT_THROW(driver->AddUnfinished("x", 0), IEInstall);
  InstallRecordKey = driver->FindInstallRecord(true);
  driver->AddUnfinished("C:\\odd;name\\move.bat", 1);
  driver->AddUnfinished("File1", 0);
  vcl::TStringList* list = vcl::TStringList::Create();
  driver->ReadUnfinished(list);
  // Each entry reads back as name, ";", number, in the order added. A ";" inside the name is kept
  // as written.
  EXPECT_EQ(list->Text(), "C:\\odd;name\\move.bat;1\r\nFile1;0\r\n");
  list->Free();
  EXPECT_EQ(driver->ReadSavedLanguage(), translator::vlUser) << "no translator";
  support::RegWriteInteger(hkLocalMachine, InstallRecordKey, "Language", 21);
  // 21 is outside the language range, so ReadSavedLanguage falls back to vlUser.
  EXPECT_EQ(driver->ReadSavedLanguage(), translator::vlUser) << "out of range";
  support::RegWriteInteger(hkLocalMachine, InstallRecordKey, "Language", translator::vlPolish);
  EXPECT_EQ(driver->ReadSavedLanguage(), translator::vlPolish);
  // A path holding ";" is an entry like any other: the run after the reboot ends
  // well, and never deletes the move batch itself.
  vcl::ForceDirectories("C:\\odd;name");
  std::ofstream(Machine.Host("C:\\odd;name") + "/move.bat") << "rem";
  // The after-reboot run finishes the entries, deletes the record and stops installing, but leaves
  // the move batch file on disk.
  driver->AfterReboot();
  EXPECT_TRUE(vcl::FileExists("C:\\odd;name\\move.bat"));
  EXPECT_FALSE(KeyExists(InstallRecordKey));
  EXPECT_FALSE(driver->Installing);
}

// The run after a reboot holds its RunOnce value again while it works (the boot
// deleted it before starting the run) and removes each entry once its work is done:
// a run cut short leaves what it had not done, and the next one finishes it and
// removes the value and the record.
TEST_F(InstallTest, TheRunAfterARebootRemovesEachEntryOnceDone) {
  TCustomInstall* driver = RunnableDriver("-r \"-sC:\\Setup\"");
  InstallRecordKey = driver->FindInstallRecord(true);
  std::vector<TRebootProbe*> probes;
  for (const char* name : {"A", "B", "C"}) {
    probes.push_back(TRebootProbe::Create(Form));
    probes.back()->SetName(name);
    probes.back()->Done = &Log;
    probes.back()->SetContainer(driver);
    // Each probe has a matching unfinished entry, so the after-reboot run works through A, B and C
    // in that order.
    driver->AddUnfinished(name, 0);
  }
  probes[1]->Fail = true;
  // B throws, so C is never reached. A's entry is removed because its work finished, and B's stays
  // because its work did not.
  EXPECT_THROW(driver->AfterReboot(), rtl::Exception);
  EXPECT_EQ(Log, (std::vector<std::string>{"A:held", "B:held"}));
  vcl::Owned<vcl::TStringList> left(vcl::TStringList::Create());
  driver->ReadUnfinished(left.get());
  EXPECT_EQ(left->Text(), "B;0\r\nC;0\r\n");
  // The run holds the RunOnce value only while it works; a failed run does not leave it behind to
  // be started again.
  EXPECT_EQ(Read(kRunOnceKey, "TamberlyUnfinished"), "<none>") << "a failure is not started again";

  probes[1]->Fail = false;
  Log.clear();
  driver->AfterReboot();
  // The second run starts with B, the first entry left, and finishes. The RunOnce value and the
  // whole records key are then gone.
  EXPECT_EQ(Log, (std::vector<std::string>{"B:held", "C:held"}));
  EXPECT_EQ(Read(kRunOnceKey, "TamberlyUnfinished"), "<none>");
  EXPECT_FALSE(KeyExists(kInstallRecordsKey));
}

TEST_F(InstallTest, AfterRebootCommandLines) {
  AnsiString exe = vcl::ParamStr(0);
  struct Case {
    std::string arguments;
    std::string expected;
  };
  // The built line is the quoted program path, -r, the -e value, the -s value, then -c. An -e
  // value always comes before -s, whatever order the arguments were given in.
  const Case cases[] = {
      {"\"-sC:\\My Setup\"", "\"" + exe + "\" -r \"-sC:\\My Setup\""},
      {"\"-sC:\\My Setup\" -c", "\"" + exe + "\" -r \"-sC:\\My Setup\" -c"},
      {"\"-sC:\\My Setup\" \"-eSetup File.exe\" -c",
       "\"" + exe + "\" -r \"-eSetup File.exe\" \"-sC:\\My Setup\" -c"},
  };
  TCustomInstall* driver = Driver();
  for (const Case& c : cases) {
    tests::SetCommandLine(c.arguments);
    driver->ParseCommandLine();
    driver->SourceDir = driver->SwitchValues[swSourceDir];
    EXPECT_EQ(driver->AfterRebootCommandLine(), c.expected);
  }
  // With the plain name taken by another value, registration falls back to the name with "1"
  // appended.
  support::AddRunOnce("TamberlyUnfinished", "taken", true);
  driver->RegisterRunOnce();
  EXPECT_EQ(Read(kRunOnceKey, "TamberlyUnfinished1"), cases[2].expected);
}

TEST_F(InstallTest, ASetupFileIsReadOnlyThroughAnExtractionInfoWithItsSignature) {
  // The 56-byte trailer sits after 8 bytes of loader. The signature makes it readable, and the
  // offsets at bytes 16, 20 and 24 follow it.
  std::string trailer = std::string(1, '\x0E') + "SELFEXTRACTING";
  trailer.append(56 - trailer.size(), '\0');
  trailer[16] = 8;   // setup.1 from 8 ...
  trailer[20] = 19;  // ... to 19
  trailer[24] = 20;  // files.1 from 20
  struct Case {
    std::string bytes;
    bool readable;
  } cases[] = {
      {"12345678" + trailer, true},
      {"12345678" + std::string(56, '\x14'), false},                      // offsets but no signature
      {"12345678" + trailer.substr(0, 5) + "x" + trailer.substr(6), false},  // a wrong signature
      {trailer.substr(1), false},                                          // shorter than a trailer
  };
  TCustomInstall* driver = Driver();
  for (const Case& c : cases) {
    std::ofstream(Machine.Host("C:\\setup.exe"), std::ios::binary | std::ios::trunc) << c.bytes;
    if (c.readable) {
      EXPECT_EQ(driver->ReadExtractionInfo("C:\\setup.exe").Files1Start, 20);
      continue;
    }
    try {
      driver->ReadExtractionInfo("C:\\setup.exe");
      ADD_FAILURE() << c.bytes.size();
    } catch (const IEInstall& e) {
      EXPECT_EQ(e.Message(),
                "Could not read the extraction info from the archive file C:\\setup.exe when trying to find the "
                "correct offset into the self extracting file");
    }
  }
  // A missing file raises the same IEInstall type as a malformed one.
  EXPECT_THROW(driver->ReadExtractionInfo("C:\\missing.exe"), IEInstall);
  vcl::Free(driver);
}

TEST_F(InstallTest, TheHourglassShowsWhileTheArchiveInfoIsReadAndWhileFloppiesAreWritten) {
  using Cursors = std::vector<std::pair<vcl::TCursor, vcl::TCursor>>;
  // On the host form while the archive information is read, and the form's own cursor after.
  TCustomInstall* driver = RunnableDriver("\"-sC:\\Setup\" -esetup.exe");
  driver->HostForm = Form;
  Form->SetCursor(vcl::crCross);
  vcl::Screen->SetCursor(vcl::crDefault);
  TCursorProbe* probe = TCursorProbe::Create(Form);
  probe->Rank = rtDialog;
  probe->SetContainer(driver);
  driver->ReadArchiveInfo();
  // While the archive information is read, the hourglass goes on the host form, not the screen.
  EXPECT_EQ(probe->Seen, (Cursors{{vcl::crDefault, vcl::crHourGlass}}));
  // The form's own cursor, crCross, is put back afterwards.
  EXPECT_EQ(Form->Cursor(), vcl::crCross);

  // On the screen while a self-extracting setup file is written to floppies, the default after.
  std::string trailer = std::string(1, '\x0E') + "SELFEXTRACTING";
  trailer.append(56 - trailer.size(), '\0');
  trailer[16] = 8;
  trailer[20] = 19;
  ASSERT_TRUE(vcl::ForceDirectories("C:\\Setup"));
  ASSERT_TRUE(vcl::ForceDirectories("C:\\Floppy"));
  std::ofstream(Machine.Host("C:\\Setup\\setup.exe"), std::ios::binary) << "12345678" + trailer;
  probe->Seen.clear();
  // With no host form the hourglass moves to the screen. The screen gets crDefault afterwards, not
  // the crCross it had before.
  driver->HostForm = nullptr;
  vcl::Screen->SetCursor(vcl::crCross);
  driver->TransferToFloppies("C:\\Floppy");
  EXPECT_EQ(probe->Seen, (Cursors{{vcl::crHourGlass, vcl::crNone}}));
  EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault);
  // setup.1 is cut from the bytes 8 to 19 named in the trailer.
  EXPECT_TRUE(vcl::FileExists("C:\\Floppy\\setup.1"));
  vcl::Free(probe);
  vcl::Free(driver);
}

TEST_F(InstallTest, ASetupFileWithoutAMainArchiveIsNoArchiveAtOffsetZero) {
  std::string trailer = std::string(1, '\x0E') + "SELFEXTRACTING";
  trailer.append(56 - trailer.size(), '\0');
  trailer[16] = 8;
  trailer[20] = 19;
  TCustomInstall* driver = RunnableDriver("\"-sC:\\Setup\" -esetup.exe");
  TCustomInstallFile* file = TCustomInstallFile::Create(Form);
  file->SetName("Readme");
  file->SetFileName("readme.txt");
  file->SetContainer(driver);
  // With -e set, the file's archive is the self-extracting setup.exe in the source directory.
  ASSERT_EQ(file->GetFullArchiveFile(), "C:\\Setup\\setup.exe");
  ASSERT_TRUE(vcl::ForceDirectories("C:\\Setup"));
  std::ofstream(Machine.Host("C:\\Setup\\setup.exe"), std::ios::binary) << "12345678" + trailer;
  // Byte 24 of the trailer is zero, so the file holds no main archive. A file still included there
  // makes UseExtractionOffset raise an error naming that file.
  try {
    driver->UseExtractionOffset();
    ADD_FAILURE() << "a file would be read from the loader";
  } catch (const IEInstall& e) {
    EXPECT_EQ(e.Message(), "The self-extracting file C:\\Setup\\setup.exe holds no main archive, so Readme cannot be "
                           "installed");
  }
  // With nothing included from the main archive, its absence is no longer an error.
  file->Include = false;  // nothing reads the main archive
  EXPECT_NO_THROW(driver->UseExtractionOffset());
  trailer[24] = 20;
  std::ofstream(Machine.Host("C:\\Setup\\setup.exe"), std::ios::binary | std::ios::trunc) << "12345678" + trailer;
  file->Include = true;
  driver->UseExtractionOffset();
  // The files.1 start from the trailer becomes the shared compressor's offset. It is reset to 0 so
  // later tests read archives from the start.
  EXPECT_EQ(SharedCompressor->Offset, 20);
  SharedCompressor->Offset = 0;
  vcl::Free(file);
  vcl::Free(driver);
}

TEST_F(InstallTest, BuildModeStopsWithTheMessageOfWhatIsMissing) {
  ASSERT_TRUE(vcl::ForceDirectories("C:\\Dev"));
  std::ofstream(Machine.Host("C:\\Dev") + "/setup.exe") << "program";
  struct Case {
    const char* exe;
    bool loadingProgram;
    const char* message;
  } cases[] = {
      {"C:\\Dev\\setup.exe", false,
       "Cannot build a stand alone executable if the UseLoadingProgram property of the TInstall is set to False"},
      {"  ", true, "Cannot create setup file. Executable is blank"},
      {"C:\\Dev\\none.exe", true, "TInstall: Cannot find the executable file C:\\Dev\\none.exe"},
      // This machine has no toolkit.
      {"C:\\Dev\\setup.exe", true,
       "The HKEY_LOCAL_MACHINE | \\Software\\DANV\\Q32W70 key in the registry is either missing or points to an "
       "invalid Tamberly directory"},
  };
  TCustomInstall* driver = Driver();
  for (const Case& c : cases) {
    driver->SetUseLoadingProgram(c.loadingProgram);
    try {
      driver->Build(c.exe, "C:\\Out", true);
      ADD_FAILURE() << c.message;
    } catch (const IEInstall& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // No row gets as far as writing the output setup.exe.
    EXPECT_FALSE(vcl::FileExists("C:\\Out\\setup.exe")) << c.message;
    // Only the first row is checked for the output folder; it stops before the folder is created.
    if (!c.loadingProgram) {
      EXPECT_FALSE(vcl::DirectoryExists("C:\\Out")) << "nothing is written";
    }
  }
  vcl::Free(driver);
}

TEST_F(InstallTest, AFailedBuildGivesTheDriverItsArchiveBackAndLeavesTheBuildDirectoryAsItWas) {
  // A toolkit on this machine: the marker, a loader and the search path naming its folder.
  ASSERT_TRUE(vcl::ForceDirectories("C:\\Kit") && vcl::ForceDirectories("C:\\Dev"));
  std::ofstream(Machine.Host("C:\\Kit") + "/Q32W70.TXT") << "";
  std::ofstream(Machine.Host("C:\\Kit") + "/TamberlyLoadProgram.exe") << "loader";
  std::ofstream(Machine.Host("C:\\Dev") + "/setup.exe") << "program";
  support::RegWriteString(support::hkCurrentUser, kEnvironmentLibraryKey, "Search Path", "C:\\Kit");
  TCustomInstall* driver = Driver();
  TCustomInstallFile* file = TCustomInstallFile::Create(Form);
  file->SetName("Missing");
  file->SetFileName("missing.txt");
  // The included file's source folder does not exist, so the build fails while taking in files,
  // with IECustomInstallFile.
  file->SetIncludeFromDir("C:\\Nowhere");
  file->SetContainer(driver);
  TCustomPathSpecifier* type = driver->ArchiveFileType();
  const AnsiString archive = driver->ArchiveFile();
  ASSERT_TRUE(vcl::ForceDirectories("C:\\Out"));
  std::ofstream(Machine.Host("C:\\Out") + "/setup.exe") << "an earlier build";
  EXPECT_THROW(driver->Build("C:\\Dev\\setup.exe", "C:\\Out", true), IECustomInstallFile);
  // During the build the driver points its archive elsewhere, and the failure must restore both
  // the type and the file.
  EXPECT_EQ(driver->ArchiveFileType(), type);
  EXPECT_EQ(driver->ArchiveFile(), archive);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(Machine.Host("C:\\Out")))
    left.push_back(entry.path().filename().string());
  // The failed build leaves no extra files in C:\Out and does not overwrite the earlier setup.exe.
  EXPECT_EQ(left, std::vector<std::string>{"setup.exe"});
  EXPECT_EQ(tests::HostText(Machine.Host("C:\\Out\\setup.exe")), "an earlier build");
  vcl::Free(file);
  vcl::Free(driver);
}

}  // namespace
