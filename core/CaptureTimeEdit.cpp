#include "CaptureTimeEdit.h"

#include "CaptureTimeText.h"
#include "PictureKind.h"
#include "exif/Exif.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"

#include <QDateTime>
#include <QRegularExpression>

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

bool ToDateTime(const QDateTime& parsed, TDateTime& value) {
    if (!parsed.isValid()) return false;
    const QDate d = parsed.date();
    const QTime t = parsed.time();
    return TryEncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), 0,
                             value);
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
    const QString longDate = ShortDateFormatFourDigitYear(locale);
    QString shortDate = longDate;
    shortDate.replace(QLatin1String("yyyy"), QLatin1String("yy"));
    QString withoutSeconds = LongTimeFormatWithoutZone(locale);
    withoutSeconds.replace(QRegularExpression(QStringLiteral("[^Hhm]*ss?")), QString());
    const QString times[] = {LongTimeFormatWithoutZone(locale), withoutSeconds};
    for (const QString& dateFormat : {longDate, shortDate}) {
        const bool twoDigitYear = dateFormat == shortDate && shortDate != longDate;
        auto accept = [&](QDateTime parsed) {
            if (twoDigitYear && parsed.isValid() && parsed.date().year() < TwoDigitYearPivot)
                parsed = parsed.addYears(100);
            return ToDateTime(parsed, value);
        };
        for (const QString& timeFormat : times)
            if (accept(locale.toDateTime(trimmed, dateFormat + QLatin1Char(' ') + timeFormat)))
                return true;
        const QDate date = locale.toDate(trimmed, dateFormat);
        if (date.isValid() && accept(QDateTime(date, QTime(0, 0)))) return true;
    }
    for (const char* iso : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss"})
        if (ToDateTime(QDateTime::fromString(trimmed, QLatin1String(iso)), value)) return true;
    const QDate isoDate = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
    return isoDate.isValid() && ToDateTime(QDateTime(isoDate, QTime(0, 0)), value);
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
    if (!LastWriteTime(path, before)) throw EOSError(std::strerror(errno) + (": " + path), errno);
    if (IsJPEGFileName(path)) {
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
