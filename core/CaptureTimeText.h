#pragma once
// Capture times as the user reads them.

#include "platform/DateTime.h"

#include <QLocale>
#include <QString>

namespace Quillet {

// The locale's short date with a four-digit year, then a blank and the long time without
// any time-zone part; the time is left out when it is exactly midnight.
QString CaptureTimeText(TDateTime value, const QLocale& locale = QLocale());

// The locale's short date format with its year widened to four digits.
QString ShortDateFormatFourDigitYear(const QLocale& locale);
// The locale's long time format without a time-zone part.
QString LongTimeFormatWithoutZone(const QLocale& locale);

} // namespace Quillet
