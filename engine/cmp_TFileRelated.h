// TFileRelated: an install object with an archive file, located by a path specifier
// and a path relative to it. Groups, directories, install files and the driver
// derive from it; their containers walk them through the tree. For net and web
// distribution it downloads its net archive (its Name with ".1") from its net
// install location and memorises the local copy in the install record.
#pragma once
#include "archive/cmp_TNetInstallLocation.h"
#include "archive/cmp_TVornCompress.h"
#include "engine/cmp_TInstallObject.h"

namespace engine {

TRANSLATOR_DECLARE_IEXCEPTION(IEFileRelated, translator::IException);
TRANSLATOR_DECLARE_IEXCEPTION(IEFileRel_NoNetLocation, IEFileRelated);

class TFileRelated : public TInstallObject {
  VCL_CLASS(TFileRelated, TInstallObject)
public:
  // In design state an object put into the driver shares the container's archive.
  void Construct(vcl::TComponent* owner) override;
  // Undoes the constructor's default ArchiveFileType when the definition gave none;
  // picks up an archive downloaded earlier in this installation.
  void Loaded() override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  // Outside loading an archive-related container lends its archive to the object.
  void SetContainer(TInstallContainer* value) override;

  // One block of the object's download: OnDataReceived, evDownloadStatus to the
  // helpers and icDownloadProgress to the container.
  virtual void DataReceived(vcl::TObject* sender, const AnsiString& fileName, int bytes, int totalBytes,
                            int fileSize, const void* buffer);
  // Fetches the net archive unless a memorised one exists; a cancel deletes the
  // partial file and raises EAIUserAbort.
  virtual void DownloadArchive();
  virtual bool IsArchiveLocal();
  // Memorises path as the object's downloaded archive in the install record.
  virtual void StoreLocalFile(const AnsiString& path);
  virtual void SetArchiveFile(const AnsiString& value);
  // Outside loading validates value for this object; an archive specifier empties
  // ArchiveFile.
  virtual void SetArchiveFileType(TCustomPathSpecifier* value);
  virtual void SetNet(bool value) { Net = value; }
  virtual void SetNetLocation(archive::TCustomNetInstallLocation* value);
  // The specifier's path followed by ArchiveFile, without a trailing backslash.
  virtual AnsiString GetFullArchiveFile();

  // The memorised archive when its file still exists.
  bool ReadLocalFile(AnsiString& path);
  // The own location, an install file's container's, else DefaultNetLocation.
  archive::TCustomNetInstallLocation* GetNetLocation();
  // Host and directory of the location, as the folder build mode keeps archives in.
  AnsiString GetNetSubPath();

  const AnsiString& ArchiveFile() const { return archiveFile_; }
  TCustomPathSpecifier* ArchiveFileType() const { return archiveFileType_; }
  archive::TCustomNetInstallLocation* NetLocation() const { return netLocation_; }
  bool GetNet() const { return Net; }

  bool ArchiveFileTypeAssigned;
  bool DefaultArchiveFileTypePending;
  AnsiString LocalArchive;
  archive::TlzhCommand AddToArchive;
  bool ArchiveInfoRead;
  bool Net;
  archive::TDataReceivedEvent OnDataReceived;

protected:
  void StoreArchiveFileType(TCustomPathSpecifier* value);

private:
  // The install-record key of the memo: InstallRecordKey\Name.
  AnsiString LocalFileKey() const;
  // The memo of path, complete or as a download under way (which ReadLocalFile
  // does not take for the archive).
  void RecordDownload(const AnsiString& path, bool complete);
  // Deletes the memo of a download that did not end well.
  void ForgetDownload();
  // Deletes the file of a download under way that a killed run's memo names.
  void RemoveKilledDownload();

  AnsiString archiveFile_;
  TCustomPathSpecifier* archiveFileType_;
  archive::TCustomNetInstallLocation* netLocation_;
};

}  // namespace engine
