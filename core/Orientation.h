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

// How a stored picture is shown upright: mirrored left to right first when Mirrored, then
// turned clockwise by TurnCode quarter turns.
struct TPictureView {
    int TurnCode = 0;
    bool Mirrored = false;
    // A plain quarter-turn code is a view without mirroring.
    TPictureView(int turnCode = 0, bool mirrored = false)
        : TurnCode(turnCode), Mirrored(mirrored) {}
    bool operator==(const TPictureView&) const = default;
};

// The view of each of the eight EXIF orientations, the mirrored ones (2, 4, 5, 7) included;
// values outside 1 to 8 show the picture as stored.
TPictureView OrientationToView(int orientation);

} // namespace Quillet
