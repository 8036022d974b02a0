#include "support/module.h"

#include "support/cmp_TVersion.h"
#include "support/translation_hook.h"

namespace support {

namespace {
void Startup() {}
void Shutdown() {
  FreeGlobalVersionResource();
  SetTranslationHook(nullptr);
}
}  // namespace

rtl::ModuleEntry Module() { return {"support", &Startup, &Shutdown}; }

}  // namespace support
