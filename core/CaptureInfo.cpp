#include "CaptureInfo.h"

#include "exif/Exif.h"

namespace Quillet {

TJPEGCaptureInfo ReadJPEGCaptureInfo(const std::string& fileName) {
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
