/*
 * Checks rtl's conversions between code-page bytes, UTF-8 and UTF-16: known text in both
 * directions, the replacement used for input that does not convert, and that each byte from 0x80
 * to 0xFF of some single-byte code pages maps to a distinct code point and back. Input that does
 * not convert becomes U+FFFD on the way to Unicode and '?' on the way back to bytes.
 */
#include "rtl/codepage.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using rtl::AnsiString;

TEST(CodePage, ConvertsBothWays) {
  struct Case {
    unsigned codePage;
    AnsiString ansi;
    const char* utf8;
  };
  // The table mixes single-byte, OEM and double-byte code pages with 65001, whose byte form is
  // UTF-8 itself.
  const Case cases[] = {
      {1252, "caf\xE9 \x80", "café €"},
      {1250, "\xB3\xF3\x64\xBE", "łódľ"},
      {1251, "\xCF\xF0\xE8", "При"},
      {1253, "\xC1\xE2", "Αβ"},
      {437, "\x82\xB0", "é░"},
      {932, "\x83\x41\xB1" "A", "アｱA"},
      {936, "\xC4\xE3", "你"},
      {65001, "\xC3\xA9", "é"},
      {1252, "plain", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    EXPECT_EQ(rtl::ToUtf8(c.ansi, c.codePage), c.utf8);
    EXPECT_EQ(rtl::FromUtf8(c.utf8, c.codePage), c.ansi);
    std::u16string utf16 = rtl::ToUtf16(c.ansi, c.codePage);
    // Converting the UTF-16 result with 65001 must give the same UTF-8 as ToUtf8, which ties the
    // two conversion paths together.
    EXPECT_EQ(rtl::FromUtf16(utf16, 65001), c.utf8);
    EXPECT_EQ(rtl::FromUtf16(utf16, c.codePage), c.ansi);
  }
  EXPECT_EQ(rtl::ToUtf16("A\xE9", 1252), u"A\u00E9");
  // A character beyond U+FFFF is held in UTF-16 as a surrogate pair and must come out as one
  // four-byte UTF-8 sequence.
  EXPECT_EQ(rtl::FromUtf16(u"\U0001F600", 65001), "\xF0\x9F\x98\x80");
}

TEST(CodePage, ReplacesWhatDoesNotConvert) {
  struct Case {
    const char* what;
    AnsiString result, expected;
  };
  const Case cases[] = {
      {"lone lead byte", rtl::ToUtf8("a\x83", 932), "a\xEF\xBF\xBD"},
      {"bad trail byte", rtl::ToUtf8("\x83\x20x", 932), "\xEF\xBF\xBD x"},
      {"letter not in code page", rtl::FromUtf8("a\xC5\x82" "b", 1252), "a?b"},
      {"invalid UTF-8", rtl::FromUtf8("a\xC3(\xFF" "b", 1252), "a?(?b"},
      {"cut UTF-8", rtl::FromUtf8("a\xE2\x82", 1250), "a??"},
      {"unknown code page", rtl::ToUtf8("ok\xE9", 12345), "ok\xEF\xBF\xBD"},
      {"to unknown code page", rtl::FromUtf8("ok\xC3\xA9", 12345), "ok?"},
      {"lone surrogate", rtl::FromUtf16(u"a\xD800" "b", 1252), "a?b"},
      {"pair not in code page", rtl::FromUtf16(u"\U0001F600!", 1252), "?!"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

// Distinct bytes stay distinct: a byte the code page leaves undefined keeps a code point
// of its own (a C1 control, as Windows gives 1252's 0x81, 0x8D, 0x8F, 0x90 and 0x9D) and
// comes back as itself.
TEST(CodePage, EveryByteRoundTrips) {
  for (unsigned codePage : {1252u, 1253u, 874u}) {
    // The set catches two bytes of one code page mapping to the same UTF-8.
    std::set<std::string> seen;
    for (int b = 0x80; b < 0x100; ++b) {
      const AnsiString byte(1, static_cast<char>(b));
      const std::string utf8 = rtl::ToUtf8(byte, codePage);
      EXPECT_TRUE(seen.insert(utf8).second) << codePage << " byte " << b;
      EXPECT_EQ(rtl::FromUtf8(utf8, codePage), byte) << codePage << " byte " << b;
      EXPECT_EQ(rtl::FromUtf16(rtl::ToUtf16(byte, codePage), codePage), byte) << codePage << " byte " << b;
    }
  }
  EXPECT_EQ(rtl::ToUtf8("a\x81" "b", 1252), "a\xC2\x81" "b");
  EXPECT_EQ(rtl::ToUtf16("x\x9D", 1252), u"x\u009D");
  EXPECT_EQ(rtl::FromUtf8("\xC2\x80", 1252), "?");  // 0x80 is the euro sign there, not U+0080
}

}  // namespace
