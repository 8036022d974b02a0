// TFileRelated: an install object with an archive file, located by a path specifier
// and a path relative to it. Groups, directories, install files and the driver
// derive from it; their containers walk them through the tree.
#pragma once
#include "engine/cmp_TInstallObject.h"

namespace engine {

class TFileRelated : public TInstallObject {
  VCL_CLASS(TFileRelated, TInstallObject)
public:
  void Construct(vcl::TComponent* owner) override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

  const AnsiString& ArchiveFile() const { return archiveFile_; }
  TCustomPathSpecifier* ArchiveFileType() const { return archiveFileType_; }
  virtual void SetArchiveFile(const AnsiString& value);
  // Outside loading validates value for this object; an archive specifier empties
  // ArchiveFile.
  virtual void SetArchiveFileType(TCustomPathSpecifier* value);
  // The specifier's path followed by ArchiveFile, without a trailing backslash.
  virtual AnsiString GetFullArchiveFile();

  bool ArchiveFileTypeAssigned;

protected:
  void StoreArchiveFileType(TCustomPathSpecifier* value);

private:
  AnsiString archiveFile_;
  TCustomPathSpecifier* archiveFileType_;
};

}  // namespace engine
