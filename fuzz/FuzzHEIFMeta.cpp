// Reads the input as an ISO base media file: every box at every level, a HEIF's meta box with its
// Exif item and the primary item's transformations, and a CR3's CMT boxes and preview boxes.

#include "ContainerWalks.h"
#include "containers/PictureContainers.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    using namespace Vexa::Exif;
    {
        TUserMemoryStream walked(data, static_cast<int64_t>(size));
        QuilletFuzz::WalkAllBoxes(walked);
    }
    TUserMemoryStream stream(data, static_cast<int64_t>(size));
    try {
        (void)ReadHEIFExif(stream);
    } catch (const Quillet::Exception&) {
    }
    try {
        (void)ReadCR3Exif(stream);
        (void)FindRawPreviews(stream, TPictureContainer::pcCR3);
    } catch (const Quillet::Exception&) {
    }
    return 0;
}
