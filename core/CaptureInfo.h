#pragma once
// The capture values of a picture file, as the folder scan needs them: read by the file's
// kind from wherever that kind keeps its EXIF block.

#include "exif/Exif.h"

#include <functional>
#include <string>

namespace Quillet {

struct TCaptureInfo {
    bool Empty = true; // the file has no metadata: the values below mean nothing
    // The metadata's own capture time (see MetadataCaptureTime), 0 without one.
    TDateTime CaptureTime = 0;
    Vexa::Exif::TTiffOrientation Orientation = Vexa::Exif::TTiffOrientation::toUndefined;
    // The camera as CameraName names it, empty when the file does not say.
    std::string Camera;
};

using TCaptureInfoReader = std::function<TCaptureInfo(const std::string& fileName)>;

// Raises when the file cannot be opened or its EXIF block is unreadable; a kind without
// EXIF data, and a name of no picture kind, give empty values. The EXIF block is read in
// full only for a picture without DateTimeOriginal, whose time its XMP packet or IFD0 gives.
TCaptureInfo ReadCaptureInfo(const std::string& fileName);

// Loads the EXIF block of the file, wherever its kind keeps it, as LoadFromJPEG loads a
// JPEG's; a name of a kind without EXIF data, or of no picture kind, is loaded as a JPEG, so
// that the error says what the file is not. Raises the engine's errors.
void LoadPictureExif(Vexa::Exif::TExifData& data, const std::string& fileName);

} // namespace Quillet
