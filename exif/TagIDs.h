#pragma once
// Tag numbers that the engine treats specially.

#include <cstdint>

namespace Vexa::Exif::TagIDs {

// Pointers to sub-directories.
inline constexpr uint16_t ExifIFDPointer = 0x8769;
inline constexpr uint16_t GPSIFDPointer = 0x8825;
inline constexpr uint16_t InteropIFDPointer = 0xA005;

// Thumbnail directory.
inline constexpr uint16_t ImageWidth = 0x0100;
inline constexpr uint16_t ImageLength = 0x0101;
inline constexpr uint16_t Compression = 0x0103;
inline constexpr uint16_t JPEGInterchangeFormat = 0x0201;
inline constexpr uint16_t JPEGInterchangeFormatLength = 0x0202;

// Main directory.
inline constexpr uint16_t Orientation = 0x0112;
inline constexpr uint16_t DateTime = 0x0132;
inline constexpr uint16_t XPTitle = 0x9C9B;
inline constexpr uint16_t XPComment = 0x9C9C;
inline constexpr uint16_t XPAuthor = 0x9C9D;
inline constexpr uint16_t XPKeywords = 0x9C9E;
inline constexpr uint16_t XPSubject = 0x9C9F;

// Exif directory.
inline constexpr uint16_t DateTimeOriginal = 0x9003;
inline constexpr uint16_t DateTimeDigitized = 0x9004;
inline constexpr uint16_t MakerNote = 0x927C;
inline constexpr uint16_t SubsecTime = 0x9290;
inline constexpr uint16_t SubsecTimeOriginal = 0x9291;
inline constexpr uint16_t SubsecTimeDigitized = 0x9292;
inline constexpr uint16_t PixelXDimension = 0xA002;
inline constexpr uint16_t PixelYDimension = 0xA003;
inline constexpr uint16_t OffsetSchema = 0xEA1D;

// Any directory.
inline constexpr uint16_t Padding = 0xEA1C;

} // namespace Vexa::Exif::TagIDs
