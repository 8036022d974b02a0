// The input prompt, headless. Its answer comes from the script (win/script.h): the next
// "input = TEXT" line enters TEXT and confirms, "input cancel" cancels. A prompt with no
// answer left raises win::EScriptError naming its caption.
#pragma once
#include "rtl/strings.h"

namespace vcl {

// True with value set to the text entered; false, value unchanged, when cancelled.
bool InputQuery(const rtl::AnsiString& caption, const rtl::AnsiString& prompt, rtl::AnsiString& value);

}  // namespace vcl
