/*
 * Tests rtl's TDateTime, a double counting days from 30 December 1899 with the time of day as its
 * fraction: encoding and decoding, the Try and throwing variants, conversion between Unix seconds
 * and machine-local time through a settable time-zone bias, and packed DOS file dates. BiasScope
 * sets the bias for one scope and restores it, At composes a value from fields, and Decode splits
 * one into Fields, which PrintTo formats in failure messages.
 */
#include "rtl/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "rtl/exceptions.h"
#include "rtl/settings.h"

namespace {

using rtl::TDateTime;

class BiasScope {
public:
  // Saves the current bias first and restores it in the destructor, so a case cannot leave its
  // bias for later tests.
  explicit BiasScope(int minutes) : saved_(rtl::TimeZoneBias()) { rtl::SetTimeZoneBias(minutes); }
  ~BiasScope() { rtl::SetTimeZoneBias(saved_); }

private:
  int saved_;
};

TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return rtl::ComposeDateTime(rtl::EncodeDate(y, mo, d), rtl::EncodeTime(h, mi, s, ms));
}

struct Fields {
  int year, month, day, hour, min, sec, msec;
  bool operator==(const Fields&) const = default;
};

Fields Decode(TDateTime dt) {
  Fields f;
  rtl::DecodeDate(dt, f.year, f.month, f.day);
  rtl::DecodeTime(dt, f.hour, f.min, f.sec, f.msec);
  return f;
}

// Found by googletest in this namespace and used to print Fields when an equality check fails.
void PrintTo(const Fields& f, std::ostream* os) {
  *os << f.year << '-' << f.month << '-' << f.day << ' ' << f.hour << ':' << f.min << ':'
      << f.sec << '.' << f.msec;
}

TEST(DateTime, EncodesDaysSince30December1899) {
  struct Case {
    int year, month, day;
    double value;
  };
  // Worked values: 1 January 1900 is 2 because 30 and 31 December come first, and 1 March 1900 is
  // 61 because 1900 has no 29 February, which the invalid list below also rejects.
  const Case cases[] = {
      {1899, 12, 30, 0},      {1899, 12, 29, -1},    {1900, 1, 1, 2},
      {1900, 3, 1, 61},       {2000, 1, 1, 36526},   {2000, 2, 29, 36585},
      {1970, 1, 1, 25569},    {1, 1, 1, -693593},    {9999, 12, 31, 2958465},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(rtl::EncodeDate(c.year, c.month, c.day), c.value);
    EXPECT_EQ(Decode(c.value), (Fields{c.year, c.month, c.day, 0, 0, 0, 0}));
  }
  for (auto [y, m, d] : {std::tuple{1900, 2, 29}, {2001, 2, 29}, {2000, 4, 31}, {2000, 13, 1},
                         {2000, 0, 1}, {2000, 1, 0}, {0, 1, 1}, {10000, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << y << '-' << m << '-' << d);
    // Presetting 7 shows that a failed TryEncodeDate leaves its output untouched.
    TDateTime dt = 7;
    EXPECT_FALSE(rtl::TryEncodeDate(y, m, d, dt));
    EXPECT_EQ(dt, 7);
    EXPECT_THROW(rtl::EncodeDate(y, m, d), rtl::EConvertError);
  }
  TDateTime t;
  EXPECT_FALSE(rtl::TryEncodeTime(24, 0, 0, 0, t));
  EXPECT_FALSE(rtl::TryEncodeTime(0, 60, 0, 0, t));
  EXPECT_FALSE(rtl::TryEncodeTime(0, 0, 60, 0, t));
  EXPECT_FALSE(rtl::TryEncodeTime(0, 0, 0, 1000, t));
  // Six hours is a quarter of a day, so the fraction is exactly 0.25.
  EXPECT_EQ(rtl::EncodeTime(6, 0, 0, 0), 0.25);
}

TEST(DateTime, TimeOfDayIsTheFractionOnEitherSideOfDayZero) {
  // For negative values the day is the integer part toward zero and the time the absolute
  // fraction: -1.25 is 29 December at 06:00, not 18:00 on the 28th.
  EXPECT_EQ(Decode(-1.25), (Fields{1899, 12, 29, 6, 0, 0, 0}));
  EXPECT_EQ(At(1899, 12, 29, 6), -1.25);
  EXPECT_EQ(Decode(-0.5), (Fields{1899, 12, 30, 12, 0, 0, 0}));
  EXPECT_EQ(Decode(At(1850, 7, 4, 23, 59, 59, 999)), (Fields{1850, 7, 4, 23, 59, 59, 999}));
  // A time that rounds to midnight is the start of the next day, never 24:00.
  EXPECT_EQ(Decode(0.9999999999), (Fields{1899, 12, 31, 0, 0, 0, 0}));
  EXPECT_EQ(Decode(-1.9999999999), (Fields{1899, 12, 30, 0, 0, 0, 0}));
  int y, m, d;
  // NaN has no date and raises EInvalidOp.
  EXPECT_THROW(rtl::DecodeDate(std::nan(""), y, m, d), rtl::EInvalidOp);
}

TEST(DateTime, UnixTimeBecomesMachineLocalTimeThroughTheBias) {
  struct Case {
    int bias;
    int64_t unix;
    Fields local;
  };
  // Local time is UTC minus the bias in minutes: -120 turns 00:00 UTC into 02:00, and 300 into
  // 19:00 the day before. The last case is day -1, since 25569 is 1 January 1970, plus one hour.
  const Case cases[] = {
      {0, 0, {1970, 1, 1, 0, 0, 0, 0}},
      {-120, 0, {1970, 1, 1, 2, 0, 0, 0}},  // UTC+2
      {300, 0, {1969, 12, 31, 19, 0, 0, 0}},
      {0, 1622548800, {2021, 6, 1, 12, 0, 0, 0}},
      {0, -25570LL * 86400 + 3600, {1899, 12, 29, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unix << " bias " << c.bias);
    BiasScope bias(c.bias);
    TDateTime local = rtl::UnixToLocalDateTime(c.unix);
    EXPECT_EQ(Decode(local), c.local);
    EXPECT_EQ(rtl::LocalDateTimeToUnix(local), c.unix);
  }
  BiasScope bias(-330);
  int64_t now = rtl::LocalDateTimeToUnix(rtl::Now());
  // Now must agree with the system clock within two seconds, under a bias that is not a whole
  // number of hours.
  EXPECT_LE(std::llabs(now - static_cast<int64_t>(std::time(nullptr))), 2);
}

TEST(DosDateTime, ConvertsAtTwoSecondResolution) {
  struct Case {
    TDateTime dt;
    bool holds;
    uint32_t fileDate;
    Fields back;
  };
  // Seconds are stored halved and truncated, so 31 s comes back as 30 and 1.999 s as 0. Only 1980
  // to 2107 fits, and a value that does not fit gives 0 from DateTimeToFileDate.
  const Case cases[] = {
      {At(1980, 1, 1), true, 0x00210000, {1980, 1, 1, 0, 0, 0, 0}},
      {At(2107, 12, 31, 23, 59, 58), true, 0xFF9FBF7D, {2107, 12, 31, 23, 59, 58, 0}},
      {At(2024, 2, 29, 13, 45, 31), true, 0x585D6DAF, {2024, 2, 29, 13, 45, 30, 0}},
      {At(2000, 1, 1, 0, 0, 1, 999), true, 0x28210000, {2000, 1, 1, 0, 0, 0, 0}},
      {At(1979, 12, 31, 23, 59, 59), false, 0, {}},
      {At(2108, 1, 1), false, 0, {}},
      {-1.25, false, 0, {}},
      {std::nan(""), false, 0, {}},
      {1e300, false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    // Preset to 1; for values that do not fit only the return value is checked, not this output.
    uint32_t fileDate = 1;
    EXPECT_EQ(rtl::TryDateTimeToFileDate(c.dt, fileDate), c.holds);
    EXPECT_EQ(rtl::DateTimeToFileDate(c.dt), c.fileDate);
    if (!c.holds) continue;
    EXPECT_EQ(fileDate, c.fileDate);
    TDateTime back;
    ASSERT_TRUE(rtl::TryFileDateToDateTime(fileDate, back));
    EXPECT_EQ(Decode(back), c.back);
    EXPECT_EQ(rtl::FileDateToDateTime(fileDate), back);
  }
}

TEST(DosDateTime, RejectsFieldsThatAreNoDateOrTime) {
  const uint32_t invalid[] = {
      0x00000000,  // month 0, day 0
      0x01A10000,  // month 13
      0x00400000,  // day 0 of February
      0x005E0000,  // 30 February 1980
      0x0021C000,  // hour 24
      0x00210780,  // minute 60
      0x0021001E,  // second 60
  };
  for (uint32_t fileDate : invalid) {
    SCOPED_TRACE(testing::Message() << std::hex << fileDate);
    TDateTime dt = 7;
    EXPECT_FALSE(rtl::TryFileDateToDateTime(fileDate, dt));
    EXPECT_EQ(dt, 7);
    EXPECT_THROW(rtl::FileDateToDateTime(fileDate), rtl::EConvertError);
  }
}

// A DOS date holds the machine's local time: the same moment gives another hour
// under another bias.
TEST(DosDateTime, HoldsMachineLocalTime) {
  const int64_t noonUtc = 1622548800;  // 1 June 2021 12:00 UTC
  for (auto [bias, hour] : {std::pair{0, 12}, {-120, 14}, {300, 7}, {-345, 17}}) {
    SCOPED_TRACE(bias);
    BiasScope scope(bias);
    uint32_t fileDate = rtl::DateTimeToFileDate(rtl::UnixToLocalDateTime(noonUtc));
    // The hour sits in bits 11 to 15 of the packed value.
    EXPECT_EQ(static_cast<int>(fileDate >> 11 & 31), hour);
    // Converting back under the same bias recovers the exact Unix time, since noon has no odd
    // seconds to lose.
    EXPECT_EQ(rtl::LocalDateTimeToUnix(rtl::FileDateToDateTime(fileDate)), noonUtc);
  }
}

}  // namespace
