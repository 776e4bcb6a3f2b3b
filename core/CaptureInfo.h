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

} // namespace Quillet
