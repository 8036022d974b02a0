/*
 * Checks Round, which sends halves to the even neighbour, and Trunc, which cuts toward zero, both
 * giving int64_t and raising EInvalidOp for NaN or values out of range. Also checks MulDiv on
 * 32-bit ints: the product is not cut to 32 bits, the quotient rounds halves away from zero, and
 * overflow or a zero divisor gives -1.
 */
#include "rtl/numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "rtl/exceptions.h"

namespace {

TEST(Round, RoundsHalvesToEven) {
  struct Case {
    double x;
    int64_t rounded, truncated;
  };
  // 2.5000001 is past the half so it goes up to 3; 1e15 + 0.5 is held exactly and is a half, so it
  // goes to the even 1000000000000000.
  const Case cases[] = {
      {0.5, 0, 0},        {1.5, 2, 1},         {2.5, 2, 2},         {-0.5, 0, 0},
      {-1.5, -2, -1},     {-2.5, -2, -2},      {2.4999, 2, 2},      {2.5000001, 3, 2},
      {-3.7, -4, -3},     {1e15 + 0.5, 1000000000000000, 1000000000000000},
      {-9.2e18, -9200000000000000000, -9200000000000000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(rtl::Round(c.x), c.rounded);
    EXPECT_EQ(rtl::Trunc(c.x), c.truncated);
  }
  // 1e19 is beyond the int64_t maximum of about 9.22e18.
  for (double bad : {std::nan(""), 1e19, -HUGE_VAL}) {
    EXPECT_THROW(rtl::Round(bad), rtl::EInvalidOp);
    EXPECT_THROW(rtl::Trunc(bad), rtl::EInvalidOp);
  }
}

TEST(MulDiv, RoundsHalvesAwayFromZeroAndFlagsOverflow) {
  struct Case {
    int a, b, c, expected;
  };
  // Worked: 10 * 3 / 4 is 7.5 and gives 8; 1 / 3 gives 0 and 2 / 3 gives 1. INT_MAX * 2 and
  // INT_MIN * -1 do not fit in 32 bits and give -1.
  const Case cases[] = {
      {10, 3, 4, 8},     {-10, 3, 4, -8},    {10, -3, 4, -8},
      {10, 3, -4, -8},   {-10, 3, -4, 8},    {-10, -3, -4, -8},
      {5, 1, 2, 3},      {-5, 1, 2, -3},     {1, 1, 3, 0},
      {2, 1, 3, 1},      {-2, 1, 3, -1},     {255, 100, 256, 100},
      {127, 255, 255, 127},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // the product does not overflow
      {INT_MIN, 1, 1, INT_MIN},
      {INT_MAX, 2, 1, -1},                   // result beyond 32 bits
      {INT_MIN, -1, 1, -1},
      {INT_MIN, 1, -1, -1},
      {1, 1, 0, -1},                         // zero divisor
      {0, 5, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " * " << c.b << " / " << c.c);
    EXPECT_EQ(rtl::MulDiv(c.a, c.b, c.c), c.expected);
  }
}

}  // namespace
