#pragma once
// What the picture list keeps beside each file name.

#include "platform/DateTime.h"

#include <cstdint>

namespace Quillet {

class TZusatz {
public:
    TDateTime CaptureTime = 0;
    // Quarter turns clockwise that show the picture upright: 0 to 3.
    int32_t TurnCode = 0;
};

} // namespace Quillet
