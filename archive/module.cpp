#include "archive/module.h"

#include "archive/cmp_TVornCompress.h"

namespace archive {

namespace {
void Startup() { vcl::RegisterClass(TVornCompress::StaticClass()); }
void Shutdown() { vcl::UnregisterClass(TVornCompress::StaticClass()); }
}  // namespace

rtl::ModuleEntry Module() { return {"archive", &Startup, &Shutdown}; }

}  // namespace archive
