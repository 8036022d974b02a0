/*
 * Keeps one process-wide translation hook, which TranslateMessage calls when it is set; without
 * it, the text passes through unchanged.
 */
#include "support/translation_hook.h"

namespace support {

namespace {
TranslationHook translationHook = nullptr;
}  // namespace

void SetTranslationHook(TranslationHook hook) { translationHook = hook; }

AnsiString TranslateMessage(const AnsiString& text) {
  return translationHook ? translationHook(text) : text;
}

}  // namespace support
