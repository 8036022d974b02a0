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

class TCustomInstall : public TFileContainer {
  VCL_CLASS(TCustomInstall, TFileContainer)
public:
  // A second driver is refused (IEInstall).
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;
  bool HasOwnPathSpecifier() override { return false; }

  support::TInstallInformation* Information() const { return information_; }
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
};

extern TCustomInstall* TheInstall;

}  // namespace engine
