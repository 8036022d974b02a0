#include "support/module.h"

#include "support/cmp_TVersion.h"
#include "support/translation_hook.h"

namespace support {

namespace {
void Startup() { vcl::RegisterClass(TVersionResource::StaticClass()); }
void Shutdown() {
  FreeGlobalVersionResource();
  vcl::UnregisterClass(TVersionResource::StaticClass());
  SetTranslationHook(nullptr);
}
}  // namespace

rtl::ModuleEntry Module() { return {"support", &Startup, &Shutdown}; }

}  // namespace support
