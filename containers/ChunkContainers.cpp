// A PNG's EXIF block: its eXIf chunk, else the hex "Raw profile" text that older writers
// keep in a tEXt, zTXt or iTXt chunk.

#include "PictureContainers.h"

#include "ContainerInternal.h"
#include "platform/Digits.h"

#include <zlib.h>

#include <algorithm>
#include <optional>

namespace Vexa::Exif {

using namespace ContainerInternal;

namespace {

// A zlib stream inflated from a PNG text chunk may grow by this factor at most before it
// counts as a bomb; the hex text of an EXIF block is about twice its size.
constexpr int64_t MaxInflatedTextSize = 2 * MaxContainerExifSize + 4096;

std::optional<std::vector<uint8_t>> Inflate(const uint8_t* data, size_t size) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    std::vector<uint8_t> out;
    uint8_t buffer[16384];
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(std::min<size_t>(size, UINT32_MAX));
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
        if (int64_t(out.size()) > MaxInflatedTextSize) result = Z_MEM_ERROR;
        if (result == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    inflateEnd(&z);
    if (result != Z_STREAM_END) return std::nullopt;
    return out;
}

// The bytes of a "Raw profile type" text: a line with the profile's name, a line with its
// length in bytes, then the bytes as hex digits over many lines.
std::vector<uint8_t> RawProfileBytes(const std::vector<uint8_t>& text) {
    size_t pos = 0;
    const auto skipSpace = [&] {
        while (pos < text.size() && (text[pos] == '\n' || text[pos] == ' ' || text[pos] == '\r'))
            ++pos;
    };
    skipSpace();
    while (pos < text.size() && text[pos] != '\n')
        ++pos; // the profile's name
    skipSpace();
    // More digits than an int64_t holds are as much too long as any length over the limit.
    constexpr size_t MaxLengthDigits = 18;
    int64_t length = 0;
    if (!Quillet::ReadDigits(text, pos, 1, MaxLengthDigits, length) ||
        Quillet::DigitAt(text, pos) || length > MaxContainerExifSize)
        return {};
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(length));
    int high = -1;
    for (; pos < text.size() && int64_t(bytes.size()) < length; ++pos) {
        const int digit = Quillet::HexDigitValue(text[pos]);
        if (digit < 0) continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(uint8_t(high << 4 | digit));
            high = -1;
        }
    }
    return bytes;
}

bool IsRawProfileKey(std::string_view key) {
    return key == "Raw profile type exif" || key == "Raw profile type APP1";
}

// The key of the text chunk that holds a PNG's XMP packet.
constexpr std::string_view XMPKey = "XML:com.adobe.xmp";

// The key of a tEXt, zTXt or iTXt chunk: its bytes up to the first 0.
std::optional<std::string_view> TextChunkKey(const std::vector<uint8_t>& chunk) {
    const auto zero = std::find(chunk.begin(), chunk.end(), uint8_t(0));
    if (zero == chunk.end()) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(chunk.data()),
                            size_t(zero - chunk.begin()));
}

// The text of a tEXt, zTXt or iTXt chunk after its key, inflated where it is compressed.
std::optional<std::vector<uint8_t>> TextChunkText(std::string_view type,
                                                  const std::vector<uint8_t>& chunk) {
    const auto key = TextChunkKey(chunk);
    if (!key) return std::nullopt;
    size_t pos = key->size() + 1;
    if (type == "tEXt") return std::vector<uint8_t>(chunk.begin() + long(pos), chunk.end());
    if (type == "zTXt") {
        if (pos + 1 > chunk.size()) return std::nullopt;
        return Inflate(chunk.data() + pos + 1, chunk.size() - pos - 1);
    }
    // iTXt: compression flag and method, then language and translated key, each ending in 0.
    if (pos + 2 > chunk.size()) return std::nullopt;
    const bool compressed = chunk[pos] != 0;
    pos += 2;
    for (int i = 0; i < 2; ++i) {
        const auto end = std::find(chunk.begin() + long(pos), chunk.end(), uint8_t(0));
        if (end == chunk.end()) return std::nullopt;
        pos = size_t(end - chunk.begin()) + 1;
    }
    if (compressed) return Inflate(chunk.data() + pos, chunk.size() - pos);
    return std::vector<uint8_t>(chunk.begin() + long(pos), chunk.end());
}

bool IsTextChunk(const TChunk& chunk) {
    return chunk.Is("tEXt") || chunk.Is("zTXt") || chunk.Is("iTXt");
}

} // namespace

TContainerExif ReadPNGExif(TStream& file, TXMPRead xmp) {
    TPNGChunkCursor chunks(file);
    TContainerExif result, rawProfile;
    while (const auto chunk = chunks.Next()) {
        if (chunk->Is("eXIf")) {
            if (!result.Block.empty()) continue;
            const auto bytes = CopyRange(file, chunk->Payload, MaxContainerExifSize);
            result.Block = NormalizedExifBlock(bytes.data(), bytes.size());
            if (!result.Block.empty()) {
                result.BlockSource = {chunk->Payload};
                if (xmp == TXMPRead::Skip || !result.XMP.empty()) break;
            }
        } else if (IsTextChunk(*chunk) && chunk->Payload.Length <= MaxInflatedTextSize) {
            const auto bytes = CopyRange(file, chunk->Payload, MaxInflatedTextSize);
            const std::string_view type(chunk->Type.data(), chunk->Type.size());
            const auto key = TextChunkKey(bytes);
            if (!key) continue;
            if (rawProfile.Block.empty() && IsRawProfileKey(*key)) {
                if (const auto text = TextChunkText(type, bytes)) {
                    const auto profile = RawProfileBytes(*text);
                    rawProfile.Block = NormalizedExifBlock(profile.data(), profile.size());
                    if (!rawProfile.Block.empty()) rawProfile.BlockSource = {chunk->Payload};
                }
            } else if (xmp == TXMPRead::Read && result.XMP.empty() && *key == XMPKey) {
                if (const auto text = TextChunkText(type, bytes)) result.XMP = *text;
            }
        } else if (chunk->Is("IEND")) {
            break;
        }
    }
    // The eXIf chunk is the standard place; the older text form counts where it is missing.
    if (result.Block.empty()) {
        result.Block = std::move(rawProfile.Block);
        result.BlockSource = std::move(rawProfile.BlockSource);
    }
    return result;
}

TContainerExif ReadWebPExif(TStream& file, TXMPRead xmp) {
    TRIFFChunkCursor chunks(file, "WEBP", "WebP");
    TContainerExif result;
    while (const auto chunk = chunks.Next()) {
        if (chunk->Is("EXIF") && result.Block.empty()) {
            const auto bytes = CopyRange(file, chunk->Payload, MaxContainerExifSize);
            result.Block = NormalizedExifBlock(bytes.data(), bytes.size());
            if (!result.Block.empty()) {
                result.BlockSource = {chunk->Payload};
                if (xmp == TXMPRead::Skip || !result.XMP.empty()) break;
            }
        } else if (xmp == TXMPRead::Read && chunk->Is("XMP ") && result.XMP.empty() &&
                   chunk->Payload.Length <= MaxContainerExifSize) {
            result.XMP = CopyRange(file, chunk->Payload, MaxContainerExifSize);
        }
    }
    return result;
}

} // namespace Vexa::Exif

namespace Vexa::Exif {

std::map<std::string, std::string> ReadPNGTexts(TStream& file) {
    TPNGChunkCursor chunks(file);
    std::map<std::string, std::string> texts;
    while (const auto chunk = chunks.Next()) {
        if (chunk->Is("IEND")) break;
        if (!IsTextChunk(*chunk) || chunk->Payload.Length > MaxInflatedTextSize) continue;
        const auto bytes = CopyRange(file, chunk->Payload, MaxInflatedTextSize);
        const auto key = TextChunkKey(bytes);
        if (!key || texts.count(std::string(*key))) continue;
        const std::string_view type(chunk->Type.data(), chunk->Type.size());
        if (const auto text = TextChunkText(type, bytes))
            texts.emplace(std::string(*key), std::string(text->begin(), text->end()));
    }
    return texts;
}

std::vector<uint8_t> PNGTextChunk(std::string_view key, std::string_view text) {
    std::vector<uint8_t> chunk(4);
    const uint32_t length = uint32_t(key.size() + 1 + text.size());
    for (int i = 0; i < 4; ++i)
        chunk[size_t(i)] = uint8_t(length >> (24 - 8 * i));
    for (const char c : std::string_view("tEXt"))
        chunk.push_back(uint8_t(c));
    chunk.insert(chunk.end(), key.begin(), key.end());
    chunk.push_back(0);
    chunk.insert(chunk.end(), text.begin(), text.end());
    // The CRC covers the type and the payload.
    const uLong crc = crc32(crc32(0, nullptr, 0), chunk.data() + 4, uInt(chunk.size() - 4));
    for (int i = 0; i < 4; ++i)
        chunk.push_back(uint8_t(crc >> (24 - 8 * i)));
    return chunk;
}

} // namespace Vexa::Exif
