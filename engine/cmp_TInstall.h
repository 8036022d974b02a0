// The install driver: the root file container of the install object tree and the
// one component that decides what the program does. TheInstall points to the one
// driver of the program and may be empty.
#pragma once
#include "engine/cmp_TFileContainer.h"
#include "support/cmp_TInstallInformation.h"

namespace engine {

TRANSLATOR_DECLARE_IEXCEPTION(IEInstall, translator::IException);

VCL_ENUM(TInstallSwitch, swBuild, swFloppies, swDebug, swSelfExtractor, swAfterReboot, swSourceDir, swCleanup)
using TInstallSwitches = vcl::TSet<TInstallSwitch>;

// The build settings a definition stores with the driver; only AddUninstallOnCreate
// is read.
class TBuildInfo : public vcl::TPersistent {
  VCL_CLASS(TBuildInfo, vcl::TPersistent)
public:
  void Construct() override;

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
  // A second driver is refused (IEInstall).
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;
  bool HasOwnPathSpecifier() override { return false; }

  support::TInstallInformation* Information() const { return information_; }
  TBuildInfo* BuildInfo() const { return buildInfo_; }
  // Records name with code in the install record's "Unfinished" key for the run
  // after the restart.
  virtual void AddUnfinished(const AnsiString& name, int code);

  TDistributeType DistributeType;
  bool Installing;  // the install run or the after-reboot run is active
  bool Reboot;      // the run ends with a restart
  int UnfinishedCount;
  TInstallSwitches Switches;
  AnsiString SwitchValues[swCleanup + 1];  // the text after each switch letter
  AnsiString SourceDir;

private:
  support::TInstallInformation* information_;
  TBuildInfo* buildInfo_;
};

extern TCustomInstall* TheInstall;

}  // namespace engine
