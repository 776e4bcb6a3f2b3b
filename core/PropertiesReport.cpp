#include "PropertiesReport.h"

#include "CaptureTimeText.h"
#include "PictureKind.h"
#include "exif/Exif.h"
#include "platform/FormatSettings.h"
#include "platform/TextConv.h"

namespace Quillet {

using namespace Vexa::Exif;

namespace {

constexpr const char* LineEnd = "\r\n";

std::string Number(TFractionValue value) {
    return FloatToStr(value.Quotient());
}

std::string DateText(TDateTime value, const QLocale& locale) {
    return CaptureTimeText(value, locale).toStdString();
}

// The zone a time was taken in, after the time: " (UTC+02:00)"; nothing without either.
std::string ZoneSuffix(TDateTime value, const std::string& zone) {
    return value != 0 && !zone.empty() ? " (UTC" + zone + ")" : "";
}

} // namespace

std::string ExifPropertiesReport(const TExifData& exif, const QLocale& locale) {
    const double exposure = exif.ExposureTime().Quotient();
    const std::string shutter =
        exposure == 0 ? std::string(SExposureUnknown) : "1/" + FloatToStr(1 / exposure) + " s";
    std::string r;
    r += "Hersteller: " + exif.CameraMake() + LineEnd;
    r += "Kameramodell: " + exif.CameraModel() + LineEnd;
    r += "Brennweite: " + Number(exif.FocalLength()) + " mm" + LineEnd;
    r += "DigitalZoomRatio: " + Number(exif.DigitalZoomRatio()) + LineEnd;
    r += "Blendenzahl: " + Number(exif.FNumber()) + LineEnd;
    r += "Verschlusszeit: " + shutter + LineEnd;
    r += "Abstand: " + Number(exif.SubjectDistance()) + " m" + LineEnd;
    r += LineEnd;
    r += "Abmessungen: " + std::to_string(exif.PixelXDimension().Value) + " x " +
         std::to_string(exif.PixelYDimension().Value) + LineEnd;
    r += "horizontale Auflösung: " + std::to_string(exif.Resolution().X().Numerator) + " dpi" +
         LineEnd;
    r += "vertikale Auflösung: " + std::to_string(exif.Resolution().Y().Numerator) + " dpi" +
         LineEnd;
    r += LineEnd;
    r += "Position: " + exif.GPSLatitude().AsString() + " ,  " + exif.GPSLongitude().AsString() +
         LineEnd;
    // The capture time, as the list shows it; DateTime is the time of the last change.
    const TDateTime captured =
        exif.DateTimeOriginal() != 0 ? exif.DateTimeOriginal() : exif.DateTime();
    const std::string capturedZone =
        exif.DateTimeOriginal() != 0 ? exif.OffsetTimeOriginal() : exif.OffsetTime();
    r += "Aufnahmedatum: " + DateText(captured, locale) + ZoneSuffix(captured, capturedZone) +
         LineEnd;
    r += "Digitalisierungsdatum: " + DateText(exif.DateTimeDigitized(), locale) +
         ZoneSuffix(exif.DateTimeDigitized(), exif.OffsetTimeDigitized()) + LineEnd;
    r += LineEnd;
    r += "Kommentar: " + Utf16ToUtf8(exif.Comments()) + LineEnd;
    return r;
}

std::string PictureReport(const std::string& path, TDateTime captureTime, const QLocale& locale) {
    if (!IsJPEGName(path))
        return std::string(SOtherKindNotice) + LineEnd + LineEnd +
               "Aufnahmedatum: " + DateText(captureTime, locale);
    TExifData exif;
    exif.LoadFromJPEG(path);
    if (exif.Empty()) return path;
    return ExifPropertiesReport(exif, locale);
}

} // namespace Quillet
