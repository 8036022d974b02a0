/*
 * Checks rtl::Format against a table of format strings and FormatArgs lists, and that every
 * mismatch or malformed format raises EConvertError with a message quoting the format. Each
 * argument keeps its type, so a conversion also checks the kind of argument: %d and %x take
 * integers, %f a floating value and %s a string.
 */
#include "rtl/format.h"

#include <gtest/gtest.h>

#include <cmath>

#include "rtl/exceptions.h"

namespace {

using rtl::AnsiString;
using rtl::FormatArgs;

TEST(Format, FormatsLikeTheClassLibrary) {
  struct Case {
    const char* format;
    FormatArgs args;
    const char* expected;
  };
  // Worked roundings: %.0f of 2.5 gives 3, halves going away from zero, while %.2f of 2.675 gives
  // 2.67 because that double lies just below 2.675. %x writes upper case, and its width follows
  // the argument's type: -1 as an int gives 8 digits, as a long long 16.
  const Case cases[] = {
      {"%s of %d files", {"3", 7}, "3 of 7 files"},
      {"100%%", {}, "100%"},
      {"[%5d|%-5d|%5s|%-3s]", {42, 42, "ab", "ab"}, "[   42|42   |   ab|ab ]"},
      {"%.5d|%.1d|%8.4d", {-12, 123, 5}, "-00012|123|    0005"},
      {"%d", {int64_t{-9223372036854775807 - 1}}, "-9223372036854775808"},
      {"%x|%X|%.4x|%x", {255, 0xABCD, 255, 0}, "FF|ABCD|00FF|0"},
      {"%x|%x", {-1, static_cast<long long>(-1)}, "FFFFFFFF|FFFFFFFFFFFFFFFF"},
      {"%u|%u", {-1, 7u}, "4294967295|7"},
      {"%f|%.0f|%.3f|%8.1f|%-6.1f|", {2.5, 2.5, -1.0625, 3.14159, 0.25},
       "2.50|3|-1.063|     3.1|0.3   |"},
      {"%.2f|%.2f|%.1f|%.2f", {2.675, -0.001, 99.96, 1e20}, "2.67|0.00|100.0|100000000000000000000.00"},
      {"%.2f|%.1f|%f", {0.006, 0.04, 123456789.125}, "0.01|0.0|123456789.13"},
      {"%f|%f", {std::nan(""), -HUGE_VAL}, "NAN|-INF"},
      {"%.3s|%.0s|%.9s", {"abcdef", "abc", "abc"}, "abc||abc"},
      {"%1:s %0:s %s", {"a", "b", "c"}, "b a b"},  // an index moves the next argument
      {"%*d|%-*d|%.*d", {4, 1, 3, 2, 3, 7}, "   1|2  |007"},
      {"%*.*f", {7, 3, 1.5}, "  1.500"},
      {"%s", {"a", "extra", 1}, "a"},  // arguments left over are ignored
      {"%D %S", {5, "x"}, "5 x"},
      {"%s", {"%d"}, "%d"},  // an argument is never a format
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // In "%1:s %0:s %s" the index sets the current argument, so the bare %s takes the one after
    // index 0 and gives "b". A * takes the width or precision from the next argument before the
    // value.
    EXPECT_EQ(rtl::Format(c.format, c.args), c.expected);
  }
}

TEST(Format, RaisesOnMismatchOrBadFormat) {
  struct Case {
    const char* format;
    FormatArgs args;
  };
  // An index past the last argument fails, as does a width too large to hold.
  const Case cases[] = {
      {"%s and %s", {"one"}},  // missing argument
      {"%d", {"7"}},
      {"%x", {1.0}},
      {"%f", {3}},  // an integer is no floating-point value
      {"%s", {3}},
      {"%q", {3}},  // unknown conversion
      {"%e", {1.0}},
      {"50%", {}},  // a lone % at the end
      {"%5", {1}},
      {"%*d", {"5", 1}},
      {"%3:d", {1, 2}},
      {"%99999999999d", {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    try {
      rtl::Format(c.format, c.args);
      ADD_FAILURE() << "no exception";
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.Message(),
                AnsiString("Format '") + c.format + "' invalid or incompatible with argument");
    }
  }
}

}  // namespace
