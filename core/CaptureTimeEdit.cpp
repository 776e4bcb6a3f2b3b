#include "CaptureTimeEdit.h"

#include "CaptureTimeText.h"
#include "PictureKind.h"
#include "exif/Exif.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

#include <cerrno>
#include <cstring>

namespace Quillet {

namespace {

// The years a file-system time of the FAT family can hold; we keep the same range
// everywhere so a picture behaves alike on a card and on a disk.
constexpr int FirstFileYear = 1980;
constexpr int LastFileYear = 2107;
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
    date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid();
}

bool ParseTime(const QString& text, const QLocale& locale, QTime& time) {
    for (const QString& format : TimeFormats(locale)) {
        time = locale.toTime(text, format);
        if (time.isValid()) return true;
    }
    for (const char* iso : {"HH:mm:ss", "HH:mm"}) {
        time = QTime::fromString(text, QLatin1String(iso));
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
    QDate date;
    if (ParseDate(trimmed, locale, date)) return Encode(date, QTime(0, 0), value);
    // The date ends at a blank (or at the "T" of ISO 8601); the time follows.
    for (qsizetype i = 1; i + 1 < trimmed.size(); ++i) {
        const bool isoSeparator = trimmed[i] == QLatin1Char('T');
        if (!trimmed[i].isSpace() && !isoSeparator) continue;
        QTime time;
        if (ParseDate(trimmed.left(i).trimmed(), locale, date) &&
            ParseTime(trimmed.mid(i + 1).trimmed(), locale, time))
            return Encode(date, time, value);
    }
    return false;
}

bool SetFileModificationTime(const std::string& path, TDateTime value) {
    TDateParts date;
    TTimeParts time;
    DecodeDateTime(value, date, time);
    if (date.Year < FirstFileYear || date.Year > LastFileYear) return false;
    TDateTime even;
    if (!TryEncodeDateTime(date.Year, date.Month, date.Day, time.Hour, time.Minute,
                           time.Second & ~1, 0, even))
        return false;
    time_t seconds;
    if (!LocalDateTimeToUnix(even, seconds)) return false;
    return IsWritable(path) && SetLastWriteTime(path, {seconds, 0});
}

bool ApplyCaptureTime(const std::string& path, TDateTime value) {
    TFileTime before;
    if (!LastWriteTime(path, before)) throw EOSError(path, errno);
    if (IsJPEGName(path)) {
        Vexa::Exif::TExifData exif;
        exif.LoadFromJPEG(path);
        exif.SetDateTime(value);
        exif.SetDateTimeOriginal(value);
        exif.SaveToJPEG(path, true);
    }
    if (SetFileModificationTime(path, value)) return true;
    // The rewrite gave the file the time of the save; a refused new time must not leave it.
    SetLastWriteTime(path, before);
    return false;
}

} // namespace Quillet
