/*
 * Implements the uninstaller as an install file whose streamed properties are the install-file
 * ones listed with their defaults. Construct makes each instance a net file and, only at design
 * time, points it at the toolkit's uninstaller when the toolkit directory holds one.
 * WriteUninstallInfo takes the product name from the install driver and combines it with this
 * component's destination to write two values under HKEY_LOCAL_MACHINE at the key its caller
 * passes. Destroy clears the driver's AddUninstallOnCreate flag before the base class destroys the
 * file.
 */
#include "engine/cmp_TUninstallEXE.h"

#include "engine/cmp_TInstall.h"
#include "engine/cmp_TPathSpecifier.h"
#include "engine/routines_InstallState.h"
#include "rtl/strings.h"
#include "support/routines_Registry.h"
#include "support/routines_Strings.h"
#include "vcl/sysutils_files.h"

namespace engine {

// ActiveX, RegisterAsHelp, RunAfterInstall and Uninstall are not stored: the
// uninstaller is never registered or run, and always writes its part of the record.
VCL_CLASS_IMPLEMENT(TUninstallEXE,
                    vcl::Property<&TFileRelated::AddToArchive>("AddToArchive").Default(archive::lzcOverwrite),
                    vcl::Property<&TFileRelated::ArchiveFile, &TFileRelated::SetArchiveFile>("ArchiveFile"),
                    vcl::Property<&TFileRelated::ArchiveFileType, &TFileRelated::SetArchiveFileType>(
                        "ArchiveFileType"),
                    vcl::Property<&TInstallObject::Container, &TInstallObject::SetContainer>("Container"),
                    vcl::Property<&TInstallContainer::DestDir, &TInstallContainer::SetDestDir>("DestDir"),
                    vcl::Property<&TInstallContainer::DestDirType, &TInstallContainer::SetDestDirType>(
                        "DestDirType"),
                    vcl::Property<&TCustomInstallFile::DestName, &TCustomInstallFile::SetDestName>("DestName"),
                    vcl::Property<&TCustomInstallFile::FileName, &TCustomInstallFile::SetFileName>("FileName"),
                    vcl::Property<&TCustomInstallFile::FileType, &TCustomInstallFile::SetFileType>("FileType")
                        .Default(iftNormal),
                    vcl::Property<&TInstallContainer::Include>("Include").Default(true),
                    vcl::Property<&TCustomInstallFile::IncludeFromDir, &TCustomInstallFile::SetIncludeFromDir>(
                        "IncludeFromDir"),
                    vcl::Property<&TInstallContainer::InstallTypes, &TInstallContainer::SetInstallTypes>(
                        "InstallTypes")
                        .Default(kAllInstallTypes),
                    vcl::Property<&TFileRelated::GetNet, &TFileRelated::SetNet>("Net").Default(true),
                    vcl::Property<&TFileRelated::NetLocation, &TFileRelated::SetNetLocation>("NetLocation"),
                    vcl::Property<&TInstallContainer::Order>("Order"),
                    vcl::Property<&TCustomInstallFile::OverwriteMode>("OverwriteMode").Default(support::owAlways),
                    vcl::Property<&TCustomInstallFile::State, &TCustomInstallFile::SetState>("State")
                        .Default(ifsNone),
                    vcl::Property<&TCustomInstallFile::UpdateDLLCounter>("UpdateDLLCounter").Default(false),
                    vcl::Property<&TCustomInstallFile::OnAfterCompress>("OnAfterCompress"),
                    vcl::Property<&TCustomInstallFile::OnAfterCopy>("OnAfterCopy"),
                    vcl::Property<&TCustomInstallFile::OnAfterInstall>("OnAfterInstall"),
                    vcl::Property<&TCustomInstallFile::OnBeforeCompress>("OnBeforeCompress"),
                    vcl::Property<&TCustomInstallFile::OnBeforeCopy>("OnBeforeCopy"),
                    vcl::Property<&TCustomInstallFile::OnBeforeInstall>("OnBeforeInstall"),
                    vcl::Property<&TFileRelated::OnDataReceived>("OnDataReceived"),
                    vcl::Property<&TCustomInstallFile::OnNewDisk>("OnNewDisk"),
                    vcl::Property<&TCustomInstallFile::OnReplacing>("OnReplacing"),
                    vcl::Property<&TCustomInstallFile::OnStatus>("OnStatus"));

void TUninstallEXE::Construct(vcl::TComponent* owner) {
  TCustomInstallFile::Construct(owner);
  // This runs before the design-time test, so instances made at run time are net files as well.
  SetNet(true);
  if (!IsDesigning(this)) return;
  try {
    // FindToolkitDirectory may raise an rtl::Exception. The catch below then leaves FileName,
    // DestName and IncludeFromDir as the base constructor set them.
    AnsiString toolkitDir = FindToolkitDirectory(true);
    if (vcl::FileExists(support::AddTrailingBackslash(toolkitDir) + kUninstallerFileName)) {
      // IncludeFromDir is stored without its trailing backslash (C:\Kit). FileName and DestName
      // both take the bare name, so the installed copy is also called uninstall.exe.
      SetIncludeFromDir(support::RemoveTrailingBackslash(toolkitDir));
      SetFileName(kUninstallerFileName);
      SetDestName(kUninstallerFileName);
    }
  } catch (const rtl::Exception&) {
    // without the toolkit's uninstaller the file is chosen by hand
  }
}

void TUninstallEXE::Destroy() {
  // With no install driver there is no build info to update.
  if (TheInstall) TheInstall->BuildInfo()->AddUninstallOnCreate = false;
  TCustomInstallFile::Destroy();
}

void TUninstallEXE::WriteUninstallInfo(const AnsiString& recordKey) {
  // Without a driver there is no product name, so this raises IEUninstallEXE with this component's
  // name and writes nothing.
  if (!TheInstall)
    throw IEUninstallEXE::CreateFmt(
        "%s could not write information about the uninstall to the registry because there was no TInstall "
        "component",
        {Name()});
  // The name is trimmed once and used twice: as DisplayName and as the uninstaller's parameter.
  AnsiString productName = rtl::Trim(TheInstall->Information()->ProductName);
  support::RegWriteString(support::hkLocalMachine, recordKey, "DisplayName", productName);
  AnsiString uninstaller = support::AddTrailingBackslash(GetFullDestDir()) + destName_;
  support::RegWriteString(support::hkLocalMachine, recordKey, "UninstallString",
                          "\"" + uninstaller + "\" " + productName);
}

}  // namespace engine
