#pragma once
// The kinds of picture the list shows, told by the name's extension. A kind says where its
// capture values are read from, how its preview is decoded, and whether the tag commands
// may edit it; a new kind is one more row in the table of PictureKind.cpp.

#include "exif/Exif.h"

#include <string>
#include <string_view>
#include <vector>

namespace Quillet {

// How a preview is decoded; Preview.cpp holds one decoder for each.
enum class TPreviewDecoder {
    pdJPEG,        // libjpeg at the smallest scale that covers the area
    pdImageReader, // Qt's image reader for the extension
    pdHEIF,        // libheif, which applies the container's transformations itself
    pdRawPreview,  // the largest embedded JPEG that libjpeg decodes
};

struct TPictureKind {
    std::string_view Name;                  // as messages name the kind: "JPEG", "PNG"
    std::vector<std::string_view> Suffixes; // lower case, with the dot
    Vexa::Exif::TPictureContainer Container;
    TPreviewDecoder Preview;
    bool Editable; // capture time, comment and quarter turns can be written
    bool Raw;      // a camera RAW: beside a listed picture of its stem, its companion
};

// Every kind, in the order of the table.
const std::vector<TPictureKind>& PictureKinds();

// The kind of a file name, or nullptr when the list does not show such files. Suffixes
// match in any letter case.
const TPictureKind* PictureKindOf(std::string_view name);

// True for the names the list shows.
bool IsPictureName(std::string_view name);
// True when the name ends in ".jpg" or ".jpeg" in any letter case.
bool IsJPEGName(std::string_view name);
// True when the properties report of the file of this name comes from its EXIF block.
bool ReportsFromExif(std::string_view name);
// True when the tag commands may write the file of this name.
bool IsEditablePictureName(std::string_view name);

// True for a kind that keeps its capture time in its own EXIF block but cannot be written
// yet: a tag command refuses it, where it sets a PNG's or BMP's file time as ever.
bool IsReadOnlyExifKind(std::string_view name);

// The message of a tag command refused for the file of this name: the command's own message,
// and for a read-only EXIF kind a sentence naming the kind.
std::string NotEditableMessage(std::string_view name, const char* commandMessage);

} // namespace Quillet
