// The class library's Format: %s %d %x %f %% with [index:][-][width][.precision].
// It parses the format itself (a text from a table is never a printf format) and
// raises EConvertError when a placeholder and its argument do not match.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace rtl {

using AnsiString = std::string;

class FormatArg {
public:
  FormatArg(int v) : value_(int64_t{v}) {}
  FormatArg(unsigned v) : value_(int64_t{v}) {}
  FormatArg(long v) : value_(int64_t{v}) {}
  FormatArg(unsigned long v) : value_(static_cast<int64_t>(v)) {}
  FormatArg(long long v) : value_(int64_t{v}) {}
  FormatArg(double v) : value_(v) {}
  FormatArg(const char* v) : value_(AnsiString(v)) {}
  FormatArg(AnsiString v) : value_(std::move(v)) {}
  const std::variant<int64_t, double, AnsiString>& Value() const { return value_; }

private:
  std::variant<int64_t, double, AnsiString> value_;
};

using FormatArgs = std::vector<FormatArg>;

AnsiString Format(const AnsiString& format, const FormatArgs& args);

}  // namespace rtl
