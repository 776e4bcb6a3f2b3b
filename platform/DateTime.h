#pragma once
// Date-time values: days since 1899-12-30 as a double, the fraction being the time of
// day, in local time. Zero stands for a missing date. For values below zero the integral
// part is the day and the magnitude of the fraction the time: -1.25 is 1899-12-29 06:00.

#include <cstdint>
#include <ctime>

namespace Quillet {

using TDateTime = double;

inline constexpr double MSecsPerDay = 86400000.0;
inline constexpr double SecsPerDay = 86400.0;

struct TDateParts {
    int Year = 0, Month = 0, Day = 0;
};
struct TTimeParts {
    int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int milliSecond, TDateTime& result);
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                       int milliSecond, TDateTime& result);
// The raising forms throw EConvertError for an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int milliSecond);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int milliSecond);

// Joins a date (whole days) and a time of day (a fraction of a day).
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

TDateParts DecodeDate(TDateTime value);
TTimeParts DecodeTime(TDateTime value);
void DecodeDateTime(TDateTime value, TDateParts& date, TTimeParts& time);

TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);
int MilliSecondOf(TDateTime value);

// The current local time.
TDateTime Now();

// Conversions between Unix times and local date-time values.
TDateTime UnixToLocalDateTime(time_t seconds, long nanoseconds = 0);
// A local time that daylight saving skips gives the next instant that exists (the
// moment of the jump). False when the time cannot be represented.
bool LocalDateTimeToUnix(TDateTime value, time_t& seconds);

} // namespace Quillet
