#pragma once
// The capture values of a picture file, as the folder scan needs them: read by the file's
// kind from wherever that kind keeps its EXIF block.

#include "exif/Exif.h"

#include <string>

namespace Quillet {

using TCaptureInfo = Vexa::Exif::TCaptureValues;

// Raises when the file cannot be opened or its EXIF block is unreadable; a kind without
// EXIF data, and a name of no picture kind, give empty values.
TCaptureInfo ReadCaptureInfo(const std::string& fileName);

// Loads the EXIF block of the file, wherever its kind keeps it, as LoadFromJPEG loads a
// JPEG's; a name of a kind without EXIF data, or of no picture kind, is loaded as a JPEG, so
// that the error says what the file is not. Raises the engine's errors.
void LoadPictureExif(Vexa::Exif::TExifData& data, const std::string& fileName);

} // namespace Quillet
