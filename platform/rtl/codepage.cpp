#include "rtl/codepage.h"

#include <iconv.h>

#include <bit>
#include <bitset>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "rtl/caches.h"

namespace rtl {

namespace {

enum class Unicode { Utf8, Utf16 };

constexpr const char* kUtf16Name =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// One descriptor per code page, Unicode form and direction; a descriptor is
// stateful, so conversions run under the lock.
using ConverterKey = std::tuple<unsigned, Unicode, bool>;
std::mutex convertersLock;
std::map<ConverterKey, iconv_t>* converters = nullptr;

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

std::string CodePageName(unsigned codePage) {
  return codePage == 65001 ? "UTF-8" : "CP" + std::to_string(codePage);
}

iconv_t Converter(unsigned codePage, Unicode unicode, bool toUnicode) {
  if (!converters) converters = new std::map<ConverterKey, iconv_t>;
  ConverterKey key{codePage, unicode, toUnicode};
  auto found = converters->find(key);
  if (found != converters->end()) return found->second;
  const char* unicodeName = unicode == Unicode::Utf8 ? "UTF-8" : kUtf16Name;
  auto open = [&](const char* codePageName) {
    return toUnicode ? iconv_open(unicodeName, codePageName)
                     : iconv_open(codePageName, unicodeName);
  };
  iconv_t cd = open(CodePageName(codePage).c_str());
  if (cd == kNoConverter) cd = open("ASCII");  // a code page the host does not know
  converters->emplace(key, cd);
  return cd;
}

// Code pages whose bytes below 128 are ASCII: such text passes unchanged.
bool IsAsciiCompatible(unsigned codePage) {
  return codePage == 437 || codePage == 850 || codePage == 852 || codePage == 866 ||
         codePage == 874 || codePage == 932 || codePage == 936 || codePage == 949 ||
         codePage == 950 || (codePage >= 1250 && codePage <= 1258) || codePage == 65001;
}

bool IsAscii(const char* data, size_t size) {
  for (size_t i = 0; i < size; ++i)
    if (static_cast<unsigned char>(data[i]) >= 0x80) return false;
  return true;
}

// The bytes of a code page that it leaves undefined (a single byte that converts to
// nothing, unlike a lead byte, which only begins a character). Windows gives each a
// code point of its own, so that the conversion stays one to one: a C1 control for
// 0x80-0x9F, a private-use code point beyond.
std::map<unsigned, std::bitset<256>>* undefinedBytes = nullptr;

const std::bitset<256>& UndefinedBytes(unsigned codePage, iconv_t cd) {
  if (!undefinedBytes) undefinedBytes = new std::map<unsigned, std::bitset<256>>;
  auto found = undefinedBytes->find(codePage);
  if (found != undefinedBytes->end()) return found->second;
  std::bitset<256> undefined;
  const bool known = codePage != 65001 && IsKnownCodePage(codePage);  // else cd passes ASCII only
  for (int b = 0x80; b < 0x100 && known; ++b) {
    char byte = static_cast<char>(b), buffer[16];
    char *in = &byte, *out = buffer;
    size_t inLeft = 1, outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) && errno == EILSEQ) undefined.set(b);
  }
  return undefinedBytes->emplace(codePage, undefined).first->second;
}

char32_t OwnCodePoint(unsigned char byte) { return byte < 0xA0 ? byte : 0xF700 + byte; }

// The undefined byte whose own code point c is, or -1.
int ByteOfOwnCodePoint(const std::bitset<256>& undefined, char32_t c) {
  int byte = c >= 0x80 && c < 0xA0       ? static_cast<int>(c)
             : c >= 0xF7A0 && c <= 0xF7FF ? static_cast<int>(c - 0xF700)
                                          : -1;
  return byte >= 0 && undefined.test(static_cast<size_t>(byte)) ? byte : -1;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::string& out, char32_t c) {
  char16_t unit = static_cast<char16_t>(c);
  out.append(reinterpret_cast<const char*>(&unit), 2);
}

size_t Utf8Sequence(const char* in, size_t left) {
  unsigned char lead = static_cast<unsigned char>(in[0]);
  size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xC2 && lead <= 0xDF ? 2
                                                 : 1;
  if (length > left) return 1;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(in[i]) & 0xC0) != 0x80) return 1;
  return length;
}

// The code point of a whole UTF-8 sequence of up to 3 bytes (more is never an own code point).
char32_t DecodeUtf8(const char* in, size_t length) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(in);
  if (length == 2) return ((u[0] & 0x1F) << 6) | (u[1] & 0x3F);
  if (length == 3) return ((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
  return 0xFFFD;
}

size_t Utf16Sequence(const char* in, size_t left) {
  if (left < 2) return left;
  char16_t unit, next;
  std::memcpy(&unit, in, 2);
  if (unit < 0xD800 || unit > 0xDBFF || left < 4) return 2;
  std::memcpy(&next, in + 2, 2);
  return next >= 0xDC00 && next <= 0xDFFF ? 4 : 2;
}

// Runs the conversion; at input it cannot convert, fallback appends what stands for
// it and returns how many input bytes that was.
template <class Fallback>
std::string Convert(iconv_t cd, const char* data, size_t size, Fallback fallback) {
  std::string result;
  result.reserve(size + size / 2);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // initial shift state
  char* in = const_cast<char*>(data);
  size_t inLeft = size;
  char buffer[4096];
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    size_t done = iconv(cd, &in, &inLeft, &out, &outLeft);
    result.append(buffer, out - buffer);
    if (done == static_cast<size_t>(-1) && errno != E2BIG) {  // EILSEQ or EINVAL
      size_t skip = fallback(in, inLeft, result);
      in += skip;
      inLeft -= skip;
    }
  }
  char* out = buffer;
  size_t outLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &out, &outLeft);
  result.append(buffer, out - buffer);
  return result;
}

// Towards Unicode: an undefined byte becomes its own code point, anything else U+FFFD.
template <void (*Append)(std::string&, char32_t)>
std::string FromCodePage(unsigned codePage, Unicode unicode, const AnsiString& text) {
  iconv_t cd = Converter(codePage, unicode, true);
  const std::bitset<256>& undefined = UndefinedBytes(codePage, cd);
  return Convert(cd, text.data(), text.size(), [&](const char* in, size_t, std::string& out) {
    unsigned char byte = static_cast<unsigned char>(in[0]);
    Append(out, undefined.test(byte) ? OwnCodePoint(byte) : 0xFFFD);
    return size_t{1};
  });
}

std::u16string BytesToUtf16(const std::string& bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  return text;
}

}  // namespace

bool IsKnownCodePage(unsigned codePage) {
  iconv_t cd = iconv_open("UTF-8", CodePageName(codePage).c_str());
  if (cd == kNoConverter) return false;
  iconv_close(cd);
  return true;
}

AnsiString ToUtf8(const AnsiString& text, unsigned codePage) {
  if (IsAsciiCompatible(codePage) && IsAscii(text.data(), text.size())) return text;
  std::lock_guard lock(convertersLock);
  return FromCodePage<AppendUtf8>(codePage, Unicode::Utf8, text);
}

AnsiString FromUtf8(const std::string& utf8, unsigned codePage) {
  if (IsAsciiCompatible(codePage) && IsAscii(utf8.data(), utf8.size())) return utf8;
  std::lock_guard lock(convertersLock);
  const std::bitset<256>& undefined = UndefinedBytes(codePage, Converter(codePage, Unicode::Utf8, true));
  return Convert(Converter(codePage, Unicode::Utf8, false), utf8.data(), utf8.size(),
                 [&](const char* in, size_t left, std::string& out) {
                   size_t length = Utf8Sequence(in, left);
                   int byte = ByteOfOwnCodePoint(undefined, DecodeUtf8(in, length));
                   out += byte >= 0 ? static_cast<char>(byte) : '?';
                   return length;
                 });
}

std::u16string ToUtf16(const AnsiString& text, unsigned codePage) {
  std::lock_guard lock(convertersLock);
  return BytesToUtf16(FromCodePage<AppendUtf16>(codePage, Unicode::Utf16, text));
}

AnsiString FromUtf16(const std::u16string& text, unsigned codePage) {
  std::lock_guard lock(convertersLock);
  const std::bitset<256>& undefined = UndefinedBytes(codePage, Converter(codePage, Unicode::Utf8, true));
  return Convert(Converter(codePage, Unicode::Utf16, false), reinterpret_cast<const char*>(text.data()),
                 text.size() * 2, [&](const char* in, size_t left, std::string& out) {
                   size_t length = Utf16Sequence(in, left);
                   char16_t unit = u'\uFFFD';
                   if (length == 2) std::memcpy(&unit, in, 2);
                   int byte = ByteOfOwnCodePoint(undefined, unit);
                   out += byte >= 0 ? static_cast<char>(byte) : '?';
                   return length;
                 });
}

namespace detail {

void FreeConverters() {
  std::lock_guard lock(convertersLock);
  delete undefinedBytes;
  undefinedBytes = nullptr;
  if (!converters) return;
  for (auto& [key, cd] : *converters)
    if (cd != kNoConverter) iconv_close(cd);
  delete converters;
  converters = nullptr;
}

}  // namespace detail

}  // namespace rtl
