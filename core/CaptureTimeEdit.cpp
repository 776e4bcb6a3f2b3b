#include "CaptureTimeEdit.h"

#include "PictureKind.h"
#include "exif/Exif.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace Quillet {

namespace {

// The years a file-system time of the FAT family can hold; we keep the same range
// everywhere so a picture behaves alike on a card and on a disk.
constexpr int FirstFileYear = 1980;
constexpr int LastFileYear = 2107;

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

// Reads text as numbers of exactly the given digit counts, separated by sep.
bool ReadFields(std::string_view text, char sep, std::initializer_list<int> widths, int* fields) {
    size_t at = 0;
    for (const int width : widths) {
        if (at > 0 && (at >= text.size() || text[at++] != sep)) return false;
        if (text.size() - at < size_t(width)) return false;
        int value = 0;
        for (int i = 0; i < width; ++i, ++at) {
            if (text[at] < '0' || text[at] > '9') return false;
            value = value * 10 + (text[at] - '0');
        }
        *fields++ = value;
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
    // Its file time would not change the capture time its own EXIF data gives.
    if (IsReadOnlyExifKind(path)) throw Exception(NotEditableMessage(path, SOnlyForJPEGTime));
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
