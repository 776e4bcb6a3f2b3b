#pragma once
// Lossless quarter turns: only the EXIF orientation of a JPEG file changes.

#include "Orientation.h"

#include <string>

namespace Quillet {

inline constexpr const char* SOnlyForJPEG = "Funktioniert nur für jpg-Bilder!";

// Writes the orientation of turnCode into the JPEG file at path through a safe rewrite.
// Raises the engine's error when the file cannot be read or written; then it is unchanged.
void WriteTurnCode(const std::string& path, int turnCode);

// Turns the JPEG file at path by quarterTurns further quarter turns clockwise, starting
// from the turn its orientation stands for. Returns the new turn code.
int TurnJPEGFile(const std::string& path, int quarterTurns);

} // namespace Quillet
