// Reads the input as a WebP file: every RIFF chunk, the walk to its EXIF chunk, and loads the EXIF
// block found.

#include "ContainerWalks.h"
#include "containers/PictureContainers.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    using namespace Vexa::Exif;
    {
        TUserMemoryStream walked(data, static_cast<int64_t>(size));
        QuilletFuzz::WalkRIFFChunks(walked);
    }
    try {
        TUserMemoryStream stream(data, static_cast<int64_t>(size));
        const TContainerExif found = ReadWebPExif(stream);
        if (found.Block.empty()) return 0;
        TUserMemoryStream block(found.Block.data(), static_cast<int64_t>(found.Block.size()));
        TExifData exif;
        exif.LoadFromStream(block);
    } catch (const Quillet::Exception&) {
    }
    return 0;
}
