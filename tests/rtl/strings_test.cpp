#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <climits>

#include "rtl/caches.h"
#include "rtl/exceptions.h"
#include "tests/rtl/code_page_scope.h"

namespace {

using rtl::AnsiString;

TEST(Trim, RemovesBytesUpToBlankAtEitherEnd) {
  struct Case {
    AnsiString in, both, left, right;
  };
  const Case cases[] = {
      {" \t a b \r\n", "a b", "a b \r\n", " \t a b"},
      {"\x01x\x1F", "x", "x\x1F", "\x01x"},
      {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},  // bytes above 127 stay
      {"   ", "", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(rtl::Trim(c.in), c.both);
    EXPECT_EQ(rtl::TrimLeft(c.in), c.left);
    EXPECT_EQ(rtl::TrimRight(c.in), c.right);
  }
}

TEST(StrToInt, AcceptsWhatTheClassLibraryAccepts) {
  struct Case {
    const char* text;
    bool valid;
    int value;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"  42", true, 42},
      {"+7", true, 7},
      {"-0012", true, -12},
      {"2147483647", true, INT_MAX},
      {"-2147483648", true, INT_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"$ff", true, 255},
      {"0X1a", true, 26},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"$000000001", true, 1},
      {"$100000000", false, 0},
      {"", false, 0},
      {" ", false, 0},
      {"12 ", false, 0},
      {"1 2", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"-", false, 0},
      {"--1", false, 0},
      {"- 1", false, 0},
      {"12a", false, 0},
      {"$1G", false, 0},
      {"1.5", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int value = 12345;
    EXPECT_EQ(rtl::TryStrToInt(c.text, value), c.valid);
    EXPECT_EQ(value, c.valid ? c.value : 12345);  // untouched on failure
    EXPECT_EQ(rtl::StrToIntDef(c.text, -99), c.valid ? c.value : -99);
  }
}

TEST(StrToInt, RaisesConvertErrorNamingTheText) {
  try {
    rtl::StrToInt("12x%s");
    FAIL() << "no exception";
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message(), "'12x%s' is not a valid integer value");
  }
  EXPECT_EQ(rtl::StrToInt(" -$7F"), -127);
}

TEST(IntToStr, FormatsDecimalAndHex) {
  EXPECT_EQ(rtl::IntToStr(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(rtl::IntToHex(255, 4), "00FF");
  EXPECT_EQ(rtl::IntToHex(0x12345, 2), "12345");
  EXPECT_EQ(rtl::IntToHex(0, 0), "0");
  EXPECT_EQ(rtl::IntToHex(-1, 1), "FFFFFFFF");
  EXPECT_EQ(rtl::IntToHex(int64_t{-1}, 1), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(rtl::IntToHex(0xDEADBEEFu, 8), "DEADBEEF");
}

TEST(CompareText, FoldsAsciiToUpperCaseOnly) {
  EXPECT_EQ(rtl::CompareText("abc", "ABC"), 0);
  EXPECT_LT(rtl::CompareText("abc", "ABD"), 0);
  EXPECT_LT(rtl::CompareText("ab", "ABC"), 0);
  EXPECT_GT(rtl::CompareText("_", "a"), 0);  // 'a' compares as 'A', below '_'
  EXPECT_GT(rtl::CompareText("\xE9", "e"), 0);  // bytes above 127 compare unsigned
  EXPECT_TRUE(rtl::SameText("Setup.EXE", "setup.exe"));
  EXPECT_FALSE(rtl::SameText("\xE9", "\xC9"));
  EXPECT_EQ(rtl::UpperCase("a\xE9z"), "A\xE9Z");
  EXPECT_EQ(rtl::LowerCase("A\xC9Z"), "a\xC9z");
  EXPECT_LT(rtl::AnsiCompareStr("a", "b"), 0);
  EXPECT_GT(rtl::AnsiCompareStr("a", "A"), 0);
}

// The same bytes fold differently in each code page.
TEST(AnsiCase, FollowsTheSingleByteCodePage) {
  struct Case {
    unsigned codePage;
    AnsiString lower, upper;
  };
  const Case cases[] = {
      // Polish: a z ó ł ć ę ś ą ź ń ż with their capitals
      {1250, "az\xF3\xB3\xE6\xEA\x9C\xB9\x9F\xF1\xBF", "AZ\xD3\xA3\xC6\xCA\x8C\xA5\x8F\xD1\xAF"},
      // Western: à é œ š ž ÿ; ß and µ have no capital here
      {1252, "\xE0\xE9\x9C\x9A\x9E\xFF\xDF\xB5", "\xC0\xC9\x8C\x8A\x8E\x9F\xDF\xB5"},
      // Cyrillic: а я ё ђ ґ
      {1251, "\xE0\xFF\xB8\x90\xB4", "\xC0\xDF\xA8\x80\xA5"},
      // Greek: α ω ά ώ
      {1253, "\xE1\xF9\xDC\xFE", "\xC1\xD9\xA2\xBF"},
      // Turkish: ğ ş; dotless ı and dotted İ do not fold into ASCII
      {1254, "\xF0\xFE\xFDi", "\xD0\xDE\xFDI"},
      // Baltic: ā ų ø æ
      {1257, "\xE2\xF8\xB8\xBF", "\xC2\xD8\xA8\xAF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    CodePageScope scope(c.codePage);
    EXPECT_EQ(rtl::AnsiUpperCase(c.lower), c.upper);
    EXPECT_EQ(rtl::AnsiLowerCase(c.upper), c.lower);
    EXPECT_TRUE(rtl::AnsiSameText(c.lower, c.upper));
  }
  CodePageScope greek(1253);  // final sigma goes up to Σ, which comes down to σ
  EXPECT_EQ(rtl::AnsiUpperCase("\xF2"), "\xD3");
  EXPECT_EQ(rtl::AnsiLowerCase("\xD3"), "\xF3");
}

// The tables go when the library stops; folding after a new start builds them again
// (the sanitizer build catches a table kept past its freeing).
TEST(AnsiCase, FoldsAgainAfterTheTablesWereFreed) {
  CodePageScope scope(1250);
  EXPECT_EQ(rtl::AnsiUpperCase("\xB3x"), "\xA3X");
  rtl::detail::FreeCaseTables();
  EXPECT_EQ(rtl::AnsiUpperCase("\xB3x"), "\xA3X");
  EXPECT_EQ(rtl::AnsiLowerCase("\xA3X"), "\xB3x");
}

TEST(AnsiCase, SameBytesDifferByCodePage) {
  const AnsiString polishL = "\xB3";  // ł in 1250, ³ in 1252
  {
    CodePageScope scope(1250);
    EXPECT_EQ(rtl::AnsiUpperCase(polishL), "\xA3");
    EXPECT_EQ(rtl::AnsiCompareText("\xB3\xF3\x64\xBF", "\xA3\xD3" "D\xAF"), 0);  // łódż
    EXPECT_LT(rtl::AnsiCompareText("\xB3", "\xA4"), 0);
  }
  CodePageScope scope(1252);
  EXPECT_EQ(rtl::AnsiUpperCase(polishL), polishL);
  EXPECT_NE(rtl::AnsiCompareText("\xB3\xF3\x64\xBF", "\xA3\xD3" "D\xAF"), 0);
}

// In a double-byte code page only ASCII folds, and a trail byte is never folded
// even when it has the value of an ASCII letter.
TEST(AnsiCase, DoubleByteCodePageKeepsTrailBytes) {
  struct Case {
    unsigned codePage;
    AnsiString mixed, upper, lower;
  };
  const Case cases[] = {
      // Shift JIS: 0x83 0x41 and 0x83 0x61 are two katakana; 0xB1 is single-byte
      {932, "a\x83\x61z\xB1" "b\x83\x41", "A\x83\x61Z\xB1" "B\x83\x41", "a\x83\x61z\xB1" "b\x83\x41"},
      // GBK, UHC and Big5 trail bytes in the ASCII letter range
      {936, "x\x81\x41y", "X\x81\x41Y", "x\x81\x41y"},
      {949, "\x81\x61q", "\x81\x61Q", "\x81\x61q"},
      {950, "\xA4\x61\xA4\x41", "\xA4\x61\xA4\x41", "\xA4\x61\xA4\x41"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    CodePageScope scope(c.codePage);
    EXPECT_EQ(rtl::AnsiUpperCase(c.mixed), c.upper);
    EXPECT_EQ(rtl::AnsiLowerCase(c.mixed), c.lower);
  }
  CodePageScope scope(932);
  EXPECT_NE(rtl::AnsiCompareText("\x83\x61", "\x83\x41"), 0);
  EXPECT_EQ(rtl::AnsiCompareText("\x83\x61" "A", "\x83\x61" "a"), 0);
  EXPECT_FALSE(rtl::AnsiSameText("\x83", "\x83\x41"));  // a lone lead byte at the end
  EXPECT_EQ(rtl::AnsiUpperCase("a\x83"), "A\x83");
  EXPECT_EQ(rtl::AnsiUpperCase("\xE0\xE9"), "\xE0\xE9");  // no Latin letters here
}

}  // namespace
