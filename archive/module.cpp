/*
 * Hooks the archive library into the runtime's module start-up and shutdown. Startup installs
 * version-based overwrite decisions, registers the component classes and starts the net locations.
 * Shutdown undoes these steps in reverse order.
 */
#include "archive/module.h"

#include "archive/cmp_TNetInstallLocation.h"
#include "archive/cmp_TVornCompress.h"
#include "archive/routines_OverwriteDecision.h"
#include "support/cmp_TVersion.h"

namespace archive {

namespace {
// Compares files by their version resources; it has namespace scope, so the pointer handed to
// SetOverwriteDecisions stays valid until Shutdown clears it.
const OverwriteDecisions kVersionDecisions{&support::TVersionResource::IsFileNewer,
                                           &support::TVersionResource::IsFileNewerByName};

void Startup() {
  SetOverwriteDecisions(&kVersionDecisions);
  vcl::RegisterClasses({TVornCompress::StaticClass(), TCustomNetInstallLocation::StaticClass()});
  StartNetLocations();
}
// Net locations stop before their class is unregistered, and the decisions are cleared last.
void Shutdown() {
  StopNetLocations();
  vcl::UnregisterClass(TCustomNetInstallLocation::StaticClass());
  vcl::UnregisterClass(TVornCompress::StaticClass());
  SetOverwriteDecisions(nullptr);
}
}  // namespace

rtl::ModuleEntry Module() { return {"archive", &Startup, &Shutdown}; }

}  // namespace archive
