#include "archive/module.h"

#include "archive/cmp_TNetInstallLocation.h"
#include "archive/cmp_TVornCompress.h"

namespace archive {

namespace {
void Startup() {
  vcl::RegisterClasses({TVornCompress::StaticClass(), TCustomNetInstallLocation::StaticClass()});
  StartNetLocations();
}
void Shutdown() {
  StopNetLocations();
  vcl::UnregisterClass(TCustomNetInstallLocation::StaticClass());
  vcl::UnregisterClass(TVornCompress::StaticClass());
}
}  // namespace

rtl::ModuleEntry Module() { return {"archive", &Startup, &Shutdown}; }

}  // namespace archive
