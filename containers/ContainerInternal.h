#pragma once
// Helpers that the cursors and the container readers share: checked reads at a file offset
// and the byte orders of the structures.

#include "Cursors.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace Vexa::Exif::ContainerInternal {

// What stands before the TIFF data of an EXIF block.
inline constexpr std::string_view ExifSignature{"Exif\0\0", 6};

[[noreturn]] void Fail(const std::string& what);

// Reads exactly count bytes at offset, after checking that the file holds them.
void ReadAt(TStream& file, int64_t offset, void* buffer, int64_t count);

// Copies the bytes of range, refusing more than limit.
std::vector<uint8_t> CopyRange(TStream& file, TFileRange range, int64_t limit);

inline uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline uint16_t BigEndian16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
inline uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

inline bool StartsWith(const uint8_t* p, size_t size, std::string_view prefix) {
    return size >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

} // namespace Vexa::Exif::ContainerInternal
