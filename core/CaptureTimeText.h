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

// The locale's short date format with its year widened to four digits.
QString ShortDateFormatFourDigitYear(const QLocale& locale);
// The locale's long time format without a time-zone part.
QString LongTimeFormatWithoutZone(const QLocale& locale);

} // namespace Quillet
