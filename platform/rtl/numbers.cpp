#include "rtl/numbers.h"

#include <cmath>
#include <limits>

#include "rtl/exceptions.h"

namespace rtl {

namespace {

// A value that has no 64-bit integer raises, as the class library's FPU does.
int64_t ToInt64(double integral) {
  if (!(integral >= -0x1p63 && integral < 0x1p63))
    throw EInvalidOp("Invalid floating point operation");
  return static_cast<int64_t>(integral);
}

}  // namespace

// rint rounds halves to even in the default rounding mode.
int64_t Round(double x) { return ToInt64(std::rint(x)); }

int64_t Trunc(double x) { return ToInt64(std::trunc(x)); }

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t product = int64_t{a} * b;
  int64_t divisor = c;
  if (divisor < 0) {
    product = -product;
    divisor = -divisor;
  }
  // Round the magnitude, halves away from zero.
  int64_t half = divisor / 2;
  int64_t result = product >= 0 ? (product + half) / divisor : (product - half) / divisor;
  if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
    return -1;
  return static_cast<int>(result);
}

}  // namespace rtl
