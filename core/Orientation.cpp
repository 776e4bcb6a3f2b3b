#include "Orientation.h"

namespace Quillet {

using O = TTiffOrientation;

int OrientationToTurnCode(int orientation) {
    switch (static_cast<O>(orientation)) {
    case O::toRightTop:
        return 1;
    case O::toBottomRight:
        return 2;
    case O::toLeftBottom:
        return 3;
    default:
        return 0;
    }
}

int TurnCodeToOrientation(int turnCode) {
    static constexpr O orientations[4] = {O::toTopLeft, O::toRightTop, O::toBottomRight,
                                          O::toLeftBottom};
    return static_cast<int>(orientations[((turnCode % 4) + 4) % 4]);
}

TPictureView OrientationToView(int orientation) {
    switch (static_cast<O>(orientation)) {
    case O::toTopRight:
        return {0, true};
    case O::toBottomLeft:
        return {2, true};
    case O::toLeftTop:
        return {3, true};
    case O::toRightBottom:
        return {1, true};
    default:
        return {OrientationToTurnCode(orientation), false};
    }
}

} // namespace Quillet
