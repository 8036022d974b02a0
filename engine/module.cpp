/*
 * Starts and stops the engine library. Startup brings up install state, path specifiers and the
 * Program Manager client, then registers the component classes that definitions stream. It then
 * hands the support library an object through which its meta variables reach install directories.
 * Shutdown undoes these steps in reverse order: it withdraws the directory hook first and stops
 * install state last. Module packages both functions under the name "engine".
 */
#include "engine/module.h"

#include "engine/cmp_TInstall.h"
#include "engine/cmp_TInstallFile.h"
#include "engine/cmp_TInstallFont.h"
#include "engine/cmp_TInstallGroup.h"
#include "engine/cmp_TInstallRegistry.h"
#include "engine/cmp_TInstallShellLink.h"
#include "engine/cmp_TPathSpecifier.h"
#include "engine/cmp_TProgramManager.h"
#include "engine/cmp_TUninstallEXE.h"
#include "engine/cmp_TpsFileContainer.h"
#include "engine/routines_InstallState.h"
#include "support/routines_ExpandPaths.h"

namespace engine {

namespace {

// The directories the support library's meta variables refer to.
class EngineInstallDirectories final : public support::InstallDirectories {
public:
  // This expects link to be a TInstallContainer and returns its full destination directory.
  AnsiString LinkDir(vcl::TComponent* link) override { return link->As<TInstallContainer>()->GetFullDestDir(); }
  bool ContainerDir(vcl::TComponent* link, AnsiString& dir) override {
    // The result is false when link is not an install object or has no container. In that case dir
    // is left untouched.
    TInstallContainer* container = link->Is<TInstallObject>() ? link->As<TInstallObject>()->Container() : nullptr;
    if (!container) return false;
    dir = container->GetFullDestDir();
    return true;
  }
  bool InstallDir(AnsiString& dir) override {
    // The result is false while there is no install driver. Otherwise dir is the driver's full
    // destination.
    if (!TheInstall) return false;
    dir = TheInstall->GetFullDestDir();
    return true;
  }
};

EngineInstallDirectories installDirectories;

// These are the classes that must be registered for a definition to stream them in; the same list
// is unregistered at shutdown.
const vcl::TClass kStreamedClasses[] = {
    TPathSpecifier::StaticClass(),   TpsBDEDLL::StaticClass(),        TpsCommonFiles::StaticClass(),
    TpsContainerArchiveFile::StaticClass(), TpsContainerDestDir::StaticClass(), TpsDesktopMenu::StaticClass(),
    TpsInstallSource::StaticClass(), TpsMainInstall::StaticClass(),   TpsProgramFiles::StaticClass(),
    TpsProgramMenu::StaticClass(),   TpsStartMenu::StaticClass(),     TpsStartupMenu::StaticClass(),
    TpsSystem::StaticClass(),        TpsMainArchiveFile::StaticClass(), TpsWindow::StaticClass(),
    TInstallGroupDialogOptions::StaticClass(), TInstallGroup::StaticClass(), TpsFileContainer::StaticClass(),
    TInstallDirectory::StaticClass(), TInstallFile::StaticClass(), TInstallRegistry::StaticClass(),
    TInstallFont::StaticClass(), TUninstallEXE::StaticClass(), TInstall::StaticClass(),
    TpsObjectLink::StaticClass(), TMainLinkGroup::StaticClass(), TInstallShellLink::StaticClass(),
    TInstallMainLink::StaticClass()};

void Startup() {
  StartInstallState();
  StartPathSpecifiers();
  StartProgramManager();
  for (vcl::TClass cls : kStreamedClasses) vcl::RegisterClass(cls);
  support::SetInstallDirectories(&installDirectories);
}

void Shutdown() {
  support::SetInstallDirectories(nullptr);
  for (vcl::TClass cls : kStreamedClasses) vcl::UnregisterClass(cls);
  StopProgramManager();
  StopPathSpecifiers();
  StopInstallState();
}

}  // namespace

rtl::ModuleEntry Module() { return {"engine", &Startup, &Shutdown}; }

}  // namespace engine
