#include "support/module.h"

#include "support/translation_hook.h"

namespace support {

namespace {
void Startup() {}
void Shutdown() { SetTranslationHook(nullptr); }
}  // namespace

rtl::ModuleEntry Module() { return {"support", &Startup, &Shutdown}; }

}  // namespace support
