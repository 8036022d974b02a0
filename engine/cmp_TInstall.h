// The install driver: the root file container of the install object tree and the
// one component that decides what the program does. After the definition has loaded
// it reads the command line and picks the mode (build, floppy transfer, the run after
// a reboot, or the install run at the main form's first activation). It keeps the
// program's install record and is the application's exception handler while it
// lives, turning a failure during the run into the bad-installation ending.
// TheInstall points to the one driver of the program and may be empty.
#pragma once
#include <vector>

#include "engine/cmp_TFileContainer.h"
#include "engine/routines_SelfExtractor.h"
#include "support/cmp_TInstallInformation.h"
#include "vcl/application.h"
#include "vcl/forms.h"
#include "vcl/picture.h"
#include "vcl/string_list.h"

namespace engine {

TRANSLATOR_DECLARE_IEXCEPTION(IEInstall, translator::IException);
TRANSLATOR_DECLARE_IEXCEPTION(IEInstallNetLocNil, IEInstall);

VCL_ENUM(TInstallSwitch, swBuild, swFloppies, swDebug, swSelfExtractor, swAfterReboot, swSourceDir, swCleanup)
using TInstallSwitches = vcl::TSet<TInstallSwitch>;

class TCustomInstall;

using TRebootWindowsEvent = vcl::TEvent<void(TCustomInstall* Install, bool& Continue)>;
using TCleanupEvent = vcl::TEvent<void(TCustomInstall* Install, bool& Continue)>;
using TBeforeRunFileEvent =
    vcl::TEvent<void(TCustomInstall* Install, TCustomInstallFile* FileToRun, bool& DefaultAction)>;
using TUserAbortEvent = vcl::TEvent<void(TCustomInstall* Install, bool& QuitOut)>;

// The parent key of the install records under HKEY_LOCAL_MACHINE.
inline constexpr const char* kInstallRecordsKey = "\\SOFTWARE\\Tamberly\\Install";
inline constexpr const char* kRunOnceKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// The file the loader leaves in the directory it made for the temporary copy of the
// installation program; the cleanup removes that directory only when it holds it.
inline constexpr const char* kLoaderMarkerFile = "TAMBLDR.TAG";
// How long the cleanup batch waits for the program to end: tries, a second apart.
inline constexpr int kCleanupWaitTries = 30;

// The build settings a definition stores with the driver; only AddUninstallOnCreate
// is read.
class TBuildInfo : public vcl::TPersistent {
  VCL_CLASS(TBuildInfo, vcl::TPersistent)
public:
  void Construct() override;
  void Assign(vcl::TPersistent* source) override;

  bool AddUninstallOnCreate;  // cleared when the uninstaller's file component goes
  AnsiString AppName;
  AnsiString AppURL;
  AnsiString BuildDirectory;
  AnsiString CredentialsFile;
  AnsiString OCXName;
  AnsiString PrivateKeyFile;
  bool SignCode;
  AnsiString URLPath;
};

class TCustomInstall : public TFileContainer {
  VCL_CLASS(TCustomInstall, TFileContainer)
public:
  // A second driver, or an owner that is neither a form nor a data module, is
  // refused (IEInstall). At run time the driver becomes the application's
  // exception handler.
  void Construct(vcl::TComponent* owner) override;
  // Gives the form back its activation handler and the application its exception
  // handler, and starts a pending cleanup batch.
  void Destroy() override;
  // The mode dispatch (outside the designer).
  void Loaded() override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  bool HasOwnPathSpecifier() override { return false; }
  // The install run: from the install record to one of the four endings.
  void Process() override;
  // The run after a reboot: the unfinished business, then the good ending.
  void AfterReboot() override;
  void SetNetLocation(archive::TCustomNetInstallLocation* value) override;
  // Once per process: the archive headers and, for net distribution, the remote
  // file list, with the events and the status text.
  void ReadArchiveInfo() override;
  // Clears every install file's ArchivedState, then compresses the tree.
  void Compress(TCompressOptions options) override;
  // Notes the archive each file of a build went into, for the digest list.
  void DoInformationEventControl(TInstallContainer* sender, int code, vcl::TObject* po) override;

  virtual void RemoveInstallRecord();
  virtual void NotifyBadInstall();
  virtual void NotifyGoodInstall();
  // This program's record (matched by the program file's date and size); with
  // create a new one when there is none. Empty when there is none or on failure.
  virtual AnsiString FindInstallRecord(bool create);
  // One typed pass: Process of every container of that registered type.
  virtual void InstallObjectsOfType(int typeCode, const AnsiString& statusText);
  // Fills Switches and SwitchValues; IException for an invalid argument.
  virtual void ParseCommandLine();
  virtual void RunFilesAfterInstall();
  virtual void SetAutoMaximizeWindow(bool value);
  virtual void SetBuildInfo(TBuildInfo* value);
  virtual void SetDialogThemeBitmap(vcl::TPicture* value);
  virtual void SetDistributeType(TDistributeType value);
  virtual void SetHideMainForm(bool value);
  // Drops blank lines from value (changing it), then copies it.
  virtual void SetPresetupFiles(vcl::TStrings* value);
  virtual void SetUseLoadingProgram(bool value);
  virtual void RegisterRunOnce();
  // The application's exception event while the driver exists.
  virtual void HandleException(vcl::TObject* sender, rtl::Exception& e);
  // Writes the distribution into buildDir (build mode; empty: the current directory).
  // The definition is checked first; the files are moved into buildDir only when all
  // are written, so a failed build leaves buildDir as it was.
  virtual void Build(const AnsiString& exeName, const AnsiString& buildDir, bool makeSelfExtractor);
  // Removes the temporary copy of the program (with "-c"): the presetup files, and
  // a batch started when the program ends for the program and its directory.
  virtual void Cleanup();
  // A broken test script ends the run: it fails, and the temporary copy goes as
  // after a failed run.
  void CleanUpBrokenRun();
  // setup.1 in buildDir: the program, the presetup files and (added by Build) the
  // digest list.
  virtual void BuildSetupArchive(const AnsiString& buildDir, const AnsiString& exeName);
  // The "Unfinished" list as "name;code" lines.
  virtual void ReadUnfinished(vcl::TStrings* list);
  // True: cancel.
  virtual bool QueryUserAbort();
  // The folders of FoldersMade that are empty, innermost first.
  void RemoveFoldersMade();
  virtual void ClearUnfinished();
  // Records name with code in the install record's "Unfinished" key for the run
  // after the restart.
  virtual void AddUnfinished(const AnsiString& name, int code);

  // The handler hooked into the host form's activation; the first one starts the run.
  void StartOnActivate(vcl::TObject* sender);
  // Ends the application unless OnBeforeShutdown objects.
  void Shutdown();
  void RebootWindows();
  translator::TVornLanguage ReadSavedLanguage();
  void SaveLanguage();
  // The after-reboot command line RegisterRunOnce writes.
  AnsiString AfterRebootCommandLine();

  // Build mode from BUILD.INF beside the program; shows any failure and ends the
  // application.
  void BuildFromBuildInf();
  void CopySetupProgram(const AnsiString& buildDir, const AnsiString& exeName);
  // Appends setup.1 and files.1 (when it exists) to the copied loader and writes
  // the extraction info.
  void BuildSelfExtractor(const AnsiString& setupExe, const AnsiString& setup1, const AnsiString& files1);
  // The extraction info of a setup file; IEInstall when it has none.
  TExtractionInfo ReadExtractionInfo(const AnsiString& path);
  // Points the shared archive component at the main archive inside setup.exe.
  void UseExtractionOffset();
  // The "-f" mode: setup.exe's loader, setup.1 and files.1 spanned onto drive;
  // shows any failure and ends the application.
  void TransferToFloppies(const AnsiString& drive);
  void FloppyNewDisk(archive::TVornCompress* sender, int newDisk, AnsiString& path);
  void FloppyStatusRelay(archive::TVornCompress* sender, const archive::TlzhFileStats& fileStats);
  // filelist.lst below the build directory, for net and web distribution.
  void WriteFileList();
  // The archive headers, then (net distribution) the downloaded filelist.lst.
  void ReadRemoteFileList();
  void ApplyFileListRecord(const AnsiString& name, const AnsiString& version, int fileSize, rtl::TDateTime fileDate);

  AnsiString ModuleFileName() const;
  AnsiString ProgramDirectory() const;
  AnsiString InstallSourcePath();

  support::TInstallInformation* Information() const { return information_; }
  TBuildInfo* BuildInfo() const { return buildInfo_; }
  vcl::TPicture* DialogThemeBitmap() const { return dialogThemeBitmap_; }
  vcl::TStrings* PresetupFiles() const { return presetupFiles_; }
  bool AutoMaximizeWindow() const { return autoMaximizeWindow_; }
  bool HideMainForm() const { return hideMainForm_; }
  bool UseLoadingProgram() const { return useLoadingProgram_; }
  TDistributeType GetDistributeTypeValue() const { return DistributeType; }

  TDistributeType DistributeType;
  bool Installing;  // the install run or the after-reboot run is active
  bool Reboot;      // the run ends with a restart
  bool RunAutomatic;
  bool Aborted;     // the exception handler ended the run
  bool Activated;
  int UnfinishedCount;
  bool CleanupBatchPending;
  AnsiString CleanupBatchFile;
  // Folders this run made for the destination, outermost first: a cancelled run
  // removes those it left empty.
  std::vector<AnsiString> FoldersMade;
  TInstallSwitches Switches;
  AnsiString SwitchValues[swCleanup + 1];  // the text after each switch letter
  AnsiString SourceDir;
  vcl::TCustomForm* HostForm;
  vcl::TNotifyEvent SavedOnActivate;

  vcl::TNotifyEvent OnAfterInitialized;
  vcl::TNotifyEvent OnBeforeReadArchiveInfo, OnAfterReadArchiveInfo;
  vcl::TNotifyEvent OnBeforeNotifyGoodInstall, OnAfterNotifyGoodInstall;
  vcl::TNotifyEvent OnBeforeNotifyBadInstall, OnAfterNotifyBadInstall;
  TRebootWindowsEvent OnBeforeReboot;
  vcl::TNotifyEvent OnFailedReboot;
  TCleanupEvent OnBeforeCleanup;
  TBeforeRunFileEvent OnBeforeRunFile;
  TUserAbortEvent OnBeforeShutdown;
  TUserAbortEvent OnUserAbort;
  // Set by code only.
  vcl::TNotifyEvent OnAfterBuild, OnAfterBuildSelfExtractor, OnAfterBuildSetupArchive, OnAfterCopyInstallProgram;
  vcl::TNotifyEvent OnBeforeBuild, OnBeforeBuildSelfExtractor, OnBeforeBuildSetupArchive, OnBeforeCopyInstallProgram;
  vcl::TNotifyEvent OnBeforeDestroy;
  archive::TlzhFileStatsEvent OnTransferStatus;

private:
  bool Designing() const { return IsDesigning(this); }
  bool Loading() const { return ComponentState().Contains(vcl::csLoading); }
  // The install record key under which the Unfinished list lies; raises without one.
  AnsiString UnfinishedKey() const;
  // The good ending's steps; they run whatever the final page does.
  void GoodEnding();
  // The run after a reboot keeps its RunOnce value while it works, so that a kill
  // leaves the continuation for the next boot, which deleted the value before
  // starting it; the value goes before the record at the end.
  void KeepRunOnce();
  void RemoveRunOnce();
  // Deletes one entry of the "Unfinished" list.
  void RemoveUnfinished(const AnsiString& name);
  // The host form's close box: during the run, until the final page, it asks as the
  // copy's Cancel does and, confirmed, breaks the copy off; otherwise it closes.
  void HostFormCloseQuery(vcl::TObject* sender, bool& canClose);
  void TerminateApplication();
  // Refuses a definition whose distribution would not install: install files that
  // share a unique id, and (with a remote file list) names that the list would not
  // tell apart.
  void CheckBuildDefinition();
  // The steps of Build, writing into buildDir.
  void WriteDistribution(const AnsiString& exeName, const AnsiString& buildDir, bool makeSelfExtractor);
  // Where filelist.lst goes in the build directory.
  AnsiString FileListPath();
  // The digest list of this build's net archives and filelist.lst, added to setup.1.
  void AddDigestList(const AnsiString& buildDir, const AnsiString& setup1);

  support::TInstallInformation* information_;
  TBuildInfo* buildInfo_;
  vcl::TPicture* dialogThemeBitmap_;
  vcl::TStrings* presetupFiles_;
  bool autoMaximizeWindow_;
  bool hideMainForm_;
  bool useLoadingProgram_;
  bool keepsRunOnce_;  // the run after a reboot holds its RunOnce value
  bool hookedException_;
  bool finalPageShown_;  // the good ending's page is up
  std::vector<AnsiString> builtArchives_;  // the archives this build wrote, in order
  vcl::TExceptionEvent savedOnException_;
  vcl::TCloseQueryEvent savedOnCloseQuery_;
};

// Publishes the driver's properties and events for the definition.
class TInstall : public TCustomInstall {
  VCL_CLASS(TInstall, TCustomInstall)
};

extern TCustomInstall* TheInstall;
extern rtl::TDateTime InstallStartTime;  // zero until a run has started

}  // namespace engine
