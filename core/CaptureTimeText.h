#pragma once
// Capture times as the user reads them.

#include "Zusatz.h"
#include "platform/DateTime.h"

#include <QLocale>
#include <QString>

namespace Quillet {

// The locale in which the German window shows capture times: the system's own when it is
// German (de_AT and de_CH keep their forms), else Germany's. A German window must not show
// "15 Dec 2026" under C or en_US. What it shows, TryParseCaptureTime (CaptureTimeEdit.h)
// reads back under every locale.
QLocale CaptureTimeLocale(const QLocale& system = QLocale());

// The locale's short date with a four-digit year, then a blank and the long time without
// any time-zone part; the time is left out when it is exactly midnight.
QString CaptureTimeText(TDateTime value, const QLocale& locale = CaptureTimeLocale());

// The capture time as the status bar shows it: the text above, and where it came from
// when that was the file name.
QString CaptureTimeWithSource(const TZusatz& zusatz);

// The text without leading and trailing blanks and control characters.
QString TrimCaptureTimeText(const QString& text);

// The locale's short date format with its year widened to four digits.
QString ShortDateFormatFourDigitYear(const QLocale& locale);
// The locale's long time format without a time-zone part.
QString LongTimeFormatWithoutZone(const QLocale& locale);

} // namespace Quillet
