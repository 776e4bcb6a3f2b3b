// quillet-cli get: the typed EXIF properties of JPEG files, as text or as one JSON document.

#include "CliCommand.h"
#include "CliJSON.h"
#include "CliTexts.h"
#include "core/CaptureInfo.h"
#include "core/CaptureTimeEdit.h"
#include "exif/Exif.h"
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "platform/TextConv.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace Quillet::Cli {

namespace {
using namespace Vexa::Exif;

// One property in both output forms.
struct TField {
    std::string Name;
    std::string JSON;
    std::string Text;
};

TField Null(const std::string& name) {
    return {name, "null", ""};
}

TField Text(const std::string& name, const std::string& value) {
    return {name, JSONString(value), value};
}

TField Bytes(const std::string& name, const std::string& value) {
    return Text(name, BytesToDisplayText(value));
}

TField Wide(const std::string& name, const std::u16string& value) {
    return Text(name, Utf16ToUtf8(value));
}

TField Number(const std::string& name, int64_t value) {
    const std::string text = std::to_string(value);
    return {name, text, text};
}

std::string NumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

TField Date(const std::string& name, TDateTime value) {
    return value == 0 ? Null(name) : Text(name, IsoDateTimeText(value, 'T', true));
}

TField Zone(const std::string& name, const std::string& value) {
    return value.empty() ? Null(name) : Text(name, value);
}

TField Fraction(const std::string& name, TFractionValue value) {
    if (value.MissingOrInvalid()) return Null(name);
    const std::string text = FractionToString(value);
    return {name,
            "{\"text\": " + JSONString(text) + ", \"value\": " + NumberText(value.Quotient()) + "}",
            text};
}

TField Optional(const std::string& name, TOptionalLongWord value) {
    return value.Missing ? Null(name) : Number(name, value.Value);
}

TField Bool(const std::string& name, bool value) {
    const char* text = value ? "true" : "false";
    return {name, text, text};
}

// A structure of fields: a JSON object, and "name=value" pairs in the text form.
TField Object(const std::string& name, const std::vector<TField>& members) {
    TField result{name, "{", ""};
    for (size_t i = 0; i < members.size(); ++i) {
        result.JSON += (i ? ", " : "") + JSONString(members[i].Name) + ": " + members[i].JSON;
        result.Text += (i ? " " : "") + members[i].Name + "=" + members[i].Text;
    }
    result.JSON += "}";
    return result;
}

TField Coordinate(const std::string& name, const TGPSCoordinate& value) {
    const char direction = value.Direction();
    return Object(name,
                  {Text("AsString", value.AsString()), Fraction("Degrees", value.Degrees()),
                   Fraction("Minutes", value.Minutes()), Fraction("Seconds", value.Seconds()),
                   direction ? Text("Direction", std::string(1, direction)) : Null("Direction")});
}

const char* AltitudeRefName(TGPSAltitudeRef value) {
    switch (value) {
    case TGPSAltitudeRef::alAboveSeaLevel:
        return "alAboveSeaLevel";
    case TGPSAltitudeRef::alBelowSeaLevel:
        return "alBelowSeaLevel";
    default:
        return "alTagMissing";
    }
}

const char* FlashModeName(TExifFlashMode value) {
    static const char* const names[] = {"efUnknown", "efCompulsoryFire", "efCompulsorySuppression",
                                        "efAuto"};
    return names[static_cast<int>(value)];
}

const char* StrobeLightName(TExifStrobeLight value) {
    static const char* const names[] = {"esNoDetectionFunction", "esUndetected", "esDetected"};
    return names[static_cast<int>(value)];
}

std::vector<TField> Properties(TExifData& data) {
    uint16_t flashWord = 0;
    data.Sections(TExifSectionKind::skExif).TryGetWordValue(TagIDs::Exif::Flash, 0, flashWord);
    const TExifFlashInfo& flash = data.Flash();
    const TCustomExifResolution& resolution = data.Resolution();
    return {
        Date("DateTime", data.DateTime()),
        Date("DateTimeOriginal", data.DateTimeOriginal()),
        Date("DateTimeDigitized", data.DateTimeDigitized()),
        Zone("OffsetTime", data.OffsetTime()),
        Zone("OffsetTimeOriginal", data.OffsetTimeOriginal()),
        Zone("OffsetTimeDigitized", data.OffsetTimeDigitized()),
        Date("GPSDateTimeUTC", data.GPSDateTimeUTC()),
        Number("Orientation", static_cast<int>(data.Orientation())),
        Number("ThumbnailOrientation", static_cast<int>(data.ThumbnailOrientation())),
        Bytes("CameraMake", data.CameraMake()),
        Bytes("CameraModel", data.CameraModel()),
        Bytes("Software", data.Software()),
        Bytes("Copyright", data.Copyright()),
        Bytes("ImageDescription", data.ImageDescription()),
        Wide("Author", data.Author()),
        Wide("Comments", data.Comments()),
        Wide("Title", data.Title()),
        Wide("Subject", data.Subject()),
        Wide("Keywords", data.Keywords()),
        Number("UserRating", static_cast<int>(data.UserRating())),
        Fraction("ExposureTime", data.ExposureTime()),
        Fraction("FNumber", data.FNumber()),
        Fraction("FocalLength", data.FocalLength()),
        Fraction("SubjectDistance", data.SubjectDistance()),
        Fraction("DigitalZoomRatio", data.DigitalZoomRatio()),
        Optional("PixelXDimension", data.PixelXDimension()),
        Optional("PixelYDimension", data.PixelYDimension()),
        Object("Resolution", {Fraction("X", resolution.X()), Fraction("Y", resolution.Y()),
                              Number("Units", resolution.Units())}),
        Coordinate("GPSLatitude", data.GPSLatitude()),
        Coordinate("GPSLongitude", data.GPSLongitude()),
        Text("GPSAltitudeRef", AltitudeRefName(data.GPSAltitudeRef())),
        Object("Flash",
               {Number("Word", flashWord), Bool("Fired", flash.Fired()),
                Text("Mode", FlashModeName(flash.Mode())), Bool("Present", flash.Present()),
                Bool("RedEyeReduction", flash.RedEyeReduction()),
                Text("StrobeLight", StrobeLightName(flash.StrobeLight())),
                Fraction("Energy", flash.Energy())}),
        Text("ISOSpeedRatings", data.ISOSpeedRatings().AsString()),
        Text("ExifVersion", data.ExifVersion().AsString()),
    };
}

void PrintText(const std::string& fileName, const std::vector<TField>& fields) {
    std::printf("%s:\n", TextValue(fileName).c_str());
    for (const auto& field : fields)
        std::printf("  %s: %s\n", field.Name.c_str(), TextValue(field.Text).c_str());
}

void PrintJSON(const std::string& fileName, const std::string& error,
               const std::vector<TField>& fields, bool last) {
    std::printf("  {\n    \"file\": %s", JSONFileName(fileName).c_str());
    if (!error.empty()) std::printf(",\n    \"error\": %s", JSONString(error).c_str());
    for (const auto& field : fields)
        std::printf(",\n    %s: %s", JSONString(field.Name).c_str(), field.JSON.c_str());
    std::printf("\n  }%s\n", last ? "" : ",");
}

int Run(const TParsedArgs& args) {
    const std::vector<std::string>& files = args.Operands;
    if (files.empty()) return UsageError("get", Texts::SNoFileGiven);
    const bool json = args.Has("--json");
    // Scripts read these numbers: never the locale's separator.
    FormatSettings().DecimalSeparator = '.';
    int result = ecSuccess;
    if (json) std::printf("[\n");
    for (size_t i = 0; i < files.size(); ++i) {
        TExifData data;
        std::string error;
        try {
            LoadPictureExif(data, files[i]);
        } catch (const std::exception& e) {
            // What was read before the error is still shown.
            error = ErrorText(e);
        }
        const std::vector<TField> fields = Properties(data);
        if (json)
            PrintJSON(files[i], error, fields, i + 1 == files.size());
        else if (error.empty() || !data.Empty())
            PrintText(files[i], fields);
        if (!error.empty()) {
            ReportFileError(files[i], error);
            result = ecFileFailed;
        }
    }
    if (json) std::printf("]\n");
    return result;
}
} // namespace

QUILLET_CLI_COMMAND(Get, "get", Run);

} // namespace Quillet::Cli
