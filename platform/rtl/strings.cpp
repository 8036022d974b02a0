/*
 * Case-insensitive comparison and case conversion here work on code-page bytes. The ASCII routines
 * use fixed arithmetic. The Ansi* routines fetch a CaseTable for the current ANSI code page, built
 * on first use by decoding each high byte and matching it through the Unicode case pairs. Tables
 * are shared in a locked map and reached through a per-thread pointer that FreeCaseTables
 * invalidates. In double-byte text, FoldingReader passes trail bytes through unfolded.
 * TryStrToInt, StrToInt and StrToIntDef share one parser.
 */
#include "rtl/strings.h"

#include <array>
#include <atomic>
#include <map>
#include <mutex>

#include "rtl/caches.h"
#include "rtl/codepage.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/settings.h"

namespace rtl {

namespace {

unsigned char AsciiUpper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
unsigned char AsciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

int Sign(int difference) { return (difference > 0) - (difference < 0); }

// --- Case tables of the ANSI code pages ---------------------------------------

// Simple Unicode case pairs of the letters the Windows single-byte code pages hold.
// Letters whose partner is ASCII (dotted I, dotless i, long s) are left alone, so
// that ASCII folds alike in every code page.
struct CasePairs {
  int32_t firstUpper, lastUpper;
  int32_t toLower;  // offset from an upper-case letter to its lower case
  int32_t step;     // 2 where upper and lower case alternate
};
constexpr CasePairs kCasePairs[] = {
    {0x00C0, 0x00D6, 0x20, 1}, {0x00D8, 0x00DE, 0x20, 1}, {0x0100, 0x012E, 1, 2},
    {0x0132, 0x0136, 1, 2},    {0x0139, 0x0147, 1, 2},    {0x014A, 0x0176, 1, 2},
    {0x0178, 0x0178, 0x00FF - 0x0178, 1},                 {0x0179, 0x017D, 1, 2},
    {0x0191, 0x0191, 1, 1},    {0x01A0, 0x01A0, 1, 1},    {0x01AF, 0x01AF, 1, 1},
    {0x0386, 0x0386, 0x26, 1}, {0x0388, 0x038A, 0x25, 1}, {0x038C, 0x038C, 0x40, 1},
    {0x038E, 0x038F, 0x3F, 1}, {0x0391, 0x03A1, 0x20, 1}, {0x03A3, 0x03AB, 0x20, 1},
    {0x0400, 0x040F, 0x50, 1}, {0x0410, 0x042F, 0x20, 1}, {0x0490, 0x0490, 1, 1},
};
constexpr int32_t kFinalSigma = 0x03C2, kCapitalSigma = 0x03A3;

// Looks for an upper-case letter toLower below c at a step position. For c = 0x0101, the pair
// {0x0100, 0x012E, 1, 2} gives 0x0100 at offset 0 and returns it. 0x0102 would give 0x0101 at an
// odd offset and come back unchanged.
int32_t UnicodeUpper(int32_t c) {
  // 0x03C2 - 0x20 is 0x03A2, which both 0x20 ranges around it skip, so it needs this explicit
  // mapping.
  if (c == kFinalSigma) return kCapitalSigma;
  for (const CasePairs& p : kCasePairs) {
    int32_t upper = c - p.toLower;
    if (upper >= p.firstUpper && upper <= p.lastUpper && (upper - p.firstUpper) % p.step == 0)
      return upper;
  }
  return c;
}

int32_t UnicodeLower(int32_t c) {
  for (const CasePairs& p : kCasePairs)
    if (c >= p.firstUpper && c <= p.lastUpper && (c - p.firstUpper) % p.step == 0)
      return c + p.toLower;
  return c;
}

struct CaseTable {
  std::array<unsigned char, 256> upper, lower;
  bool doubleByte = false;
};

// ASCII letters fold in every code page; in a double-byte code page nothing else
// does. A single-byte code page's upper half is decoded once and folded through
// the Unicode pairs above.
CaseTable BuildCaseTable(unsigned codePage) {
  CaseTable table;
  for (int c = 0; c < 256; ++c) {
    table.upper[c] = AsciiUpper(static_cast<unsigned char>(c));
    table.lower[c] = AsciiLower(static_cast<unsigned char>(c));
  }
  table.doubleByte = IsDoubleByteCodePage(codePage);
  if (table.doubleByte) return table;
  // Maps a decoded character back to its byte. emplace keeps the first byte when two bytes decode
  // alike.
  std::map<int32_t, unsigned char> byteOf;
  std::array<int32_t, 256> decoded{};
  for (int c = 0x80; c < 256; ++c) {
    std::u16string unit = ToUtf16(AnsiString(1, static_cast<char>(c)), codePage);
    // A byte that is not exactly one unit, or is U+FFFD, stays zero in decoded and keeps its ASCII
    // mapping.
    if (unit.size() != 1 || unit[0] == u'\uFFFD') continue;
    decoded[c] = unit[0];
    byteOf.emplace(unit[0], static_cast<unsigned char>(c));
  }
  for (int c = 0x80; c < 256; ++c) {
    if (!decoded[c]) continue;
    // A byte changes only when its case partner is also in this code page. Otherwise the lookup
    // finds the byte itself.
    auto upper = byteOf.find(UnicodeUpper(decoded[c]));
    if (upper != byteOf.end()) table.upper[c] = upper->second;
    auto lower = byteOf.find(UnicodeLower(decoded[c]));
    if (lower != byteOf.end()) table.lower[c] = lower->second;
  }
  return table;
}

std::mutex caseTablesLock;
// A pointer, so FreeCaseTables can delete the map and a later call rebuild it. Map nodes never
// move, so references to built tables survive other code pages being added.
std::map<unsigned, CaseTable>* caseTables = nullptr;
std::atomic<unsigned> caseTablesGeneration{0};  // moves when the tables are freed

const CaseTable& CaseTableOf(unsigned codePage) {
  // A table, once built, stays where it is until the tables are freed (when the
  // library stops, its other threads ended): each thread keeps the one it used last.
  thread_local unsigned lastCodePage = 0, lastGeneration = 0;
  thread_local const CaseTable* last = nullptr;
  // Lock-free path: same code page as last time and no free since.
  if (last && lastCodePage == codePage && lastGeneration == caseTablesGeneration.load()) return *last;
  std::lock_guard lock(caseTablesLock);
  if (!caseTables) caseTables = new std::map<unsigned, CaseTable>;
  auto found = caseTables->find(codePage);
  if (found == caseTables->end())
    found = caseTables->emplace(codePage, BuildCaseTable(codePage)).first;
  lastCodePage = codePage;
  lastGeneration = caseTablesGeneration.load();
  last = &found->second;
  return found->second;
}

// Walks a text byte by byte, telling trail bytes of a double-byte code page apart.
class FoldingReader {
public:
  // Holds references, so the string and fold table must outlive the reader. Next must only be
  // called while AtEnd is false.
  FoldingReader(const AnsiString& s, const std::array<unsigned char, 256>& fold,
                bool doubleByte, unsigned codePage)
      : s_(s), fold_(fold), doubleByte_(doubleByte), codePage_(codePage) {}
  bool AtEnd() const { return pos_ >= s_.size(); }
  unsigned char Next() {
    unsigned char c = static_cast<unsigned char>(s_[pos_++]);
    if (trail_) {
      trail_ = false;
      return c;
    }
    // A lead byte is folded itself and marks the next byte as trail, which returns raw. A trail
    // byte can equal an ASCII letter, which the table would change.
    trail_ = doubleByte_ && IsLeadByte(codePage_, c);
    return fold_[c];
  }

private:
  const AnsiString& s_;
  const std::array<unsigned char, 256>& fold_;
  bool doubleByte_;
  unsigned codePage_;
  size_t pos_ = 0;
  bool trail_ = false;
};

// The result keeps the length of s, since each byte maps to one byte.
AnsiString AnsiFold(const AnsiString& s, bool upper) {
  unsigned codePage = GetACP();
  const CaseTable& table = CaseTableOf(codePage);
  const std::array<unsigned char, 256>& fold = upper ? table.upper : table.lower;
  if (!table.doubleByte) {  // every byte is a character of its own
    AnsiString result = s;
    for (char& c : result) c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
    return result;
  }
  FoldingReader reader(s, fold, table.doubleByte, codePage);
  AnsiString result;
  result.reserve(s.size());
  while (!reader.AtEnd()) result += static_cast<char>(reader.Next());
  return result;
}

// --- Integers ----------------------------------------------------------------

bool ParseInt(const AnsiString& s, int& value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  // One sign only, before any "$" or "0x". Leading blanks are spaces only, and nothing may follow
  // the digits.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  unsigned base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Decimal stays within the signed range; hex may use all 32 bits ("$FFFFFFFF" is -1).
  const uint64_t limit = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
  // Nothing left after sign or prefix, as in "-", "$" or "0x", is rejected.
  if (i == s.size()) return false;
  uint64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    magnitude = magnitude * base + digit;
    // Checked after every digit: magnitude stays below 16 times the 32-bit limit plus 15, so the
    // 64-bit multiply never overflows.
    if (magnitude > limit) return false;
  }
  uint32_t bits = static_cast<uint32_t>(magnitude);
  // Negation wraps in 32 bits: "-2147483648" gives bits 0x80000000, and 0 - 0x80000000 is the same
  // bits, the int minimum. "$FFFFFFFF" gives -1.
  value = static_cast<int32_t>(negative ? 0u - bits : bits);
  return true;
}

}  // namespace

namespace detail {

void FreeCaseTables() {
  std::lock_guard lock(caseTablesLock);
  delete caseTables;
  caseTables = nullptr;
  // Moving the generation makes every thread's cached pointer miss on its next lookup instead of
  // using the deleted table.
  ++caseTablesGeneration;
}

}  // namespace detail

AnsiString UpperCase(const AnsiString& s) {
  AnsiString result(s);
  for (char& c : result) c = static_cast<char>(AsciiUpper(static_cast<unsigned char>(c)));
  return result;
}

AnsiString LowerCase(const AnsiString& s) {
  AnsiString result(s);
  for (char& c : result) c = static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
  return result;
}

int CompareText(const AnsiString& a, const AnsiString& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compares upper-cased bytes as unsigned values: "abc" against "ABD" gets 'C' - 'D', so -1. A
    // prefix sorts before the longer string.
    int d = AsciiUpper(static_cast<unsigned char>(a[i])) -
            AsciiUpper(static_cast<unsigned char>(b[i]));
    if (d != 0) return Sign(d);
  }
  return Sign(static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size()));
}

bool SameText(const AnsiString& a, const AnsiString& b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

AnsiString AnsiUpperCase(const AnsiString& s) { return AnsiFold(s, true); }
AnsiString AnsiLowerCase(const AnsiString& s) { return AnsiFold(s, false); }

int AnsiCompareText(const AnsiString& a, const AnsiString& b) {
  unsigned codePage = GetACP();
  const CaseTable& table = CaseTableOf(codePage);
  FoldingReader ra(a, table.upper, table.doubleByte, codePage);
  FoldingReader rb(b, table.upper, table.doubleByte, codePage);
  while (!ra.AtEnd() && !rb.AtEnd()) {
    // Both readers use the upper table, so trail bytes compare raw and the rest compare folded.
    int d = ra.Next() - rb.Next();
    if (d != 0) return Sign(d);
  }
  return Sign(static_cast<int>(!ra.AtEnd()) - static_cast<int>(!rb.AtEnd()));
}

bool AnsiSameText(const AnsiString& a, const AnsiString& b) {
  // Folding keeps lengths, so a length mismatch already decides.
  return a.size() == b.size() && AnsiCompareText(a, b) == 0;
}

int AnsiCompareStr(const AnsiString& a, const AnsiString& b) { return Sign(a.compare(b)); }

AnsiString Trim(const AnsiString& s) { return TrimLeft(TrimRight(s)); }

AnsiString TrimLeft(const AnsiString& s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return s.substr(i);
}

AnsiString TrimRight(const AnsiString& s) {
  size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
  return s.substr(0, n);
}

AnsiString IntToStr(int64_t value) { return std::to_string(value); }

AnsiString IntToHex(uint64_t value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  AnsiString result;
  // The do-while gives zero one digit. Padding only widens and never cuts: 255 with 4 digits
  // builds "FF", then "00FF".
  do {
    result.insert(result.begin(), kHex[value & 15]);
    value >>= 4;
  } while (value != 0);
  if (static_cast<int>(result.size()) < digits) result.insert(0, digits - result.size(), '0');
  return result;
}

AnsiString IntToHex(int64_t value, int digits) {
  return IntToHex(static_cast<uint64_t>(value), digits);
}
AnsiString IntToHex(int value, int digits) {
  // The uint32_t step shows a negative int in 8 digits, whereas the int64_t overload gives 16 for
  // -1.
  return IntToHex(uint64_t{static_cast<uint32_t>(value)}, digits);
}
AnsiString IntToHex(unsigned value, int digits) { return IntToHex(uint64_t{value}, digits); }

bool TryStrToInt(const AnsiString& s, int& value) {
  int parsed;
  // Parsing into a local leaves value untouched when the text is invalid.
  if (!ParseInt(s, parsed)) return false;
  value = parsed;
  return true;
}

int StrToInt(const AnsiString& s) {
  int value;
  if (!ParseInt(s, value)) throw EConvertError(Format("'%s' is not a valid integer value", {s}));
  return value;
}

int StrToIntDef(const AnsiString& s, int defaultValue) {
  int value;
  return ParseInt(s, value) ? value : defaultValue;
}

}  // namespace rtl
