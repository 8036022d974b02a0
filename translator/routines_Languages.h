// The language table: each language's Windows language identifier, font character
// set, default font and minimum size, and the two names its TLanguage keeps; and
// the routines that map a Windows language to a language and apply a language's
// font settings to controls.
#pragma once
#include <cstdint>

#include "translator/cmp_TLanguage.h"
#include "vcl/controls.h"

namespace translator {

struct TLanguageInfo {
  uint8_t Charset;
  const char* FontName;  // bytes in the code page of the language's character set
  int MinimumSize;
  const char* BitmapName;
  const char* TextFileName;
};

// The table's row of a language (not vlUser).
const TLanguageInfo& LanguageInfo(TVornLanguage language);

// The language of a Windows language identifier; never vlUser. Unlisted primary
// languages give vlEnglish.
TVornLanguage LanguageFromLangID(uint16_t langID);

// The font character set of a language; a plain exception "Unrecognized language"
// for vlUser and values beyond the table.
uint8_t LanguageCharset(TVornLanguage language);

// Sets the font of control and of every control it parents, recursively: a copy of
// the language's font when FontOverride is set, else its character set, default
// name and minimum size.
void ApplyLanguageFont(vcl::TControl* control, TLanguage* language);

}  // namespace translator
