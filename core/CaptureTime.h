#pragma once
// The one rule that dates a picture, for every face that shows, sorts, numbers, checks or
// moves capture times: the picture's own metadata time, else the date its name carries,
// else its file time; the source travels with the time.

#include "CaptureInfo.h"
#include "Zusatz.h"
#include "platform/DateTime.h"

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace Vexa::Exif {
class TExifData;
}

namespace Quillet {

namespace Texts {
// After a capture time that is the file's time, the day it was copied rather than taken.
inline constexpr const char* STimeFromFile = " (Dateizeit)";
} // namespace Texts

struct TCaptureTime {
    TDateTime Value = 0;
    TTimeSource Source = TTimeSource::tsFileTime;
};

// A time with the zone it was taken in, where one is known.
struct TZonedTime {
    TDateTime Value = 0;
    std::optional<int> ZoneMinutes; // east of UTC
};

// The XMP packet's exif:DateTimeOriginal.
std::optional<TZonedTime> XMPDateTimeOriginal(Vexa::Exif::TExifData& exif);
// The XMP packet's capture time: exif:DateTimeOriginal, else xmp:CreateDate.
std::optional<TZonedTime> XMPCaptureTime(Vexa::Exif::TExifData& exif);

// The time the picture's own metadata gives: EXIF DateTimeOriginal, else the XMP packet's
// capture time, else IFD0 DateTime (all that many programs' copies keep); 0 without any.
TDateTime MetadataCaptureTime(Vexa::Exif::TExifData& exif);

// A file time as local date-time with the seconds rounded down to an even number, the
// precision of the file times the program has always shown.
TDateTime DosPrecisionFileTime(time_t seconds);

// The capture values reader gives for the file at path; nothing for a kind that keeps no
// metadata, or when they cannot be read (a damaged block dates a picture as one without).
std::optional<TCaptureInfo> ReadCaptureInfoQuietly(const std::string& path,
                                                   const TCaptureInfoReader& reader);

// The capture time from what a file gives: the metadata's time, else the date the name
// carries, else fileTime.
TCaptureTime ChooseCaptureTime(const std::optional<TCaptureInfo>& info, std::string_view fileName,
                               TDateTime fileTime);

// The capture time of the picture file at path, as the folder list gives it. Metadata that
// cannot be read counts as none; raises EOSError when the file's time cannot be read.
TCaptureTime ReadCaptureTime(const std::string& path);

// What follows a capture time shown that is not the picture's own: " (aus dem Namen)" or
// " (Dateizeit)"; empty for the metadata's time.
std::string CaptureTimeSourceSuffix(TTimeSource source);

} // namespace Quillet
