#pragma once
// The EXIF orientation and the quarter turns that show a picture upright, both directions.

#include "exif/Exif.h"

namespace Quillet {

using Vexa::Exif::TTiffOrientation;

// Quarter turns clockwise that show a picture of this orientation upright. Mirrored
// orientations and values outside 1 to 8 give 0.
int OrientationToTurnCode(int orientation);
inline int OrientationToTurnCode(TTiffOrientation orientation) {
    return OrientationToTurnCode(static_cast<int>(orientation));
}

// The orientation that shows a picture upright after turnCode quarter turns clockwise:
// 0 -> 1, 1 -> 6, 2 -> 3, 3 -> 8.
int TurnCodeToOrientation(int turnCode);

} // namespace Quillet
