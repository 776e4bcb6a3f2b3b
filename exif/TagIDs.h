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
inline constexpr uint16_t StripOffsets = 0x0111;
inline constexpr uint16_t StripByteCounts = 0x0117;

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
inline constexpr uint16_t OffsetTime = 0x9010;
inline constexpr uint16_t OffsetTimeOriginal = 0x9011;
inline constexpr uint16_t OffsetTimeDigitized = 0x9012;
inline constexpr uint16_t MakerNote = 0x927C;
inline constexpr uint16_t SubsecTime = 0x9290;
inline constexpr uint16_t SubsecTimeOriginal = 0x9291;
inline constexpr uint16_t SubsecTimeDigitized = 0x9292;
inline constexpr uint16_t PixelXDimension = 0xA002;
inline constexpr uint16_t PixelYDimension = 0xA003;
inline constexpr uint16_t BodySerialNumber = 0xA431;
inline constexpr uint16_t OffsetSchema = 0xEA1D;

// Any directory.
inline constexpr uint16_t Padding = 0xEA1C;

// Tags behind the typed properties.
namespace Main {
inline constexpr uint16_t ImageDescription = 0x010E;
inline constexpr uint16_t Make = 0x010F;
inline constexpr uint16_t Model = 0x0110;
inline constexpr uint16_t XResolution = 0x011A;
inline constexpr uint16_t YResolution = 0x011B;
inline constexpr uint16_t ResolutionUnit = 0x0128;
inline constexpr uint16_t YCbCrPositioning = 0x0213;
inline constexpr uint16_t Software = 0x0131;
inline constexpr uint16_t Artist = 0x013B;
inline constexpr uint16_t Rating = 0x4746;
inline constexpr uint16_t Copyright = 0x8298;
} // namespace Main

namespace Exif {
inline constexpr uint16_t ExposureTime = 0x829A;
inline constexpr uint16_t FNumber = 0x829D;
inline constexpr uint16_t SpectralSensitivity = 0x8824;
inline constexpr uint16_t ISOSpeedRatings = 0x8827;
inline constexpr uint16_t ExifVersion = 0x9000;
inline constexpr uint16_t ComponentsConfiguration = 0x9101;
inline constexpr uint16_t SubjectDistance = 0x9206;
inline constexpr uint16_t Flash = 0x9209;
inline constexpr uint16_t FocalLength = 0x920A;
inline constexpr uint16_t UserComment = 0x9286;
inline constexpr uint16_t FlashPixVersion = 0xA000;
inline constexpr uint16_t ColorSpace = 0xA001;
inline constexpr uint16_t RelatedSoundFile = 0xA004;
inline constexpr uint16_t FlashEnergy = 0xA20B;
inline constexpr uint16_t FocalPlaneXResolution = 0xA20E;
inline constexpr uint16_t FocalPlaneYResolution = 0xA20F;
inline constexpr uint16_t FocalPlaneResolutionUnit = 0xA210;
inline constexpr uint16_t FileSource = 0xA300;
inline constexpr uint16_t SceneType = 0xA301;
inline constexpr uint16_t DigitalZoomRatio = 0xA404;
inline constexpr uint16_t ImageUniqueID = 0xA420;
} // namespace Exif

namespace Interop {
inline constexpr uint16_t InteropIndex = 0x0001;
inline constexpr uint16_t InteropVersion = 0x0002;
} // namespace Interop

namespace GPS {
inline constexpr uint16_t VersionID = 0x0000;
inline constexpr uint16_t LatitudeRef = 0x0001;
inline constexpr uint16_t Latitude = 0x0002;
inline constexpr uint16_t LongitudeRef = 0x0003;
inline constexpr uint16_t Longitude = 0x0004;
inline constexpr uint16_t AltitudeRef = 0x0005;
inline constexpr uint16_t TimeStamp = 0x0007;
inline constexpr uint16_t Satellites = 0x0008;
inline constexpr uint16_t Status = 0x0009;
inline constexpr uint16_t MeasureMode = 0x000A;
inline constexpr uint16_t SpeedRef = 0x000C;
inline constexpr uint16_t TrackRef = 0x000E;
inline constexpr uint16_t ImgDirectionRef = 0x0010;
inline constexpr uint16_t MapDatum = 0x0012;
inline constexpr uint16_t DestLatitude = 0x0014;
inline constexpr uint16_t DestLongitude = 0x0016;
inline constexpr uint16_t DestBearingRef = 0x0017;
inline constexpr uint16_t DestDistanceRef = 0x0019;
inline constexpr uint16_t DateStamp = 0x001D;
} // namespace GPS

} // namespace Vexa::Exif::TagIDs
