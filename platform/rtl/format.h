// The class library's Format: %s %d %u %x %f %% with [index:][-][width][.precision],
// where index, width and precision may be "*" (taken from the next argument). %d
// and %x pad with zeros to the precision, %x is upper case, %f has 2 decimals
// unless told, %s is cut to the precision. It parses the format itself (a text from
// a table is never a printf format) and raises EConvertError "Format '...' invalid
// or incompatible with argument" for a missing or mismatched argument or an unknown
// conversion; arguments left over are ignored.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace rtl {

using AnsiString = std::string;

class FormatArg {
public:
  FormatArg(int v) : value_(int64_t{v}), int32_(true) {}
  FormatArg(unsigned v) : value_(int64_t{v}) {}
  FormatArg(long v) : value_(int64_t{v}) {}
  FormatArg(unsigned long v) : value_(static_cast<int64_t>(v)) {}
  FormatArg(long long v) : value_(int64_t{v}) {}
  FormatArg(double v) : value_(v) {}
  FormatArg(const char* v) : value_(AnsiString(v)) {}
  FormatArg(AnsiString v) : value_(std::move(v)) {}
  const std::variant<int64_t, double, AnsiString>& Value() const { return value_; }
  // An int argument: %x and %u show a negative one in 32 bits, as for an Integer.
  bool IsInt32() const { return int32_; }

private:
  std::variant<int64_t, double, AnsiString> value_;
  bool int32_ = false;
};

using FormatArgs = std::vector<FormatArg>;

AnsiString Format(const AnsiString& format, const FormatArgs& args);

}  // namespace rtl
