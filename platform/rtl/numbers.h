// Rounding as the class library and Windows do it.
#pragma once
#include <cstdint>

namespace rtl {

int64_t Round(double x);  // halves to even
int64_t Trunc(double x);  // toward zero
// a * b / c rounded to nearest, halves away from zero; -1 when c is 0 or the
// result does not fit in 32 bits, as Windows' MulDiv.
int MulDiv(int a, int b, int c);

}  // namespace rtl
