#pragma once
// Small helpers that several parts of the engine share: the order of the sections, typed
// access to the machine-order bytes of a tag, and the ASCII test of a text.

#include "Exif.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Vexa::Exif::ExifInternal {

inline constexpr int64_t TiffHeaderSize = 8;
inline constexpr int64_t TiffEntrySize = 12;

inline constexpr TExifSectionKind AllSectionKinds[] = {
    TExifSectionKind::skMain, TExifSectionKind::skExif,      TExifSectionKind::skInterop,
    TExifSectionKind::skGPS,  TExifSectionKind::skThumbnail, TExifSectionKind::skMakerNote};

// The position of a section kind in arrays that hold one entry per kind.
inline size_t Index(TExifSectionKind kind) {
    return static_cast<size_t>(kind) - 1;
}

// Element index of a value of type T in tag data held in the machine's order.
template <typename T> T LoadAt(const uint8_t* data, int index) {
    T value;
    std::memcpy(&value, data + static_cast<size_t>(index) * sizeof(T), sizeof(T));
    return value;
}

template <typename T> void StoreAt(uint8_t* data, int index, T value) {
    std::memcpy(data + static_cast<size_t>(index) * sizeof(T), &value, sizeof(T));
}

// The value of a pointer tag: one LONG, SLONG or IFD element, read as a signed offset.
bool PointerValue(const TExifSection& section, uint16_t id, int64_t& offset);

// The offset in the TIFF data of the JPEG thumbnail that a section's JPEGInterchangeFormat
// tag points to. With a stream (the block, its TIFF data at tiffStart), only when FF D8 and
// 18 more bytes stand there; the stream's position is kept.
bool ThumbnailOffset(const TExifSection& thumbnail, TStream* stream, int64_t tiffStart,
                     int64_t& offset);

// Whether any character of an 8-bit or UTF-16 text lies above 127.
template <typename Text> bool HasNonASCII(const Text& text) {
    using Unit = std::make_unsigned_t<typename Text::value_type>;
    for (auto c : text)
        if (static_cast<Unit>(c) > 127) return true;
    return false;
}

} // namespace Vexa::Exif::ExifInternal
