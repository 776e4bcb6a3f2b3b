// Reading the TIFF header, the main chain of directories and the data of single entries.
// Nothing read from the stream is trusted: offsets and sizes are checked against the
// stream before anything is allocated or read.

#include "Exif.h"

#include "ExifInternal.h"
#include "platform/Checked.h"

#include <algorithm>
#include <bit>
#include <set>

namespace Vexa::Exif {

static_assert(std::endian::native == std::endian::little,
              "tag data is kept in little-endian order in memory");

namespace {
using ExifInternal::TiffEntrySize;
constexpr uint16_t TiffMagic = 42;
constexpr uint16_t LittleEndianMark = 0x4949; // "II"
constexpr uint16_t BigEndianMark = 0x4D4D;    // "MM"

void SwapElements(uint8_t* data, int64_t size, int width) {
    for (int64_t i = 0; i + width <= size; i += width)
        std::reverse(data + i, data + i + width);
}
} // namespace

int TiffElementSize(TTiffDataType type) {
    switch (type) {
    case TTiffDataType::tdByte:
    case TTiffDataType::tdAscii:
    case TTiffDataType::tdSByte:
    case TTiffDataType::tdUndefined:
        return 1;
    case TTiffDataType::tdShort:
    case TTiffDataType::tdSShort:
        return 2;
    case TTiffDataType::tdLong:
    case TTiffDataType::tdSLong:
    case TTiffDataType::tdFloat:
    case TTiffDataType::tdIFD:
        return 4;
    case TTiffDataType::tdRational:
    case TTiffDataType::tdSRational:
    case TTiffDataType::tdDouble:
        return 8;
    }
    return 0;
}

std::string TiffDataTypeName(TTiffDataType type) {
    static const char* const names[] = {"BYTE",  "ASCII",     "SHORT",  "LONG",  "RATIONAL",
                                        "SBYTE", "UNDEFINED", "SSHORT", "SLONG", "SRATIONAL",
                                        "FLOAT", "DOUBLE",    "IFD"};
    const auto value = static_cast<uint16_t>(type);
    if (value >= 1 && value <= 13) return names[value - 1];
    return std::to_string(value);
}

bool IsWellFormed(const TTiffDirectoryEntry& entry) {
    const int elementSize = TiffElementSize(entry.DataType);
    if (elementSize == 0 || entry.ElementCount < 0) return false;
    return Quillet::CheckedMul<int32_t>(entry.ElementCount, elementSize).has_value();
}

int32_t EntryDataSize(const TTiffDirectoryEntry& entry) {
    if (!IsWellFormed(entry)) return 0;
    return entry.ElementCount * TiffElementSize(entry.DataType);
}

const char* TiffLoadErrorName(TTiffLoadError error) {
    switch (error) {
    case TTiffLoadError::leBadOffset:
        return "leBadOffset";
    case TTiffLoadError::leBadTagCount:
        return "leBadTagCount";
    case TTiffLoadError::leBadTagHeader:
        return "leBadTagHeader";
    case TTiffLoadError::leBadDataOffset:
        return "leBadDataOffset";
    }
    return "";
}

bool LosesBlockData(TTiffLoadError error) {
    return error != TTiffLoadError::leBadTagHeader;
}

std::optional<TTiffLoadError> TTiffLoadErrors::FirstLosingData() const {
    for (const auto error : AllTiffLoadErrors)
        if (Contains(error) && LosesBlockData(error)) return error;
    return std::nullopt;
}

TTiffInfo LoadTiffInfo(TStream& stream) {
    TTiffInfo info;
    info.Stream = &stream;
    info.Start = stream.Position();
    switch (ReadWord(stream, TByteOrder::boLittleEndian)) {
    case LittleEndianMark:
        info.ByteOrder = TByteOrder::boLittleEndian;
        break;
    case BigEndianMark:
        info.ByteOrder = TByteOrder::boBigEndian;
        break;
    default:
        throw EInvalidTiffData();
    }
    const uint16_t magic = ReadWord(stream, info.ByteOrder);
    if (magic == SwapWord(TiffMagic, TByteOrder::boBigEndian)) {
        // Some writers get the mark wrong but the magic number right for their real order.
        info.ByteOrder = info.ByteOrder == TByteOrder::boLittleEndian ? TByteOrder::boBigEndian
                                                                      : TByteOrder::boLittleEndian;
    } else if (magic != TiffMagic) {
        throw EInvalidTiffData();
    }

    const int64_t maxOffset = stream.Size() - info.Start - 4;
    int64_t offset = ReadLongInt(stream, info.ByteOrder);
    // A chain that comes back to a directory already read would never end.
    std::set<int64_t> seen;
    while (offset != 0 && info.Directories.size() < MaxTiffChainLength &&
           seen.insert(offset).second) {
        info.Directories.push_back(LoadTiffDirectory(info, offset, 0));
        const TTiffLoadErrors errors = info.Directories.back().LoadErrors;
        // A directory that was not read to its end has no next offset to read.
        if (errors.Contains(TTiffLoadError::leBadOffset) ||
            errors.Contains(TTiffLoadError::leBadTagCount))
            break;
        int32_t next;
        if (!TryReadLongInt(stream, info.ByteOrder, next) || next > maxOffset) break;
        offset = next;
    }
    return info;
}

TTiffDirectory LoadTiffDirectory(const TTiffInfo& info, int64_t offset, int64_t adjustment) {
    TTiffDirectory directory;
    TStream& stream = *info.Stream;
    const int64_t size = stream.Size();
    const auto position = Quillet::CheckedAdd(info.Start, offset);
    if (!position || !Quillet::RangeInside(*position, 2, size)) {
        directory.LoadErrors.Include(TTiffLoadError::leBadOffset);
        return directory;
    }

    const int64_t mostEntries = (size - *position - 2) / TiffEntrySize;
    stream.SetPosition(*position);
    int64_t count = ReadWord(stream, info.ByteOrder);
    if (count > mostEntries) {
        count = mostEntries;
        directory.LoadErrors.Include(TTiffLoadError::leBadTagCount);
    }

    directory.Entries.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        TTiffDirectoryEntry entry;
        entry.EntryOffset = stream.Position() - info.Start;
        entry.ID = ReadWord(stream, info.ByteOrder);
        entry.DataType = static_cast<TTiffDataType>(ReadWord(stream, info.ByteOrder));
        entry.ElementCount = ReadLongInt(stream, info.ByteOrder);
        const int32_t dataSize = EntryDataSize(entry);
        bool valueOutside = false;
        if (dataSize > 4) {
            const int32_t valueField = ReadLongInt(stream, info.ByteOrder);
            const auto dataOffset = Quillet::CheckedAdd<int64_t>(valueField, adjustment);
            const auto dataStart =
                dataOffset ? Quillet::CheckedAdd(info.Start, *dataOffset) : std::nullopt;
            entry.DataOffset = dataOffset.value_or(0);
            if (!dataStart || !Quillet::RangeInside(*dataStart, dataSize, size)) {
                entry.ElementCount = -1;
                valueOutside = true;
            }
        } else {
            entry.DataOffset = stream.Position() - info.Start;
            stream.Seek(4, Quillet::TSeekOrigin::soCurrent);
        }

        if (!IsWellFormed(entry)) {
            if (i > 0 && !IsWellFormed(directory.Entries.back())) {
                directory.LoadErrors.Include(TTiffLoadError::leBadTagCount);
                break;
            }
            directory.LoadErrors.Include(valueOutside ? TTiffLoadError::leBadDataOffset
                                                      : TTiffLoadError::leBadTagHeader);
        }
        directory.Entries.push_back(entry);
    }
    return directory;
}

void ReadTagData(const TTiffInfo& info, const TTiffDirectoryEntry& entry, void* buffer) {
    const int32_t size = EntryDataSize(entry);
    if (size == 0) return;
    info.Stream->SetPosition(info.Start + entry.DataOffset);
    info.Stream->ReadBuffer(buffer, size);
    if (info.ByteOrder == TByteOrder::boLittleEndian) return;
    auto* bytes = static_cast<uint8_t*>(buffer);
    switch (TiffElementSize(entry.DataType)) {
    case 1:
        break;
    case 2:
        SwapElements(bytes, size, 2);
        break;
    default:
        // Rationals are two 32-bit values; only DOUBLE is swapped as a whole.
        SwapElements(bytes, size, entry.DataType == TTiffDataType::tdDouble ? 8 : 4);
        break;
    }
}

} // namespace Vexa::Exif
