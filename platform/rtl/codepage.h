// Conversion between a Windows code page and the host's Unicode, used only at host
// boundaries (file names, text on the screen, version resources). A conversion never
// throws: what does not convert becomes "?" towards a code page and U+FFFD towards
// Unicode, except a byte the code page leaves undefined, which keeps a code point of
// its own both ways (as Windows converts it), so that names round trip. Code page
// 65001 is UTF-8; an unknown code page passes ASCII only.
#pragma once
#include <string>

namespace rtl {

using AnsiString = std::string;

bool IsKnownCodePage(unsigned codePage);
AnsiString ToUtf8(const AnsiString& text, unsigned codePage);
AnsiString FromUtf8(const std::string& utf8, unsigned codePage);
std::u16string ToUtf16(const AnsiString& text, unsigned codePage);
AnsiString FromUtf16(const std::u16string& text, unsigned codePage);

}  // namespace rtl
