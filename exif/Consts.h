#pragma once
// The engine's message texts, each in one place.

namespace Vexa::Exif::Consts {

inline constexpr const char* SInvalidJPEGHeader = "JPEG header is not valid";
inline constexpr const char* SJPEGSegmentTooLarge =
    "A JPEG segment can carry at most 65533 payload bytes, but %s were to be written";

} // namespace Vexa::Exif::Consts
