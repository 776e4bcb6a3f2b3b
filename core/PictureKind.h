#pragma once
// The kinds of picture the list shows, told by the name's extension. A kind says where its
// capture values are read from, how its preview is decoded, and what the tag commands may
// write to it; a new kind is one more row in the table of PictureKind.cpp.

#include "exif/Exif.h"
#include "platform/Exception.h"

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

// What the tag commands may write to a kind.
enum class TKindEdits {
    keExif,     // capture time, comment and quarter turns go into its EXIF block
    keFileTime, // a new capture time becomes its file time; nothing else is written
    keNone,     // its metadata is only read
};

struct TPictureKind {
    std::string_view Name;                  // as messages name the kind: "JPEG", "PNG"
    std::vector<std::string_view> Suffixes; // lower case, with the dot
    Vexa::Exif::TPictureContainer Container;
    TPreviewDecoder Preview;
    TKindEdits Edits;
    bool Raw; // a camera RAW: beside a listed picture of its stem, its companion
};

// Every kind, in the order of the table.
const std::vector<TPictureKind>& PictureKinds();

// The kind of a file name, or nullptr when the list does not show such files. Suffixes
// match in any letter case.
const TPictureKind* PictureKindOf(std::string_view name);

// True for the names the list shows.
bool IsPictureName(std::string_view name);
// True for a camera RAW's name, also of a RAW kind the list cannot show on its own (.crw,
// .x3f, ...), which still goes with a picture of its stem.
bool IsCameraRawName(std::string_view name);
// True when the name ends in ".jpg" or ".jpeg" in any letter case.
bool IsJPEGName(std::string_view name);
// True when the properties report of the file of this name comes from its EXIF block.
bool ReportsFromExif(std::string_view name);

// What the tag commands may write to the file of this name; keNone for a name of no kind.
TKindEdits EditsOf(std::string_view name);

// A tag command that the file's kind does not allow; the message names the kind.
class EPictureNotEditable : public Exception {
    using Exception::Exception;
};

// The message of a tag command refused for the file of this name: the command's own message,
// and for a kind whose metadata is only read a sentence naming the kind.
std::string NotEditableMessage(std::string_view name, const char* commandMessage);

// Raises EPictureNotEditable with NotEditableMessage unless the kind of the file of this name
// takes comments and quarter turns (keExif). A new capture time asks CaptureTimeRefusal.
void RequireExifEdit(std::string_view name, const char* commandMessage);

} // namespace Quillet
