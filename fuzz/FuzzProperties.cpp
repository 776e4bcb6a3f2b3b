// Reads the input as the TIFF block of an EXIF segment and reads every typed property and
// companion member, then writes a few of them back: getters never raise, setters raise
// only our own errors.

#include "exif/Exif.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
using namespace Vexa::Exif;

void ReadCoordinate(const TGPSCoordinate& coordinate) {
    coordinate.Degrees();
    coordinate.Seconds();
    coordinate.Direction();
    coordinate.AsString();
}

void ReadEverything(TExifData& data) {
    data.CameraMake(), data.CameraModel(), data.Copyright(), data.ImageDescription(),
        data.Software();
    data.DateTime(), data.DateTimeOriginal(), data.DateTimeDigitized(), data.GPSDateTimeUTC();
    data.Author(), data.Comments(), data.Keywords(), data.Subject(), data.Title();
    data.Orientation(), data.ThumbnailOrientation(), data.UserRating(), data.FileSource(),
        data.SceneType();
    data.GPSAltitudeRef(), data.GPSStatus(), data.GPSMeasureMode(), data.GPSSpeedRef(),
        data.GPSTrackRef();
    data.GPSImgDirectionRef(), data.GPSDestBearingRef(), data.GPSDestDistanceRef();
    data.ExposureTime(), data.FNumber(), data.FocalLength(), data.SubjectDistance(),
        data.DigitalZoomRatio();
    data.PixelXDimension(), data.PixelYDimension();
    for (TCustomExifVersion* version :
         {&data.ExifVersion(), &data.FlashPixVersion(), &data.GPSVersion(), &data.InteropVersion()})
        version->AsString();
    for (TCustomExifResolution* resolution :
         {&data.Resolution(), &data.FocalPlaneResolution(), &data.ThumbnailResolution()})
        resolution->X(), resolution->Units(), resolution->MissingOrInvalid();
    const TExifFlashInfo& flash = data.Flash();
    flash.Fired(), flash.Mode(), flash.Present(), flash.RedEyeReduction(), flash.StrobeLight(),
        flash.Energy();
    data.ISOSpeedRatings().AsString();
    ReadCoordinate(data.GPSLatitude());
    ReadCoordinate(data.GPSLongitude());
    ReadCoordinate(data.GPSDestLatitude());
    ReadCoordinate(data.GPSDestLongitude());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    std::vector<uint8_t> payload(ExifHeaderSignature.begin(), ExifHeaderSignature.end());
    payload.insert(payload.end(), data, data + size);
    try {
        TUserMemoryStream stream(payload.data(), static_cast<int64_t>(payload.size()));
        TExifData exif;
        exif.LoadFromStream(stream);
        ReadEverything(exif);
        exif.SetComments(exif.Comments() + u"x");
        exif.SetDateTimeOriginal(exif.GPSDateTimeUTC());
        exif.GPSLatitude().SetDirection('S');
        exif.SetResolution(&exif.FocalPlaneResolution());
        exif.SetExifVersion(&exif.GPSVersion());
        exif.Flash().SetMode(TExifFlashMode::efAuto);
        ReadEverything(exif);
    } catch (const Quillet::Exception&) {
    }
    return 0;
}
