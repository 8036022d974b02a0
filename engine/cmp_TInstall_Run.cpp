// The install run and its four endings: the walk of the install objects, the typed
// passes, the exception handler, the cleanup of the temporary copy.
#include "engine/cmp_TInstall.h"

#include "archive/routines_ArchiveFiles.h"
#include "engine/cmp_TInstallFile.h"
#include "engine/routines_InstallState.h"
#include "engine/routines_UninstallRecord.h"
#include "rtl/datetime.h"
#include "rtl/strings.h"
#include "support/exceptions_Tamberly.h"
#include "support/routines_API.h"
#include "support/routines_Registry.h"
#include "support/routines_Strings.h"
#include "vcl/application.h"
#include "vcl/dialogs.h"
#include "vcl/file_stream.h"
#include "vcl/owned.h"
#include "vcl/sysutils_files.h"
#include "win/handles.h"
#include "win/last_error.h"
#include "win/processes.h"
#include "win/restart.h"
#include "win/script.h"

namespace engine {

namespace {

struct TypedPass {
  int type;
  const char* status;
};

// The typed passes of the run, in the order they are made.
const TypedPass kTypedPasses[] = {{rtODBCDrivers, "Installing ODBC drivers..."},
                                  {rtODBCSources, "Installing ODBC sources..."},
                                  {rtBDEAliases, "Installing Borland Database Engine aliases..."},
                                  {rtLinkGroup, "Installing shell links..."},
                                  {rtLink, "Installing shell links..."},
                                  {rtINIFiles, "Installing INI files..."},
                                  {rtRegistry, "Installing registry keys..."},
                                  {rtLastPass, ""}};

bool ValidProductName(const AnsiString& name) {
  return !rtl::Trim(name).empty() && name.find('\\') == AnsiString::npos;
}

}  // namespace

void TCustomInstall::Process() {
  const support::KeptRegistryReads keptReads;
  Aborted = false;
  InstallStartTime = rtl::Now();
  RaiseActiveXErrors = false;
  if (FailedActiveX) FailedActiveX->Clear();
  UnfinishedCount = 0;
  CleanupBatchPending = false;
  archive::NetDownloadAborted = false;
  Installing = true;
  if (useLoadingProgram_ && !Switches.Contains(swSourceDir))
    throw IEInstall::Create(
        "The path of the loading program was not passed correctly. If you are running your install project in the "
        "IDE, then you need to add two command line parameters. In Run | Parameters | \"Run Parameters\", type in: "
        "-d \"-sBUILDPATH\" where BUILDPATH is the path into which you built the distributables. Example: -d "
        "\"-sC:\\My Build\".");
  // The product name names the uninstall record key: a blank one, or one with a
  // backslash, would make it Windows' own list key or a key below another product.
  if (!ValidProductName(information_->ProductName))
    throw IEInstall::CreateFmt(
        "The product name <%s> cannot name the uninstall record: it must not be blank or contain a backslash",
        {information_->ProductName});
  InstallRecordKey = FindInstallRecord(true);
  StartUninstallRecordRun();
  ClearUnfinished();
  if (Switches.Contains(swSelfExtractor)) UseExtractionOffset();
  ReadArchiveInfo();
  if (OnAfterInitialized) OnAfterInitialized(this);
  Broadcast(this, evAfterInitialized, nullptr);
  Broadcast(this, evBeforeInstall, nullptr);
  if (Aborted) return;
  auto cancelled = [] { return archive::NetDownloadAborted || (SharedCompressor && SharedCompressor->Abort); };
  auto afterObjects = [&] {
    if (OnAfterInstallObjects) OnAfterInstallObjects(this, cancelled());
  };
  std::vector<AnsiString> destination = vcl::MissingDirectories(GetFullDestDir());
  FoldersMade.insert(FoldersMade.end(), destination.begin(), destination.end());
  try {
    {
      // The files' extractions share one opening of the main archive, closed as soon as
      // they are done: the archive is held no longer than the run extracts.
      if (SharedCompressor) SharedCompressor->SetKeepArchiveOpen(true);
      const vcl::ScopeGuard closeArchive([] {
        if (SharedCompressor) SharedCompressor->SetKeepArchiveOpen(false);
      });
      TFileContainer::Process();
    }
    for (int i = 0; FailedActiveX && i < FailedActiveX->Count(); ++i) FailedActiveX->Get(i)->RegisterActiveX();
    for (const TypedPass& pass : kTypedPasses) InstallObjectsOfType(pass.type, pass.status);
    // A cancel the copy took after its last block still ends the run as cancelled.
    if (cancelled()) throw support::EAIUserAbort();
  } catch (...) {
    afterObjects();
    throw;
  }
  afterObjects();
  if (UnfinishedCount > 0 || Reboot) RegisterRunOnce();
  bool rebootNeeded = Reboot;
  if (rebootNeeded) SaveLanguage();
  if (Reboot) {
    Broadcast(this, evReboot, nullptr);
    if (Reboot && OnBeforeReboot) OnBeforeReboot(this, Reboot);
  }
  if (Reboot) {
    RebootWindows();
    TerminateApplication();
  }
  if (rebootNeeded) {
    TerminateApplication();
    return;
  }
  GoodEnding();
}

void TCustomInstall::GoodEnding() {
  // The installation is complete: a final page closed by its close box does not
  // cancel it, and nothing it raises keeps the ending's steps from running.
  std::exception_ptr failure;
  try {
    const vcl::ScopeGuard pageClosed([this] { finalPageShown_ = false; });
    finalPageShown_ = true;
    NotifyGoodInstall();
  } catch (const support::EAIUserAbort&) {
  } catch (...) {
    failure = std::current_exception();
  }
  {
    vcl::ScopeGuard ended([this] { Installing = false; });
    Cleanup();
    // The RunOnce value before the record: a kill between the two leaves a record
    // that nothing starts, not a continuation without its record.
    if (keepsRunOnce_) RemoveRunOnce();
    RemoveInstallRecord();
    if (RunAutomatic) Shutdown();
    RunFilesAfterInstall();
  }
  if (failure) std::rethrow_exception(failure);
}

void TCustomInstall::InstallObjectsOfType(int typeCode, const AnsiString& statusText) {
  bool shown = false;
  try {
    int count = AllContainers->Count();
    for (int i = 0; i < count && i < AllContainers->Count(); ++i) {
      TInstallContainer* container = AllContainers->Get(i);
      if (container->RegisteredType() != typeCode) continue;
      if (!shown && !rtl::Trim(statusText).empty()) {
        ShowStatusMessage(statusText);
        shown = true;
      }
      container->Process();
    }
  } catch (...) {
    if (shown) HideStatusMessage();
    throw;
  }
  if (shown) HideStatusMessage();
}

void TCustomInstall::ReadArchiveInfo() {
  if (ArchiveInfoRead) return;
  if (OnBeforeReadArchiveInfo) OnBeforeReadArchiveInfo(this);
  Broadcast(this, evBeforeReadArchiveInfo, nullptr);
  const vcl::TCursor formCursor = HostForm ? HostForm->Cursor() : vcl::crDefault;
  if (HostForm) HostForm->SetCursor(vcl::crHourGlass);
  auto restore = [this, formCursor] {
    if (HostForm) HostForm->SetCursor(formCursor);
    HideStatusMessage();
  };
  try {
    ShowStatusMessage(translator::TranslateString("Reading file information..."));
    ReadRemoteFileList();
  } catch (...) {
    restore();
    throw;
  }
  restore();
  ArchiveInfoRead = true;
  if (OnAfterReadArchiveInfo) OnAfterReadArchiveInfo(this);
  Broadcast(this, evAfterReadArchiveInfo, nullptr);
}

void TCustomInstall::NotifyGoodInstall() {
  if (OnBeforeNotifyGoodInstall) OnBeforeNotifyGoodInstall(this);
  Broadcast(this, evGoodInstall, nullptr);
  Broadcast(this, evAfterGoodInstall, nullptr);
  if (OnAfterNotifyGoodInstall) OnAfterNotifyGoodInstall(this);
}

void TCustomInstall::NotifyBadInstall() {
  if (OnBeforeNotifyBadInstall) OnBeforeNotifyBadInstall(this);
  Broadcast(this, evBadInstall, nullptr);
  Broadcast(this, evAfterBadInstall, nullptr);
  if (OnAfterNotifyBadInstall) OnAfterNotifyBadInstall(this);
}

void TCustomInstall::HandleException(vcl::TObject*, rtl::Exception& e) {
  if (!Installing) {
    if (vcl::Application) vcl::Application->ShowException(e);
    return;
  }
  Installing = false;
  Aborted = true;
  vcl::ExitCode = 1;
  try {
    if (dynamic_cast<support::EAIUserAbort*>(&e)) {
      NotifyBadInstall();
      RemoveFoldersMade();
      Cleanup();
      RemoveInstallRecord();
      if (RunAutomatic) Shutdown();
    } else {
      // The install record stays; the temporary copy of this program goes.
      NotifyBadInstall();
      if (vcl::Application) vcl::Application->ShowException(e);
      Cleanup();
      Shutdown();
    }
  } catch (const win::EScriptError&) {
    CleanUpBrokenRun();
    throw;  // the script is broken: it ends the program, naming itself
  } catch (const rtl::Exception& failure) {
    // What failed while the ending was shown is reported, not swallowed.
    if (vcl::Application) vcl::Application->ShowException(failure);
    if (RunAutomatic) TerminateApplication();
  } catch (...) {
    if (RunAutomatic) TerminateApplication();
  }
}

void TCustomInstall::HostFormCloseQuery(vcl::TObject* sender, bool& canClose) {
  if (Installing && !finalPageShown_) {
    canClose = false;
    if (!QueryUserAbort()) return;
    if (SharedCompressor) SharedCompressor->Abort = true;
    archive::NetDownloadAborted = true;
    return;
  }
  if (savedOnCloseQuery_) savedOnCloseQuery_(sender, canClose);
}

bool TCustomInstall::QueryUserAbort() {
  bool quitOut = true;
  if (OnUserAbort) OnUserAbort(this, quitOut);
  return quitOut;
}

void TCustomInstall::RemoveFoldersMade() {
  for (auto folder = FoldersMade.rbegin(); folder != FoldersMade.rend(); ++folder) vcl::RemoveDir(*folder);
  FoldersMade.clear();
}

void TCustomInstall::TerminateApplication() {
  if (vcl::Application) vcl::Application->Terminate();
}

void TCustomInstall::Shutdown() {
  bool quitOut = true;
  if (OnBeforeShutdown) OnBeforeShutdown(this, quitOut);
  if (quitOut) TerminateApplication();
}

void TCustomInstall::RebootWindows() {
  bool done = false;
  int kind = support::GetWindowsKind();
  if (kind == 1) {
    done = win::ExitWindowsEx(win::EWX_REBOOT, 0);
  } else if (kind == 2) {
    win::HANDLE token = nullptr;
    win::TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = win::SE_PRIVILEGE_ENABLED;
    done = win::OpenProcessToken(nullptr, win::TOKEN_ADJUST_PRIVILEGES | win::TOKEN_QUERY, &token);
    done = done && win::LookupPrivilegeValue(nullptr, win::SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid);
    win::SetLastError(0);
    done = done && win::AdjustTokenPrivileges(token, false, &privileges, 0, nullptr, nullptr) &&
           win::GetLastError() == 0;
    if (token) win::CloseHandle(token);
    done = done && win::ExitWindowsEx(win::EWX_REBOOT, 0);
  }
  if (done) return;
  if (OnFailedReboot)
    OnFailedReboot(this);
  else
    vcl::ShowMessage(translator::TranslateString("Could not reboot windows. Please manually reboot windows."));
}

void TCustomInstall::Cleanup() {
  if (!useLoadingProgram_ || !Switches.Contains(swCleanup) || Switches.Contains(swDebug) || Designing()) return;
  bool goOn = true;
  if (OnBeforeCleanup) OnBeforeCleanup(this, goOn);
  if (!goOn) return;
  AnsiString dir = support::AddTrailingBackslash(ProgramDirectory());
  for (int i = 0; i < presetupFiles_->Count(); ++i) vcl::DeleteFile(dir + vcl::ExtractFileName(presetupFiles_->Get(i)));
  AnsiString batch = vcl::ChangeFileExt(support::TempFileName(false), ".bat");
  AnsiString program = vcl::ParamStr(0);
  // Every path is quoted; the batch waits, a bounded time, for the program to end
  // before it erases it, and removes the directory only when the loader marked it
  // as the one it made for this copy.
  AnsiString text = "@ECHO OFF\r\n";
  for (int i = 0; i < kCleanupWaitTries; ++i)
    text += "ERASE " + support::Quoted(program) + "\r\nIF EXIST " + support::Quoted(program) + " CHOICE /N /C:Y /T:Y,1\r\n";
  text += "ERASE " + support::Quoted(program) + "\r\n";
  AnsiString programDir = support::RemoveTrailingBackslash(ProgramDirectory());
  if (vcl::FileExists(support::AddTrailingBackslash(programDir) + kLoaderMarkerFile))
    text += "DELTREE /Y " + support::Quoted(programDir) + "\r\n";
  text += "ERASE " + support::Quoted(vcl::ChangeFileExt(batch, ".PIF")) + "\r\n";
  text += "ERASE " + support::Quoted(batch) + "\r\n";
  vcl::WriteWholeFile(batch, text);
  CleanupBatchFile = batch;
  CleanupBatchPending = true;
}

void TCustomInstall::RunFilesAfterInstall() {
  for (int i = 0; i < AllInstallFiles->Count(); ++i) {
    TCustomInstallFile* file = AllInstallFiles->Get(i);
    if (!file->RunAfterInstall) continue;
    bool defaultAction = true;
    if (OnBeforeRunFile) OnBeforeRunFile(this, file, defaultAction);
    // Quoted, so that a destination with blanks starts the file itself.
    if (defaultAction && file->RunAfterInstall)
      win::WinExec(support::Quoted(file->GetFullDestPath()).c_str(), win::SW_SHOWNORMAL);
  }
}

// --- build mode, the self-extracting file, floppies and the remote file list ---

}  // namespace engine
