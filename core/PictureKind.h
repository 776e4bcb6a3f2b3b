#pragma once
// The kinds of picture the list shows, told by the name's extension. A kind says where its
// capture values are read from, how its preview is decoded, and whether the tag commands
// may edit it; a new kind is one more row in the table of PictureKind.cpp.

#include "exif/Exif.h"

#include <string_view>
#include <vector>

namespace Quillet {

// How a preview is decoded; Preview.cpp holds one decoder for each.
enum class TPreviewDecoder {
    pdJPEG,        // libjpeg at the smallest scale that covers the area
    pdImageReader, // Qt's image reader for the extension
};

struct TPictureKind {
    std::string_view Name;                  // as messages name the kind: "JPEG", "PNG"
    std::vector<std::string_view> Suffixes; // lower case, with the dot
    Vexa::Exif::TPictureContainer Container;
    TPreviewDecoder Preview;
    bool Editable; // capture time, comment and quarter turns can be written
};

// The kind of a file name, or nullptr when the list does not show such files. Suffixes
// match in any letter case.
const TPictureKind* PictureKindOf(std::string_view name);

// True for the names the list shows.
bool IsPictureName(std::string_view name);
// True when the name ends in ".jpg" or ".jpeg" in any letter case.
bool IsJPEGName(std::string_view name);

} // namespace Quillet
