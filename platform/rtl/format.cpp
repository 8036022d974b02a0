/*
 * Expands a format string. Plain text is copied and %% gives a percent sign. Every other % starts
 * a placeholder: an optional index with a colon, an optional minus, a width, a .precision, then a
 * conversion letter d, u, x, f or s in either case. Formatter scans the string once with pos_ and
 * takes arguments in order through argIndex_; an index resets argIndex_, so later placeholders
 * continue after it. A malformed placeholder, a missing argument or a wrong argument type throws
 * EConvertError through Fail.
 */
#include "rtl/format.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "rtl/exceptions.h"

namespace rtl {

namespace {

class Formatter {
public:
  // Keeps references only, so the string and arguments must outlive it; Format builds and runs it
  // within one expression.
  Formatter(const AnsiString& format, const FormatArgs& args) : format_(format), args_(args) {}

  AnsiString Run() {
    AnsiString out;
    while (pos_ < format_.size()) {
      char c = format_[pos_++];
      if (c != '%')
        out += c;
      else if (Peek() == '%')
        out += format_[pos_++];
      else
        out += Placeholder();
    }
    return out;
  }

private:
  static constexpr int kNone = -1;
  static constexpr int kSignificantDigits = 18;

  [[noreturn]] void Fail() const {
    throw EConvertError("Format '" + format_ + "' invalid or incompatible with argument");
  }

  char Peek() const { return pos_ < format_.size() ? format_[pos_] : '\0'; }

  const FormatArg& NextArg() {
    if (argIndex_ >= args_.size()) Fail();
    return args_[argIndex_++];
  }

  int64_t IntArg() {
    const FormatArg& arg = NextArg();
    if (auto* v = std::get_if<int64_t>(&arg.Value())) return *v;
    Fail();
  }

  // Digits or "*"; kNone when there is neither.
  int Number() {
    // A '*' reads the value from the next argument, which must be an integer. A negative value
    // counts as 0, and one above the int range fails.
    if (Peek() == '*') {
      ++pos_;
      int64_t v = IntArg();
      if (v > std::numeric_limits<int>::max()) Fail();
      return v < 0 ? 0 : static_cast<int>(v);
    }
    if (Peek() < '0' || Peek() > '9') return kNone;
    int64_t v = 0;
    while (Peek() >= '0' && Peek() <= '9') {
      v = v * 10 + (format_[pos_++] - '0');
      if (v > std::numeric_limits<int>::max()) Fail();
    }
    return static_cast<int>(v);
  }

  AnsiString Placeholder() {
    int width = Number();
    if (Peek() == ':') {
      ++pos_;
      // An index needs digits: "%1:s" takes argument 1, while "%:s" fails.
      if (width == kNone) Fail();
      argIndex_ = static_cast<size_t>(width);
      width = kNone;
    }
    bool leftAlign = false;
    // So "%-8s" reads the minus, then width 8.
    if (width == kNone) {
      if (Peek() == '-') {
        leftAlign = true;
        ++pos_;
      }
      width = Number();
    }
    int precision = kNone;
    if (Peek() == '.') {
      ++pos_;
      precision = Number();
      if (precision == kNone) precision = 0;
    }
    if (pos_ >= format_.size()) Fail();
    char conversion = format_[pos_++];
    if (conversion >= 'a' && conversion <= 'z') conversion -= 32;
    AnsiString text = Convert(conversion, precision);
    if (width != kNone && static_cast<int>(text.size()) < width) {
      AnsiString padding(width - text.size(), ' ');
      text = leftAlign ? text + padding : padding + text;
    }
    return text;
  }

  AnsiString Convert(char conversion, int precision) {
    switch (conversion) {
      case 'D': {
        int64_t v = IntArg();
        // Negating through uint64_t also handles the smallest int64_t. Zeros pad the digits before
        // the sign goes on, so -5 at precision 4 gives -0005.
        uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        AnsiString text = ZeroPad(std::to_string(magnitude), precision);
        if (v < 0) text.insert(text.begin(), '-');
        return text;
      }
      case 'U':
        return ZeroPad(std::to_string(UnsignedArg()), precision);
      case 'X':
        return ZeroPad(Hex(UnsignedArg()), precision);
      case 'F': {
        const FormatArg& arg = NextArg();
        auto* v = std::get_if<double>(&arg.Value());
        if (!v) Fail();
        return Fixed(*v, precision == kNone ? 2 : precision);
      }
      case 'S': {
        const FormatArg& arg = NextArg();
        auto* v = std::get_if<AnsiString>(&arg.Value());
        if (!v) Fail();
        // For strings the precision is a maximum length.
        return precision != kNone && static_cast<size_t>(precision) < v->size()
                   ? v->substr(0, precision)
                   : *v;
      }
      default:
        Fail();
    }
  }

  // An Integer argument counts in 32 bits, a wider one in 64.
  uint64_t UnsignedArg() {
    // Checked before IntArg consumes the argument. -1 with IsInt32 gives 4294967295, and without
    // it gives 18446744073709551615.
    bool int32 = argIndex_ < args_.size() && args_[argIndex_].IsInt32();
    int64_t v = IntArg();
    return int32 ? uint64_t{static_cast<uint32_t>(v)} : static_cast<uint64_t>(v);
  }

  static AnsiString ZeroPad(AnsiString digits, int precision) {
    if (precision != kNone && static_cast<int>(digits.size()) < precision)
      digits.insert(0, precision - digits.size(), '0');
    return digits;
  }

  static AnsiString Hex(uint64_t v) {
    char buffer[17];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, 16);
    for (char* p = buffer; p != end; ++p)
      if (*p >= 'a') *p -= 32;
    return AnsiString(buffer, end);
  }

  // As the class library does it: the value to 18 significant digits, then
  // rounded at the last decimal shown with halves away from zero (2.5 gives "3",
  // 2.675, held as 2.67499999..., gives "2.67").
  static AnsiString Fixed(double v, int precision) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
    char buffer[32];
    // 17 digits after the point give the 18 significant digits. digits keeps them without the
    // point, and exponent is the power of ten of the first digit.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v),
                                   std::chars_format::scientific, kSignificantDigits - 1);
    AnsiString digits;
    const char* p = buffer;
    for (; *p != 'e'; ++p)
      if (*p != '.') digits += *p;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
    int integerDigits = exponent + 1;  // digits before the decimal point
    int kept = integerDigits + precision;
    // kept counts the digits before the rounding position. Below 0 the value is too small even to
    // round; at 18 or more nothing is cut.
    if (kept < 0) {
      digits.clear();
    } else if (kept < kSignificantDigits) {
      bool roundUp = digits[kept] >= '5';
      digits.resize(kept);
      for (int i = kept - 1; roundUp && i >= 0; --i) {
        roundUp = digits[i] == '9';
        digits[i] = roundUp ? '0' : digits[i] + 1;
      }
      // A carry out of the first digit adds a leading 1. 99.96 at precision 1 turns "999" into
      // "000", then "1000" with 3 integer digits, and prints 100.0.
      if (roundUp) {
        digits.insert(0, 1, '1');
        ++integerDigits;
      }
    }
    // Digit k of the number, counted from the first digit before the point.
    auto digit = [&](int k) {
      // Places before the first digit, as in 0.001, and places past the last digit read as 0.
      return k >= 0 && k < static_cast<int>(digits.size()) ? digits[k] : '0';
    };
    AnsiString text;
    for (int k = 0; k < integerDigits; ++k) text += digit(k);
    if (text.empty()) text = '0';
    if (precision > 0) text += '.';
    for (int k = 0; k < precision; ++k) text += digit(integerDigits + k);
    // A negative value that rounds to zero shows no sign.
    if (v < 0 && text.find_first_not_of("0.") != AnsiString::npos) text.insert(0, 1, '-');
    return text;
  }

  const AnsiString& format_;
  const FormatArgs& args_;
  size_t pos_ = 0;
  size_t argIndex_ = 0;
};

}  // namespace

AnsiString Format(const AnsiString& format, const FormatArgs& args) {
  return Formatter(format, args).Run();
}

}  // namespace rtl
