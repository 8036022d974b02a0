// AnsiString helpers: text is bytes in a Windows code page. Case folding of the
// Ansi* routines follows the current ANSI code page (trail bytes of a double-byte
// code page are never folded); the others fold ASCII letters only.
#pragma once
#include <cstdint>
#include <string>

namespace rtl {

using AnsiString = std::string;

AnsiString UpperCase(const AnsiString& s);  // ASCII
AnsiString LowerCase(const AnsiString& s);  // ASCII
int CompareText(const AnsiString& a, const AnsiString& b);  // ASCII, without case
bool SameText(const AnsiString& a, const AnsiString& b);

AnsiString AnsiUpperCase(const AnsiString& s);
AnsiString AnsiLowerCase(const AnsiString& s);
int AnsiCompareText(const AnsiString& a, const AnsiString& b);  // code page, without case
bool AnsiSameText(const AnsiString& a, const AnsiString& b);
int AnsiCompareStr(const AnsiString& a, const AnsiString& b);   // with case

// Blanks and control characters (bytes up to 32) at either end.
AnsiString Trim(const AnsiString& s);
AnsiString TrimLeft(const AnsiString& s);
AnsiString TrimRight(const AnsiString& s);

AnsiString IntToStr(int64_t value);
// Upper-case hex, at least `digits` digits; a negative value shows its two's
// complement in the width of its type (IntToHex(-1, 1) is "FFFFFFFF").
AnsiString IntToHex(uint64_t value, int digits);
AnsiString IntToHex(int64_t value, int digits);
AnsiString IntToHex(unsigned value, int digits);
AnsiString IntToHex(int value, int digits);
// Optional leading blanks, an optional sign, decimal digits or "$" (or "0x") and
// hex digits, nothing after; a value outside 32 bits is an error (hex may use all
// 32 bits: "$FFFFFFFF" is -1).
bool TryStrToInt(const AnsiString& s, int& value);
int StrToInt(const AnsiString& s);  // EConvertError "'%s' is not a valid integer value"
int StrToIntDef(const AnsiString& s, int defaultValue);

}  // namespace rtl
