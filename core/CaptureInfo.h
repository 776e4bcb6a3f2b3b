#pragma once
// The capture time and orientation of a JPEG file, as the folder scan needs them.

#include "platform/DateTime.h"

#include <string>

namespace Quillet {

// EXIF orientation values that the preview turns; all others show the picture as stored.
enum TOrientationValue : int {
    ovTopLeft = 1,
    ovBottomRight = 3,
    ovRightTop = 6,
    ovLeftBottom = 8,
};

struct TJPEGCaptureInfo {
    bool Empty = true;              // the file holds no EXIF data
    TDateTime DateTimeOriginal = 0; // zero when the tag is missing
    int Orientation = 0;            // the main directory's orientation, 0 when missing
};

// Reads the file's EXIF data: the DateTimeOriginal and Orientation that a TExifData loaded
// with LoadFromJPEG gives, read from the file's head alone where that can tell, else from
// the full load. Raises when the file cannot be opened or its EXIF block is unreadable.
TJPEGCaptureInfo ReadJPEGCaptureInfo(const std::string& fileName);

// Quarter turns clockwise that show a picture of this orientation upright. Mirrored
// orientations are shown as stored.
int OrientationToTurnCode(int orientation);

} // namespace Quillet
