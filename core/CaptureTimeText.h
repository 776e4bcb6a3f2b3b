#pragma once
// Capture times as the user reads them.

#include "platform/DateTime.h"

#include <QLocale>
#include <QString>

namespace Quillet {

// The locale in which the German window shows and reads capture times: the system's own
// when it is German (de_AT and de_CH keep their forms), else Germany's. A German window
// must not show "15 Dec 2026" nor refuse "22.10.2008 17:30:00" under C or en_US.
QLocale CaptureTimeLocale(const QLocale& system = QLocale());

// The locale's short date with a four-digit year, then a blank and the long time without
// any time-zone part; the time is left out when it is exactly midnight.
QString CaptureTimeText(TDateTime value, const QLocale& locale = CaptureTimeLocale());

// The text without leading and trailing blanks and control characters.
QString TrimCaptureTimeText(const QString& text);

// Parses a capture time as the user types it: ISO 8601 as TryParseIsoCaptureTime reads it,
// else the locale's form that the dialog offers (with a four-digit or two-digit year, day
// and month with or without a leading zero, with or without seconds, or a date alone). A
// two-digit year means 1950 to 2049. The time is taken as typed, also one that daylight
// saving skips.
bool TryParseCaptureTime(const QString& text, const QLocale& locale, TDateTime& value);

// The locale's short date format with its year widened to four digits.
QString ShortDateFormatFourDigitYear(const QLocale& locale);
// The locale's long time format without a time-zone part.
QString LongTimeFormatWithoutZone(const QLocale& locale);

} // namespace Quillet
