#pragma once
// Lossless quarter turns: only the EXIF orientation of a JPEG file changes.

#include "Orientation.h"

#include <string>

namespace Quillet {

inline constexpr const char* SOnlyForJPEG = "Funktioniert nur für jpg-Bilder!";

// Writes the EXIF orientation (1 to 8) into the JPEG file at path through a safe rewrite.
// Raises the engine's error when the file cannot be read or written; then it is unchanged.
void WriteOrientation(const std::string& path, int orientation);

// Turns the JPEG file at path by quarterTurns quarter turns clockwise from the orientation
// it holds, a mirror kept. Returns the new orientation.
int TurnJPEGFile(const std::string& path, int quarterTurns);

} // namespace Quillet
