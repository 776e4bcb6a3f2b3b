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
    // The EXIF orientation the file gave (for a HEIF its container's), 0 for none. Its view
    // and its quarter turns come from OrientationToView (Orientation.h).
    int32_t Orientation = 0;
    // The camera, as CameraName names it; empty when the picture does not say.
    std::string Camera;
    // The files that belong to the picture and go with it (see Companions.h), in name order.
    std::vector<std::string> Companions;
};

} // namespace Quillet
