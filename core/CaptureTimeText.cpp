#include "CaptureTimeText.h"

#include "CaptureTimeEdit.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

namespace Quillet {

namespace {

constexpr int TwoDigitYearPivot = 1950;

bool IsBlankOrControl(QChar c) {
    return c.isSpace() || c.category() == QChar::Other_Control;
}

// The locale's date forms: four-digit year first, then two-digit; each also with day and
// month written without a leading zero ("21.9.2014").
QStringList DateFormats(const QLocale& locale) {
    const QString fourDigit = ShortDateFormatFourDigitYear(locale);
    QString twoDigit = fourDigit;
    twoDigit.replace(QLatin1String("yyyy"), QLatin1String("yy"));
    QStringList formats;
    for (const QString& format : {fourDigit, twoDigit}) {
        QString lenient = format;
        lenient.replace(QLatin1String("dd"), QLatin1String("d"))
            .replace(QLatin1String("MM"), QLatin1String("M"));
        formats << format << lenient;
    }
    formats.removeDuplicates();
    return formats;
}

// The locale's long time form, also without its seconds; each also with the hour written
// without a leading zero ("7:05").
QStringList TimeFormats(const QLocale& locale) {
    const QString withSeconds = LongTimeFormatWithoutZone(locale);
    QString withoutSeconds = withSeconds;
    withoutSeconds.replace(QRegularExpression(QStringLiteral("[^Hhm]*ss?")), QString());
    QStringList formats;
    for (const QString& format : {withSeconds, withoutSeconds}) {
        QString lenient = format;
        lenient.replace(QLatin1String("HH"), QLatin1String("H"))
            .replace(QLatin1String("hh"), QLatin1String("h"));
        formats << format << lenient;
    }
    formats.removeDuplicates();
    return formats;
}

// Date and time are read apart, as calendar values: a local time that daylight saving
// skips is still the time the user typed.
bool ParseDate(const QString& text, const QLocale& locale, QDate& date) {
    for (const QString& format : DateFormats(locale)) {
        date = locale.toDate(text, format);
        if (!date.isValid()) continue;
        if (!format.contains(QLatin1String("yyyy")) && date.year() < TwoDigitYearPivot)
            date = date.addYears(100);
        return true;
    }
    return false;
}

bool ParseTime(const QString& text, const QLocale& locale, QTime& time) {
    for (const QString& format : TimeFormats(locale)) {
        time = locale.toTime(text, format);
        if (time.isValid()) return true;
    }
    return false;
}

bool Encode(QDate date, QTime time, TDateTime& value) {
    return TryEncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                             time.second(), 0, value);
}

} // namespace

QString TrimCaptureTimeText(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && IsBlankOrControl(text[first]))
        ++first;
    while (last > first && IsBlankOrControl(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

bool TryParseCaptureTime(const QString& text, const QLocale& locale, TDateTime& value) {
    const QString trimmed = TrimCaptureTimeText(text);
    // ISO 8601 first, so that such a time means the same here as where no locale is at hand;
    // any blank may part its date and time.
    QString isoForm = trimmed;
    for (QChar& c : isoForm)
        if (c.isSpace()) c = QLatin1Char(' ');
    if (TryParseIsoCaptureTime(isoForm.toStdString(), value)) return true;
    QDate date;
    if (ParseDate(trimmed, locale, date)) return Encode(date, QTime(0, 0), value);
    // The date ends at a blank (or at a "T", as in ISO 8601); the time follows.
    for (qsizetype i = 1; i + 1 < trimmed.size(); ++i) {
        if (!trimmed[i].isSpace() && trimmed[i] != QLatin1Char('T')) continue;
        QTime time;
        if (ParseDate(trimmed.left(i).trimmed(), locale, date) &&
            ParseTime(trimmed.mid(i + 1).trimmed(), locale, time))
            return Encode(date, time, value);
    }
    return false;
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
