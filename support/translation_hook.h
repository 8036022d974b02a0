// The support library shows messages that the translator (a library above it)
// translates. The translator installs its translation routine here at start-up;
// until then, and after it clears the hook, messages stay as written.
#pragma once
#include <string>

namespace support {

using AnsiString = std::string;
using TranslationHook = AnsiString (*)(const AnsiString& text);

void SetTranslationHook(TranslationHook hook);  // nullptr clears it

// The hook's translation of an English text, or the text itself without a hook.
AnsiString TranslateMessage(const AnsiString& text);

}  // namespace support
