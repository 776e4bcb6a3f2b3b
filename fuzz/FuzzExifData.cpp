// Loads the input as a JPEG file, reads every section (the maker note too), sets a tag,
// saves into memory and loads the result again, which must succeed.

#include "exif/Exif.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Vexa::Exif;
    if (size > 1 << 17) return 0;
    Quillet::TMemoryStream saved;
    try {
        TUserMemoryStream input(data, static_cast<int64_t>(size));
        TExifData exif;
        exif.LoadFromJPEG(input);
        for (TExifSection& section : exif)
            for (TExifTag* tag : section)
                tag->AsString();
        exif.Sections(TExifSectionKind::skMain).SetWordValue(TagIDs::Orientation, 0, 6);
        input.SetPosition(0);
        exif.SaveToJPEG(input, saved);
    } catch (const Quillet::Exception&) {
        return 0;
    }
    // What we wrote we must read again.
    try {
        saved.SetPosition(0);
        TExifData again;
        again.LoadFromJPEG(saved);
        uint16_t orientation = 0;
        if (!again.Sections(TExifSectionKind::skMain)
                 .TryGetWordValue(TagIDs::Orientation, 0, orientation) ||
            orientation != 6)
            std::abort();
    } catch (const Quillet::Exception&) {
        std::abort();
    }
    return 0;
}
