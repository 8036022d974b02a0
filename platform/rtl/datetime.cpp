/*
 * Converts between TDateTime values, calendar fields, Unix time and DOS date-time words. Decoding
 * goes through Split, which checks the range and yields a day number counted from 30 Dec 1899 plus
 * the milliseconds into that day. DayNumber and CivilDate map day numbers to and from proleptic
 * Gregorian dates, and Compose rebuilds a value from a day and its milliseconds.
 */
#include "rtl/datetime.h"

#include <cmath>
#include <ctime>

#include "rtl/exceptions.h"
#include "rtl/settings.h"

namespace rtl {

namespace {

constexpr int64_t kMSecsPerDay = 86400000;
constexpr int64_t kUnixEpochDay = 25569;  // 1 Jan 1970 as a TDateTime day
// Day numbers of 1 Jan 0001 and 31 Dec 9999, the range of a TDateTime.
constexpr double kFirstDay = -693593, kLastDay = 2958466;

constexpr char kDateEncodeError[] = "Invalid argument to date encode";
constexpr char kTimeEncodeError[] = "Invalid argument to time encode";

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days between 1 Mar of year 0 and the given date of the proleptic Gregorian
// calendar, counted in 400-year eras, and back.
int64_t DayNumber(int year, int month, int day) {
  // Years start in March so that a leap day ends its year, and the era is floored so that negative
  // years still divide correctly. The month term counts days from 1 Mar: April gives (153*1+2)/5 =
  // 31.
  int64_t y = month <= 2 ? year - 1 : year;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yearOfEra = y - era * 400;
  int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 693899;  // 30 Dec 1899 is day 0
}

void CivilDate(int64_t dayNumber, int& year, int& month, int& day) {
  // Undoes DayNumber. Eras are floored, and the yearOfEra step removes each era's leap days before
  // dividing by 365. January and February belong to the next calendar year, hence the +1.
  int64_t z = dayNumber + 693899;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t dayOfEra = z - era * 146097;
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t mp = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// The calendar day and the milliseconds into it. The fraction is the time of day
// on either side of day 0 (-1.25 is 29 Dec 1899, 6:00); a time that rounds up to
// midnight belongs to the next day.
void Split(TDateTime dt, int64_t& dayNumber, int64_t& msOfDay) {
  // The bounds admit every time of day on the first and last day, and the negated comparison also
  // rejects NaN.
  if (!(dt > kFirstDay - 1 && dt < kLastDay + 1))
    throw EInvalidOp("Invalid floating point operation");
  double integral = std::trunc(dt);
  dayNumber = static_cast<int64_t>(integral);
  // The fraction is taken by magnitude. 0.9999999999 rounds to 86400000 ms, which the next lines
  // turn into 0 ms of day 1.
  msOfDay = std::llround(std::fabs(dt - integral) * kMSecsPerDay);
  if (msOfDay >= kMSecsPerDay) {
    msOfDay -= kMSecsPerDay;
    ++dayNumber;
  }
}

TDateTime Compose(int64_t dayNumber, int64_t msOfDay) {
  // Follows Split's convention: for a negative day the time moves further from zero, so day -1 at
  // 6:00 gives -1.25.
  double time = static_cast<double>(msOfDay) / kMSecsPerDay;
  return dayNumber >= 0 ? dayNumber + time : dayNumber - time;
}

// Rounds towards minus infinity: FloorDiv(-1, 86400000) is -1, so one millisecond before the epoch
// lands on the previous day at 86399999 ms.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

TDateTime UnixMsToLocalDateTime(int64_t unixMs) {
  // The bias counts minutes and is subtracted, so a bias of -60 gives a local time one hour later
  // than UTC.
  int64_t localMs = unixMs - int64_t{TimeZoneBias()} * 60000;
  int64_t day = FloorDiv(localMs, kMSecsPerDay);
  return Compose(day + kUnixEpochDay, localMs - day * kMSecsPerDay);
}

}  // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return false;
  result = static_cast<double>(DayNumber(year, month, day));
  return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 ||
      msec > 999)
    return false;
  result = static_cast<double>(((hour * 60 + min) * 60 + sec) * 1000 + msec) / kMSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime result;
  if (!TryEncodeDate(year, month, day, result)) throw EConvertError(kDateEncodeError);
  return result;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime result;
  if (!TryEncodeTime(hour, min, sec, msec, result)) throw EConvertError(kTimeEncodeError);
  return result;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
  return date >= 0 ? date + time : date - time;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
  int64_t dayNumber, msOfDay;
  Split(dt, dayNumber, msOfDay);
  CivilDate(dayNumber, year, month, day);
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec) {
  int64_t dayNumber, msOfDay;
  Split(dt, dayNumber, msOfDay);
  int ms = static_cast<int>(msOfDay);
  hour = ms / 3600000;
  min = ms / 60000 % 60;
  sec = ms / 1000 % 60;
  msec = ms % 1000;
}

TDateTime UnixToLocalDateTime(int64_t unixSeconds) {
  return UnixMsToLocalDateTime(unixSeconds * 1000);
}

int64_t LocalDateTimeToUnix(TDateTime local) {
  int64_t dayNumber, msOfDay;
  Split(local, dayNumber, msOfDay);
  // Milliseconds are truncated to whole seconds, and the bias is added back to undo
  // UnixMsToLocalDateTime.
  return (dayNumber - kUnixEpochDay) * 86400 + msOfDay / 1000 +
         int64_t{TimeZoneBias()} * 60;
}

TDateTime Now() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return UnixMsToLocalDateTime(int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000);
}

bool TryDateTimeToFileDate(TDateTime dt, uint32_t& fileDate) {
  // Checked first so that a value Split would reject returns false here instead of raising
  // EInvalidOp.
  if (!(dt > kFirstDay && dt < kLastDay)) return false;
  int64_t dayNumber, msOfDay;
  Split(dt, dayNumber, msOfDay);
  int year, month, day;
  CivilDate(dayNumber, year, month, day);
  // The year field has 7 bits: 1980 is stored as 0 and 2107 as 127.
  if (year < 1980 || year > 2107) return false;
  uint32_t seconds = static_cast<uint32_t>(msOfDay / 1000);
  uint32_t date = (uint32_t(year - 1980) << 9) | (uint32_t(month) << 5) | uint32_t(day);
  // Seconds are stored halved, so an odd second is dropped: 13:45:31 gives (13<<11)|(45<<5)|15.
  uint32_t time = (seconds / 3600 << 11) | (seconds / 60 % 60 << 5) | (seconds % 60 / 2);
  fileDate = date << 16 | time;
  return true;
}

uint32_t DateTimeToFileDate(TDateTime dt) {
  uint32_t fileDate;
  return TryDateTimeToFileDate(dt, fileDate) ? fileDate : 0;
}

namespace {

// 0 when the date is invalid, 1 when the time is, 2 when both are valid.
int DecodeFileDate(uint32_t fileDate, TDateTime& dt) {
  // The fields can hold values no date or time has, such as month 0, hour 24 or second 60, and the
  // Try functions reject them. A fileDate of 0 fails on its month. dt is set only when both parts
  // are valid.
  uint32_t date = fileDate >> 16, time = fileDate & 0xFFFF;
  TDateTime datePart, timePart;
  if (!TryEncodeDate(int(date >> 9) + 1980, int(date >> 5 & 15), int(date & 31), datePart))
    return 0;
  if (!TryEncodeTime(int(time >> 11), int(time >> 5 & 63), int(time & 31) * 2, 0, timePart))
    return 1;
  // The date is never before 1980, so plain addition needs none of ComposeDateTime's sign
  // handling.
  dt = datePart + timePart;
  return 2;
}

}  // namespace

bool TryFileDateToDateTime(uint32_t fileDate, TDateTime& dt) {
  return DecodeFileDate(fileDate, dt) == 2;
}

TDateTime FileDateToDateTime(uint32_t fileDate) {
  TDateTime dt;
  switch (DecodeFileDate(fileDate, dt)) {
    case 0: throw EConvertError(kDateEncodeError);
    case 1: throw EConvertError(kTimeEncodeError);
    default: return dt;
  }
}

}  // namespace rtl
