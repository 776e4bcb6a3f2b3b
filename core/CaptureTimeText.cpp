#include "CaptureTimeText.h"

#include "CaptureTime.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace Quillet {

namespace {

bool IsBlankOrControl(QChar c) {
    return c.isSpace() || c.category() == QChar::Other_Control;
}

} // namespace

QString CaptureTimeWithSource(const TZusatz& zusatz) {
    return CaptureTimeText(zusatz.CaptureTime) +
           QString::fromStdString(CaptureTimeSourceSuffix(zusatz.TimeSource));
}

QString TrimCaptureTimeText(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && IsBlankOrControl(text[first]))
        ++first;
    while (last > first && IsBlankOrControl(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

QLocale CaptureTimeLocale(const QLocale& system) {
    return system.language() == QLocale::German ? system
                                                : QLocale(QLocale::German, QLocale::Germany);
}

QString ShortDateFormatFourDigitYear(const QLocale& locale) {
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)y{1,3}(?!y)"));
    return locale.dateFormat(QLocale::ShortFormat).replace(shortYear, QStringLiteral("yyyy"));
}

QString LongTimeFormatWithoutZone(const QLocale& locale) {
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    return locale.timeFormat(QLocale::LongFormat).replace(zone, QString()).trimmed();
}

QString CaptureTimeText(TDateTime value, const QLocale& locale) {
    TDateParts date;
    TTimeParts time;
    DecodeDateTime(value, date, time);
    QString text = locale.toString(QDate(date.Year, date.Month, date.Day),
                                   ShortDateFormatFourDigitYear(locale));
    if (time.Hour != 0 || time.Minute != 0 || time.Second != 0)
        text += QLatin1Char(' ') + locale.toString(QTime(time.Hour, time.Minute, time.Second),
                                                   LongTimeFormatWithoutZone(locale));
    return text;
}

} // namespace Quillet
