#pragma once
// The eight EXIF orientations as what they are: a mirror or none, then quarter turns. Every
// face (scan, preview, turn command, list) takes its view and its turns from here.

#include "exif/Exif.h"

namespace Quillet {

using Vexa::Exif::TTiffOrientation;

// How a stored picture is shown upright: mirrored left to right first when Mirrored, then
// turned clockwise by QuarterTurns (0 to 3).
struct TPictureView {
    int QuarterTurns = 0;
    bool Mirrored = false;
    // A plain number of quarter turns is a view without mirroring.
    TPictureView(int quarterTurns = 0, bool mirrored = false)
        : QuarterTurns(quarterTurns), Mirrored(mirrored) {}
    bool operator==(const TPictureView&) const = default;
};

// The view of each of the eight EXIF orientations, the mirrored ones (2, 4, 5, 7) included;
// values outside 1 to 8 show the picture as stored.
TPictureView OrientationToView(int orientation);
inline TPictureView OrientationToView(TTiffOrientation orientation) {
    return OrientationToView(static_cast<int>(orientation));
}

// The EXIF orientation (1 to 8) that shows a stored picture as view says.
int ViewToOrientation(TPictureView view);

// The orientation after what the user sees is turned by quarterTurns quarter turns clockwise
// (negative: counter-clockwise). A mirror stays: 1 -> 6 -> 3 -> 8 -> 1 and 2 -> 7 -> 4 -> 5
// -> 2. Values outside 1 to 8 are shown as stored, so they turn as 1 does.
int TurnedOrientation(int orientation, int quarterTurns);

} // namespace Quillet
