// The install driver: the component, its published properties, its command line and
// the dispatch of its modes. The run, the record, build mode, the self-extracting
// file and the remote file list each have a source of their own (cmp_TInstall_*).
#include "engine/cmp_TInstall.h"

#include <cctype>
#include <cstring>

#include "engine/cmp_TInstallFile.h"
#include "engine/cmp_TPathSpecifier.h"
#include "engine/routines_InstallState.h"
#include "rtl/datetime.h"
#include "rtl/strings.h"
#include "support/routines_Components.h"
#include "support/routines_Strings.h"
#include "translator/cmp_TTranslator.h"
#include "vcl/application.h"
#include "vcl/data_module.h"
#include "vcl/sysutils_files.h"
#include "win/processes.h"
#include "win/script.h"
#include "win/system_info.h"

namespace engine {

// The names TBuildInfo's fields are streamed under; Assign below copies the same nine fields.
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
  // A null source, or one of another class, goes to the base Assign.
  if (!source || !source->Is<TBuildInfo>()) {
    TPersistent::Assign(source);
    return;
  }
  // Field by field: a field added to the property list needs adding here too.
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

// TInstall publishes inherited container and file-related properties beside its own. Each Default
// equals the value Construct sets.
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

// The one driver: Construct refuses a second while it is set, and Destroy clears it.
TCustomInstall* TheInstall = nullptr;
rtl::TDateTime InstallStartTime = 0;

namespace {

// The size the default picture of the wizard pages is cut to.
constexpr int kThemeWidth = 117, kThemeHeight = 290;

}  // namespace

void TCustomInstall::Construct(vcl::TComponent* owner) {
  TFileContainer::Construct(owner);
  SetInstallTypes({itFull});
  Switches = {};
  for (AnsiString& value : SwitchValues) value.clear();
  // Checked before TheInstall is set, so a refused or failing construction leaves the first driver
  // registered.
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
  // The main-archive specifier, so SetArchiveFile empties ArchiveFile.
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
  // Cleared first, so it names only a translator created by this construction.
  translator::AutoCreatedTranslator = nullptr;
  // In design state a translator is added to the owner unless one exists; in that case the return
  // also skips the exception hook. Loaded frees the created one when the definition loads.
  if (Designing()) {
    for (int i = 0; i < owner->ComponentCount(); ++i)
      if (owner->Components(i)->Is<translator::TTranslator>()) return;
    translator::TTranslator* created = translator::TTranslator::Create(owner);
    support::SetUniqueName(created, "MainTranslator");
    translator::AutoCreatedTranslator = created;
  } else if (vcl::Application) {
    // The previous handler is kept, and Destroy puts it back.
    savedOnException_ = vcl::Application->OnException;
    vcl::Application->OnException = [this](vcl::TObject* sender, rtl::Exception& e) { HandleException(sender, e); };
    hookedException_ = true;
  }
}

void TCustomInstall::Destroy() {
  if (OnBeforeDestroy) OnBeforeDestroy(this);
  // Host form handlers are restored only while the form is not being destroyed. OnActivate is
  // restored only for a TForm, the only case Loaded hooks.
  if (HostForm && !Designing() && !HostForm->ComponentState().Contains(vcl::csDestroying) && SavedOnActivate &&
      HostForm->Is<vcl::TForm>())
    HostForm->OnActivate = SavedOnActivate;
  if (HostForm && !Designing() && !HostForm->ComponentState().Contains(vcl::csDestroying) && savedOnCloseQuery_)
    HostForm->OnCloseQuery = savedOnCloseQuery_;
  if (hookedException_ && vcl::Application) vcl::Application->OnException = savedOnException_;
  hookedException_ = false;
  if (TheInstall == this) TheInstall = nullptr;
  // A pending cleanup batch is started hidden here; CleanUpBrokenRun leaves Cleanup to it.
  if (CleanupBatchPending) win::WinExec(support::Quoted(CleanupBatchFile).c_str(), win::SW_HIDE);
  CleanupBatchPending = false;
  vcl::FreeAndNil(buildInfo_);
  vcl::FreeAndNil(dialogThemeBitmap_);
  vcl::FreeAndNil(information_);
  vcl::FreeAndNil(presetupFiles_);
  TFileContainer::Destroy();
}

void TCustomInstall::Loaded() {
  // The base reads the memo before InstallRecordKey is found below, so the driver reads it again
  // afterwards under the found key.
  TFileContainer::Loaded();
  if (!Designing()) {
    ParseCommandLine();
    // Debug needs -s with a value, for example -d "-sC:\My Build".
    if (Switches.Contains(swDebug) &&
        (!Switches.Contains(swSourceDir) || rtl::Trim(SwitchValues[swSourceDir]).empty()))
      throw IEInstall::Create(
          "You forgot to pass in the build directory. In Run | Parameters, follow this format: -d \"-sC:\\My "
          "Build\"");
  }
  // Without -s, the program's own directory.
  SourceDir = Switches.Contains(swSourceDir) ? SwitchValues[swSourceDir] : ProgramDirectory();
  InstallRecordKey = FindInstallRecord(false);
  AnsiString local;
  if (ReadLocalFile(local)) LocalArchive = local;
  vcl::TComponent* owner = Owner();
  // The host form is the main form, else an owning form. Without either, only RunAutomatic false
  // is accepted.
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
  // Full first, then Default if listed, else Compact: {itFull, itCompact} gives itCompact, and
  // {itFull} stays itFull.
  SetInstallType(itFull);
  if (types.Contains(itDefault))
    SetInstallType(itDefault);
  else if (types.Contains(itCompact))
    SetInstallType(itCompact);
  // Outside design, one mode runs: build, floppies, after reboot, or else hooking the host form so
  // the run starts on its activation.
  if (Designing()) {
    vcl::FreeAndNil(translator::AutoCreatedTranslator);
  } else if (Switches.Contains(swBuild)) {
    // The files read after this component have not had their Loaded yet: a definition
    // that their load refuses fails here, reported once, before anything is built.
    for (int i = 0; AllInstallFiles && i < AllInstallFiles->Count(); ++i) AllInstallFiles->Get(i)->CheckLoadedID();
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
    savedOnCloseQuery_ = HostForm->OnCloseQuery;
    HostForm->OnCloseQuery = [this](vcl::TObject* sender, bool& canClose) { HostFormCloseQuery(sender, canClose); };
    // Moves the form off screen by twice its size: a width of 400 puts Left at -800.
    if (hideMainForm_) {
      HostForm->SetLeft(-2 * HostForm->Width());
      HostForm->SetTop(-2 * HostForm->Height());
    }
  }
}

void TCustomInstall::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  TFileContainer::Notification(component, operation);
  if (operation != vcl::opRemove) return;
  // FreeNotification from Loaded brings this.
  if (component == HostForm) HostForm = nullptr;
  // Checking component first keeps a null component from matching a null NetLocation.
  if (component && component == NetLocation()) SetNetLocation(nullptr);
}

void TCustomInstall::ParseCommandLine() {
  Switches = {};
  for (AnsiString& value : SwitchValues) value.clear();
  // The index of a letter is its TInstallSwitch value, so the order must follow that enumeration.
  static const char kLetters[] = "BFDERSC";  // in TInstallSwitch order
  for (int i = 1; i <= vcl::ParamCount(); ++i) {
    AnsiString arg = vcl::ParamStr(i);
    auto invalid = [&arg] {
      return translator::IException::CreateFmt(
          "Invalid parameter <%s>. Valid command line parameters are: -b (Build), -d (Debug), -f (Transfer to "
          "floppies), -e (Called by self-extractor), -r (After reboot)",
          {arg});
    };
    // Example: "-sC:\Build" has letter S at index 5, and its value is "C:\Build".
    if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '*')) throw invalid();
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1])));
    const char* found = std::strchr(kLetters, letter);
    // strchr also matches '\0' at the terminator, so that letter is excluded. An unknown letter
    // after '-' raises, while after '*' it is skipped.
    if (!found || letter == '\0') {
      if (arg[0] == '-') throw invalid();
      continue;
    }
    auto sw = static_cast<TInstallSwitch>(found - kLetters);
    Switches.Include(sw);
    // A repeated switch keeps its last value.
    SwitchValues[sw] = arg.substr(2);
  }
}

void TCustomInstall::StartOnActivate(vcl::TObject*) {
  // Only the first activation acts.
  if (Activated) return;
  if (SavedOnActivate) SavedOnActivate(Owner());
  Activated = true;
  if (HostForm && autoMaximizeWindow_) {
    HostForm->WindowState = vcl::wsMaximized;
    HostForm->Repaint();
  }
  if (!RunAutomatic) return;
  // The original OnActivate is restored before the run, so later activations reach only it.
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
  // With a batch pending, Destroy does the cleanup by starting it.
  if (CleanupBatchPending) return;
  try {
    Cleanup();
  } catch (const rtl::Exception&) {
    // the program ends on the script's error; the copy stays
  }
}

AnsiString TCustomInstall::ModuleFileName() const {
  // A null module handle gives this program's own path; the buffer is zeroed, so the result is
  // terminated.
  char module[win::MAX_PATH + 2] = {};
  win::GetModuleFileName(nullptr, module, sizeof module);
  return module;
}

AnsiString TCustomInstall::ProgramDirectory() const {
  return support::RemoveTrailingBackslash(vcl::ExtractFilePath(vcl::ParamStr(0)));
}

AnsiString TCustomInstall::InstallSourcePath() {
  // A self-extractor run gives the archive file, the loading program gives SourceDir with a
  // backslash, and otherwise the program itself.
  if (Switches.Contains(swSelfExtractor)) return GetFullArchiveFile();
  // Every argument of this program is a switch, so no file name follows SourceDir.
  if (useLoadingProgram_) return support::AddTrailingBackslash(SourceDir);
  return vcl::ParamStr(0);
}

void TCustomInstall::SetAutoMaximizeWindow(bool value) {
  autoMaximizeWindow_ = value;
  // Outside loading the two settings exclude each other; while loading, both are taken as
  // streamed.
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
  // Without a net location only dtTraditional is accepted; any other value resets it to
  // dtTraditional and raises.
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
  // Removing the location outside loading reverts to dtTraditional, the rule SetDistributeType
  // keeps.
  if (!value && !Loading()) DistributeType = dtTraditional;
}

void TCustomInstall::SetUseLoadingProgram(bool value) {
  useLoadingProgram_ = value;
  // Turning it on points the archive back at the main archive and empties ArchiveFile.
  if (!value || Loading()) return;
  StoreArchiveFileType(StandardSpecifier<TpsMainArchiveFile>());
  SetArchiveFile("");
}

void TCustomInstall::SetPresetupFiles(vcl::TStrings* value) {
  // Blank lines are deleted from the caller's list itself, from the end so that deletions do not
  // shift unvisited indexes.
  for (int i = value->Count() - 1; i >= 0; --i)
    if (rtl::Trim(value->Get(i)).empty()) value->Delete(i);
  presetupFiles_->Assign(value);
}

void TCustomInstall::SetDialogThemeBitmap(vcl::TPicture* value) { dialogThemeBitmap_->Assign(value); }

// Copies into the driver's own TBuildInfo, field by field, through Assign.
void TCustomInstall::SetBuildInfo(TBuildInfo* value) { buildInfo_->Assign(value); }

// --- the install run ---

}  // namespace engine
