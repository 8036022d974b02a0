/*
 * Gives the library's module entry: its start-up registers the launcher's form class, and its
 * shutdown does nothing.
 */
#include "helplauncher/module.h"

#include "helplauncher/Unit1.h"

namespace helplauncher {

namespace {
void Startup() { vcl::RegisterClasses({TForm1::StaticClass()}); }
void Shutdown() {}
}  // namespace

rtl::ModuleEntry Module() { return {"helplauncher", &Startup, &Shutdown}; }

}  // namespace helplauncher
