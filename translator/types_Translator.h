// The translator's languages. The order is fixed: the installation definition
// stores a value by its name, the install record by its ordinal.
#pragma once
#include <array>
#include <cstdint>

namespace translator {

enum TVornLanguage : uint8_t {
  vlChineseSimplified,
  vlChineseTraditional,
  vlCzech,
  vlDanish,
  vlDutch,
  vlEnglish,
  vlFrench,
  vlGerman,
  vlGreek,
  vlHebrew,
  vlItalian,
  vlJapanese,
  vlKorean,
  vlNorwegianBokmal,
  vlNorwegianNynorsk,
  vlPolish,
  vlPortugese,
  vlRussian,
  vlSpanish,
  vlUser,  // the language of the user's Windows, resolved when needed
  vlVietnamese,
};

inline constexpr std::array<const char*, vlVietnamese + 1> VornLanguageNames = {
    "vlChineseSimplified", "vlChineseTraditional", "vlCzech",      "vlDanish",
    "vlDutch",             "vlEnglish",            "vlFrench",     "vlGerman",
    "vlGreek",             "vlHebrew",             "vlItalian",    "vlJapanese",
    "vlKorean",            "vlNorwegianBokmal",    "vlNorwegianNynorsk",
    "vlPolish",            "vlPortugese",          "vlRussian",    "vlSpanish",
    "vlUser",              "vlVietnamese"};

}  // namespace translator
