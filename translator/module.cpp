#include "translator/module.h"

#include "support/translation_hook.h"
#include "translator/cmp_TTranslator.h"
#include "translator/routines_Translator.h"
#include "vcl/dialogs.h"

namespace translator {

namespace {
// Registers the streamed classes; the support library's messages go through the
// global translator too.
void Startup() {
  vcl::RegisterClasses({TTranslator::StaticClass(), TTranslateLabel::StaticClass(),
                        TTranslateBitBtn::StaticClass()});
  support::SetTranslationHook(&TranslateString);
  // A box with no form of its own in front shows the translated texts' letters.
  vcl::SetFormlessMessageCharset(
      [] { return GlobalTranslator ? GlobalTranslator->TargetCharset() : int(vcl::DEFAULT_CHARSET); });
}
void Shutdown() {
  vcl::SetFormlessMessageCharset(nullptr);
  support::SetTranslationHook(nullptr);
  GlobalTranslator = nullptr;
  vcl::UnregisterClass(TTranslateBitBtn::StaticClass());
  vcl::UnregisterClass(TTranslateLabel::StaticClass());
  vcl::UnregisterClass(TTranslator::StaticClass());
}
}  // namespace

rtl::ModuleEntry Module() { return {"translator", &Startup, &Shutdown}; }

}  // namespace translator
