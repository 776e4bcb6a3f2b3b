// Reads the input as a RAW file: the embedded JPEGs of a TIFF-based RAW (directory chain and
// SubIFDs) and of a RAF, and a RAF's EXIF block, and the TIFF read as an EXIF block.

#include "containers/PictureContainers.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    using namespace Vexa::Exif;
    TUserMemoryStream stream(data, static_cast<int64_t>(size));
    for (TPictureContainer container : {TPictureContainer::pcTIFF, TPictureContainer::pcRAF}) {
        try {
            for (const TFileRange& range : FindRawPreviews(stream, container))
                if (range.Offset < 0 || range.Length < 3 ||
                    range.Offset + range.Length > static_cast<int64_t>(size))
                    __builtin_trap(); // a range outside the file
        } catch (const Quillet::Exception&) {
        }
    }
    try {
        (void)ReadRAFExif(stream);
    } catch (const Quillet::Exception&) {
    }
    try {
        TExifHeaderedStream block(stream);
        TExifData exif;
        exif.LoadFromStream(block);
    } catch (const Quillet::Exception&) {
    }
    return 0;
}
