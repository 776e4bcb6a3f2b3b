#include "CaptureTimeEdit.h"

#include "CaptureTime.h"
#include "NameDate.h"
#include "exif/Exif.h"
#include "platform/Digits.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace Quillet {

namespace {

// A two-digit year means this year or one of the 99 after it.
constexpr int TwoDigitYearPivot = 1950;

// Why a kind that takes only a file time cannot take this one, after SOnlyForJPEGTime.
inline constexpr const char* STimeInMetadata =
    " Dieses %1-Bild trägt seine Aufnahmezeit in seinen Metadaten, die nur gelesen werden.";
inline constexpr const char* STimeFromItsName =
    " Dieses %1-Bild hat seine Aufnahmezeit aus seinem Namen; eine neue Dateizeit änderte sie "
    "nicht.";

// The offsets of the zones in use around the world.
constexpr int MinZoneMinutes = -12 * 60;
constexpr int MaxZoneMinutes = 14 * 60;

bool IsAsciiBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ' || c == '\x7f';
}

std::string_view TrimAscii(std::string_view text) {
    while (!text.empty() && IsAsciiBlankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsAsciiBlankOrControl(text.back()))
        text.remove_suffix(1);
    return text;
}

bool ReadChar(std::string_view text, size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

// Reads text as numbers of exactly the given digit counts, separated by sep.
bool ReadFields(std::string_view text, char sep, std::initializer_list<size_t> widths,
                int* fields) {
    size_t at = 0;
    for (const size_t width : widths) {
        if (at > 0 && !ReadChar(text, at, sep)) return false;
        if (!ReadDigits(text, at, width, width, *fields++)) return false;
    }
    return at == text.size();
}

bool ReadIsoDate(std::string_view text, int (&date)[3]) {
    return ReadFields(TrimAscii(text), '-', {4, 2, 2}, date);
}

bool ReadIsoTime(std::string_view text, int (&time)[3]) {
    text = TrimAscii(text);
    time[2] = 0;
    return ReadFields(text, ':', {2, 2, 2}, time) || ReadFields(text, ':', {2, 2}, time);
}

// "14.07.2024", "1.7.2024" or "14.07.24".
bool ReadGermanDate(std::string_view text, int (&date)[3]) {
    size_t at = 0;
    if (!ReadDigits(text, at, 1, 2, date[2]) || !ReadChar(text, at, '.') ||
        !ReadDigits(text, at, 1, 2, date[1]) || !ReadChar(text, at, '.'))
        return false;
    const size_t digits = text.size() - at;
    if ((digits != 2 && digits != 4) || !ReadDigits(text, at, digits, digits, date[0]))
        return false;
    if (digits == 2) date[0] += date[0] < TwoDigitYearPivot % 100 ? 2000 : 1900;
    return true;
}

// "10:21:37", "7:05:00" or "10:21".
bool ReadGermanTime(std::string_view text, int (&time)[3]) {
    time[2] = 0;
    size_t at = 0;
    if (!ReadDigits(text, at, 1, 2, time[0]) || !ReadChar(text, at, ':') ||
        !ReadDigits(text, at, 2, 2, time[1]))
        return false;
    if (at < text.size() && (!ReadChar(text, at, ':') || !ReadDigits(text, at, 2, 2, time[2])))
        return false;
    return at == text.size();
}

// Blanks beyond ASCII that a text field may hold, each read as a plain blank: U+0085,
// U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
size_t UnicodeBlankLength(std::string_view text) {
    const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.size() >= 2 && at(0) == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
    if (text.size() < 3) return 0;
    if (at(0) == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;
    if (at(0) == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;
    if (at(0) == 0xE2 && at(1) == 0x80 &&
        (at(2) <= 0x8A || at(2) == 0xA8 || at(2) == 0xA9 || at(2) == 0xAF))
        return 3;
    if (at(0) == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;
    return 0;
}

std::string WithPlainBlanks(std::string_view text) {
    std::string plain;
    for (size_t i = 0; i < text.size();) {
        const size_t blank = UnicodeBlankLength(text.substr(i));
        plain += blank ? ' ' : text[i];
        i += blank ? blank : 1;
    }
    return plain;
}

// Splits a zone "+02:00" off the end of the text, glued to the time or after a blank.
std::optional<int> TakeZone(std::string_view& text) {
    constexpr size_t ZoneLength = 6;
    if (text.size() <= ZoneLength) return std::nullopt;
    const auto zone = ParseZoneOffset(text.substr(text.size() - ZoneLength));
    if (zone) text = TrimAscii(text.substr(0, text.size() - ZoneLength));
    return zone;
}

} // namespace

bool TryParseIsoCaptureTime(std::string_view text, TDateTime& value) {
    text = TrimAscii(text);
    int date[3], time[3] = {0, 0, 0};
    bool read = ReadIsoDate(text, date);
    // The date ends at a blank or at the "T"; the time follows.
    for (size_t i = 1; !read && i + 1 < text.size(); ++i)
        read = (text[i] == 'T' || IsAsciiBlankOrControl(text[i])) &&
               ReadIsoDate(text.substr(0, i), date) && ReadIsoTime(text.substr(i + 1), time);
    return read &&
           TryEncodeDateTime(date[0], date[1], date[2], time[0], time[1], time[2], 0, value);
}

bool TryParseCaptureTime(std::string_view text, TTypedCaptureTime& typed) {
    const std::string plain = WithPlainBlanks(text);
    std::string_view rest = TrimAscii(plain);
    const std::optional<int> zone = TakeZone(rest);
    // The date ends at the first blank or "T"; the time follows.
    size_t end = 0;
    while (end < rest.size() && rest[end] != 'T' && !IsAsciiBlankOrControl(rest[end]))
        ++end;
    const std::string_view datePart = rest.substr(0, end);
    const std::string_view timePart = TrimAscii(rest.substr(std::min(end + 1, rest.size())));
    if (timePart.empty() && (zone || end < rest.size())) return false;
    int date[3], time[3] = {0, 0, 0};
    const bool iso = ReadIsoDate(datePart, date);
    if (!iso && !ReadGermanDate(datePart, date)) return false;
    if (!timePart.empty() && !(iso ? ReadIsoTime(timePart, time) : ReadGermanTime(timePart, time)))
        return false;
    TDateTime value;
    if (!TryEncodeDateTime(date[0], date[1], date[2], time[0], time[1], time[2], 0, value))
        return false;
    typed = {value, zone};
    return true;
}

bool TryParseCaptureTime(std::string_view text, TDateTime& value) {
    TTypedCaptureTime typed;
    if (!TryParseCaptureTime(text, typed) || typed.ZoneMinutes) return false;
    value = typed.Value;
    return true;
}

std::string ZoneOffsetText(int minutes) {
    const int magnitude = minutes < 0 ? -minutes : minutes;
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d:%02d", minutes < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    return text;
}

std::optional<int> ParseZoneOffset(std::string_view text) {
    int fields[2];
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') ||
        !ReadFields(text.substr(1), ':', {2, 2}, fields) || fields[1] > 59)
        return std::nullopt;
    const int minutes = (text[0] == '-' ? -1 : 1) * (fields[0] * 60 + fields[1]);
    if (minutes < MinZoneMinutes || minutes > MaxZoneMinutes) return std::nullopt;
    return minutes;
}

std::string IsoDateTimeText(TDateTime value, char separator, bool withMilliseconds) {
    TDateParts date;
    TTimeParts time;
    DecodeDateTime(value, date, time);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d", date.Year, date.Month,
                  date.Day, separator, time.Hour, time.Minute, time.Second);
    std::string result = text;
    if (withMilliseconds && time.MilliSecond != 0) {
        std::snprintf(text, sizeof text, ".%03d", time.MilliSecond);
        result += text;
    }
    return result;
}

const char* FileTimeRefusalText(TFileTimeResult result) {
    switch (result) {
    case TFileTimeResult::ftSet:
        return nullptr;
    case TFileTimeResult::ftRefused:
        return SFileTimeNotTaken;
    case TFileTimeResult::ftNotOwner:
        return SFileTimeNotOwner;
    }
    return nullptr;
}

std::string FileTimeNotHeldText(const std::string& path) {
    std::string text = SFileTimeNotHeld;
    text.replace(text.find("%1"), 2, FileSystemName(path));
    return text;
}

TFileTimeResult SetFileModificationTime(const std::string& path, TDateTime value) {
    TDateParts date;
    TTimeParts time;
    DecodeDateTime(value, date, time);
    TDateTime even;
    if (!TryEncodeDateTime(date.Year, date.Month, date.Day, time.Hour, time.Minute,
                           time.Second & ~1, 0, even))
        return TFileTimeResult::ftRefused;
    // A file the user may not write is refused for that cause, not for its time.
    if (!IsWritable(path)) throw EOSError(path, EACCES);
    time_t seconds;
    TFileTime before;
    if (!LocalDateTimeToUnix(even, seconds) || !LastWriteTime(path, before))
        return TFileTimeResult::ftRefused;
    if (!SetLastWriteTime(path, {seconds, 0}))
        // Write permission lets anyone change the bytes, but only the owner may choose the time.
        return errno == EPERM ? TFileTimeResult::ftNotOwner : TFileTimeResult::ftRefused;
    // The file system is asked, not a table of ranges: a FAT card keeps 1980 to 2107 and
    // takes any other time without an error, as a time it can hold.
    TFileTime taken;
    if (LastWriteTime(path, taken) && taken.Seconds == seconds && taken.Nanoseconds == 0)
        return TFileTimeResult::ftSet;
    SetLastWriteTime(path, before);
    return TFileTimeResult::ftRefused;
}

TKindEdits CaptureTimeEditOf(const std::string& path, std::optional<TDateTime> value) {
    const TKindEdits edits = EditsOf(path);
    if (edits == TKindEdits::keNone)
        throw EPictureNotEditable(NotEditableMessage(path, SOnlyForJPEGTime));
    if (edits == TKindEdits::keExif) return edits;
    // Only the file time changes: the picture must be one the list dates by it.
    const TCaptureTime now = ReadCaptureTime(path);
    const char* cause = now.Source == TTimeSource::tsMetadata ? STimeInMetadata
                        : now.Source == TTimeSource::tsName && value && *value != now.Value
                            ? STimeFromItsName
                            : nullptr;
    if (!cause) return edits;
    std::string message = std::string(SOnlyForJPEGTime) + cause;
    message.replace(message.find("%1"), 2, PictureKindOf(path)->Name);
    throw EPictureNotEditable(message);
}

TFileTimeResult ApplyCaptureTime(const std::string& path, TDateTime value,
                                 std::optional<int> zoneMinutes) {
    const TKindEdits edits = CaptureTimeEditOf(path, value);
    TFileTime before;
    if (!LastWriteTime(path, before)) throw EOSError(path, errno);
    if (edits == TKindEdits::keFileTime) return SetFileModificationTime(path, value);
    Vexa::Exif::TExifData exif;
    exif.LoadFromJPEG(path);
    exif.RefuseDamagedBlock();
    exif.SetDateTime(value);
    exif.SetDateTimeOriginal(value);
    if (zoneMinutes) {
        const std::string zone = ZoneOffsetText(*zoneMinutes);
        exif.SetOffsetTime(zone);
        exif.SetOffsetTimeOriginal(zone);
    }
    // A time the file system cannot hold is known before anything is written: the file
    // stays as it was.
    const TFileTimeResult taken = SetFileModificationTime(path, value);
    if (taken == TFileTimeResult::ftRefused) return taken;
    try {
        exif.SaveToJPEG(path, true);
    } catch (...) {
        SetLastWriteTime(path, before);
        throw;
    }
    const TFileTimeResult result =
        taken == TFileTimeResult::ftSet ? SetFileModificationTime(path, value) : taken;
    // The rewrite gave the file the time of the save; a refused new time must not leave it.
    if (result != TFileTimeResult::ftSet) SetLastWriteTime(path, before);
    return result;
}

bool SetCaptureTimeZone(const std::string& path, int zoneMinutes, bool dryRun) {
    RequireExifEdit(path, SOnlyForJPEGTime);
    TFileTime before;
    if (!LastWriteTime(path, before)) throw EOSError(path, errno);
    Vexa::Exif::TExifData exif;
    exif.LoadFromJPEG(path);
    // A time in the part that could not be read is no missing time.
    exif.RefuseDamagedBlock();
    const std::string zone = ZoneOffsetText(zoneMinutes);
    bool anyTime = false;
    if (exif.DateTime() != 0) {
        exif.SetOffsetTime(zone);
        anyTime = true;
    }
    if (exif.DateTimeOriginal() != 0) {
        exif.SetOffsetTimeOriginal(zone);
        anyTime = true;
    }
    if (exif.DateTimeDigitized() != 0) {
        exif.SetOffsetTimeDigitized(zone);
        anyTime = true;
    }
    if (!anyTime || dryRun) return anyTime;
    exif.SaveToJPEG(path, true);
    // The moment the picture was taken has not changed, so neither does its file time.
    SetLastWriteTime(path, before);
    return true;
}

TFromNameResult CaptureTimeFromName(const std::string& path, bool dryRun) {
    TFromNameResult result;
    if (ReadCaptureTime(path).Source == TTimeSource::tsMetadata) {
        result.Outcome = TFromNameOutcome::fnHasExifTime;
        return result;
    }
    const auto nameDate = DateFromName(path);
    if (!nameDate) return result;
    result.Outcome = TFromNameOutcome::fnDated;
    result.Value = nameDate->Value;
    if (!dryRun) {
        result.FileTime = ApplyCaptureTime(path, nameDate->Value);
    } else if (CaptureTimeEditOf(path, nameDate->Value) == TKindEdits::keExif) {
        // A file the real run could not read or write fails the dry run alike.
        Vexa::Exif::TExifData exif;
        exif.LoadFromJPEG(path);
        exif.RefuseDamagedBlock();
    }
    return result;
}

} // namespace Quillet
