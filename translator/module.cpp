#include "translator/module.h"

#include "support/translation_hook.h"
#include "translator/cmp_TTranslator.h"
#include "translator/routines_Translator.h"

namespace translator {

namespace {
// Registers the streamed classes; the support library's messages go through the
// global translator too.
void Startup() {
  vcl::RegisterClasses({TTranslator::StaticClass(), TTranslateLabel::StaticClass(),
                        TTranslateBitBtn::StaticClass()});
  support::SetTranslationHook(&TranslateString);
}
void Shutdown() {
  support::SetTranslationHook(nullptr);
  GlobalTranslator = nullptr;
  vcl::UnregisterClass(TTranslateBitBtn::StaticClass());
  vcl::UnregisterClass(TTranslateLabel::StaticClass());
  vcl::UnregisterClass(TTranslator::StaticClass());
}
}  // namespace

rtl::ModuleEntry Module() { return {"translator", &Startup, &Shutdown}; }

}  // namespace translator
