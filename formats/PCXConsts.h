#pragma once
// The texts of the PCX format: its error messages, its registration names and limits.

namespace Quillet::Formats {

inline constexpr const char* SPCXInvalidIdentification =
    "Illegal identification byte in PCX file header";
inline constexpr const char* SPCXVersionNotSupported =
    "Only PC Paintbrush (plus) V3.0 and higher are supported";
inline constexpr const char* SPCXIllegalWidth = "Illegal width entry in PCX file header";
inline constexpr const char* SPCXIllegalHeight = "Illegal height entry in PCX file header";
inline constexpr const char* SPCXWidthTooLarge = "Width of PCX image is too large to handle";
inline constexpr const char* SPCXUnsupportedFormat = "Unsupported PCX format";
inline constexpr const char* SPCXInvalidPalette = "Invalid palette signature found";
inline constexpr const char* SPCXTruncated = "PCX file is truncated";
inline constexpr const char* SPCXImageTooLarge = "PCX image is too large to handle";
inline constexpr const char* SPCXBitmapEmpty = "The bitmap is empty";
inline constexpr const char* SPCXBitmapTooLarge = "The bitmap is too large for a PCX file";
inline constexpr const char* SPCXAssignError = "Can only Assign a TBitmap or a TPicture";
inline constexpr const char* SPCXAssignToError = "Can only AssignTo a TBitmap";
inline constexpr const char* SPCXClipboardLoadFailed = "Loading from clipboard failed";

// Registration with the picture-loading facility.
inline constexpr const char* SPCXFormatKey = "pcx";
inline constexpr const char* SPCXDescription = "PCX V3.0+ image";
// The MIME type of PCX files; the clipboard carries the PCX bytes under it beside a plain
// image, so that a paste into Quillet keeps the file as it was.
inline constexpr const char* SPCXMimeType = "image/x-pcx";

} // namespace Quillet::Formats
