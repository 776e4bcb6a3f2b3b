#pragma once
// Byte-order reads and writes of 8- to 64-bit values, and a read-only stream over
// memory that the caller owns.

#include "platform/Streams.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Vexa::Exif {

using Quillet::TStream;

enum class TByteOrder { boLittleEndian, boBigEndian };

uint8_t ReadByte(TStream& stream);
bool TryReadWord(TStream& stream, TByteOrder order, uint16_t& value);
uint16_t ReadWord(TStream& stream, TByteOrder order);
bool TryReadLongInt(TStream& stream, TByteOrder order, int32_t& value);
int32_t ReadLongInt(TStream& stream, TByteOrder order);
bool TryReadLongWord(TStream& stream, TByteOrder order, uint32_t& value);
uint32_t ReadLongWord(TStream& stream, TByteOrder order);
double ReadDouble(TStream& stream, TByteOrder order);

// Reads up to 255 bytes and compares them with expected; on a match the position stays
// after them, otherwise it moves back by the number of bytes read.
bool ReadAndCompare(TStream& stream, std::string_view expected);

void WriteByte(TStream& stream, uint8_t value);
void WriteWord(TStream& stream, uint16_t value, TByteOrder order);
void WriteLongInt(TStream& stream, int32_t value, TByteOrder order);
void WriteLongWord(TStream& stream, uint32_t value, TByteOrder order);
void WriteDouble(TStream& stream, double value, TByteOrder order);
// The UTF-16 code units of text in the given order, no terminator.
void WriteWideChars(TStream& stream, std::u16string_view text, TByteOrder order);
// The bytes of text, no terminator.
void WriteRaw(TStream& stream, std::string_view text);
// Substitutes each "%s" of pattern by the next argument and writes the result as UTF-8.
void WriteUTF8Format(TStream& stream, std::u16string_view pattern,
                     std::initializer_list<std::u16string_view> args);

// Value conversions between the machine's order and a stored order.
uint16_t SwapWord(uint16_t value, TByteOrder order);
uint32_t SwapLongWord(uint32_t value, TByteOrder order);

// A read-only stream over a block the caller owns and keeps alive; writes store nothing.
class TUserMemoryStream : public Quillet::TCustomMemoryStream {
public:
    TUserMemoryStream(const void* memory, int64_t size) {
        SetPointer(static_cast<const uint8_t*>(memory), size);
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    void SetSize(int64_t) override {}
};

} // namespace Vexa::Exif
