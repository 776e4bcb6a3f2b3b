// Walks every segment of the input, and measures it as an embedded JPEG picture.

#include "exif/JPEGUtils.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Vexa::Exif;
    if (size > 1 << 20) return 0;
    try {
        TUserMemoryStream stream(data, static_cast<int64_t>(size));
        TJPEGMarkers everything;
        everything.set();
        for (const auto& segment : JPEGHeader(stream, everything))
            segment->IsAdobeApp13();
        stream.SetPosition(0);
        GetJPEGDataSize(stream);
    } catch (const Quillet::Exception&) {
    }
    return 0;
}
