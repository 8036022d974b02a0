// Shortcut groups and shortcuts. A shortcut is one file in a folder of the Start
// menu, the desktop or any directory: a shell link (".LNK"), an internet shortcut
// (".URL", an INI file) or, where there are no shell links, a Program Manager item.
// A shortcut group is a folder that receives shortcuts; the main group is the
// product's folder under the Programs menu. Groups and shortcuts are processed by
// the install run's typed passes, not by their container's walk. psObjectLink gives
// the installed path of a shortcut's ObjectLink.
#pragma once
#include "engine/cmp_TInstallObject.h"
#include "engine/cmp_TPathSpecifier.h"

namespace engine {

TRANSLATOR_DECLARE_IEXCEPTION(IEShellLinkGroup, translator::IException);
TRANSLATOR_DECLARE_IEXCEPTION(IEInstallShellLink, translator::IException);
TRANSLATOR_DECLARE_IEXCEPTION(IEInstallShellLinkList, translator::IException);  // raised by nothing yet

VCL_ENUM(TMethodType, mtAutoDetect, mtShellLinkInterface, mtProgramManager)

class TpsObjectLink : public TStandardPathSpecifier {
  VCL_CLASS(TpsObjectLink, TStandardPathSpecifier)
public:
  void Construct(vcl::TComponent* owner) override;
  // The component must be a shortcut with an ObjectLink.
  void Validate(vcl::TComponent* component) override;
  AnsiString GetDescription() override;
  // An install file's full path, else the ObjectLink's full destination directory.
  AnsiString GetPath(vcl::TComponent* component) override;
};

class TCustomShellLinkGroup : public TInstallObject {
  VCL_CLASS(TCustomShellLinkGroup, TInstallObject)
public:
  void Construct(vcl::TComponent* owner) override;
  int RegisteredType() override { return rtLinkGroup; }
  // Dies with its container.
  void ContainerDestroying(TInstallContainer* dying) override;
  void HandleEvent(TInstallContainer* sender, int code, vcl::TObject* po) override;
  // Lets a folder page ask for the folder (evLinkGroupInstall), then makes the folder.
  void Install() override;
};

// The one product folder under the Programs menu (MainLinkGroup).
class TMainLinkGroup : public TCustomShellLinkGroup {
  VCL_CLASS(TMainLinkGroup, TCustomShellLinkGroup)
public:
  // A second main group is refused (IEShellLinkGroup).
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;
  void SetDestDirType(TCustomPathSpecifier* value) override;  // always psProgramMenu
};

class TCustomInstallShellLink : public TInstallObject {
  VCL_CLASS(TCustomInstallShellLink, TInstallObject)
public:
  // A form owner gets a psObjectLink specifier when the process has none.
  void Construct(vcl::TComponent* owner) override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  int RegisteredType() override { return rtLink; }
  // Dies with its container and with its ObjectLink.
  void ContainerDestroying(TInstallContainer* dying) override;
  void HandleEvent(TInstallContainer* sender, int code, vcl::TObject* po) override;
  // Makes the shortcut, unless its ObjectLink was not processed in this run.
  void Install() override;
  // Lists the shortcut file in the uninstall record when the shortcut was made.
  void WriteUninstallInfo(const AnsiString& recordKey) override;

  virtual void CreateProgramManagerItem();
  virtual void CreateShellLink();
  virtual void CreateURLFile();
  // Keeps or restores the ".LNK"/".URL" extension; ".URL" drops the ObjectLink.
  virtual void SetLinkName(const AnsiString& value);
  // Derives LinkName from a location when LinkName is blank or only ".LNK".
  virtual void SetObjectLocation(const AnsiString& value);
  virtual void SetObjectLocationType(TCustomPathSpecifier* value);  // validated
  // Targets value through psObjectLink and names the shortcut after it.
  virtual void SetObjectLink(TInstallContainer* value);
  virtual AnsiString GetObjectPath();  // the target

  AnsiString LinkFileName();  // the shortcut's file: its folder and LinkName

  const AnsiString& LinkName() const { return linkName_; }
  TInstallContainer* ObjectLink() const { return objectLink_; }
  const AnsiString& ObjectLocation() const { return objectLocation_; }
  TCustomPathSpecifier* ObjectLocationType() const { return objectLocationType_; }

  TMethodType Method;
  uint16_t HotKey;  // low byte virtual key, high byte modifier flags
  AnsiString IconFilePath;
  int IconIndex;
  AnsiString Parameters;  // with %-meta variables
  AnsiString WorkingDir;  // empty: the target's directory

private:
  void StoreObjectLocationType(TCustomPathSpecifier* value);
  // Watches the target, whose destruction takes the shortcut with it.
  void StoreObjectLink(TInstallContainer* value);
  // Makes the shortcut an item of the Program Manager group of that name.
  void AddProgramManagerItem(const AnsiString& group);
  bool Loading() const { return ComponentState().Contains(vcl::csLoading); }

  AnsiString linkName_;
  TInstallContainer* objectLink_;
  AnsiString objectLocation_;
  TCustomPathSpecifier* objectLocationType_;
  bool made_;  // this run made the shortcut's file or item
};

// A shortcut in any folder.
class TInstallShellLink : public TCustomInstallShellLink {
  VCL_CLASS(TInstallShellLink, TCustomInstallShellLink)
};

// A shortcut in the main group's folder, with the shell's default icon and the
// target's directory as working directory.
class TInstallMainLink : public TCustomInstallShellLink {
  VCL_CLASS(TInstallMainLink, TCustomInstallShellLink)
public:
  // Refused without a main group (IEInstallShellLink).
  void Construct(vcl::TComponent* owner) override;
  void SetContainer(TInstallContainer* value) override;  // only the main group
  void SetDestDirType(TCustomPathSpecifier* value) override;  // always psContainerDestDir
};

extern TMainLinkGroup* MainLinkGroup;

}  // namespace engine
