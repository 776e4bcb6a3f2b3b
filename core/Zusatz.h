#pragma once
// What the picture list keeps beside each file name.

#include "platform/DateTime.h"

#include <cstdint>

namespace Quillet {

// Where a picture's capture time came from.
enum class TTimeSource { tsMetadata, tsName, tsFileTime };

class TZusatz {
public:
    TDateTime CaptureTime = 0;
    TTimeSource TimeSource = TTimeSource::tsFileTime;
    // Quarter turns clockwise that show the picture upright: 0 to 3.
    int32_t TurnCode = 0;
};

} // namespace Quillet
