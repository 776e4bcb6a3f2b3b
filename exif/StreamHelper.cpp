#include "StreamHelper.h"

#include "platform/Exception.h"
#include "platform/TextConv.h"
#include "platform/TextFormat.h"

#include <bit>
#include <cstring>

namespace Vexa::Exif {

static_assert(std::endian::native == std::endian::little,
              "the engine assumes a little-endian machine");

uint16_t SwapWord(uint16_t value, TByteOrder order) {
    return order == TByteOrder::boBigEndian ? static_cast<uint16_t>((value >> 8) | (value << 8))
                                            : value;
}

uint32_t SwapLongWord(uint32_t value, TByteOrder order) {
    return order == TByteOrder::boBigEndian ? __builtin_bswap32(value) : value;
}

uint8_t ReadByte(TStream& stream) {
    uint8_t value;
    stream.ReadBuffer(&value, 1);
    return value;
}

bool TryReadWord(TStream& stream, TByteOrder order, uint16_t& value) {
    uint16_t raw;
    if (stream.Read(&raw, 2) != 2) return false;
    value = SwapWord(raw, order);
    return true;
}

uint16_t ReadWord(TStream& stream, TByteOrder order) {
    uint16_t value;
    if (!TryReadWord(stream, order, value)) throw Quillet::EReadError();
    return value;
}

bool TryReadLongWord(TStream& stream, TByteOrder order, uint32_t& value) {
    uint32_t raw;
    if (stream.Read(&raw, 4) != 4) return false;
    value = SwapLongWord(raw, order);
    return true;
}

uint32_t ReadLongWord(TStream& stream, TByteOrder order) {
    uint32_t value;
    if (!TryReadLongWord(stream, order, value)) throw Quillet::EReadError();
    return value;
}

bool TryReadLongInt(TStream& stream, TByteOrder order, int32_t& value) {
    uint32_t raw;
    if (!TryReadLongWord(stream, order, raw)) return false;
    value = static_cast<int32_t>(raw);
    return true;
}

int32_t ReadLongInt(TStream& stream, TByteOrder order) {
    return static_cast<int32_t>(ReadLongWord(stream, order));
}

double ReadDouble(TStream& stream, TByteOrder order) {
    uint64_t raw;
    stream.ReadBuffer(&raw, 8);
    if (order == TByteOrder::boBigEndian) raw = __builtin_bswap64(raw);
    double value;
    std::memcpy(&value, &raw, 8);
    return value;
}

bool ReadAndCompare(TStream& stream, std::string_view expected) {
    const size_t length = std::min<size_t>(expected.size(), 255);
    char buffer[255];
    const int64_t read = stream.Read(buffer, static_cast<int64_t>(length));
    if (read == static_cast<int64_t>(length) && std::memcmp(buffer, expected.data(), length) == 0)
        return true;
    stream.Seek(-read, Quillet::TSeekOrigin::soCurrent);
    return false;
}

void WriteByte(TStream& stream, uint8_t value) {
    stream.WriteBuffer(&value, 1);
}

void WriteWord(TStream& stream, uint16_t value, TByteOrder order) {
    value = SwapWord(value, order);
    stream.WriteBuffer(&value, 2);
}

void WriteLongWord(TStream& stream, uint32_t value, TByteOrder order) {
    value = SwapLongWord(value, order);
    stream.WriteBuffer(&value, 4);
}

void WriteLongInt(TStream& stream, int32_t value, TByteOrder order) {
    WriteLongWord(stream, static_cast<uint32_t>(value), order);
}

void WriteDouble(TStream& stream, double value, TByteOrder order) {
    uint64_t raw;
    std::memcpy(&raw, &value, 8);
    if (order == TByteOrder::boBigEndian) raw = __builtin_bswap64(raw);
    stream.WriteBuffer(&raw, 8);
}

void WriteWideChars(TStream& stream, std::u16string_view text, TByteOrder order) {
    for (const char16_t unit : text)
        WriteWord(stream, unit, order);
}

void WriteRaw(TStream& stream, std::string_view text) {
    if (!text.empty()) stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void WriteUTF8Format(TStream& stream, std::u16string_view pattern,
                     std::initializer_list<std::u16string_view> args) {
    WriteRaw(stream, Quillet::Utf16ToUtf8(Quillet::Format(pattern, args)));
}

} // namespace Vexa::Exif
