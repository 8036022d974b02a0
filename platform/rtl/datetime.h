// TDateTime (days since 30 Dec 1899, the fraction the time of day) and the DOS
// date-time of archive headers and file dates, both in the machine's local time.
#pragma once
#include <cstdint>

namespace rtl {

using TDateTime = double;

bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
TDateTime EncodeDate(int year, int month, int day);  // EConvertError on a bad date
TDateTime EncodeTime(int hour, int min, int sec, int msec);
// Date and time of day in one value (for a date before 1899 the time is subtracted).
TDateTime ComposeDateTime(TDateTime date, TDateTime time);
// A value outside the years 1 to 9999 raises EInvalidOp.
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);

// Host time (seconds since 1970 UTC) and the machine's local time, through the
// time-zone bias of rtl/settings.h.
TDateTime UnixToLocalDateTime(int64_t unixSeconds);
int64_t LocalDateTimeToUnix(TDateTime local);
TDateTime Now();  // the machine's local time

// DOS date-time: date in the high word, time in the low word, 2-second steps.
// A time before 1980 or after 2107 cannot be held: the conversion reports failure.
bool TryDateTimeToFileDate(TDateTime dt, uint32_t& fileDate);
uint32_t DateTimeToFileDate(TDateTime dt);  // 0 when it cannot be held
// False for a value whose fields are no valid date or time.
bool TryFileDateToDateTime(uint32_t fileDate, TDateTime& dt);
TDateTime FileDateToDateTime(uint32_t fileDate);  // EConvertError when invalid

}  // namespace rtl
