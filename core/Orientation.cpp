#include "Orientation.h"

namespace Quillet {

namespace {

// Indexed by quarter turns clockwise after the mirror, if any.
constexpr TTiffOrientation Unmirrored[4] = {
    TTiffOrientation::toTopLeft, TTiffOrientation::toRightTop, TTiffOrientation::toBottomRight,
    TTiffOrientation::toLeftBottom};
constexpr TTiffOrientation Mirrored[4] = {
    TTiffOrientation::toTopRight, TTiffOrientation::toRightBottom, TTiffOrientation::toBottomLeft,
    TTiffOrientation::toLeftTop};

int QuarterTurnsOf(int turns) {
    return ((turns % 4) + 4) % 4;
}

} // namespace

TPictureView OrientationToView(int orientation) {
    for (int turns = 0; turns < 4; ++turns) {
        if (static_cast<int>(Unmirrored[turns]) == orientation) return {turns, false};
        if (static_cast<int>(Mirrored[turns]) == orientation) return {turns, true};
    }
    return {};
}

int ViewToOrientation(TPictureView view) {
    const int turns = QuarterTurnsOf(view.QuarterTurns);
    return static_cast<int>(view.Mirrored ? Mirrored[turns] : Unmirrored[turns]);
}

int TurnedOrientation(int orientation, int quarterTurns) {
    TPictureView view = OrientationToView(orientation);
    // A turn of what is shown comes after the mirror, so only the turns add up.
    view.QuarterTurns += quarterTurns % 4;
    return ViewToOrientation(view);
}

} // namespace Quillet
