#pragma once
// The engine's message texts, each in one place.

namespace Vexa::Exif::Consts {

inline constexpr const char* SInvalidJPEGHeader = "JPEG header is not valid";
inline constexpr const char* SJPEGSegmentTooLarge =
    "A JPEG segment can carry at most 65533 payload bytes, but %s were to be written";

// XMP packet
inline constexpr const char* SInvalidXMPPacket = "XMP packet is not valid";
inline constexpr const char* SSubPropertiesNotSupported =
    "Property type does not support sub-properties";
inline constexpr const char* SSubPropertiesMustBeNamed = "Sub-properties must be named";
inline constexpr const char* SCannotWriteSingleValueToStructureProperty =
    "Cannot assign a single value to a structure property";
inline constexpr const char* SPreferredPrefixMustBeSet =
    "The schema's PreferredPrefix property must be set before a new item can be added";
inline constexpr const char* SXMPPropertyNameEmpty = "An XMP property needs a name";

// TIFF data, tags and sections
inline constexpr const char* SInvalidTiffData = "Malformed TIFF data";
inline constexpr const char* SNotOnlyASCIIError = "Tag may contain only ASCII string data";
// %d is the tag ID in decimal.
inline constexpr const char* STagAlreadyExists = "Tag with ID of \"%d\" already exists in section";
inline constexpr const char* SIllegalEditOfExifData =
    "Illegal attempt to edit the Exif data in such a way that it would change the file structure";
inline constexpr const char* SInvalidMakerNoteFormat = "Invalid MakerNote format";
inline constexpr const char* SInvalidExifData = "No Exif header found";
// %s names the directory and the load error: "IFD0 leBadOffset".
inline constexpr const char* SExifBlockDamaged =
    "The EXIF data is damaged (%s); an edit would lose part of it, so the file is left as it is";
inline constexpr const char* SThumbnailTooLarge =
    "The thumbnail is still larger than 61440 bytes after it was scaled down";
inline constexpr const char* SThumbnailNotDecodable = "The thumbnail picture cannot be decoded";
inline constexpr const char* SThumbnailNotEncodable = "The thumbnail picture cannot be encoded";

} // namespace Vexa::Exif::Consts
