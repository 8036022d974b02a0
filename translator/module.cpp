#include "translator/module.h"

#include "support/translation_hook.h"
#include "translator/routines_Translator.h"

namespace translator {

namespace {
// The support library's messages go through the global translator too.
void Startup() { support::SetTranslationHook(&TranslateString); }
void Shutdown() {
  support::SetTranslationHook(nullptr);
  GlobalTranslator = nullptr;
}
}  // namespace

rtl::ModuleEntry Module() { return {"translator", &Startup, &Shutdown}; }

}  // namespace translator
