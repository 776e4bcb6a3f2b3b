// The container readers of PictureContainers.h. Each walks headers through bounds-checked
// reads of the stream, copies only payloads it needs and never more than a named limit.

#include "PictureContainers.h"

#include "ExifInternal.h"
#include "platform/Checked.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>

namespace Vexa::Exif {

EInvalidPictureContainer::EInvalidPictureContainer(const std::string& what)
    : EVexaExifException("Beschädigte Bilddatei: " + what) {}

namespace {

constexpr std::string_view ExifSignature{"Exif\0\0", 6};
// A zlib stream inflated from a PNG text chunk may grow by this factor at most before it
// counts as a bomb; the hex text of an EXIF block is about twice its size.
constexpr int64_t MaxInflatedTextSize = 2 * MaxContainerExifSize + 4096;

[[noreturn]] void Fail(const std::string& what) {
    throw EInvalidPictureContainer(what);
}

int64_t FileSize(TStream& file) {
    return file.Size();
}

// Reads exactly count bytes at offset, after checking that the file holds them.
void ReadAt(TStream& file, int64_t offset, void* buffer, int64_t count) {
    if (offset < 0 || count < 0 || offset > FileSize(file) || count > FileSize(file) - offset)
        Fail("Daten hinter dem Dateiende");
    file.SetPosition(offset);
    file.ReadBuffer(buffer, count);
}

// Copies count bytes at offset, refusing more than limit.
std::vector<uint8_t> CopyAt(TStream& file, int64_t offset, int64_t count, int64_t limit) {
    if (count > limit) Fail("Metadaten zu groß");
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(count, 0)));
    ReadAt(file, offset, bytes.data(), count);
    return bytes;
}

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t BigEndian16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

bool IsTiffHeader(const uint8_t* p, size_t size) {
    if (size < 8) return false;
    return (p[0] == 'I' && p[1] == 'I' && p[2] == 0x2A && p[3] == 0) ||
           (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 0x2A);
}

bool StartsWith(const uint8_t* p, size_t size, std::string_view prefix) {
    return size >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

std::vector<uint8_t> WithExifSignature(const uint8_t* tiff, size_t size) {
    std::vector<uint8_t> block(ExifSignature.begin(), ExifSignature.end());
    block.insert(block.end(), tiff, tiff + size);
    return block;
}

// ---------------------------------------------------------------------------------------
// ISO base media boxes (HEIF, AVIF, CR3)

struct TBox {
    std::array<char, 4> Type{};
    int64_t Start = 0;   // of the header
    int64_t Payload = 0; // first byte after the header
    int64_t End = 0;     // first byte after the box
    bool Is(std::string_view type) const { return std::memcmp(Type.data(), type.data(), 4) == 0; }
};

// How a walk meets a box that runs past its parent: inside a box that is damage; at the top
// of a file it is a cut or padded end, and the boxes before it still count.
enum class TOverrun { orFail, orStop };

// The boxes between from and to, each checked to end inside its parent.
std::vector<TBox> ReadBoxes(TStream& file, int64_t from, int64_t to,
                            TOverrun overrun = TOverrun::orFail) {
    std::vector<TBox> boxes;
    int64_t offset = from;
    while (to - offset >= 8) {
        if (boxes.size() >= size_t(MaxContainerEntries)) Fail("zu viele Boxen");
        uint8_t header[16];
        ReadAt(file, offset, header, 8);
        TBox box;
        std::memcpy(box.Type.data(), header + 4, 4);
        box.Start = offset;
        int64_t size = BigEndian32(header);
        box.Payload = offset + 8;
        if (size == 1) {
            ReadAt(file, offset + 8, header + 8, 8);
            const uint64_t large =
                uint64_t(BigEndian32(header + 8)) << 32 | BigEndian32(header + 12);
            size = large > uint64_t(to - offset) ? to - offset + 1 : int64_t(large);
            box.Payload = offset + 16;
        } else if (size == 0) {
            size = to - offset; // the box runs to the end of its parent
        }
        if (size < box.Payload - offset || size > to - offset) {
            if (overrun == TOverrun::orStop) break;
            Fail("Box reicht über ihre Hülle hinaus");
        }
        box.End = offset + size;
        boxes.push_back(box);
        offset = box.End;
    }
    return boxes;
}

const TBox* FindBox(const std::vector<TBox>& boxes, std::string_view type) {
    for (const TBox& box : boxes)
        if (box.Is(type)) return &box;
    return nullptr;
}

// A byte span of a box's payload held in memory, read with checks.
class TBoxBytes {
public:
    TBoxBytes(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
    size_t Size() const { return FSize; }
    size_t Position() const { return FPos; }
    bool Has(size_t count) const { return count <= FSize - FPos; }
    void Need(size_t count) const {
        if (!Has(count)) Fail("Box zu kurz");
    }
    uint32_t Read(int bytes) { // big-endian, 0 to 8 bytes
        Need(size_t(bytes));
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | FData[FPos++];
        if (value > UINT32_MAX) Fail("Wert zu groß");
        return uint32_t(value);
    }
    void Skip(size_t count) {
        Need(count);
        FPos += count;
    }
    const uint8_t* Here() const { return FData + FPos; }
    void SkipString() { // up to and with the terminating zero
        const void* zero = std::memchr(FData + FPos, 0, FSize - FPos);
        if (!zero) Fail("Text ohne Ende");
        FPos = size_t(static_cast<const uint8_t*>(zero) - FData) + 1;
    }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FPos = 0;
};

// The boxes inside a box held in memory (offsets relative to the memory).
std::vector<TBox> BoxesIn(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    TUserMemoryStream stream(bytes.data(), int64_t(bytes.size()));
    return ReadBoxes(stream, int64_t(from), int64_t(to));
}

struct TItemLocation {
    uint32_t ConstructionMethod = 0;
    uint64_t BaseOffset = 0;
    std::vector<TFileRange> Extents;
};

struct THEIFMeta {
    uint32_t PrimaryItem = 0;
    std::vector<uint32_t> ExifItems;
    std::vector<std::pair<uint32_t, TItemLocation>> Locations;
    std::vector<TBox> Properties; // ipco's children, index 0 is property 1
    std::vector<std::pair<uint32_t, std::vector<uint16_t>>> Associations;
    std::vector<uint8_t> Bytes; // the meta box's payload
    int64_t Offset = 0;         // of Bytes[0] in the file
};

void ReadItemInfos(THEIFMeta& meta, const TBox& iinf) {
    const size_t from = size_t(iinf.Payload), to = size_t(iinf.End);
    TBoxBytes b(meta.Bytes.data() + from, to - from);
    const uint32_t version = b.Read(1);
    b.Skip(3);
    const uint32_t count = b.Read(version == 0 ? 2 : 4);
    if (count > uint32_t(MaxContainerEntries)) Fail("zu viele Einträge");
    for (const TBox& infe : BoxesIn(meta.Bytes, from + b.Position(), to)) {
        if (!infe.Is("infe")) continue;
        TBoxBytes e(meta.Bytes.data() + infe.Payload, size_t(infe.End - infe.Payload));
        const uint32_t infeVersion = e.Read(1);
        e.Skip(3);
        if (infeVersion < 2) continue; // no item types before version 2
        const uint32_t id = e.Read(infeVersion == 2 ? 2 : 4);
        e.Skip(2); // protection index
        e.Need(4);
        if (std::memcmp(e.Here(), "Exif", 4) == 0) meta.ExifItems.push_back(id);
    }
}

void ReadItemLocations(THEIFMeta& meta, const TBox& iloc) {
    TBoxBytes b(meta.Bytes.data() + iloc.Payload, size_t(iloc.End - iloc.Payload));
    const uint32_t version = b.Read(1);
    b.Skip(3);
    const uint32_t sizes = b.Read(2);
    const int offsetSize = int(sizes >> 12), lengthSize = int(sizes >> 8 & 15);
    const int baseOffsetSize = int(sizes >> 4 & 15);
    const int indexSize = version == 1 || version == 2 ? int(sizes & 15) : 0;
    for (int size : {offsetSize, lengthSize, baseOffsetSize, indexSize})
        if (size != 0 && size != 4 && size != 8) Fail("ungültige Feldgröße in iloc");
    const uint32_t count = b.Read(version < 2 ? 2 : 4);
    if (count > uint32_t(MaxContainerEntries)) Fail("zu viele Einträge");
    for (uint32_t i = 0; i < count; ++i) {
        TItemLocation location;
        const uint32_t id = b.Read(version < 2 ? 2 : 4);
        if (version == 1 || version == 2) location.ConstructionMethod = b.Read(2) & 15;
        b.Skip(2); // data reference index
        location.BaseOffset = b.Read(baseOffsetSize);
        const uint32_t extents = b.Read(2);
        if (extents > uint32_t(MaxContainerEntries)) Fail("zu viele Einträge");
        for (uint32_t e = 0; e < extents; ++e) {
            b.Skip(size_t(indexSize));
            const uint32_t offset = b.Read(offsetSize);
            const uint32_t length = b.Read(lengthSize);
            location.Extents.push_back({int64_t(offset), int64_t(length)});
        }
        meta.Locations.emplace_back(id, std::move(location));
    }
}

void ReadItemProperties(THEIFMeta& meta, const TBox& iprp) {
    const auto children = BoxesIn(meta.Bytes, size_t(iprp.Payload), size_t(iprp.End));
    if (const TBox* ipco = FindBox(children, "ipco"))
        meta.Properties = BoxesIn(meta.Bytes, size_t(ipco->Payload), size_t(ipco->End));
    for (const TBox& ipma : children) {
        if (!ipma.Is("ipma")) continue;
        TBoxBytes b(meta.Bytes.data() + ipma.Payload, size_t(ipma.End - ipma.Payload));
        const uint32_t version = b.Read(1);
        b.Skip(2);
        const bool wideIndex = (b.Read(1) & 1) != 0;
        const uint32_t count = b.Read(4);
        if (count > uint32_t(MaxContainerEntries)) Fail("zu viele Einträge");
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t id = b.Read(version < 1 ? 2 : 4);
            const uint32_t n = b.Read(1);
            std::vector<uint16_t> indices;
            for (uint32_t k = 0; k < n; ++k)
                indices.push_back(
                    uint16_t(b.Read(wideIndex ? 2 : 1) & (wideIndex ? 0x7FFF : 0x7F)));
            meta.Associations.emplace_back(id, std::move(indices));
        }
    }
}

THEIFMeta ReadHEIFMeta(TStream& file) {
    const auto top = ReadBoxes(file, 0, FileSize(file), TOverrun::orStop);
    if (top.empty() || !top.front().Is("ftyp")) Fail("keine HEIF-Datei");
    const TBox* metaBox = FindBox(top, "meta");
    if (!metaBox) Fail("keine meta-Box");
    THEIFMeta meta;
    meta.Offset = metaBox->Payload;
    meta.Bytes = CopyAt(file, metaBox->Payload, metaBox->End - metaBox->Payload, MaxHEIFMetaSize);
    if (meta.Bytes.size() < 4) Fail("meta-Box zu kurz");
    // meta is a full box: its children follow version and flags.
    for (const TBox& box : BoxesIn(meta.Bytes, 4, meta.Bytes.size())) {
        if (box.Is("pitm")) {
            TBoxBytes b(meta.Bytes.data() + box.Payload, size_t(box.End - box.Payload));
            const uint32_t version = b.Read(1);
            b.Skip(3);
            meta.PrimaryItem = b.Read(version == 0 ? 2 : 4);
        } else if (box.Is("iinf")) {
            ReadItemInfos(meta, box);
        } else if (box.Is("iloc")) {
            ReadItemLocations(meta, box);
        } else if (box.Is("iprp")) {
            ReadItemProperties(meta, box);
        }
    }
    return meta;
}

// One element of the eight orientations: the stored picture mirrored left to right first
// (when Mirrored), then turned clockwise by Turns quarter turns.
struct TTransform {
    bool Mirrored = false;
    int Turns = 0;
    void Rotate(int clockwiseTurns) { Turns = (Turns + clockwiseTurns) % 4; }
    // A left-right mirror after the turn: M R^t M^m = R^-t M^(m+1).
    void MirrorLeftRight() {
        Turns = (4 - Turns) % 4;
        Mirrored = !Mirrored;
    }
    TTiffOrientation AsOrientation() const {
        using O = TTiffOrientation;
        static constexpr O plain[4] = {O::toTopLeft, O::toRightTop, O::toBottomRight,
                                       O::toLeftBottom};
        static constexpr O mirrored[4] = {O::toTopRight, O::toRightBottom, O::toBottomLeft,
                                          O::toLeftTop};
        return Mirrored ? mirrored[Turns] : plain[Turns];
    }
};

// The primary item's irot and imir in property order, as the HEIF standard applies them.
TTiffOrientation PrimaryTransform(const THEIFMeta& meta) {
    TTransform transform;
    bool any = false;
    for (const auto& [id, indices] : meta.Associations) {
        if (id != meta.PrimaryItem) continue;
        for (uint16_t index : indices) {
            if (index == 0 || index > meta.Properties.size()) continue;
            const TBox& property = meta.Properties[index - 1];
            if (property.End - property.Payload < 1) continue;
            const uint8_t value = meta.Bytes[size_t(property.Payload)];
            if (property.Is("irot")) {
                // irot turns anticlockwise in quarter turns.
                transform.Rotate((4 - (value & 3)) % 4);
                any = true;
            } else if (property.Is("imir")) {
                // Axis 0 is the vertical axis (left and right swap); axis 1 the horizontal one,
                // the same as a left-right mirror followed by a half turn.
                transform.MirrorLeftRight();
                if (value & 1) transform.Rotate(2);
                any = true;
            }
        }
    }
    return any ? transform.AsOrientation() : TTiffOrientation::toUndefined;
}

std::vector<uint8_t> ItemBytes(TStream& file, const THEIFMeta& meta, uint32_t item) {
    for (const auto& [id, location] : meta.Locations) {
        if (id != item) continue;
        std::vector<uint8_t> bytes;
        for (const TFileRange& extent : location.Extents) {
            const auto start =
                Quillet::CheckedAdd<int64_t>(int64_t(location.BaseOffset), extent.Offset);
            if (!start) Fail("Lage außerhalb der Datei");
            int64_t length = extent.Length;
            std::vector<uint8_t> part;
            if (location.ConstructionMethod == 1) { // inside the idat box of meta
                const auto boxes = BoxesIn(meta.Bytes, 4, meta.Bytes.size());
                const TBox* idat = FindBox(boxes, "idat");
                if (!idat) Fail("idat fehlt");
                if (length == 0) length = idat->End - idat->Payload - *start;
                if (*start < 0 || length < 0 || *start > idat->End - idat->Payload ||
                    length > idat->End - idat->Payload - *start)
                    Fail("Lage außerhalb der Datei");
                const auto from = meta.Bytes.begin() + idat->Payload + *start;
                part.assign(from, from + length);
            } else if (location.ConstructionMethod == 0) {
                if (length == 0) length = FileSize(file) - *start;
                part = CopyAt(file, *start, length, MaxContainerExifSize);
            } else {
                Fail("nicht unterstützte Lage");
            }
            if (int64_t(bytes.size() + part.size()) > MaxContainerExifSize)
                Fail("Metadaten zu groß");
            bytes.insert(bytes.end(), part.begin(), part.end());
        }
        return bytes;
    }
    return {};
}

// ---------------------------------------------------------------------------------------
// PNG text chunks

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

int HexDigit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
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
    int64_t length = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        length = length * 10 + (text[pos++] - '0');
        if (length > MaxContainerExifSize) return {};
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(length));
    int high = -1;
    for (; pos < text.size() && int64_t(bytes.size()) < length; ++pos) {
        const int digit = HexDigit(text[pos]);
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

// The text of a tEXt, zTXt or iTXt chunk with a raw-profile key; nothing for other keys.
std::optional<std::vector<uint8_t>> RawProfileText(std::string_view type,
                                                   const std::vector<uint8_t>& chunk) {
    const auto zero = std::find(chunk.begin(), chunk.end(), uint8_t(0));
    if (zero == chunk.end()) return std::nullopt;
    if (!IsRawProfileKey(std::string_view(reinterpret_cast<const char*>(chunk.data()),
                                          size_t(zero - chunk.begin()))))
        return std::nullopt;
    size_t pos = size_t(zero - chunk.begin()) + 1;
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

// ---------------------------------------------------------------------------------------
// TIFF-based RAW previews

constexpr uint16_t TagCompression = 0x0103;
constexpr uint16_t TagStripOffsets = 0x0111;
constexpr uint16_t TagStripByteCounts = 0x0117;
constexpr uint16_t TagSubIFDs = 0x014A;
constexpr uint16_t TagJPEGOffset = 0x0201;
constexpr uint16_t TagJPEGLength = 0x0202;
constexpr uint16_t TagPanasonicJpgFromRaw = 0x002E;
// Old-style JPEG (6) and JPEG (7) as TIFF compressions; 7 is also lossless JPEG in DNG, which
// libjpeg refuses, so a range of that kind only ever stands beside others.
constexpr uint32_t CompressionOldJPEG = 6;
constexpr uint32_t CompressionJPEG = 7;

bool StartsWithJPEG(TStream& file, const TFileRange& range) {
    uint8_t start[3];
    if (range.Offset < 0 || range.Length < 3 || range.Offset > FileSize(file) ||
        range.Length > FileSize(file) - range.Offset)
        return false;
    ReadAt(file, range.Offset, start, 3);
    return start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF;
}

// The entry's data in the machine's order; nothing for data outside the stream or above the
// limit. A read cut short raises the stream's error.
std::optional<std::vector<uint8_t>> EntryData(const TTiffInfo& info,
                                              const TTiffDirectoryEntry& entry) {
    if (entry.ElementCount < 1 || !IsWellFormed(entry)) return std::nullopt;
    const int32_t size = EntryDataSize(entry);
    if (size > MaxContainerExifSize) return std::nullopt;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    ReadTagData(info, entry, data.data());
    return data;
}

std::optional<uint32_t> FirstValue(const TTiffInfo& info, const TTiffDirectory& directory,
                                   uint16_t id) {
    for (const TTiffDirectoryEntry& entry : directory.Entries) {
        if (entry.ID != id) continue;
        const auto data = EntryData(info, entry);
        if (!data) return std::nullopt;
        if (entry.DataType == TTiffDataType::tdShort && data->size() >= 2)
            return uint32_t((*data)[0] | (*data)[1] << 8);
        if ((entry.DataType == TTiffDataType::tdLong || entry.DataType == TTiffDataType::tdIFD) &&
            data->size() >= 4)
            return LittleEndian32(data->data());
        return std::nullopt;
    }
    return std::nullopt;
}

void CollectPreviews(const TTiffInfo& info, const TTiffDirectory& directory, int depth,
                     std::set<int64_t>& seen, std::vector<TFileRange>& found) {
    const auto offset = FirstValue(info, directory, TagJPEGOffset);
    const auto length = FirstValue(info, directory, TagJPEGLength);
    if (offset && length) found.push_back({info.Start + *offset, *length});
    const auto compression = FirstValue(info, directory, TagCompression);
    if (compression && (*compression == CompressionOldJPEG || *compression == CompressionJPEG)) {
        const auto strip = FirstValue(info, directory, TagStripOffsets);
        const auto count = FirstValue(info, directory, TagStripByteCounts);
        if (strip && count) found.push_back({info.Start + *strip, *count});
    }
    for (const TTiffDirectoryEntry& entry : directory.Entries) {
        if (entry.ID == TagPanasonicJpgFromRaw && entry.DataType == TTiffDataType::tdUndefined &&
            entry.ElementCount > 4)
            found.push_back({info.Start + entry.DataOffset, entry.ElementCount});
        if (entry.ID != TagSubIFDs || depth >= MaxBoxDepth) continue;
        const auto data = EntryData(info, entry);
        if (!data) continue;
        for (size_t i = 0; i + 4 <= data->size() && i / 4 < size_t(MaxContainerEntries); i += 4) {
            const int64_t subOffset = LittleEndian32(data->data() + i);
            if (!seen.insert(subOffset).second) continue;
            CollectPreviews(info, LoadTiffDirectory(info, subOffset, 0), depth + 1, seen, found);
        }
    }
}

std::vector<TFileRange> TiffPreviews(TStream& file) {
    TExifHeaderedStream block(file);
    block.SetPosition(6);
    const TTiffInfo info = LoadTiffInfo(block);
    std::vector<TFileRange> found;
    std::set<int64_t> seen;
    for (const TTiffDirectory& directory : info.Directories)
        CollectPreviews(info, directory, 0, seen, found);
    // The ranges are offsets in the headered block; the file's own are six bytes less.
    for (TFileRange& range : found)
        range.Offset -= 6;
    return found;
}

// The box payload from its start offset on, where a CR3 keeps a preview JPEG.
constexpr int64_t CR3PreviewJPEGStart = 16;
constexpr std::string_view CanonUUID{
    "\x85\xc0\xb6\x87\x82\x0f\x11\xe0\x81\x11\xf4\xce\x46\x2b\x6a\x48", 16};
constexpr std::string_view CanonPreviewUUID{
    "\xea\xf4\x2b\x5e\x1c\x98\x4b\x88\xb9\xfb\xb7\xdc\x40\x6e\x4d\x16", 16};
// The preview uuid box holds eight bytes of its own before its PRVW box.
constexpr int64_t CanonPreviewUUIDSkip = 8;

bool IsUUIDBox(TStream& file, const TBox& box, std::string_view uuid) {
    if (!box.Is("uuid") || box.End - box.Payload < 16) return false;
    char bytes[16];
    ReadAt(file, box.Payload, bytes, 16);
    return std::memcmp(bytes, uuid.data(), 16) == 0;
}

std::vector<TBox> CanonBoxes(TStream& file) {
    const auto top = ReadBoxes(file, 0, FileSize(file), TOverrun::orStop);
    if (top.empty() || !top.front().Is("ftyp")) Fail("keine CR3-Datei");
    const TBox* moov = FindBox(top, "moov");
    if (!moov) Fail("moov fehlt");
    for (const TBox& box : ReadBoxes(file, moov->Payload, moov->End))
        if (IsUUIDBox(file, box, CanonUUID)) return ReadBoxes(file, box.Payload + 16, box.End);
    return {};
}

std::vector<TFileRange> CR3Previews(TStream& file) {
    std::vector<TFileRange> found;
    const auto addJPEGOf = [&](const TBox& box) {
        const int64_t start = box.Payload + CR3PreviewJPEGStart;
        if (start < box.End) found.push_back({start, box.End - start});
    };
    for (const TBox& box : ReadBoxes(file, 0, FileSize(file), TOverrun::orStop)) {
        if (!IsUUIDBox(file, box, CanonPreviewUUID)) continue;
        const int64_t from = box.Payload + 16 + CanonPreviewUUIDSkip;
        if (from > box.End) continue;
        for (const TBox& child : ReadBoxes(file, from, box.End))
            if (child.Is("PRVW")) addJPEGOf(child);
    }
    for (const TBox& box : CanonBoxes(file))
        if (box.Is("THMB")) addJPEGOf(box);
    return found;
}

// RAF: a 16-byte signature, then at offset 84 the embedded JPEG's offset and length.
constexpr std::string_view RAFSignature{"FUJIFILMCCD-RAW "};
constexpr int64_t RAFJPEGPointer = 84;

TFileRange RAFJPEG(TStream& file) {
    uint8_t header[RAFJPEGPointer + 8];
    ReadAt(file, 0, header, sizeof header);
    if (!StartsWith(header, sizeof header, RAFSignature)) Fail("keine RAF-Datei");
    return {int64_t(BigEndian32(header + RAFJPEGPointer)),
            int64_t(BigEndian32(header + RAFJPEGPointer + 4))};
}

// The EXIF block of the APP1 segment of the JPEG at range, walked up to its SOS.
std::vector<uint8_t> EmbeddedJPEGExif(TStream& file, const TFileRange& range) {
    if (!StartsWithJPEG(file, range)) Fail("eingebettetes JPEG fehlt");
    int64_t offset = range.Offset + 2;
    const int64_t end = range.Offset + range.Length;
    for (int segments = 0; segments < MaxContainerEntries && end - offset >= 4; ++segments) {
        uint8_t marker[4];
        ReadAt(file, offset, marker, 4);
        if (marker[0] != 0xFF || marker[1] == 0xDA || marker[1] == 0xD9) break;
        const int64_t length = BigEndian16(marker + 2);
        if (length < 2 || length > end - offset - 2) Fail("JPEG-Segment zu lang");
        if (marker[1] == 0xE1) {
            const auto payload = CopyAt(file, offset + 4, length - 2, MaxContainerExifSize);
            if (StartsWith(payload.data(), payload.size(), ExifSignature))
                return NormalizedExifBlock(payload.data(), payload.size());
        }
        offset += 2 + length;
    }
    return {};
}

} // namespace

std::vector<uint8_t> NormalizedExifBlock(const uint8_t* data, size_t size) {
    if (IsTiffHeader(data, size)) return WithExifSignature(data, size);
    if (StartsWith(data, size, ExifSignature) && IsTiffHeader(data + 6, size - 6))
        return WithExifSignature(data + 6, size - 6);
    // A JPEG APP1 segment with its marker and length.
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xE1 &&
        StartsWith(data + 4, size - 4, ExifSignature) && IsTiffHeader(data + 10, size - 10))
        return WithExifSignature(data + 10, size - 10);
    // A HEIF Exif item: the offset of the TIFF header after the four bytes that give it. Some
    // writers count the "Exif" 00 00 in, others do not.
    if (size >= 4) {
        const uint64_t skip = BigEndian32(data);
        if (skip <= size - 4) {
            const uint8_t* rest = data + 4 + skip;
            const size_t restSize = size - 4 - size_t(skip);
            if (IsTiffHeader(rest, restSize)) return WithExifSignature(rest, restSize);
            if (StartsWith(rest, restSize, ExifSignature) && IsTiffHeader(rest + 6, restSize - 6))
                return WithExifSignature(rest + 6, restSize - 6);
        }
    }
    return {};
}

TContainerExif ReadHEIFExif(TStream& file) {
    const THEIFMeta meta = ReadHEIFMeta(file);
    TContainerExif result;
    result.Transform = PrimaryTransform(meta);
    for (uint32_t item : meta.ExifItems) {
        const auto bytes = ItemBytes(file, meta, item);
        result.Block = NormalizedExifBlock(bytes.data(), bytes.size());
        if (!result.Block.empty()) break;
    }
    return result;
}

TContainerExif ReadCR3Exif(TStream& file) {
    TContainerExif result;
    for (const TBox& box : CanonBoxes(file)) {
        if (!box.Is("CMT1") && !box.Is("CMT2")) continue;
        const auto bytes = CopyAt(file, box.Payload, box.End - box.Payload, MaxContainerExifSize);
        (box.Is("CMT1") ? result.Block : result.ExifDirectoryBlock) =
            NormalizedExifBlock(bytes.data(), bytes.size());
    }
    return result;
}

TContainerExif ReadPNGExif(TStream& file) {
    static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t head[8];
    ReadAt(file, 0, head, 8);
    if (std::memcmp(head, signature, 8) != 0) Fail("keine PNG-Datei");
    TContainerExif result;
    std::vector<uint8_t> rawProfile;
    int64_t offset = 8;
    for (int chunks = 0; chunks < MaxContainerEntries; ++chunks) {
        uint8_t header[8];
        if (FileSize(file) - offset < 12) break; // a file cut short: what was found counts
        ReadAt(file, offset, header, 8);
        const int64_t length = BigEndian32(header);
        const std::string_view type(reinterpret_cast<const char*>(header + 4), 4);
        if (length > FileSize(file) - offset - 12) Fail("PNG-Block reicht über das Dateiende");
        const int64_t data = offset + 8;
        if (type == "eXIf") {
            const auto bytes = CopyAt(file, data, length, MaxContainerExifSize);
            result.Block = NormalizedExifBlock(bytes.data(), bytes.size());
            if (!result.Block.empty()) return result;
        } else if (rawProfile.empty() && (type == "tEXt" || type == "zTXt" || type == "iTXt") &&
                   length <= MaxInflatedTextSize) {
            const auto chunk = CopyAt(file, data, length, MaxInflatedTextSize);
            if (const auto text = RawProfileText(type, chunk)) {
                const auto bytes = RawProfileBytes(*text);
                rawProfile = NormalizedExifBlock(bytes.data(), bytes.size());
            }
        } else if (type == "IEND") {
            break;
        }
        offset = data + length + 4;
    }
    // The eXIf chunk is the standard place; the older text form counts where it is missing.
    result.Block = std::move(rawProfile);
    return result;
}

TContainerExif ReadWebPExif(TStream& file) {
    uint8_t head[12];
    ReadAt(file, 0, head, 12);
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WEBP", 4) != 0)
        Fail("keine WebP-Datei");
    // The RIFF size may be shorter than the file (trailing bytes) but never longer.
    const int64_t end = std::min<int64_t>(FileSize(file), int64_t(LittleEndian32(head + 4)) + 8);
    TContainerExif result;
    int64_t offset = 12;
    for (int chunks = 0; chunks < MaxContainerEntries && end - offset >= 8; ++chunks) {
        uint8_t header[8];
        ReadAt(file, offset, header, 8);
        const int64_t length = LittleEndian32(header + 4);
        if (length > end - offset - 8) Fail("RIFF-Block reicht über das Dateiende");
        if (std::memcmp(header, "EXIF", 4) == 0) {
            const auto bytes = CopyAt(file, offset + 8, length, MaxContainerExifSize);
            result.Block = NormalizedExifBlock(bytes.data(), bytes.size());
            return result;
        }
        offset += 8 + length + (length & 1); // chunks are padded to an even length
    }
    return result;
}

TContainerExif ReadRAFExif(TStream& file) {
    TContainerExif result;
    result.Block = EmbeddedJPEGExif(file, RAFJPEG(file));
    return result;
}

std::vector<TFileRange> FindRawPreviews(TStream& file, TPictureContainer container) {
    std::vector<TFileRange> found;
    switch (container) {
    case TPictureContainer::pcTIFF:
        found = TiffPreviews(file);
        break;
    case TPictureContainer::pcCR3:
        found = CR3Previews(file);
        break;
    case TPictureContainer::pcRAF:
        found = {RAFJPEG(file)};
        break;
    default:
        break;
    }
    std::erase_if(found, [&file](const TFileRange& range) { return !StartsWithJPEG(file, range); });
    std::stable_sort(found.begin(), found.end(),
                     [](const TFileRange& a, const TFileRange& b) { return a.Length > b.Length; });
    return found;
}

TExifHeaderedStream::TExifHeaderedStream(TStream& file) : FFile(file) {
    uint8_t head[4];
    file.SetPosition(0);
    if (file.Read(head, 4) != 4) return;
    // RAW kinds mark their TIFF header with a magic number of their own (Panasonic 0x55,
    // Olympus "RO" or "RS"); the block reads it as TIFF's 42 so that the directories load.
    const bool little = head[0] == 'I' && head[1] == 'I';
    const bool big = head[0] == 'M' && head[1] == 'M';
    const uint16_t magic = uint16_t(little ? head[2] | head[3] << 8 : head[2] << 8 | head[3]);
    if ((little || big) && (magic == 0x55 || magic == 0x4F52 || magic == 0x5352)) {
        FMagic[0] = little ? 0x2A : 0;
        FMagic[1] = little ? 0 : 0x2A;
        FPatchMagic = true;
    }
}

int64_t TExifHeaderedStream::Read(void* buffer, int64_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count && FPosition < HeaderSize)
        out[done++] = uint8_t(ExifSignature[size_t(FPosition++)]);
    if (done == count) return done;
    const int64_t filePosition = FPosition - HeaderSize;
    FFile.SetPosition(filePosition);
    const int64_t read = FFile.Read(out + done, count - done);
    if (FPatchMagic)
        for (int64_t at = std::max<int64_t>(filePosition, 2);
             at < std::min<int64_t>(filePosition + read, 4); ++at)
            out[done + at - filePosition] = FMagic[at - 2];
    FPosition += read;
    return done + read;
}

int64_t TExifHeaderedStream::Write(const void*, int64_t) {
    return 0;
}

int64_t TExifHeaderedStream::Seek(int64_t offset, Quillet::TSeekOrigin origin) {
    switch (origin) {
    case Quillet::TSeekOrigin::soBeginning:
        FPosition = offset;
        break;
    case Quillet::TSeekOrigin::soCurrent:
        FPosition += offset;
        break;
    case Quillet::TSeekOrigin::soEnd:
        FPosition = Size() + offset;
        break;
    }
    FPosition = std::max<int64_t>(FPosition, 0);
    return FPosition;
}

void TExifHeaderedStream::SetSize(int64_t) {
    throw Quillet::EWriteError();
}

} // namespace Vexa::Exif
