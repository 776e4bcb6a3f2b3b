#include "DateTime.h"

#include "Exception.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>

namespace Quillet {

namespace {
using namespace std::chrono;

constexpr sys_days Epoch = sys_days{year{1899} / December / 30};
constexpr int64_t MSecsPerDayInt = 86400000;

// Splits a value into whole days from the epoch and milliseconds of the day.
void Split(TDateTime value, int64_t& days, int64_t& msecs) {
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6) {
        days = 0;
        msecs = 0;
        return;
    }
    days = static_cast<int64_t>(std::trunc(value));
    msecs = std::llround(std::fabs(value - std::trunc(value)) * MSecsPerDay);
    if (msecs >= MSecsPerDayInt) {
        msecs -= MSecsPerDayInt;
        days += value < 0 ? -1 : 1;
    }
}
} // namespace

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

bool TryEncodeDate(int y, int m, int d, TDateTime& result) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
    const sys_days day{year{y} / month{static_cast<unsigned>(m)} / static_cast<unsigned>(d)};
    result = static_cast<double>((day - Epoch).count());
    return true;
}

bool TryEncodeTime(int h, int n, int s, int ms, TDateTime& result) {
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) return false;
    result = (((h * 60.0 + n) * 60.0 + s) * 1000.0 + ms) / MSecsPerDay;
    return true;
}

bool TryEncodeDateTime(int y, int m, int d, int h, int n, int s, int ms, TDateTime& result) {
    TDateTime date, time;
    if (!TryEncodeDate(y, m, d, date) || !TryEncodeTime(h, n, s, ms, time)) return false;
    result = ComposeDateTime(date, time);
    return true;
}

TDateTime EncodeDate(int y, int m, int d) {
    TDateTime result;
    if (!TryEncodeDate(y, m, d, result))
        throw EConvertError("Ungültiges Argument für Datumskodierung");
    return result;
}

TDateTime EncodeTime(int h, int n, int s, int ms) {
    TDateTime result;
    if (!TryEncodeTime(h, n, s, ms, result))
        throw EConvertError("Ungültiges Argument für Zeitkodierung");
    return result;
}

TDateTime EncodeDateTime(int y, int m, int d, int h, int n, int s, int ms) {
    return ComposeDateTime(EncodeDate(y, m, d), EncodeTime(h, n, s, ms));
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
    return date < 0 ? date - time : date + time;
}

TDateParts DecodeDate(TDateTime value) {
    int64_t days, msecs;
    Split(value, days, msecs);
    const year_month_day ymd{Epoch + std::chrono::days{days}};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

TTimeParts DecodeTime(TDateTime value) {
    int64_t days, msecs;
    Split(value, days, msecs);
    TTimeParts t;
    t.MilliSecond = static_cast<int>(msecs % 1000);
    msecs /= 1000;
    t.Second = static_cast<int>(msecs % 60);
    msecs /= 60;
    t.Minute = static_cast<int>(msecs % 60);
    t.Hour = static_cast<int>(msecs / 60);
    return t;
}

void DecodeDateTime(TDateTime value, TDateParts& date, TTimeParts& time) {
    date = DecodeDate(value);
    time = DecodeTime(value);
}

TDateTime DateOf(TDateTime value) {
    int64_t days, msecs;
    Split(value, days, msecs);
    return static_cast<double>(days);
}

TDateTime TimeOf(TDateTime value) {
    int64_t days, msecs;
    Split(value, days, msecs);
    return static_cast<double>(msecs) / MSecsPerDay;
}

int MilliSecondOf(TDateTime value) {
    return DecodeTime(value).MilliSecond;
}

TDateTime Now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return UnixToLocalDateTime(ts.tv_sec, ts.tv_nsec);
}

TDateTime UnixToLocalDateTime(time_t seconds, long nanoseconds) {
    tm local{};
    if (!localtime_r(&seconds, &local)) return 0;
    TDateTime result;
    if (!TryEncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, std::min(local.tm_sec, 59),
                           static_cast<int>(nanoseconds / 1000000), result))
        return 0;
    return result;
}

bool LocalDateTimeToUnix(TDateTime value, time_t& seconds) {
    TDateParts d;
    TTimeParts t;
    DecodeDateTime(value, d, t);
    const auto wallTime = [](const tm& local) {
        return std::array<int, 6>{local.tm_year, local.tm_mon, local.tm_mday,
                                  local.tm_hour, local.tm_min, local.tm_sec};
    };
    tm local{};
    local.tm_year = d.Year - 1900;
    local.tm_mon = d.Month - 1;
    local.tm_mday = d.Day;
    local.tm_hour = t.Hour;
    local.tm_min = t.Minute;
    local.tm_sec = t.Second;
    local.tm_isdst = -1;
    const std::array<int, 6> wanted = wallTime(local);
    errno = 0;
    const time_t result = mktime(&local);
    if (result == static_cast<time_t>(-1) && errno != 0) return false;
    tm back{};
    if (localtime_r(&result, &back) && wallTime(back) == wanted) {
        seconds = result;
        return true;
    }
    // A time that daylight saving skips: the first instant whose local time is not
    // earlier, that is the moment the clocks jumped. No jump is longer than a day.
    time_t low = result - time_t(SecsPerDay), high = result + time_t(SecsPerDay);
    while (low < high) {
        const time_t middle = low + (high - low) / 2;
        tm at{};
        if (!localtime_r(&middle, &at)) return false;
        if (wallTime(at) < wanted)
            low = middle + 1;
        else
            high = middle;
    }
    seconds = low;
    return true;
}

} // namespace Quillet
