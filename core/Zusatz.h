#pragma once
// What the picture list keeps beside each file name.

#include "platform/DateTime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quillet {

// Where a picture's capture time came from.
enum class TTimeSource { tsMetadata, tsName, tsFileTime };

class TZusatz {
public:
    TDateTime CaptureTime = 0;
    TTimeSource TimeSource = TTimeSource::tsFileTime;
    // Quarter turns clockwise that show the picture upright: 0 to 3.
    int32_t TurnCode = 0;
    // The EXIF orientation the file gave, 0 for none. TurnCode stands for the unmirrored
    // ones; the preview also needs the mirrored ones (2, 4, 5, 7).
    int32_t Orientation = 0;
    // The files that belong to the picture and go with it (see Companions.h), in name order.
    std::vector<std::string> Companions;
};

} // namespace Quillet
