#include "translator/routines_Languages.h"

namespace translator {

namespace {

// Each name is in the code page of its language's character set.
constexpr const char* kSimplifiedChineseFont = "\xCB\xCE\xCC\xE5";              // code page 936
constexpr const char* kTraditionalChineseFont = "\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9";  // code page 950
constexpr const char* kJapaneseFont = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr const char* kKoreanFont = "\xB9\xD9\xC5\xC1";

// Three rows mend what would show a language's text wrongly: Greek takes the Greek
// character set (161) and Arial, not the Western set with the symbol font SGreek;
// Hebrew gets Arial, where no font at all made applying the language raise;
// Portuguese takes the Western set (0), its letters being Western, not Central European.
constexpr TLanguageInfo kLanguages[VornLanguageCount] = {
    {134, kSimplifiedChineseFont, 9, "BM_LANG_SIMPCHINESE", "vrniChineseSimplified.txt"},
    {136, kTraditionalChineseFont, 9, "BM_LANG_CHINESE_TRADITIONAL", "vrniChineseTraditional.txt"},
    {238, "Arial", 8, "BM_LANG_CZECH", "vrniCzech.txt"},
    {0, "Arial", 8, "BM_LANG_DANISH", "vrniDanish.txt"},
    {0, "Arial", 8, "BM_LANG_DUTCH", "vrniDutch.txt"},
    {0, "Arial", 8, "BM_LANG_ENGLISH", "vrniEnglish.txt"},
    {0, "Arial", 8, "BM_LANG_FRENCH", "vrniFrench.txt"},
    {0, "MS Sans Serif", 8, "BM_LANG_GERMAN", "vrniGerman.txt"},
    {161, "Arial", 8, "BM_LANG_GREEK", "vrniGreek.txt"},
    {177, "Arial", 8, "BM_LANG_HEBREW", "vrniHebrew.txt"},
    {0, "Arial", 8, "BM_LANG_ITALIAN", "vrniItalian.txt"},
    {128, kJapaneseFont, 9, "BM_LANG_JAPANESE", "vrniJapanese.txt"},
    {129, kKoreanFont, 9, "BM_LANG_KOREAN", "vrniKorean.txt"},
    {0, "Arial", 8, "BM_LANG_NORWEGIAN_BOKMAL", "vrniNorwegianBokmal.txt"},
    {0, "Arial", 8, "BM_LANG_NORWEGIAN_NYNORSK", "vrniNorwegianNynorsk.txt"},
    {238, "Arial", 8, "BM_LANG_POLISH", "vrniPolish.txt"},
    {0, "Arial", 8, "BM_LANG_PORTUGESE", "vrniPortugese.txt"},
    {204, "Arial", 8, "BM_LANG_RUSSIAN", "vrniRussian.txt"},
    {0, "Arial", 8, "BM_LANG_SPANISH", "vrniSpanish.txt"},
    {0, nullptr, 0, nullptr, nullptr},  // vlUser
    {163, "Arial", 8, "BM_LANG_VIETNAMESE", "vrniVietnamese.txt"},
};

[[noreturn]] void Unrecognized() { throw rtl::Exception("Unrecognized language"); }

}  // namespace

const TLanguageInfo& LanguageInfo(TVornLanguage language) {
  if (language == vlUser || language >= VornLanguageCount) Unrecognized();
  return kLanguages[language];
}

TVornLanguage LanguageFromLangID(uint16_t langID) {
  unsigned primary = langID & 0x3FF;
  unsigned sub = langID >> 10;
  switch (primary) {
    case 0x04: return sub == 1 ? vlChineseTraditional : vlChineseSimplified;
    case 0x05: return vlCzech;
    case 0x06: return vlDanish;
    case 0x07: return vlGerman;
    case 0x08: return vlGreek;
    case 0x0A: return vlSpanish;
    case 0x0C: return vlFrench;
    case 0x0D: return vlHebrew;
    case 0x10: return vlItalian;
    case 0x11: return vlJapanese;
    case 0x12: return vlKorean;
    case 0x13: return vlDutch;
    case 0x14: return sub == 2 ? vlNorwegianNynorsk : vlNorwegianBokmal;  // other subs: Bokmal
    case 0x15: return vlPolish;
    case 0x16: return vlPortugese;
    case 0x19: return vlRussian;
    case 0x2A: return vlVietnamese;
    default: return vlEnglish;
  }
}

uint8_t LanguageCharset(TVornLanguage language) { return LanguageInfo(language).Charset; }

void ApplyLanguageFont(vcl::TControl* control, TLanguage* language) {
  vcl::TFont* font = control->Font();
  if (language->FontOverride) {
    font->Assign(language->Font());
  } else {
    font->SetCharset(LanguageCharset(language->LanguageIdent()));
    const TLanguageInfo& info = LanguageInfo(language->LanguageIdent());
    font->SetName(info.FontName);
    if (font->Size() < info.MinimumSize) font->SetSize(info.MinimumSize);
  }
  if (!control->Is<vcl::TWinControl>()) return;
  auto* parent = static_cast<vcl::TWinControl*>(control);
  for (int i = 0; i < parent->ControlCount(); ++i) ApplyLanguageFont(parent->Controls(i), language);
}

}  // namespace translator
