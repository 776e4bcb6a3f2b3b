#include "PropertiesReport.h"

#include "CaptureInfo.h"
#include "CaptureTimeText.h"
#include "PictureKind.h"
#include "exif/Exif.h"
#include "platform/FormatSettings.h"
#include "platform/Streams.h"
#include "platform/TextConv.h"

#include <cmath>

namespace Quillet {

using namespace Vexa::Exif;

namespace {

constexpr const char* LineEnd = "\r\n";

// A tag the picture does not have shows as a dash, never as 0.
std::string NumberOrAbsent(TFractionValue value, const char* unit) {
    return value.MissingOrInvalid() ? SValueAbsent : FloatToStr(value.Quotient()) + unit;
}

std::string TextOrAbsent(const std::string& text) {
    return text.empty() ? SValueAbsent : text;
}

std::string ResolutionText(TFractionValue value) {
    return value.MissingOrInvalid() ? SValueAbsent : std::to_string(value.Numerator) + " dpi";
}

std::string DateText(TDateTime value, const QLocale& locale) {
    return CaptureTimeText(value, locale).toStdString();
}

// A date of 0 is no date but a missing tag.
std::string DateOrAbsent(TDateTime value, const QLocale& locale) {
    return value == 0 ? SValueAbsent : DateText(value, locale);
}

// A coordinate as people read it, "51° 33′ 44,88″ N", the seconds to the hundredth; empty
// without degrees. Any of the three numbers may hold a fraction (48/1, 8.5/1, 0/1), so
// the whole angle is divided anew.
std::string CoordinateText(const TGPSCoordinate& coordinate) {
    if (coordinate.Degrees().MissingOrInvalid()) return {};
    const double seconds = coordinate.Degrees().Quotient() * 3600 +
                           coordinate.Minutes().Quotient() * 60 + coordinate.Seconds().Quotient();
    const auto hundredths = static_cast<int64_t>(std::llround(seconds * 100));
    const int64_t fraction = hundredths % 100;
    std::string text = std::to_string(hundredths / 360000) + "° " +
                       std::to_string(hundredths / 6000 % 60) + "′ " +
                       std::to_string(hundredths / 100 % 60) + FormatSettings().DecimalSeparator +
                       (fraction < 10 ? "0" : "") + std::to_string(fraction) + "″";
    if (coordinate.Direction() != '\0') text += std::string(" ") + coordinate.Direction();
    return text;
}

std::string SizeText(const TExifData& exif, std::optional<TJPEGFrameSize> frameSize) {
    const TOptionalLongWord x = exif.PixelXDimension(), y = exif.PixelYDimension();
    if (!x.Missing && !y.Missing) return std::to_string(x.Value) + " x " + std::to_string(y.Value);
    if (frameSize)
        return std::to_string(frameSize->Width) + " x " + std::to_string(frameSize->Height);
    return SValueAbsent;
}

// The zone a time was taken in, after the time: " (UTC+02:00)"; nothing without either.
std::string ZoneSuffix(TDateTime value, const std::string& zone) {
    return value != 0 && !zone.empty() ? " (UTC" + zone + ")" : "";
}

// The zone of the EXIF tag the capture time came from; none for any other source.
std::string CaptureZone(const TExifData& exif, const TCaptureTime& captureTime) {
    if (captureTime.Source != TTimeSource::tsMetadata) return {};
    if (captureTime.Value == exif.DateTimeOriginal()) return exif.OffsetTimeOriginal();
    if (captureTime.Value == exif.DateTime()) return exif.OffsetTime();
    return {};
}

std::string CaptureDateLine(const TCaptureTime& captureTime, const QLocale& locale,
                            const std::string& zone = {}) {
    return "Aufnahmedatum: " + DateOrAbsent(captureTime.Value, locale) +
           (captureTime.Value != 0 ? CaptureTimeSourceSuffix(captureTime.Source) : "") +
           ZoneSuffix(captureTime.Value, zone);
}

} // namespace

std::string ExifPropertiesReport(const TExifData& exif, const TCaptureTime& captureTime,
                                 const QLocale& locale, std::optional<TJPEGFrameSize> frameSize) {
    const double exposure = exif.ExposureTime().Quotient();
    const std::string shutter =
        exposure == 0 ? std::string(SValueAbsent) : "1/" + FloatToStr(1 / exposure) + " s";
    const std::string latitude = CoordinateText(exif.GPSLatitude());
    const std::string longitude = CoordinateText(exif.GPSLongitude());
    std::string r;
    r += "Hersteller: " + TextOrAbsent(exif.CameraMake()) + LineEnd;
    r += "Kameramodell: " + TextOrAbsent(exif.CameraModel()) + LineEnd;
    r += "Brennweite: " + NumberOrAbsent(exif.FocalLength(), " mm") + LineEnd;
    r += "Digitalzoom: " + NumberOrAbsent(exif.DigitalZoomRatio(), "") + LineEnd;
    r += "Blendenzahl: " + NumberOrAbsent(exif.FNumber(), "") + LineEnd;
    r += "Verschlusszeit: " + shutter + LineEnd;
    r += "Abstand: " + NumberOrAbsent(exif.SubjectDistance(), " m") + LineEnd;
    r += LineEnd;
    r += "Abmessungen: " + SizeText(exif, frameSize) + LineEnd;
    r += "horizontale Auflösung: " + ResolutionText(exif.Resolution().X()) + LineEnd;
    r += "vertikale Auflösung: " + ResolutionText(exif.Resolution().Y()) + LineEnd;
    r += LineEnd;
    r += "Position: " +
         (latitude.empty() || longitude.empty() ? std::string(SValueAbsent)
                                                : latitude + ", " + longitude) +
         LineEnd;
    r += CaptureDateLine(captureTime, locale, CaptureZone(exif, captureTime)) + LineEnd;
    r += "Digitalisierungsdatum: " + DateOrAbsent(exif.DateTimeDigitized(), locale) +
         ZoneSuffix(exif.DateTimeDigitized(), exif.OffsetTimeDigitized()) + LineEnd;
    r += LineEnd;
    r += "Kommentar: " + TextOrAbsent(Utf16ToUtf8(exif.Comments())) + LineEnd;
    return r;
}

std::string PictureReport(const std::string& path, const TCaptureTime& captureTime,
                          const QLocale& locale) {
    if (!ReportsFromExif(path))
        return std::string(SOtherKindNotice) + LineEnd + LineEnd +
               CaptureDateLine(captureTime, locale);
    TExifData exif;
    LoadPictureExif(exif, path);
    // Without EXIF data the path, and the date the list gives the picture.
    if (exif.Empty()) return path + LineEnd + LineEnd + CaptureDateLine(captureTime, locale);
    std::optional<TJPEGFrameSize> frameSize;
    // Only a JPEG's frame gives its size without decoding; other kinds show a dash.
    if ((exif.PixelXDimension().Missing || exif.PixelYDimension().Missing) &&
        PictureKindOf(path)->Container == TPictureContainer::pcJPEG) {
        TBufferedFileStream stream(path);
        frameSize = ReadJPEGFrameSize(stream);
    }
    return ExifPropertiesReport(exif, captureTime, locale, frameSize);
}

std::string PictureReport(const std::string& path, const QLocale& locale) {
    return PictureReport(path, ReadCaptureTime(path), locale);
}

std::string CompanionsReport(const std::vector<std::string>& companions) {
    if (companions.empty()) return {};
    std::string text = std::string(LineEnd) + LineEnd + SCompanionsLine;
    for (size_t i = 0; i < companions.size(); ++i)
        text += (i == 0 ? " " : ", ") + BytesToDisplayText(companions[i]);
    return text;
}

} // namespace Quillet
