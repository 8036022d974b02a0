// The translator's languages. The order is fixed: the installation definition
// stores a value by its name, the install record by its ordinal.
#pragma once
#include "vcl/typinfo.h"

namespace translator {

// vlUser stands for the language of the user's Windows, resolved when needed.
VCL_ENUM(TVornLanguage, vlChineseSimplified, vlChineseTraditional, vlCzech, vlDanish, vlDutch, vlEnglish,
         vlFrench, vlGerman, vlGreek, vlHebrew, vlItalian, vlJapanese, vlKorean, vlNorwegianBokmal,
         vlNorwegianNynorsk, vlPolish, vlPortugese, vlRussian, vlSpanish, vlUser, vlVietnamese)

inline constexpr int VornLanguageCount = vlVietnamese + 1;

}  // namespace translator
