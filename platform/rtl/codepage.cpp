#include "rtl/codepage.h"

#include <iconv.h>

#include <bit>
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
constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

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

// Length of the input sequence that failed to convert, so that it becomes one
// replacement character.
size_t SingleByte(const char*, size_t) { return 1; }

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

size_t Utf16Sequence(const char* in, size_t left) {
  if (left < 2) return left;
  char16_t unit, next;
  std::memcpy(&unit, in, 2);
  if (unit < 0xD800 || unit > 0xDBFF || left < 4) return 2;
  std::memcpy(&next, in + 2, 2);
  return next >= 0xDC00 && next <= 0xDFFF ? 4 : 2;
}

std::string Convert(iconv_t cd, const char* data, size_t size,
                    size_t (*failedLength)(const char*, size_t),
                    const std::string_view replacement) {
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
      size_t skip = failedLength(in, inLeft);
      in += skip;
      inLeft -= skip;
      result += replacement;
    }
  }
  char* out = buffer;
  size_t outLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &out, &outLeft);
  result.append(buffer, out - buffer);
  return result;
}

std::u16string BytesToUtf16(const std::string& bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  return text;
}

}  // namespace

AnsiString ToUtf8(const AnsiString& text, unsigned codePage) {
  if (IsAsciiCompatible(codePage) && IsAscii(text.data(), text.size())) return text;
  std::lock_guard lock(convertersLock);
  return Convert(Converter(codePage, Unicode::Utf8, true), text.data(), text.size(),
                 SingleByte, kReplacementUtf8);
}

AnsiString FromUtf8(const std::string& utf8, unsigned codePage) {
  if (IsAsciiCompatible(codePage) && IsAscii(utf8.data(), utf8.size())) return utf8;
  std::lock_guard lock(convertersLock);
  return Convert(Converter(codePage, Unicode::Utf8, false), utf8.data(), utf8.size(),
                 Utf8Sequence, "?");
}

std::u16string ToUtf16(const AnsiString& text, unsigned codePage) {
  const char16_t replacement = u'\uFFFD';
  std::lock_guard lock(convertersLock);
  return BytesToUtf16(Convert(Converter(codePage, Unicode::Utf16, true), text.data(),
                              text.size(), SingleByte,
                              {reinterpret_cast<const char*>(&replacement), 2}));
}

AnsiString FromUtf16(const std::u16string& text, unsigned codePage) {
  std::lock_guard lock(convertersLock);
  return Convert(Converter(codePage, Unicode::Utf16, false),
                 reinterpret_cast<const char*>(text.data()), text.size() * 2,
                 Utf16Sequence, "?");
}

namespace detail {

void FreeConverters() {
  std::lock_guard lock(convertersLock);
  if (!converters) return;
  for (auto& [key, cd] : *converters)
    if (cd != kNoConverter) iconv_close(cd);
  delete converters;
  converters = nullptr;
}

}  // namespace detail

}  // namespace rtl
