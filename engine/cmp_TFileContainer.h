// TFileContainer: a container of install files and sub-containers (directories,
// groups, the install driver). It runs the three walks over its subtree (Compress
// for the build, Install, Copy) and, while one runs, collects the progress its
// files report upward: its own byte totals and percentages, its own events, the
// matching broadcast to its helpers, and the code passed on to its container. A
// container that has its own path specifier makes a companion TpsFileContainer
// standing for its directory. TInstallDirectory is the definition's folder of files.
#pragma once
#include <cstdint>
#include <unordered_map>

#include "engine/cmp_TFileRelated.h"

namespace engine {

class TpsFileContainer;

TRANSLATOR_DECLARE_IEXCEPTION(IEFileContainer, translator::IException);
TRANSLATOR_DECLARE_IEXCEPTION(IEfcDuplicateFile, IEFileContainer);

// Options of Compress, handed down the tree unchanged.
using TCompressOptions = uint8_t;
// Helpers whose archive is not simply their container's are re-rooted below this
// container's archive directory.
inline constexpr TCompressOptions coRelocateArchives = 1 << 1;
// No file is a net file; a missing net install location is tolerated.
inline constexpr TCompressOptions coForceNetFilesLocal = 1 << 3;
inline constexpr TCompressOptions coForceFilesNet = 1 << 4;  // every file is a net file
// Excluded helpers are compressed and counted too.
inline constexpr TCompressOptions coIncludeExcluded = 1 << 5;

// The running walk of a file container.
inline constexpr uint8_t fcsNone = 0;
inline constexpr uint8_t fcsCompress = 1;
inline constexpr uint8_t fcsInstall = 2;
inline constexpr uint8_t fcsCopy = 3;

class TFileContainer : public TFileRelated {
  VCL_CLASS(TFileContainer, TFileRelated)
public:
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  int RegisteredType() override { return rtFileContainer; }
  void AddHelper(TInstallContainer* helper) override;
  void RemoveHelper(vcl::TObject* helper) override;
  // Acts on an information code only while a walk runs, then passes it on.
  void DoInformationEventControl(TInstallContainer* sender, int code, vcl::TObject* po) override;
  void Install() override;

  virtual bool HasOwnPathSpecifier() { return true; }
  virtual void DoNewDisk(TCustomInstallFile* file, TDiskParameter* param);
  virtual void DoReplacing(TCustomInstallFile* file);
  virtual void DoStatus(TCustomInstallFile* file, TFileStatusParameter* param);
  // FileSize summed over the selected file helpers (all of them when all is set),
  // with the selected sub-containers' trees when recursive.
  virtual int GetSize(bool all, bool recursive);
  // Starts the walk value names (1 compress, 2 install, 3 copy); State is 0 after it.
  virtual void SetState(uint8_t value);
  virtual void Copy();
  virtual void FreeFiles();
  virtual void Compress(TCompressOptions options);
  virtual int GetCompressedSize(bool all);
  // The downloaded net archive memorised in the install record; raises without one.
  virtual AnsiString GetLocalArchivePath();
  virtual int GetFilesSize(bool all) { return GetSize(all, false); }
  virtual int GetTreeSize(bool all) { return GetSize(all, true); }
  virtual void ReadArchiveInfo();
  virtual void ReadInfoFromFiles();
  // Some included net file without a location of its own travels in this
  // container's shared net archive.
  virtual bool NeedsSharedArchive();

  int InstallFileCount() const;
  TCustomInstallFile* InstallFiles(int index) const;
  // The first file helper whose source path equals path, ignoring case.
  TCustomInstallFile* FindFileByPath(const AnsiString& path) const;
  // A file helper's source path changes from oldPath: it is found by the new one.
  void SourcePathChanged(TCustomInstallFile* file, const AnsiString& oldPath);
  bool HasNetFiles() const;
  uint8_t State() const { return state_; }

  int TotalBytes;
  int BytesDone;
  AnsiString Description;
  TInstallFileStatusEvent OnStatus;
  TInstallFileNewDiskEvent OnNewDisk;
  TInstallFileNotifyEvent OnReplacing;
  bool FiresAfterInstallObjects;
  TAfterInstallObjectsEvent OnAfterInstallObjects;
  TInstallContainerNotifyEvent OnBeforeInstallObjects;
  TpsFileContainer* Companion;

protected:
  uint8_t state_;

private:
  // The totals of a progress parameter at this level, then DoStatus.
  void StatusStep(TCustomInstallFile* file, TFileStatusParameter* param);
  void ProgressCode(int code, vcl::TObject* po);
  void NewDiskCode(vcl::TObject* po);
  // Chooses helper's archive for this build (the helper's settings are restored
  // by the caller).
  void ChooseArchive(TFileRelated* helper, TCompressOptions options, const AnsiString& archiveDir);
  void DeleteArchive(const AnsiString& path);
  void NotifyContainer(int code);

  // The file helpers by their source paths in upper case, so that a lookup costs the
  // same however many files the container holds.
  // Takes file out of the index under path; false when it was not there.
  bool Unindex(TCustomInstallFile* file, const AnsiString& path);
  std::unordered_multimap<AnsiString, TCustomInstallFile*> filesByPath_;
};

class TInstallDirectory : public TFileContainer {
  VCL_CLASS(TInstallDirectory, TFileContainer)
public:
  void Construct(vcl::TComponent* owner) override;
  // Frees every file helper whose source file does not exist.
  virtual void RemoveMissingFiles();
};

}  // namespace engine
