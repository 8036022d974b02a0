// Install files: one file of the product each: where it comes from (IncludeFromDir,
// FileName), where it goes (DestDirType, DestDir, DestName), which archive entry
// holds it (UniqueID, 0 to MaxID), what kind of file it is and how an existing copy
// is treated. Setting one property at design time adjusts the others. The build
// side compresses the file into its archive, copies it plainly, and reads its size,
// date and version from the source file or from the archive. The install side
// decides by the overwrite rule whether the file is written, makes room for it (a
// copy in use is replaced at the next restart by a numbered new copy), extracts it
// and registers it.
#pragma once
#include <functional>

#include <optional>

#include "engine/cmp_TFileRelated.h"
#include "engine/routines_UninstallRecord.h"
#include "support/types_Tamberly.h"
#include "vcl/streams.h"

namespace engine {

TRANSLATOR_DECLARE_IEXCEPTION(IECustomInstallFile, translator::IException);

VCL_ENUM(TInstallFileType, iftNormal, iftJustADLL, iftApplicationSpecificDLL, iftVendorSharedDLL, iftSystemWideDLL)
VCL_ENUM(TInstallFileState, ifsNone, ifsCompress, ifsInstall, ifsCopying)

class TCustomInstallFile : public TFileRelated {
  VCL_CLASS(TCustomInstallFile, TFileRelated)
public:
  // Joins AllInstallFiles and takes the lowest free unique id, when TakesUniqueID.
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;
  void DefineProperties(vcl::TFiler& filer) override;  // "UniqueID", always written
  // Marks the stored id as used (the table is cleared at the first file loaded); a
  // stored id that another loaded file holds, or a file beyond the 2000th, is refused.
  void Loaded() override;
  int RegisteredType() override { return rtFile; }
  // A file answers no broadcast.
  void HandleEvent(TInstallContainer*, int, vcl::TObject*) final {}
  bool HearsBroadcasts() final { return false; }
  void SetDestDir(const AnsiString& value) override;
  void SetDestDirType(TCustomPathSpecifier* value) override;
  // Refuses a container that is not a file container or that already holds a file
  // of the same source path.
  void SetContainer(TInstallContainer* value) override;

  static TCustomInstallFile* CreateFromFile(vcl::TClass cls, vcl::TComponent* owner, const AnsiString& fullPath);
  static TCustomInstallFile* CreateInContainer(vcl::TClass cls, vcl::TComponent* owner, const AnsiString& fullPath,
                                               TInstallContainer* container);

  // An entry the record took for the file ahead of its turn goes again when the file
  // wrote nothing.
  void Process() override;
  // The overwrite decision, PrepareDestination, the choice of archive component and
  // DoInstall; a file that stays gets AfterInstall and its events all the same.
  void Install() override;
  void AfterReboot() override;  // the ActiveX registration of a file replaced at restart
  // While a net file installs: its own or its container's downloaded archive.
  AnsiString GetFullArchiveFile() override;

  virtual void DoAborted(vcl::TObject* sender);  // raises EAIUserAbort
  // Learns whether the old copy can be replaced now, without touching it (a read-only
  // copy nobody uses loses its flag), or, when it is in use, picks the first free
  // numbered name for the new copy (ReplacementName).
  virtual void PrepareDestination();
  virtual void DoInstall(archive::TVornCompress* compressor);
  // Registrations after the extraction or after a skip.
  virtual void AfterInstall();
  // Enters the file in Windows' list of help files: its upper-cased DestName names
  // its directory.
  virtual void RegisterHelpFile();
  // Raises the file's use count under SharedDLLs: the short-path value when one
  // exists, else the full-path value; true when written.
  virtual bool IncrementSharedDLLCount();
  // The server registers itself: RegisterEXEServer for an .EXE, else RegisterDLLServer.
  void RegisterActiveX();
  // Loads the installed file, with OLE initialised, and calls its DllRegisterServer.
  virtual void RegisterDLLServer();
  // Starts the installed program hidden with "/REGSERVER", without waiting for it.
  virtual void RegisterEXEServer();
  // Lists the file in the uninstall record: a server under "ActiveX", any other file
  // in the "Files" sequence.
  void WriteUninstallInfo(const AnsiString& recordKey) override;
  // Whether the file's part of the record is an entry of its path.
  virtual bool ListedByPath() const { return true; }
  virtual void SetActiveX(bool value);
  virtual void SetDestName(const AnsiString& value);
  virtual void SetFileName(const AnsiString& value);
  virtual void SetFileType(TInstallFileType value);
  virtual void SetIncludeFromDir(const AnsiString& value);
  // Starts the operation value names; State is ifsNone after it.
  virtual void SetState(TInstallFileState value);
  virtual void Compress();
  virtual void Copy();
  virtual void ReadInfoFromArchive();
  virtual void ReadInfoFromFile();
  // The source file's version resource asks to be registered as a COM server.
  virtual bool HasOLESelfRegister(const AnsiString& path);

  // A net file of its own location or overwrite rule travels in its own archive.
  bool NeedsOwnArchive() const;
  const AnsiString& GetSourcePath() const { return sourcePath_; }
  AnsiString GetFullDestPath();
  // This file's 80-byte record of the remote file list (its size, date, name and
  // version, the name cut to 39 characters).
  void WriteFileListRecord(vcl::TStream& stream) const;
  // Progress of the archive component: OnStatus, evFileStatus, and the progress
  // code of the running operation to the container.
  void FileStatusHandler(archive::TVornCompress* sender, const archive::TlzhFileStats& stats);
  // The archive component needs disk file diskNumber: the file's, its containers'
  // OnNewDisk or a prompt (Cancel sets the component's Abort); path is where it is.
  void NewDiskHandler(archive::TVornCompress* sender, int diskNumber, AnsiString& path);

  bool GetActiveX() const { return activeX_; }
  const AnsiString& DestName() const { return destName_; }
  const AnsiString& FileName() const { return fileName_; }
  TInstallFileType FileType() const { return fileType_; }
  const AnsiString& IncludeFromDir() const { return includeFromDir_; }
  // While the old copy is in use: the numbered name the new copy is extracted under
  // until the restart moves it onto DestName; empty otherwise.
  const AnsiString& ReplacementName() const { return replacementName_; }
  TInstallFileState State() const { return state_; }

  bool InUse;
  bool WillInstall;
  int CompressedSize;
  uint8_t ArchivedState;
  rtl::TDateTime FileDate;
  support::TOverwriteType OverwriteMode;
  bool RegisterAsHelp;
  bool RunAfterInstall;
  int FileSize;
  int UniqueID;
  bool UpdateDLLCounter;
  AnsiString Version;  // at most kVersionLength characters
  TInstallFileNotifyEvent OnAfterCompress;
  TInstallFileNotifyEvent OnAfterCopy;
  TInstallFileNotifyEvent OnAfterInstall;
  TInstallFileNotifyEvent OnBeforeCompress;
  TInstallFileNotifyEvent OnBeforeCopy;
  TInstallFileNotifyEvent OnBeforeInstall;
  TInstallFileStatusEvent OnStatus;
  TInstallFileNewDiskEvent OnNewDisk;
  TInstallFileNotifyEvent OnReplacing;

  static constexpr size_t kVersionLength = 20;

protected:
  // False for a file that is no part of the product and keys its archive entry
  // itself.
  virtual bool TakesUniqueID() const { return true; }
  // The derivation behind every property writer outside loading.
  void ChangeProperties(TInstallContainer* container, const AnsiString& includeFromDir, const AnsiString& fileName,
                        const AnsiString& destDir, const AnsiString& destName, TCustomPathSpecifier* destDirType,
                        TInstallFileType fileType, bool activeX);
  bool Loading() const { return ComponentState().Contains(vcl::csLoading); }
  void NotifyContainer(int code);
  void DetachCompressor();
  // OnReplacing, evReplacing and icReplacing; the file is then to be written.
  void AnnounceReplacing();
  // The first of numbered(1), numbered(2), ... that names nothing in GetFullDestDir.
  AnsiString FirstFreeName(const std::function<AnsiString(int)>& numbered);

  TInstallFileState state_;
  AnsiString destName_;
  TInstallFileType fileType_;

public:
  // Refuses an id another loaded file holds, or one file more than an installation
  // holds; a build at load time checks every file read so far through it.
  void CheckLoadedID();

private:
  // Counts the file among those loaded or made outside loading, and makes it its
  // id's holder; Unplace undoes both.
  void Place();
  void Unplace();
  // The other placed file whose UniqueID is id; nullptr when there is none.
  TCustomInstallFile* OtherHolderOf(int id) const;
  // Before the file is written, the record names it: a shared file with its count
  // raised in the same transaction, any other file with the plain files after it in
  // its container that nothing stands in the way of, as one group.
  void ListBeforeWriting();
  // Raises the shared count and, when the file is recorded, writes its entry, both in
  // one transaction.
  void RaiseCountAndList();
  void ListWithFilesAhead(const AnsiString& recordKey);
  // Whether the file, not yet processed, will write a plain record entry under the
  // path it names now: it is selected, recorded, and no file stands in its place.
  bool ListableAhead();
  void WriteActiveXEntry(const AnsiString& recordKey);
  void Unlist();  // takes this step's entry out of the record again
  // The new copy, extracted under ReplacementName, replaces the old one at the next
  // restart: a WININIT.INI line on the 95 family, else a delayed move or, when the
  // system refuses it, a move batch run from RunOnce. A failure removes the new copy.
  void ScheduleReplacement();
  void WriteMoveBatch(const AnsiString& shortNew, const AnsiString& shortOld);
  // Download and extraction, once the file is to be installed.
  void InstallNewCopy();
  // A failed step gives the old copy back the read-only flag PrepareDestination took.
  void RestoreReadOnly();

  AnsiString replacementName_;
  bool unrecorded_;  // the last install step left nothing of this run's to remove
  bool countRaised_;  // this install step raised the shared count
  // The file's entry in the record's "Files": taken ahead of its turn (not confirmed
  // until the file is written) or written in this install step.
  std::optional<UninstallFilesEntry> listing_;
  bool listingConfirmed_;
  AnsiString activeXListedUnder_;  // the record whose "ActiveX" took this step's entry
  win::DWORD readOnlyAttributes_;  // the old copy's attributes while its flag is taken away
  // What PrepareDestination found at the destination (empty path: nothing checked), so
  // that the extraction does not look again.
  AnsiString checkedDest_;
  bool checkedDestExists_;
  bool checkedFolderExists_;

  bool ownsID_;  // the id's flag in UniqueIDTable was set for this file
  bool placed_;  // counted in UniqueIDTable.Placed
  int heldID_;   // the id whose holder it was made
  bool activeX_;
  AnsiString fileName_;
  AnsiString includeFromDir_;
  AnsiString sourcePath_;  // includeFromDir_ joined with fileName_, kept with them
  void SetSourceParts(const AnsiString& includeFromDir, const AnsiString& fileName);
};

// The component a definition holds for each file of the product.
class TInstallFile : public TCustomInstallFile {
  VCL_CLASS(TInstallFile, TCustomInstallFile)
};

}  // namespace engine
