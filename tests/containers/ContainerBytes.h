#pragma once
// Byte builders for container files: PNG and RIFF chunks, ISO boxes, written out by hand so
// that a test states every size and offset it expects.

#include "exif/TiffBuilder.h"

#include <string_view>

namespace QuilletTest {

inline TBytes operator+(TBytes a, const TBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline TBytes Text(std::string_view text) {
    return TBytes(text.begin(), text.end());
}

inline TBytes BigEndian32(uint32_t value) {
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

inline TBytes LittleEndian32(uint32_t value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// A PNG chunk with a CRC of zeros, which no reader of ours checks.
inline TBytes PNGChunk(std::string_view type, const TBytes& data) {
    return BigEndian32(uint32_t(data.size())) + Text(type) + data + BigEndian32(0);
}

// The signature, a 13-byte IHDR chunk, the chunks given and IEND.
inline TBytes PNG(const std::vector<TBytes>& chunksBeforeIEND) {
    TBytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file = file + PNGChunk("IHDR", TBytes(13, 1));
    for (const TBytes& chunk : chunksBeforeIEND)
        file = file + chunk;
    return file + PNGChunk("IEND", {});
}

// A RIFF chunk, padded to an even length.
inline TBytes RIFFChunk(std::string_view type, const TBytes& data) {
    TBytes chunk = Text(type) + LittleEndian32(uint32_t(data.size())) + data;
    if (data.size() % 2) chunk.push_back(0);
    return chunk;
}

inline TBytes WebP(const std::vector<TBytes>& chunks) {
    TBytes body = Text("WEBP");
    for (const TBytes& chunk : chunks)
        body = body + chunk;
    return Text("RIFF") + LittleEndian32(uint32_t(body.size())) + body;
}

// An ISO box with a 32-bit size.
inline TBytes Box(std::string_view type, const TBytes& payload) {
    return BigEndian32(uint32_t(8 + payload.size())) + Text(type) + payload;
}

inline TBytes FullBox(std::string_view type, uint8_t version, const TBytes& payload) {
    return Box(type, TBytes{version, 0, 0, 0} + payload);
}

} // namespace QuilletTest
