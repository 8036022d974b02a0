/*
 * Each routine forwards to GlobalTranslator when it is set, and otherwise hands back its input:
 * the text, the source language, or no font change. The two format routines catch only conversion
 * errors, so a format that does not fit its arguments falls back instead of raising.
 */
#include "translator/routines_Translator.h"

#include "rtl/exceptions.h"

namespace translator {

TranslatorInterface* GlobalTranslator = nullptr;

AnsiString TranslateString(const AnsiString& text) {
  return GlobalTranslator ? GlobalTranslator->TranslateText(vlEnglish, text) : text;
}

AnsiString TranslateFormat(const AnsiString& format, const rtl::FormatArgs& args) {
  // Tried with the translated format first; an EConvertError from a bad translation drops to the
  // English format below.
  try {
    return rtl::Format(TranslateString(format), args);
  } catch (const rtl::EConvertError&) {
  }
  return FormatTranslated(format, args);
}

AnsiString FormatTranslated(const AnsiString& format, const rtl::FormatArgs& args) {
  try {
    return rtl::Format(format, args);
  } catch (const rtl::EConvertError&) {
  }
  // Reached when even the given format does not fit the arguments, so no exception escapes from
  // building a message.
  return format;
}

void ApplyGlobalFont(vcl::TControl* control, bool force) {
  if (GlobalTranslator) GlobalTranslator->ApplyFont(control, force);
}

void ApplyGlobalFontInto(TVornLanguage language, vcl::TControl* control, bool force) {
  if (GlobalTranslator) GlobalTranslator->ApplyFontInto(language, control, force);
}

TVornLanguage TranslateGlobal(TVornLanguage source, vcl::TComponent* component) {
  return GlobalTranslator ? GlobalTranslator->TranslateComponent(source, component) : source;
}

TVornLanguage TranslateGlobalInto(TVornLanguage source, TVornLanguage intoLanguage, vcl::TComponent* component) {
  return GlobalTranslator ? GlobalTranslator->TranslateComponentInto(source, intoLanguage, component) : source;
}

}  // namespace translator
