#include "engine/cmp_TInstall.h"

#include "engine/cmp_TPathSpecifier.h"
#include "engine/routines_InstallState.h"
#include "support/routines_Registry.h"
#include "support/routines_Strings.h"
#include "rtl/strings.h"
#include "vcl/forms.h"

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

VCL_CLASS_IMPLEMENT(TCustomInstall);

TCustomInstall* TheInstall = nullptr;

void TCustomInstall::Construct(vcl::TComponent* owner) {
  TFileContainer::Construct(owner);
  SetInstallTypes({itFull});
  Switches = {};
  for (AnsiString& value : SwitchValues) value.clear();
  if (TheInstall)
    throw IEInstall::Create(
        "The TInstall component does not currently support the use of 2 TInstall components in the same project");
  if (!owner || !owner->Is<vcl::TCustomForm>())
    throw IEInstall::Create(
        "The Owner of the TInstall component must either be a class of type TCustomForm (Delphi 3) or TForm "
        "(Delphi 2.0,C++Builder 1.0)");
  buildInfo_ = TBuildInfo::Create();
  information_ = support::TInstallInformation::Create();
  StoreArchiveFileType(StandardSpecifier<TpsMainArchiveFile>());
  SetArchiveFile("");
  DistributeType = dtTraditional;
  Installing = false;
  Reboot = false;
  UnfinishedCount = 0;
  TheInstall = this;
  StoreDestDirType(StandardSpecifier<TpsProgramFiles>());
  DefaultDestDirTypePending = true;
  SetDestDir("\\MyApplication");
  Description = "TInstall component";
}

void TCustomInstall::Destroy() {
  if (TheInstall == this) TheInstall = nullptr;
  vcl::FreeAndNil(buildInfo_);
  vcl::FreeAndNil(information_);
  TFileContainer::Destroy();
}

void TCustomInstall::AddUnfinished(const AnsiString& name, int code) {
  if (InstallRecordKey.empty())
    throw IEInstall::Create("The TInstall could not either write or read unfinished business from the registry");
  ++UnfinishedCount;
  support::RegWriteString(support::hkLocalMachine, support::AddTrailingBackslash(InstallRecordKey) + "Unfinished",
                          name, rtl::IntToStr(code));
}

}  // namespace engine
