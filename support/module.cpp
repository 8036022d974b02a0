/*
 * Start-up registers the version-resource class; shutdown frees the routines' state, then
 * unregisters that class.
 */
#include "support/module.h"

#include "support/cmp_TVersion.h"
#include "support/translation_hook.h"

namespace support {

namespace {
void Startup() { vcl::RegisterClass(TVersionResource::StaticClass()); }
void StopRoutines() {
  FreeGlobalVersionResource();
  SetTranslationHook(nullptr);
}
void Shutdown() {
  StopRoutines();
  vcl::UnregisterClass(TVersionResource::StaticClass());
}
}  // namespace

rtl::ModuleEntry Module() { return {"support", &Startup, &Shutdown}; }
// Start-up does nothing here; shutdown shares StopRoutines with Module().
rtl::ModuleEntry RoutinesModule() { return {"support", [] {}, &StopRoutines}; }

}  // namespace support
