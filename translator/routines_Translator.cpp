#include "translator/routines_Translator.h"

#include "rtl/exceptions.h"

namespace translator {

TranslatorInterface* GlobalTranslator = nullptr;

AnsiString TranslateString(const AnsiString& text) {
  return GlobalTranslator ? GlobalTranslator->TranslateText(vlEnglish, text) : text;
}

AnsiString TranslateFormat(const AnsiString& format, const rtl::FormatArgs& args) {
  try {
    return rtl::Format(TranslateString(format), args);
  } catch (const rtl::EConvertError&) {
  }
  try {
    return rtl::Format(format, args);
  } catch (const rtl::EConvertError&) {
  }
  return format;
}

}  // namespace translator
