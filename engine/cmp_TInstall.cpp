#include "engine/cmp_TInstall.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>

#include "archive/routines_ArchiveFiles.h"
#include "engine/cmp_TInstallFile.h"
#include "engine/cmp_TPathSpecifier.h"
#include "engine/routines_DigestList.h"
#include "engine/routines_InstallState.h"
#include "engine/routines_RemoteFileList.h"
#include "rtl/datetime.h"
#include "rtl/strings.h"
#include "support/cmp_TVornRegistry.h"
#include "support/exceptions_Tamberly.h"
#include "support/routines_API.h"
#include "support/routines_Components.h"
#include "support/routines_Registry.h"
#include "support/routines_Strings.h"
#include "translator/cmp_TTranslator.h"
#include "vcl/application.h"
#include "vcl/data_module.h"
#include "vcl/dialogs.h"
#include "vcl/file_stream.h"
#include "vcl/sysutils_files.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/last_error.h"
#include "win/processes.h"
#include "win/restart.h"
#include "win/script.h"
#include "win/system_info.h"

namespace engine {

VCL_CLASS_IMPLEMENT(TBuildInfo, vcl::Property<&TBuildInfo::AddUninstallOnCreate>("AddUninstallOnCreate"),
                    vcl::Property<&TBuildInfo::AppName>("AppName"), vcl::Property<&TBuildInfo::AppURL>("AppURL"),
                    vcl::Property<&TBuildInfo::BuildDirectory>("BuildDirectory"),
                    vcl::Property<&TBuildInfo::CredentialsFile>("CredentialsFile"),
                    vcl::Property<&TBuildInfo::OCXName>("OCXName"),
                    vcl::Property<&TBuildInfo::PrivateKeyFile>("PrivateKeyFile"),
                    vcl::Property<&TBuildInfo::SignCode>("SignCode"), vcl::Property<&TBuildInfo::URLPath>("URLPath"));

void TBuildInfo::Construct() {
  vcl::TPersistent::Construct();
  AddUninstallOnCreate = true;
  BuildDirectory = "c:\\build";
  OCXName = "vwsetup";
  SignCode = false;
}

void TBuildInfo::Assign(vcl::TPersistent* source) {
  if (!source || !source->Is<TBuildInfo>()) {
    TPersistent::Assign(source);
    return;
  }
  auto* other = static_cast<TBuildInfo*>(source);
  AddUninstallOnCreate = other->AddUninstallOnCreate;
  AppName = other->AppName;
  AppURL = other->AppURL;
  BuildDirectory = other->BuildDirectory;
  CredentialsFile = other->CredentialsFile;
  OCXName = other->OCXName;
  PrivateKeyFile = other->PrivateKeyFile;
  SignCode = other->SignCode;
  URLPath = other->URLPath;
}

VCL_CLASS_IMPLEMENT(TCustomInstall);

VCL_CLASS_IMPLEMENT(
    TInstall,
    vcl::Property<&TCustomInstall::AutoMaximizeWindow, &TCustomInstall::SetAutoMaximizeWindow>("AutoMaximizeWindow")
        .Default(true),
    vcl::Property<&TCustomInstall::BuildInfo, &TCustomInstall::SetBuildInfo>("BuildInfo"),
    vcl::Property<&TInstallContainer::DestDir, &TInstallContainer::SetDestDir>("DestDir"),
    vcl::Property<&TInstallContainer::DestDirType, &TInstallContainer::SetDestDirType>("DestDirType"),
    vcl::Property<&TCustomInstall::DialogThemeBitmap, &TCustomInstall::SetDialogThemeBitmap>("DialogThemeBitmap"),
    vcl::Property<&TCustomInstall::GetDistributeTypeValue, &TCustomInstall::SetDistributeType>("DistributeType")
        .Default(dtTraditional),
    vcl::Property<&TCustomInstall::HideMainForm, &TCustomInstall::SetHideMainForm>("HideMainForm").Default(false),
    vcl::Property<&TCustomInstall::Information>("Information"),
    vcl::Property<&TInstallContainer::InstallTypes, &TInstallContainer::SetInstallTypes>("InstallTypes")
        .Default(TInstallTypeSet{itFull}),
    vcl::Property<&TFileRelated::NetLocation, &TFileRelated::SetNetLocation>("NetLocation"),
    vcl::Property<&TCustomInstall::PresetupFiles, &TCustomInstall::SetPresetupFiles>("PresetupFiles"),
    vcl::Property<&TCustomInstall::Reboot>("Reboot").Default(false),
    vcl::Property<&TCustomInstall::RunAutomatic>("RunAutomatic").Default(true),
    vcl::Property<&TCustomInstall::UseLoadingProgram, &TCustomInstall::SetUseLoadingProgram>("UseLoadingProgram")
        .Default(true),
    vcl::Property<&TCustomInstall::OnAfterInitialized>("OnAfterInitialized"),
    vcl::Property<&TFileContainer::OnAfterInstallObjects>("OnAfterInstallObjects"),
    vcl::Property<&TCustomInstall::OnAfterNotifyBadInstall>("OnAfterNotifyBadInstall"),
    vcl::Property<&TCustomInstall::OnAfterNotifyGoodInstall>("OnAfterNotifyGoodInstall"),
    vcl::Property<&TCustomInstall::OnAfterReadArchiveInfo>("OnAfterReadArchiveInfo"),
    vcl::Property<&TCustomInstall::OnBeforeCleanup>("OnBeforeCleanup"),
    vcl::Property<&TFileContainer::OnBeforeInstallObjects>("OnBeforeInstallObjects"),
    vcl::Property<&TCustomInstall::OnBeforeNotifyBadInstall>("OnBeforeNotifyBadInstall"),
    vcl::Property<&TCustomInstall::OnBeforeNotifyGoodInstall>("OnBeforeNotifyGoodInstall"),
    vcl::Property<&TCustomInstall::OnBeforeReadArchiveInfo>("OnBeforeReadArchiveInfo"),
    vcl::Property<&TCustomInstall::OnBeforeReboot>("OnBeforeReboot"),
    vcl::Property<&TCustomInstall::OnBeforeRunFile>("OnBeforeRunFile"),
    vcl::Property<&TCustomInstall::OnBeforeShutdown>("OnBeforeShutdown"),
    vcl::Property<&TCustomInstall::OnFailedReboot>("OnFailedReboot"),
    vcl::Property<&TFileContainer::OnNewDisk>("OnNewDisk"),
    vcl::Property<&TFileContainer::OnReplacing>("OnReplacing"),
    vcl::Property<&TFileContainer::OnStatus>("OnStatus"),
    vcl::Property<&TCustomInstall::OnUserAbort>("OnUserAbort"));

TCustomInstall* TheInstall = nullptr;
rtl::TDateTime InstallStartTime = 0;

namespace {

const char* const kUnfinishedMessage = "The TInstall could not either write or read unfinished business from the registry";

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

AnsiString Quoted(const AnsiString& text) { return "\"" + text + "\""; }

// The size the default picture of the wizard pages is cut to.
constexpr int kThemeWidth = 117, kThemeHeight = 290;

// The registry class on HKEY_LOCAL_MACHINE; freed by the caller.
support::TvornRegistry* MachineRegistry() {
  support::TvornRegistry* registry = support::TvornRegistry::Create();
  registry->SetRootKey(win::HKEY_LOCAL_MACHINE);
  return registry;
}

template <class F> void WithRegistry(F&& body) {
  support::TvornRegistry* registry = MachineRegistry();
  try {
    body(*registry);
  } catch (...) {
    registry->Free();
    throw;
  }
  registry->Free();
}

// The program file's size and last-write date.
bool ReadProgramFile(const AnsiString& path, int& size, rtl::TDateTime& date) {
  win::HANDLE h = vcl::FileOpen(path, vcl::fmOpenRead | vcl::fmShareDenyNone);
  if (h == win::INVALID_HANDLE_VALUE) return false;
  int64_t end = vcl::FileSeek(h, 0, 2);
  int age = vcl::FileGetDate(h);
  vcl::FileClose(h);
  if (end < 0 || age == -1) return false;
  size = static_cast<int>(end);
  return rtl::TryFileDateToDateTime(static_cast<uint32_t>(age), date);
}

bool ValidProductName(const AnsiString& name) {
  return !rtl::Trim(name).empty() && name.find('\\') == AnsiString::npos;
}

}  // namespace

void TCustomInstall::Construct(vcl::TComponent* owner) {
  TFileContainer::Construct(owner);
  SetInstallTypes({itFull});
  Switches = {};
  for (AnsiString& value : SwitchValues) value.clear();
  if (TheInstall)
    throw IEInstall::Create(
        "The TInstall component does not currently support the use of 2 TInstall components in the same project");
  if (!owner || (!owner->Is<vcl::TCustomForm>() && !owner->Is<vcl::TDataModule>()))
    throw IEInstall::Create(
        "The Owner of the TInstall component must either be a class of type TCustomForm (Delphi 3) or TForm "
        "(Delphi 2.0,C++Builder 1.0)");
  SavedOnActivate = nullptr;
  buildInfo_ = TBuildInfo::Create();
  dialogThemeBitmap_ = vcl::TPicture::Create();
  dialogThemeBitmap_->Bitmap()->LoadFromResourceName("INSTALLTHEME1");
  dialogThemeBitmap_->Bitmap()->SetWidth(kThemeWidth);
  dialogThemeBitmap_->Bitmap()->SetHeight(kThemeHeight);
  information_ = support::TInstallInformation::Create();
  presetupFiles_ = vcl::TStringList::Create();
  RunAutomatic = true;
  useLoadingProgram_ = true;
  StoreArchiveFileType(StandardSpecifier<TpsMainArchiveFile>());
  SetArchiveFile("");
  Aborted = false;
  DistributeType = dtTraditional;
  Activated = false;
  Installing = false;
  Reboot = false;
  UnfinishedCount = 0;
  CleanupBatchPending = false;
  HostForm = nullptr;
  TheInstall = this;
  autoMaximizeWindow_ = true;
  hideMainForm_ = false;
  StoreDestDirType(StandardSpecifier<TpsProgramFiles>());
  DefaultDestDirTypePending = true;
  SetDestDir("\\MyApplication");
  Description = "TInstall component";
  FiresAfterInstallObjects = false;
  translator::AutoCreatedTranslator = nullptr;
  if (Designing()) {
    for (int i = 0; i < owner->ComponentCount(); ++i)
      if (owner->Components(i)->Is<translator::TTranslator>()) return;
    translator::TTranslator* created = translator::TTranslator::Create(owner);
    support::SetUniqueName(created, "MainTranslator");
    translator::AutoCreatedTranslator = created;
  } else if (vcl::Application) {
    savedOnException_ = vcl::Application->OnException;
    vcl::Application->OnException = [this](vcl::TObject* sender, rtl::Exception& e) { HandleException(sender, e); };
    hookedException_ = true;
  }
}

void TCustomInstall::Destroy() {
  if (OnBeforeDestroy) OnBeforeDestroy(this);
  if (HostForm && !Designing() && !HostForm->ComponentState().Contains(vcl::csDestroying) && SavedOnActivate &&
      HostForm->Is<vcl::TForm>())
    HostForm->OnActivate = SavedOnActivate;
  if (hookedException_ && vcl::Application) vcl::Application->OnException = savedOnException_;
  hookedException_ = false;
  if (TheInstall == this) TheInstall = nullptr;
  if (CleanupBatchPending) win::WinExec(Quoted(CleanupBatchFile).c_str(), win::SW_HIDE);
  CleanupBatchPending = false;
  vcl::FreeAndNil(buildInfo_);
  vcl::FreeAndNil(dialogThemeBitmap_);
  vcl::FreeAndNil(information_);
  vcl::FreeAndNil(presetupFiles_);
  TFileContainer::Destroy();
}

void TCustomInstall::Loaded() {
  TFileContainer::Loaded();
  if (!Designing()) {
    ParseCommandLine();
    if (Switches.Contains(swDebug) &&
        (!Switches.Contains(swSourceDir) || rtl::Trim(SwitchValues[swSourceDir]).empty()))
      throw IEInstall::Create(
          "You forgot to pass in the build directory. In Run | Parameters, follow this format: -d \"-sC:\\My "
          "Build\"");
  }
  SourceDir = Switches.Contains(swSourceDir) ? SwitchValues[swSourceDir] : ProgramDirectory();
  InstallRecordKey = FindInstallRecord(false);
  AnsiString local;
  if (ReadLocalFile(local)) LocalArchive = local;
  vcl::TComponent* owner = Owner();
  if (vcl::Application && vcl::Application->MainForm())
    HostForm = vcl::Application->MainForm();
  else if (owner && owner->Is<vcl::TCustomForm>())
    HostForm = owner->As<vcl::TCustomForm>();
  else if (RunAutomatic)
    throw IEInstall::Create(
        "Application.MainForm is undefined and the TInstall is not on a form. Therefore, therefore the TInstall "
        "can't run the installation automatically");
  if (HostForm) HostForm->FreeNotification(this);
  TInstallTypeSet types = InstallTypes();
  SetInstallType(itFull);
  if (types.Contains(itDefault))
    SetInstallType(itDefault);
  else if (types.Contains(itCompact))
    SetInstallType(itCompact);
  if (Designing()) {
    vcl::FreeAndNil(translator::AutoCreatedTranslator);
  } else if (Switches.Contains(swBuild)) {
    BuildFromBuildInf();
  } else if (Switches.Contains(swFloppies)) {
    TransferToFloppies("a:");
  } else if (Switches.Contains(swAfterReboot)) {
    AfterReboot();
  } else if (HostForm) {
    if (HostForm->Is<vcl::TForm>()) {
      SavedOnActivate = HostForm->OnActivate;
      HostForm->OnActivate = [this](vcl::TObject* sender) { StartOnActivate(sender); };
    }
    if (hideMainForm_) {
      HostForm->SetLeft(-2 * HostForm->Width());
      HostForm->SetTop(-2 * HostForm->Height());
    }
  }
}

void TCustomInstall::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  TFileContainer::Notification(component, operation);
  if (operation != vcl::opRemove) return;
  if (component == HostForm) HostForm = nullptr;
  if (component && component == NetLocation()) SetNetLocation(nullptr);
}

void TCustomInstall::ParseCommandLine() {
  Switches = {};
  for (AnsiString& value : SwitchValues) value.clear();
  static const char kLetters[] = "BFDERSC";  // in TInstallSwitch order
  for (int i = 1; i <= vcl::ParamCount(); ++i) {
    AnsiString arg = vcl::ParamStr(i);
    auto invalid = [&arg] {
      return translator::IException::CreateFmt(
          "Invalid parameter <%s>. Valid command line parameters are: -b (Build), -d (Debug), -f (Transfer to "
          "floppies), -e (Called by self-extractor), -r (After reboot)",
          {arg});
    };
    if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '*')) throw invalid();
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1])));
    const char* found = std::strchr(kLetters, letter);
    if (!found || letter == '\0') {
      if (arg[0] == '-') throw invalid();
      continue;
    }
    auto sw = static_cast<TInstallSwitch>(found - kLetters);
    Switches.Include(sw);
    SwitchValues[sw] = arg.substr(2);
  }
}

void TCustomInstall::StartOnActivate(vcl::TObject*) {
  if (Activated) return;
  if (SavedOnActivate) SavedOnActivate(Owner());
  Activated = true;
  if (HostForm && autoMaximizeWindow_) {
    HostForm->WindowState = vcl::wsMaximized;
    HostForm->Repaint();
  }
  if (!RunAutomatic) return;
  if (HostForm && !Owner()->ComponentState().Contains(vcl::csDestroying) && SavedOnActivate &&
      HostForm->Is<vcl::TForm>())
    HostForm->OnActivate = SavedOnActivate;
  try {
    Process();
  } catch (const win::EScriptError&) {
    CleanUpBrokenRun();
    throw;
  }
}

void TCustomInstall::CleanUpBrokenRun() {
  vcl::ExitCode = 1;
  Installing = false;
  if (CleanupBatchPending) return;
  try {
    Cleanup();
  } catch (const rtl::Exception&) {
    // the program ends on the script's error; the copy stays
  }
}

AnsiString TCustomInstall::ModuleFileName() const {
  char module[win::MAX_PATH + 2] = {};
  win::GetModuleFileName(nullptr, module, sizeof module);
  return module;
}

AnsiString TCustomInstall::ProgramDirectory() const {
  return support::RemoveTrailingBackslash(vcl::ExtractFilePath(vcl::ParamStr(0)));
}

AnsiString TCustomInstall::InstallSourcePath() {
  if (Switches.Contains(swSelfExtractor)) return GetFullArchiveFile();
  // Every argument of this program is a switch, so no file name follows SourceDir.
  if (useLoadingProgram_) return support::AddTrailingBackslash(SourceDir);
  return vcl::ParamStr(0);
}

void TCustomInstall::SetAutoMaximizeWindow(bool value) {
  autoMaximizeWindow_ = value;
  if (value && !Loading()) hideMainForm_ = false;
}

void TCustomInstall::SetHideMainForm(bool value) {
  hideMainForm_ = value;
  if (value && !Loading()) autoMaximizeWindow_ = false;
}

void TCustomInstall::SetDistributeType(TDistributeType value) {
  if (Loading()) {
    DistributeType = value;
    return;
  }
  if (!Designing()) throw IEInstall::Create("DistributeType can only be set at design-time");
  if (NetLocation()) {
    DistributeType = value;
    return;
  }
  DistributeType = dtTraditional;
  if (value != dtTraditional)
    throw IEInstallNetLocNil::Create(
        "Must assign a net location via the NetLocation property before you can set the distribute type");
}

void TCustomInstall::SetNetLocation(archive::TCustomNetInstallLocation* value) {
  TFileContainer::SetNetLocation(value);
  // Also while the definition loads: containers without a location of their own use it.
  archive::DefaultNetLocation = value;
  if (!value && !Loading()) DistributeType = dtTraditional;
}

void TCustomInstall::SetUseLoadingProgram(bool value) {
  useLoadingProgram_ = value;
  if (!value || Loading()) return;
  StoreArchiveFileType(StandardSpecifier<TpsMainArchiveFile>());
  SetArchiveFile("");
}

void TCustomInstall::SetPresetupFiles(vcl::TStrings* value) {
  for (int i = value->Count() - 1; i >= 0; --i)
    if (rtl::Trim(value->Get(i)).empty()) value->Delete(i);
  presetupFiles_->Assign(value);
}

void TCustomInstall::SetDialogThemeBitmap(vcl::TPicture* value) { dialogThemeBitmap_->Assign(value); }

void TCustomInstall::SetBuildInfo(TBuildInfo* value) { buildInfo_->Assign(value); }

// --- the install run ---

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
    TFileContainer::Process();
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
    NotifyGoodInstall();
  } catch (const support::EAIUserAbort&) {
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    Cleanup();
    RemoveInstallRecord();
    if (RunAutomatic) Shutdown();
    RunFilesAfterInstall();
  } catch (...) {
    Installing = false;
    throw;
  }
  Installing = false;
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
  const vcl::TCursor formCursor = HostForm ? HostForm->Cursor : vcl::crDefault;
  if (HostForm) HostForm->Cursor = vcl::crHourGlass;
  auto restore = [this, formCursor] {
    if (HostForm) HostForm->Cursor = formCursor;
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
    text += "ERASE " + Quoted(program) + "\r\nIF EXIST " + Quoted(program) + " CHOICE /N /C:Y /T:Y,1\r\n";
  text += "ERASE " + Quoted(program) + "\r\n";
  AnsiString programDir = support::RemoveTrailingBackslash(ProgramDirectory());
  if (vcl::FileExists(support::AddTrailingBackslash(programDir) + kLoaderMarkerFile))
    text += "DELTREE /Y " + Quoted(programDir) + "\r\n";
  text += "ERASE " + Quoted(vcl::ChangeFileExt(batch, ".PIF")) + "\r\n";
  text += "ERASE " + Quoted(batch) + "\r\n";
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
      win::WinExec(Quoted(file->GetFullDestPath()).c_str(), win::SW_SHOWNORMAL);
  }
}

// --- build mode, the self-extracting file, floppies and the remote file list ---

namespace {

const char* const kSetupExeName = "setup.exe";
const char* const kSetupArchiveName = "setup.1";
const char* const kMainArchiveName = "files.1";
const char* const kFileListName = "filelist.lst";
const char* const kLoaderProgramName = "TamberlyLoadProgram.exe";
constexpr int kTransferBlock = 8192;

// The build directory as the start of its files' paths.
AnsiString BuildPrefix(const AnsiString& buildDir) {
  return buildDir.empty() ? buildDir : support::AddTrailingBackslash(buildDir);
}

// The folder of a build in progress, inside the build directory.
const char* const kStagingPrefix = "~BLD";

// Moves every file below from to the same place below to, replacing what is there.
void MoveFolderContents(const AnsiString& from, const AnsiString& to) {
  if (!vcl::ForceDirectories(to) || !vcl::DirectoryExists(to))
    throw IEInstall::CreateFmt("Cannot create the build directory %s", {to});
  std::vector<std::pair<AnsiString, bool>> entries;  // name, is a folder
  win::WIN32_FIND_DATA found{};
  const win::HANDLE find = win::FindFirstFile((from + "\\*").c_str(), &found);
  if (find == win::INVALID_HANDLE_VALUE) return;
  do {
    const AnsiString name = found.cFileName;
    if (name != "." && name != "..")
      entries.emplace_back(name, (found.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (win::FindNextFile(find, &found));
  win::FindClose(find);
  for (const auto& [name, folder] : entries) {
    const AnsiString source = from + "\\" + name;
    const AnsiString dest = support::AddTrailingBackslash(to) + name;
    if (folder)
      MoveFolderContents(source, dest);
    else if (!win::MoveFileEx(source.c_str(), dest.c_str(), win::MOVEFILE_REPLACE_EXISTING))
      throw IEInstall::CreateFmt("Cannot move the built file %s to %s: %s",
                                 {source, dest, win::SysErrorMessage(win::GetLastError())});
  }
}

// Compresses one file into setup.1 through a temporary install file of no owner.
void CompressSetupEntry(const AnsiString& path, const AnsiString& setup1, archive::TlzhCommand command, bool net) {
  TInstallFile* file = TInstallFile::Create(nullptr);
  try {
    file->SetNet(net);
    file->SetFileName(vcl::ExtractFileName(path));
    file->SetIncludeFromDir(support::RemoveTrailingBackslash(vcl::ExtractFilePath(path)));
    file->AddToArchive = command;
    file->SetArchiveFileType(nullptr);
    file->SetArchiveFile(setup1);
    file->Compress();
  } catch (...) {
    file->Free();
    throw;
  }
  file->Free();
}

// Copies count bytes of source from its position to target; false when fewer
// bytes reach target. Pending messages are processed after each block.
bool CopyBlocks(vcl::TStream& source, vcl::TStream& target, int64_t count) {
  uint8_t buffer[kTransferBlock];
  while (count > 0) {
    const int64_t block = std::min<int64_t>(kTransferBlock, count);
    const int64_t got = source.Read(buffer, block);
    if (got <= 0 || target.Write(buffer, got) != got) return false;
    count -= got;
    if (vcl::Application) vcl::Application->ProcessMessages();
  }
  return true;
}

}  // namespace

void TCustomInstall::BuildFromBuildInf() {
  try {
    const AnsiString path = support::AddTrailingBackslash(ProgramDirectory()) + "BUILD.INF";
    if (!vcl::FileExists(path))
      throw IEInstall::Create(
          "Need to have a BUILD.INF file in this directory with the first line specifying the build directory");
    vcl::TStringList* lines = vcl::TStringList::Create();
    AnsiString buildDir;
    try {
      lines->LoadFromFile(path);
      if (lines->Count() == 0)
        throw IEInstall::Create("Must be 1 line in BUILD.INF. This line should specify the build directory");
      buildDir = lines->Get(0);
    } catch (...) {
      lines->Free();
      throw;
    }
    lines->Free();
    Build(vcl::ParamStr(0), buildDir, true);
  } catch (const rtl::Exception& e) {
    vcl::ExitCode = 1;
    vcl::ShowMessage(e.Message());
  }
  TerminateApplication();
}

void TCustomInstall::Build(const AnsiString& exeName, const AnsiString& buildDir, bool makeSelfExtractor) {
  if (makeSelfExtractor && !useLoadingProgram_)
    throw IEInstall::Create(
        "Cannot build a stand alone executable if the UseLoadingProgram property of the TInstall is set to False");
  CheckBuildDefinition();
  // An empty build directory is the current one.
  const AnsiString target =
      buildDir.empty() ? vcl::GetCurrentDir() : support::RemoveTrailingBackslash(vcl::ExpandFileName(buildDir));
  if (vcl::FileExists(target)) throw IEInstall::CreateFmt("The build directory %s is a file", {target});
  const bool existed = vcl::DirectoryExists(target);
  if (!vcl::ForceDirectories(target) || !vcl::DirectoryExists(target))
    throw IEInstall::CreateFmt("Cannot create the build directory %s", {target});
  // The distribution is written into a folder of its own and moved into place once
  // it is whole, so that a failed build leaves the build directory as it was.
  AnsiString staging;
  try {
    staging = support::CreateUniqueFolder(target, kStagingPrefix);
    WriteDistribution(exeName, staging, makeSelfExtractor);
    MoveFolderContents(staging, target);
  } catch (...) {
    if (!staging.empty()) support::DeleteFolderTree(staging);
    if (!existed) vcl::RemoveDir(target);
    throw;
  }
  support::DeleteFolderTree(staging);
}

void TCustomInstall::CheckBuildDefinition() {
  std::map<int, TCustomInstallFile*> ids;
  std::map<AnsiString, TCustomInstallFile*> listedNames;
  const bool listed = DistributeType != dtTraditional;
  for (int i = 0; i < AllInstallFiles->Count(); ++i) {
    TCustomInstallFile* file = AllInstallFiles->Get(i);
    auto [id, fresh] = ids.emplace(file->UniqueID, file);
    if (!fresh)
      throw IEInstall::CreateFmt("The install files %s and %s share the unique id %d",
                                 {id->second->Name(), file->Name(), file->UniqueID});
    if (!listed) continue;
    auto [name, unlisted] =
        listedNames.emplace(rtl::AnsiUpperCase(file->Name().substr(0, kFileListNameLength)), file);
    if (!unlisted)
      throw IEInstall::CreateFmt(
          "The install files %s and %s have names that agree in their first %d characters, all of a name that the "
          "remote file list holds",
          {name->second->Name(), file->Name(), static_cast<int>(kFileListNameLength)});
  }
}

void TCustomInstall::WriteDistribution(const AnsiString& exeName, const AnsiString& buildDir, bool makeSelfExtractor) {
  const AnsiString prefix = BuildPrefix(buildDir);
  const AnsiString setupExe = prefix + kSetupExeName;
  const AnsiString setup1 = prefix + kSetupArchiveName;
  const AnsiString files1 = prefix + kMainArchiveName;
  CopySetupProgram(buildDir, exeName);
  if (OnBeforeBuild) OnBeforeBuild(this);
  TCustomPathSpecifier* savedType = ArchiveFileType();
  const AnsiString savedFile = ArchiveFile();
  auto setArchive = [this](TCustomPathSpecifier* type, const AnsiString& file) {
    StoreArchiveFileType(nullptr);
    SetArchiveFile(file);
    StoreArchiveFileType(type);
  };
  setArchive(nullptr, vcl::ExpandFileName(files1));
  builtArchives_.clear();
  std::vector<AnsiString> downloads;  // what the installation will fetch
  try {
    switch (DistributeType) {
      case dtTraditional: Compress(coRelocateArchives | coForceNetFilesLocal | coIncludeExcluded); break;
      case dtWeb: Compress(coRelocateArchives | coForceFilesNet | coIncludeExcluded); break;
      case dtTraditionalNet: Compress(coRelocateArchives | coIncludeExcluded); break;
    }
    if (DistributeType != dtTraditional) {
      WriteFileList();
      for (const AnsiString& path : builtArchives_)
        if (!rtl::AnsiSameText(path, GetFullArchiveFile()) && vcl::FileExists(path)) downloads.push_back(path);
      downloads.push_back(FileListPath());
    }
  } catch (...) {
    setArchive(savedType, savedFile);
    throw;
  }
  setArchive(savedType, savedFile);
  if (OnAfterBuild) OnAfterBuild(this);
  if (useLoadingProgram_ && !downloads.empty()) {
    const AnsiString list = prefix + kDigestListName;
    WriteDigestList(list, downloads);
    CompressSetupEntry(list, setup1, archive::lzcOnlyAdd, false);
  }
  if (makeSelfExtractor) BuildSelfExtractor(setupExe, setup1, files1);
}

void TCustomInstall::CopySetupProgram(const AnsiString& buildDir, const AnsiString& exeName) {
  const AnsiString prefix = BuildPrefix(buildDir);
  if (useLoadingProgram_) {
    try {
      BuildSetupArchive(buildDir, exeName);
    } catch (const support::EvcDiskFull&) {
      throw IEInstall::Create(
          "The disk that you have specified has been determined to be either too full or is corrupt while trying "
          "to copy the SETUP.1 archive file. You should probably clear all files off of the drive. Minimally, you "
          "should leave enough space on the drive for the SETUP.1 archive file.");
    }
    AnsiString toolkit;
    try {
      toolkit = FindToolkitDirectory(true);
    } catch (const rtl::Exception&) {
      throw IEInstall::CreateFmt(
          "The HKEY_LOCAL_MACHINE | %s key in the registry is either missing or points to an invalid Tamberly "
          "directory",
          {AnsiString("\\Software\\DANV\\Q32W70")});
    }
    const AnsiString loader = support::AddTrailingBackslash(toolkit) + kLoaderProgramName;
    if (!vcl::FileExists(loader)) throw IEInstall::CreateFmt("The loader program %s was not found", {loader});
    const AnsiString target = prefix + kSetupExeName;
    if (!win::CopyFile(loader.c_str(), target.c_str(), win::FALSE))
      throw IEInstall::CreateFmt("Cannot copy the loading program from %s to %s", {loader, target});
    return;
  }
  if (OnBeforeCopyInstallProgram) OnBeforeCopyInstallProgram(this);
  vcl::ForceDirectories(support::RemoveTrailingBackslash(buildDir));
  const AnsiString target = prefix + vcl::ExtractFileName(exeName);
  if (!win::CopyFile(exeName.c_str(), target.c_str(), win::FALSE))
    throw IEInstall::CreateFmt("Cannot copy the installation application from %s to %s", {exeName, target});
  if (OnAfterCopyInstallProgram) OnAfterCopyInstallProgram(this);
}

void TCustomInstall::BuildSetupArchive(const AnsiString& buildDir, const AnsiString& exeName) {
  if (rtl::Trim(exeName).empty()) throw IEInstall::Create("Cannot create setup file. Executable is blank");
  if (OnBeforeBuildSetupArchive) OnBeforeBuildSetupArchive(this);
  if (!vcl::FileExists(exeName)) throw IEInstall::CreateFmt("TInstall: Cannot find the executable file %s", {exeName});
  const AnsiString setup1 = BuildPrefix(buildDir) + kSetupArchiveName;
  CompressSetupEntry(exeName, setup1, archive::lzcOverwrite, true);
  for (int i = 0; i < presetupFiles_->Count(); ++i)
    CompressSetupEntry(presetupFiles_->Get(i), setup1, archive::lzcOnlyAdd, false);
  if (OnAfterBuildSetupArchive) OnAfterBuildSetupArchive(this);
}

void TCustomInstall::Compress(TCompressOptions options) {
  for (int i = 0; i < AllInstallFiles->Count(); ++i) AllInstallFiles->Get(i)->ArchivedState = 0;
  TFileContainer::Compress(options);
}

void TCustomInstall::DoInformationEventControl(TInstallContainer* sender, int code, vcl::TObject* po) {
  if (code == icAfterCompress && State() == fcsCompress && po && po->Is<TCustomInstallFile>()) {
    const AnsiString path = po->As<TCustomInstallFile>()->GetFullArchiveFile();
    if (std::none_of(builtArchives_.begin(), builtArchives_.end(),
                     [&](const AnsiString& known) { return rtl::AnsiSameText(known, path); }))
      builtArchives_.push_back(path);
  }
  TFileContainer::DoInformationEventControl(sender, code, po);
}

void TCustomInstall::BuildSelfExtractor(const AnsiString& setupExe, const AnsiString& setup1,
                                        const AnsiString& files1) {
  if (OnBeforeBuildSelfExtractor) OnBeforeBuildSelfExtractor(this);
  TExtractionInfo info;
  vcl::TFileStream* exe = vcl::TFileStream::Create(setupExe, vcl::fmOpenReadWrite | vcl::fmShareExclusive);
  auto append = [&](const AnsiString& part, int32_t& start, int32_t& end) {
    vcl::TFileStream* source = vcl::TFileStream::Create(part, vcl::fmOpenRead | vcl::fmShareDenyWrite);
    bool whole = false;
    try {
      const int64_t from = exe->Seek(0, vcl::soFromEnd);
      whole = CopyBlocks(*source, *exe, source->Size()) && exe->Position() - 1 <= INT32_MAX;
      start = static_cast<int32_t>(from);
      end = static_cast<int32_t>(exe->Position() - 1);
    } catch (const rtl::EStreamError&) {
      whole = false;
    } catch (...) {
      source->Free();
      throw;
    }
    source->Free();
    if (!whole)
      throw IEInstall::CreateFmt("Cannot create the self-extracting exe because %s could not be loaded onto %s",
                                 {part, setupExe});
  };
  try {
    append(setup1, info.Setup1Start, info.Setup1End);
    if (vcl::FileExists(files1)) append(files1, info.Files1Start, info.Files1End);
    const AnsiString trailer = EncodeExtractionInfo(info);
    exe->WriteBuffer(trailer.data(), static_cast<int64_t>(trailer.size()));
  } catch (...) {
    exe->Free();
    throw;
  }
  exe->Free();
  if (OnAfterBuildSelfExtractor) OnAfterBuildSelfExtractor(this);
}

TExtractionInfo TCustomInstall::ReadExtractionInfo(const AnsiString& path) {
  TExtractionInfo info;
  if (!TryReadExtractionInfo(path, info))
    throw IEInstall::CreateFmt(
        "Could not read the extraction info from the archive file %s when trying to find the correct offset into "
        "the self extracting file",
        {path});
  return info;
}

void TCustomInstall::UseExtractionOffset() {
  const AnsiString setupFile = GetFullArchiveFile();
  const TExtractionInfo info = ReadExtractionInfo(setupFile);
  SharedCompressor->Offset = info.Files1Start;
  if (info.Files1Start != 0) return;
  // No main archive was appended: only files fetched from the net can be installed.
  for (int i = 0; i < AllInstallFiles->Count(); ++i) {
    TCustomInstallFile* file = AllInstallFiles->Get(i);
    const bool net = DistributeType == dtWeb || (DistributeType == dtTraditionalNet && file->Net);
    if (file->Include && !net && rtl::AnsiSameText(file->GetFullArchiveFile(), setupFile))
      throw IEInstall::CreateFmt("The self-extracting file %s holds no main archive, so %s cannot be installed",
                                 {setupFile, file->Name()});
  }
}

void TCustomInstall::TransferToFloppies(const AnsiString& drive) {
  vcl::Screen->SetCursor(vcl::crHourGlass);
  if (vcl::Application) vcl::Application->ProcessMessages();
  try {
    if (!Switches.Contains(swSelfExtractor))
      throw IEInstall::Create(
          "Sorry... You can only transfer this installation to floppies through the self-extracting file. Usage "
          "example: setup.exe *TODISK");
    const AnsiString setupFile = GetFullArchiveFile();
    const TExtractionInfo info = ReadExtractionInfo(setupFile);
    const AnsiString target = support::AddTrailingBackslash(drive);
    ShowStatusMessage(translator::TranslateString("Transferring this installation to floppies. Please wait..."));
    vcl::TFileStream* source = nullptr;
    auto copyPart = [&](const AnsiString& name, int64_t from, int64_t count, const char* failure) {
      vcl::TFileStream* out = vcl::TFileStream::Create(target + name, vcl::fmCreate);
      bool whole = false;
      try {
        source->SetPosition(from);
        whole = CopyBlocks(*source, *out, count);
      } catch (...) {
        out->Free();
        throw;
      }
      out->Free();
      if (!whole) throw IEInstall::Create(failure);
    };
    try {
      source = vcl::TFileStream::Create(setupFile, vcl::fmOpenRead | vcl::fmShareDenyNone);
      copyPart(kSetupExeName, 0, info.Setup1Start, "Cannot create setup.exe on the A drive. Probably not enough room");
      copyPart(kSetupArchiveName, info.Setup1Start, int64_t{info.Setup1End} - info.Setup1Start + 1,
               "Cannot create setup.1 on the A drive. Probably not enough room");
    } catch (...) {
      vcl::Free(source);
      HideStatusMessage();
      throw;
    }
    vcl::Free(source);
    HideStatusMessage();
    // Without a main archive inside the setup file there is nothing to span.
    if (info.Files1Start != 0) {
      auto clear = [] {
        SharedCompressor->OnNewDisk = nullptr;
        SharedCompressor->OnStatus = nullptr;
      };
      SharedCompressor->OnNewDisk = [this](archive::TVornCompress* sender, int disk, AnsiString& path) {
        FloppyNewDisk(sender, disk, path);
      };
      SharedCompressor->OnStatus = [this](archive::TVornCompress* sender, const archive::TlzhFileStats& stats) {
        FloppyStatusRelay(sender, stats);
      };
      try {
        SharedCompressor->Offset = info.Files1Start;
        SharedCompressor->SetCompressedFile(setupFile);
        SharedCompressor->SpanToDisks(target, kMainArchiveName);
      } catch (...) {
        clear();
        throw;
      }
      clear();
    }
  } catch (const rtl::Exception& e) {
    vcl::ExitCode = 1;
    vcl::ShowMessage(e.Message());
  }
  // The temporary copy goes as after an install run.
  try {
    Cleanup();
  } catch (const rtl::Exception& e) {
    vcl::ShowMessage(e.Message());
  }
  vcl::Screen->SetCursor(vcl::crDefault);
  if (vcl::Application) vcl::Application->ProcessMessages();
  TerminateApplication();
}

void TCustomInstall::FloppyNewDisk(archive::TVornCompress*, int newDisk, AnsiString& path) {
  vcl::ScreenCursorScope arrow(vcl::crDefault);
  if (!vcl::AskForDisk(rtl::Format("Please insert disk %d", {newDisk}), vcl::ExtractFileDrive(path)))
    throw IEInstall::Create("Aborted by user");
}

void TCustomInstall::FloppyStatusRelay(archive::TVornCompress* sender, const archive::TlzhFileStats& fileStats) {
  if (OnTransferStatus) OnTransferStatus(sender, fileStats);
  if (vcl::Application) vcl::Application->ProcessMessages();
}

AnsiString TCustomInstall::FileListPath() {
  return support::AddTrailingBackslash(vcl::ExtractFileDir(GetFullArchiveFile())) + GetNetSubPath() + "\\" +
         kFileListName;
}

void TCustomInstall::WriteFileList() {
  const AnsiString path = FileListPath();
  vcl::ForceDirectories(vcl::ExtractFileDir(path));
  int32_t count = 0;
  for (int i = 0; i < AllInstallFiles->Count(); ++i) {
    const uint8_t state = AllInstallFiles->Get(i)->ArchivedState;
    if (state == 1 || state == 2) ++count;
  }
  vcl::TFileStream* stream = vcl::TFileStream::Create(path, vcl::fmCreate);
  try {
    const AnsiString header = EncodeFileListCount(count);
    stream->WriteBuffer(header.data(), static_cast<int64_t>(header.size()));
    for (int i = 0; i < AllInstallFiles->Count(); ++i) {
      TCustomInstallFile* file = AllInstallFiles->Get(i);
      if (file->ArchivedState == 1 || file->ArchivedState == 2) file->WriteFileListRecord(*stream);
    }
  } catch (...) {
    stream->Free();
    throw;
  }
  stream->Free();
}

void TCustomInstall::ReadRemoteFileList() {
  TFileContainer::ReadArchiveInfo();
  if (DistributeType == dtTraditional) return;
  archive::TCustomNetInstallLocation* location = GetNetLocation();
  if (!location)
    throw IEInstallNetLocNil::Create(
        "Must assign a net location via the NetLocation property before you can set the distribute type");
  // The kept temporary file reserves the name while the download takes its twin.
  const AnsiString reserved = support::TempFileName(true);
  const AnsiString list = vcl::ChangeFileExt(reserved, ".lst");
  auto removeBoth = [&] {
    vcl::DeleteFile(list);
    vcl::DeleteFile(reserved);
  };
  try {
    location->GetFile(kFileListName, list);
    // A cancelled download leaves a partial list: the user ended the installation.
    if (archive::NetDownloadAborted) throw support::EAIUserAbort();
    VerifyDownload(kFileListName, list);
    vcl::TFileStream* stream = vcl::TFileStream::Create(list, vcl::fmOpenRead | vcl::fmShareDenyWrite);
    AnsiString bytes;
    try {
      bytes = stream->ReadRemaining();
    } catch (...) {
      stream->Free();
      throw;
    }
    stream->Free();
    std::vector<TFileListRecord> records;
    if (!DecodeFileList(bytes.data(), bytes.size(), records))
      throw IEInstall::CreateFmt("Cannot read the remote list of files: %s", {list});
    for (const TFileListRecord& record : records)
      ApplyFileListRecord(record.Name, record.Version, record.FileSize, record.FileDate);
  } catch (...) {
    removeBoth();
    throw;
  }
  removeBoth();
}

void TCustomInstall::ApplyFileListRecord(const AnsiString& name, const AnsiString& version, int fileSize,
                                         rtl::TDateTime fileDate) {
  for (int i = 0; i < AllInstallFiles->Count(); ++i) {
    TCustomInstallFile* file = AllInstallFiles->Get(i);
    // The list keeps the first characters of a name; a build refuses two files they
    // do not tell apart.
    if (!rtl::AnsiSameText(file->Name().substr(0, kFileListNameLength), name)) continue;
    file->FileSize = fileSize;
    file->FileDate = fileDate;
    file->Version = version.substr(0, TCustomInstallFile::kVersionLength);
    return;
  }
}

// --- the install record ---

AnsiString TCustomInstall::FindInstallRecord(bool create) {
  AnsiString key;
  AnsiString path = ModuleFileName();
  int size = 0;
  rtl::TDateTime date = 0;
  if (!ReadProgramFile(path, size, date)) return "";
  try {
    WithRegistry([&](support::TvornRegistry& registry) {
      if (!registry.OpenKey(kInstallRecordsKey, true)) return;
      vcl::TStringList* names = vcl::TStringList::Create();
      try {
        registry.GetKeyNames(names);
        registry.CloseKey();
        for (int i = 0; i < names->Count() && key.empty(); ++i) {
          AnsiString recordKey = AnsiString(kInstallRecordsKey) + "\\" + names->Get(i);
          if (!registry.OpenKey(recordKey, false)) continue;
          bool match = false;
          try {
            if (!registry.ValueExists("Path") || !registry.ValueExists("CreationDate") ||
                !registry.ValueExists("Size"))
              throw rtl::Exception("incomplete record");
            registry.ReadString("Path");
            double created = registry.ReadFloat("CreationDate");
            int recordSize = registry.ReadInteger("Size");
            match = std::fabs(date - created) < 1e-7 && recordSize == size;
          } catch (const rtl::Exception&) {
            match = false;
          }
          if (match) {
            registry.WriteFloat("LastRunDate", InstallStartTime);
            registry.WriteString("Path", path);
            key = recordKey;
          }
          registry.CloseKey();
        }
        if (key.empty() && create) {
          AnsiString name;
          for (int n = 0;; ++n) {
            name = "Install" + rtl::IntToStr(n);
            if (names->IndexOf(name) < 0) break;
          }
          AnsiString recordKey = AnsiString(kInstallRecordsKey) + "\\" + name;
          if (registry.OpenKey(recordKey, true)) {
            registry.WriteString("Path", path);
            registry.WriteFloat("LastRunDate", InstallStartTime);
            registry.WriteFloat("CreationDate", date);
            registry.WriteInteger("Size", size);
            if (Switches.Contains(swSelfExtractor))
              registry.WriteString("SelfExtract", support::AddTrailingBackslash(SwitchValues[swSourceDir]) +
                                                       SwitchValues[swSelfExtractor]);
            key = recordKey;
            registry.CloseKey();
          }
        }
      } catch (...) {
        names->Free();
        throw;
      }
      names->Free();
    });
  } catch (const rtl::Exception&) {
    return "";
  }
  return key;
}

void TCustomInstall::RemoveInstallRecord() {
  if (InstallRecordKey.empty()) return;
  WithRegistry([&](support::TvornRegistry& registry) {
    if (!registry.OpenKey(InstallRecordKey, false)) return;
    vcl::TStringList* names = vcl::TStringList::Create();
    registry.GetKeyNames(names);
    registry.CloseKey();
    for (int i = 0; i < names->Count(); ++i) {
      AnsiString sub = InstallRecordKey + "\\" + names->Get(i);
      try {
        if (registry.OpenKey(sub, false)) {
          AnsiString local = registry.ReadString("LocalFile");
          registry.CloseKey();
          if (!rtl::Trim(local).empty()) vcl::DeleteFile(local);
        }
      } catch (const rtl::Exception&) {
        registry.CloseKey();
      }
      registry.DeleteKeyTree(sub);
    }
    names->Free();
    registry.DeleteKeyTree(InstallRecordKey);
    for (const char* parent : {kInstallRecordsKey, "\\Software\\Tamberly"}) {
      if (!registry.OpenKey(parent, false)) return;
      bool empty = !registry.HasSubKeys();
      registry.CloseKey();
      if (!empty) return;
      registry.DeleteKey(parent);
    }
  });
}

AnsiString TCustomInstall::UnfinishedKey() const {
  if (InstallRecordKey.empty()) throw IEInstall::Create(kUnfinishedMessage);
  return support::AddTrailingBackslash(InstallRecordKey) + "Unfinished";
}

void TCustomInstall::AddUnfinished(const AnsiString& name, int code) {
  AnsiString key = UnfinishedKey();
  ++UnfinishedCount;
  support::RegWriteString(support::hkLocalMachine, key, name, rtl::IntToStr(code));
}

void TCustomInstall::ReadUnfinished(vcl::TStrings* list) {
  list->Clear();
  AnsiString key = UnfinishedKey();
  WithRegistry([&](support::TvornRegistry& registry) {
    if (!registry.OpenKey(key, false)) return;
    registry.GetValueNames(list);
    for (int i = 0; i < list->Count(); ++i) list->Put(i, list->Get(i) + ";" + registry.ReadString(list->Get(i)));
  });
}

void TCustomInstall::ClearUnfinished() { support::RegDeleteKeyTree(support::hkLocalMachine, UnfinishedKey()); }

AnsiString TCustomInstall::AfterRebootCommandLine() {
  AnsiString source = InstallSourcePath();
  AnsiString dir = support::RemoveTrailingBackslash(vcl::ExtractFilePath(source));
  AnsiString line = Quoted(vcl::ParamStr(0)) + " -r ";
  if (Switches.Contains(swSelfExtractor)) line += Quoted("-e" + vcl::ExtractFileName(source)) + " ";
  line += Quoted("-s" + dir);
  if (Switches.Contains(swCleanup)) line += " -c";
  return line;
}

void TCustomInstall::RegisterRunOnce() {
  if (!support::AddRunOnce("TamberlyUnfinished", AfterRebootCommandLine(), true))
    throw IEInstall::Create("Cannot register the install to be run on reboot in the RunOnce key in the registry");
}

translator::TVornLanguage TCustomInstall::ReadSavedLanguage() {
  auto* global = dynamic_cast<translator::TTranslator*>(translator::GlobalTranslator);
  translator::TVornLanguage fallback = global ? global->TranslateIntoLanguage() : translator::vlUser;
  int value = support::RegReadInteger(support::hkLocalMachine, InstallRecordKey, "Language", fallback);
  // A value outside the languages is as unreadable as a missing one.
  if (value < 0 || value >= translator::VornLanguageCount) return fallback;
  return static_cast<translator::TVornLanguage>(value);
}

void TCustomInstall::SaveLanguage() {
  auto* global = dynamic_cast<translator::TTranslator*>(translator::GlobalTranslator);
  if (global)
    support::RegWriteInteger(support::hkLocalMachine, InstallRecordKey, "Language", global->TranslateIntoLanguage());
}

void TCustomInstall::AfterReboot() {
  Installing = true;
  InstallRecordKey = FindInstallRecord(false);
  if (auto* global = dynamic_cast<translator::TTranslator*>(translator::GlobalTranslator))
    global->SetTranslateIntoLanguage(ReadSavedLanguage());
  vcl::TStringList* list = vcl::TStringList::Create();
  try {
    ReadUnfinished(list);
    ClearUnfinished();
    for (int i = 0; i < list->Count(); ++i) {
      // A file path may hold ";": the code follows the last one.
      AnsiString line = list->Get(i);
      size_t split = line.rfind(';');
      int code = 0;
      if (split == AnsiString::npos || !rtl::TryStrToInt(line.substr(split + 1), code))
        throw IEInstall::CreateFmt("There is an invalid entry for the unfinished install list %s", {line});
      AnsiString name = line.substr(0, split);
      // Code 1 names a move batch, which erases itself as its last line: deleting
      // it here could come before Windows has run it.
      if (code != 0) continue;
      for (int c = 0; c < AllContainers->Count(); ++c) {
        TInstallContainer* container = AllContainers->Get(c);
        if (rtl::SameText(container->Name(), name)) container->AfterReboot();
      }
    }
  } catch (...) {
    list->Free();
    throw;
  }
  list->Free();
  GoodEnding();
}

}  // namespace engine
