#include "CaptureInfo.h"

#include "exif/Exif.h"

namespace Quillet {

TJPEGCaptureInfo ReadJPEGCaptureInfo(const std::string& fileName) {
    if (const auto values = Vexa::Exif::TryReadCaptureValues(fileName)) {
        if (values->Empty) return {};
        return {false, values->DateTimeOriginal, static_cast<int>(values->Orientation)};
    }
    // The quick read could not tell: the full load gives the values or the error.
    Vexa::Exif::TExifData exifData;
    exifData.LoadFromJPEG(fileName);
    if (exifData.Empty()) return {};
    return {false, exifData.DateTimeOriginal(), static_cast<int>(exifData.Orientation())};
}

int OrientationToTurnCode(int orientation) {
    switch (orientation) {
    case ovRightTop:
        return 1;
    case ovBottomRight:
        return 2;
    case ovLeftBottom:
        return 3;
    default:
        return 0;
    }
}

} // namespace Quillet
