#pragma once
// The date and time a picture's file name carries, as phones, messengers, screenshot tools
// and cameras write them: "IMG_20240714_102137", "PXL_20240715_080910123",
// "IMG-20240716-WA0003", "Screenshot 2024-07-18 at 11.12.13", "2024-07-17 18.19.20".

#include "platform/DateTime.h"

#include <optional>
#include <string_view>

namespace Quillet {

namespace Texts {
// After a capture time that came from the file name.
inline constexpr const char* STimeFromName = " (aus dem Namen)";
} // namespace Texts

struct TNameDate {
    TDateTime Value = 0; // local time; midnight when the name holds a date alone
    bool HasTime = false;
};

// The first date the name holds, with the time that follows it: eight digits
// "yyyyMMdd" or "yyyy-MM-dd" (also with "_" or "." between the parts), then optionally a
// blank, "_", "-", "T" or " at " and the time as "HHmmss" (milliseconds after it are
// dropped) or "HH.mm.ss" (also with "-" or ":", the hour also with one digit), with " AM" or " PM"
// read as a 12-hour clock. The digits must stand apart from other digits, the year lie in 1900 to
// 2099, and date and time exist in the calendar; else the name holds no date. A time that is not a
// time makes the whole match no date. The folder part of a path is ignored.
std::optional<TNameDate> DateFromName(std::string_view fileName);

} // namespace Quillet
