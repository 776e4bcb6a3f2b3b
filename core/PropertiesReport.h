#pragma once
// The properties report of one picture: camera, exposure, size, resolution, position,
// dates and comment of a JPEG file, lines ending in CR LF.

#include "CaptureTime.h"
#include "CaptureTimeText.h"
#include "exif/JPEGUtils.h"
#include "platform/DateTime.h"

#include <QLocale>

#include <optional>
#include <string>
#include <vector>

namespace Vexa::Exif {
class TExifData;
}

namespace Quillet {

// Before the names of a picture's companions.
inline constexpr const char* SCompanionsLine = "Zugehörige Dateien:";
inline constexpr const char* SOtherKindNotice =
    "Leider sind von diesem Dateityp nur wenig Informationen zu bekommen:";
// The value of a line whose tag the picture does not have, or whose value means nothing
// (an exposure time of zero).
inline constexpr const char* SValueAbsent = "–";

// The 17 report lines of loaded EXIF data; the capture date is captureTime, the one the list
// gives the picture, with its source where that is not the metadata. Numbers use the decimal
// separator of FormatSettings(), dates the locale's capture-time form, a position degrees,
// minutes and seconds. The size is the EXIF pixel size, else frameSize (the JPEG frame's).
std::string ExifPropertiesReport(const Vexa::Exif::TExifData& exif, const TCaptureTime& captureTime,
                                 const QLocale& locale = CaptureTimeLocale(),
                                 std::optional<Vexa::Exif::TJPEGFrameSize> frameSize = {});

// The report of the picture at path, whose capture time is captureTime: for a JPEG file,
// and a kind that keeps an EXIF block (HEIF, AVIF, WebP, TIFF, RAW), the EXIF report, or the
// path and the capture date when it holds no EXIF data; for other kinds the notice and the
// capture date. Raises the engine's error when such a file cannot be read.
std::string PictureReport(const std::string& path, const TCaptureTime& captureTime,
                          const QLocale& locale = CaptureTimeLocale());
// The same with the capture time read from the file (ReadCaptureTime).
std::string PictureReport(const std::string& path, const QLocale& locale = CaptureTimeLocale());

// The report's closing lines that name a picture's companions; empty without any.
std::string CompanionsReport(const std::vector<std::string>& companions);

} // namespace Quillet
