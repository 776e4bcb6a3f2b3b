// A HEIF's meta box: its items, where they lie, the Exif item and the primary item's
// transformations. The meta box is read into memory once; its boxes still report their
// ranges in the file.

#include "PictureContainers.h"

#include "ContainerInternal.h"
#include "platform/Checked.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace Vexa::Exif {

using namespace ContainerInternal;

namespace {

// A box's payload held in memory, read with checks.
class TBoxBytes {
public:
    // Bytes raises when the range is not inside the piece. FData points into the piece's memory,
    // so the piece must outlive this reader and the texts it returns.
    TBoxBytes(const TFilePiece& piece, TFileRange range)
        : FData(piece.Bytes(range)), FSize(size_t(range.Length)) {}
    size_t Position() const { return FPos; }
    void Need(size_t count) const {
        // FPos does not pass FSize, so the subtraction cannot wrap, whereas FPos + count could for
        // a large count.
        if (count > FSize - FPos) Fail("Box zu kurz");
    }
    // An eight-byte field is accepted as long as its value fits 32 bits: 00 00 00 00 00 00 10 00
    // gives 4096, while a set bit in the upper half raises. With 0 bytes it returns 0 and does not
    // move, which iloc's absent fields rely on.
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
    // Nothing is checked here; a caller that looks at bytes through this pointer must call Need
    // first.
    const uint8_t* Here() const { return FData + FPos; }
    // A text that ends in a zero byte, or with the box.
    std::string_view Text() {
        const auto* begin = reinterpret_cast<const char*>(Here());
        const size_t length = strnlen(begin, FSize - FPos);
        // Steps over the zero byte when there is one and stops at the end when there is none:
        // "abc" with its zero moves on by 4, "abc" as the last three bytes by 3.
        FPos += std::min(length + 1, FSize - FPos);
        return {begin, length};
    }
    void SkipText() { Text(); }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FPos = 0;
};

// The version and flags that open a full box's payload.
constexpr size_t FullBoxFields = 4;

// Sorts the items into Exif and XMP by their infe entries and notes only their ids, in file order.
// Where their bytes lie comes from iloc, and HEIFItemRanges joins the two by id.
void ReadItemInfos(THEIFMeta& meta, const TFilePiece& piece, const TBoxCursor& level,
                   const TBox& iinf) {
    TBoxBytes b(piece, iinf.Payload);
    const uint32_t version = b.Read(1);
    b.Skip(3);
    const uint32_t count = b.Read(version == 0 ? 2 : 4);
    if (count > uint32_t(MaxContainerEntries)) Fail("zu viele Einträge");
    // The entries start behind the count, at 6 bytes into the payload for version 0 and at 8
    // otherwise. The walk goes by the boxes themselves; the count serves only for the limit above.
    TBoxCursor entries = level.Children(iinf, int64_t(b.Position()));
    while (const auto infe = entries.Next()) {
        if (!infe->Is("infe")) continue;
        TBoxBytes e(piece, infe->Payload);
        const uint32_t infeVersion = e.Read(1);
        e.Skip(3);
        if (infeVersion < 2) continue; // no item types before version 2
        const uint32_t id = e.Read(infeVersion == 2 ? 2 : 4);
        e.Skip(2); // protection index
        // The type is compared in place through Here, so its four bytes must be known to exist.
        e.Need(4);
        if (std::memcmp(e.Here(), "Exif", 4) == 0) meta.ExifItems.push_back(id);
        if (std::memcmp(e.Here(), "mime", 4) == 0) {
            e.Skip(4);
            e.SkipText(); // the item's name
            // For a mime item the content type follows the name, so the name has to be passed
            // first. The match is exact, including case.
            if (e.Text() == "application/rdf+xml") meta.XMPItems.push_back(id);
        }
    }
}

void ReadItemLocations(THEIFMeta& meta, const TFilePiece& piece, const TBox& iloc) {
    TBoxBytes b(piece, iloc.Payload);
    const uint32_t version = b.Read(1);
    b.Skip(3);
    const uint32_t sizes = b.Read(2);
    // Each field width is four bits of this value. 0x4480 means 4-byte offsets, 4-byte lengths,
    // 8-byte base offsets and no index. The lowest four bits count as an index width only in
    // versions 1 and 2.
    const int offsetSize = int(sizes >> 12), lengthSize = int(sizes >> 8 & 15);
    const int baseOffsetSize = int(sizes >> 4 & 15);
    const int indexSize = version == 1 || version == 2 ? int(sizes & 15) : 0;
    for (int size : {offsetSize, lengthSize, baseOffsetSize, indexSize})
        if (size != 0 && size != 4 && size != 8) Fail("ungültige Feldgröße in iloc");
    const uint32_t count = b.Read(version < 2 ? 2 : 4);
    if (count > uint32_t(MaxContainerEntries)) Fail("zu viele Einträge");
    for (uint32_t i = 0; i < count; ++i) {
        THEIFItemLocation location;
        location.Item = b.Read(version < 2 ? 2 : 4);
        if (version == 1 || version == 2) location.ConstructionMethod = b.Read(2) & 15;
        b.Skip(2); // data reference index
        location.BaseOffset = b.Read(baseOffsetSize);
        const uint32_t extents = b.Read(2);
        // The end of the box need not bound this loop: with widths of 0 an extent takes no bytes
        // at all. So the count itself is capped.
        if (extents > uint32_t(MaxContainerEntries)) Fail("zu viele Einträge");
        for (uint32_t e = 0; e < extents; ++e) {
            b.Skip(size_t(indexSize));
            const uint32_t offset = b.Read(offsetSize);
            const uint32_t length = b.Read(lengthSize);
            // The offset is still relative to BaseOffset, and a length of 0 stands for the rest of
            // the range; HEIFItemRanges resolves both.
            location.Extents.push_back({int64_t(offset), int64_t(length)});
        }
        meta.Locations.push_back(std::move(location));
    }
}

// Collects the properties and the lists that tie items to them, without resolving either. The
// indices are looked up in PrimaryTransform after the whole meta box is read, so ipma may come
// before ipco.
void ReadItemProperties(THEIFMeta& meta, const TFilePiece& piece, const TBoxCursor& level,
                        const TBox& iprp) {
    TBoxCursor children = level.Children(iprp);
    bool propertiesRead = false; // the first ipco counts
    while (const auto child = children.Next()) {
        if (child->Is("ipco") && !propertiesRead) {
            propertiesRead = true;
            TBoxCursor properties = children.Children(*child);
            // Property boxes of unknown type are kept too, because ipma refers to them by their
            // place in ipco and leaving one out would shift the rest.
            while (const auto property = properties.Next())
                meta.Properties.push_back(*property);
        }
        if (!child->Is("ipma")) continue;
        TBoxBytes b(piece, child->Payload);
        const uint32_t version = b.Read(1);
        b.Skip(2);
        // This is the lowest byte of the flags; its bit 0 selects two-byte indices.
        const bool wideIndex = (b.Read(1) & 1) != 0;
        const uint32_t count = b.Read(4);
        if (count > uint32_t(MaxContainerEntries)) Fail("zu viele Einträge");
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t id = b.Read(version < 1 ? 2 : 4);
            const uint32_t n = b.Read(1);
            std::vector<uint16_t> indices;
            // The top bit of an entry is a flag and not part of the index, so it is masked off:
            // 0x83 in the one-byte form is property 3.
            for (uint32_t k = 0; k < n; ++k)
                indices.push_back(
                    uint16_t(b.Read(wideIndex ? 2 : 1) & (wideIndex ? 0x7FFF : 0x7F)));
            meta.Associations.emplace_back(id, std::move(indices));
        }
    }
}

// One element of the eight orientations: the stored picture mirrored left to right first
// (when Mirrored), then turned clockwise by Turns quarter turns.
struct TTransform {
    bool Mirrored = false;
    int Turns = 0;
    void Rotate(int clockwiseTurns) { Turns = (Turns + clockwiseTurns) % 4; }
    // A left-right mirror after the turn: M R^t M^m = R^-t M^(m+1).
    void MirrorLeftRight() {
        // Moving the mirror in front of the turn reverses the turn: 1 becomes 3, 3 becomes 1,
        // while 0 and 2 stay.
        Turns = (4 - Turns) % 4;
        Mirrored = !Mirrored;
    }
    TTiffOrientation AsOrientation() const {
        using O = TTiffOrientation;
        // Both tables are indexed by Turns, which Rotate and MirrorLeftRight keep within 0 to 3.
        // They hold the orientation that describes the same mirror and turn.
        static constexpr O plain[4] = {O::toTopLeft, O::toRightTop, O::toBottomRight,
                                       O::toLeftBottom};
        static constexpr O mirrored[4] = {O::toTopRight, O::toRightBottom, O::toBottomLeft,
                                          O::toLeftTop};
        return Mirrored ? mirrored[Turns] : plain[Turns];
    }
};

// The primary item's irot and imir in property order, as the HEIF standard applies them.
TTiffOrientation PrimaryTransform(TStream& file, const THEIFMeta& meta) {
    TTransform transform;
    // Tells a picture without irot or imir, which gives toUndefined, from one whose steps cancel
    // out or turn by 0, which gives toTopLeft.
    bool any = false;
    for (const auto& [id, indices] : meta.Associations) {
        if (id != meta.PrimaryItem) continue;
        for (uint16_t index : indices) {
            // Indices count from 1. A 0 or one past the list names no property and is passed over
            // without an error.
            if (index == 0 || index > meta.Properties.size()) continue;
            const TBox& property = meta.Properties[index - 1];
            // An empty payload is skipped as well, since the one-byte read below would otherwise
            // take a byte that belongs to whatever follows the box.
            if (property.Payload.Length < 1 || !(property.Is("irot") || property.Is("imir")))
                continue;
            uint8_t value;
            ReadAt(file, property.Payload.Offset, &value, 1);
            // The order of the steps matters. An irot of 1 gives three clockwise turns,
            // toLeftBottom on its own; an imir with axis 0 after it gives one turn and a mirror,
            // which is toRightBottom.
            if (property.Is("irot")) {
                // irot turns anticlockwise in quarter turns.
                transform.Rotate((4 - (value & 3)) % 4);
            } else {
                // Axis 0 is the vertical axis (left and right swap); axis 1 the horizontal one,
                // the same as a left-right mirror followed by a half turn.
                transform.MirrorLeftRight();
                if (value & 1) transform.Rotate(2);
            }
            any = true;
        }
    }
    return any ? transform.AsOrientation() : TTiffOrientation::toUndefined;
}

} // namespace

THEIFMeta ReadHEIFMeta(TStream& file) {
    TBoxCursor top = TBoxCursor::OfFile(file);
    const auto first = top.Next();
    if (!first || !first->Is("ftyp")) Fail("keine HEIF-Datei");
    const auto metaBox = top.Find("meta");
    if (!metaBox) Fail("keine meta-Box");
    THEIFMeta meta;
    meta.Meta = *metaBox;
    if (metaBox->Payload.Length < int64_t(FullBoxFields)) Fail("meta-Box zu kurz");
    // Copying first puts the size limit ahead of any parsing. The piece is local, but the boxes
    // kept in meta hold file offsets and stay usable after it is gone.
    TFilePiece piece(file, metaBox->Payload, MaxHEIFMetaSize);
    // The meta box's children are read from the piece, which reports file offsets.
    const TBoxCursor metaLevel(piece, metaBox->Payload, TOverrun::orFail);
    // metaLevel is not walked itself; it exists so that Children can step over version and flags
    // and read from the piece instead of the file.
    TBoxCursor children = metaLevel.Children(*metaBox, FullBoxFields);
    while (const auto box = children.Next()) {
        if (box->Is("pitm")) {
            TBoxBytes b(piece, box->Payload);
            const uint32_t version = b.Read(1);
            b.Skip(3);
            meta.PrimaryItem = b.Read(version == 0 ? 2 : 4);
        } else if (box->Is("iinf")) {
            ReadItemInfos(meta, piece, children, *box);
        } else if (box->Is("iloc")) {
            meta.ItemLocationBox = *box;
            ReadItemLocations(meta, piece, *box);
        } else if (box->Is("iprp")) {
            ReadItemProperties(meta, piece, children, *box);
        } else if (box->Is("idat") && meta.ItemDataBox.Whole.Length == 0) {
            meta.ItemDataBox = *box;
        }
    }
    return meta;
}

// Turns an item's extents into file ranges in their stored order. The first location with the
// item's id decides; an item without one gives an empty list, and a place outside the file or the
// idat raises.
std::vector<TFileRange> HEIFItemRanges(TStream& file, const THEIFMeta& meta, uint32_t item) {
    for (const THEIFItemLocation& location : meta.Locations) {
        if (location.Item != item) continue;
        std::vector<TFileRange> ranges;
        for (const TFileRange& extent : location.Extents) {
            const auto start =
                Quillet::CheckedAdd<int64_t>(int64_t(location.BaseOffset), extent.Offset);
            if (!start) Fail("Lage außerhalb der Datei");
            // Offsets count from the start of the file or of the idat's data.
            TFileRange within;
            if (location.ConstructionMethod == 0) {
                within = {0, file.Size()};
            } else if (location.ConstructionMethod == 1) {
                if (meta.ItemDataBox.Whole.Length == 0) Fail("idat fehlt");
                within = meta.ItemDataBox.Payload;
            } else {
                Fail("nicht unterstützte Lage");
            }
            // A length of 0 takes what is left behind the start: in an idat payload of 500 bytes,
            // a start of 120 gives 380.
            const int64_t length = extent.Length == 0 ? within.Length - *start : extent.Length;
            if (!Quillet::RangeInside(*start, length, within.Length))
                Fail("Lage außerhalb der Datei");
            ranges.push_back({within.Offset + *start, length});
        }
        return ranges;
    }
    return {};
}

namespace {

std::vector<uint8_t> ItemBytes(TStream& file, const std::vector<TFileRange>& ranges) {
    std::vector<uint8_t> bytes;
    for (const TFileRange& range : ranges) {
        // Comparing with the room left avoids adding to a possibly huge length. The total stays
        // within MaxContainerExifSize, so the difference does not go negative.
        if (range.Length > MaxContainerExifSize - int64_t(bytes.size())) Fail("Metadaten zu groß");
        const auto part = CopyRange(file, range, MaxContainerExifSize);
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

} // namespace

TContainerExif ReadHEIFExif(TStream& file, TXMPRead xmp) {
    const THEIFMeta meta = ReadHEIFMeta(file);
    TContainerExif result;
    result.Transform = PrimaryTransform(file, meta);
    if (xmp == TXMPRead::Read && !meta.XMPItems.empty()) {
        // A packet too large to be the picture's own is left out, not the file.
        const auto ranges = HEIFItemRanges(file, meta, meta.XMPItems.front());
        int64_t size = 0;
        for (const TFileRange& range : ranges)
            size += std::min(range.Length, MaxContainerExifSize + 1);
        if (size <= MaxContainerExifSize) result.XMP = ItemBytes(file, ranges);
    }
    for (uint32_t item : meta.ExifItems) {
        const auto ranges = HEIFItemRanges(file, meta, item);
        const std::vector<uint8_t> bytes = ItemBytes(file, ranges);
        // An item whose bytes hold no recognisable TIFF header gives an empty block, and the next
        // Exif item is tried. BlockSource is set for the accepted one alone and covers the item as
        // stored, before normalising.
        result.Block = NormalizedExifBlock(bytes.data(), bytes.size());
        if (!result.Block.empty()) {
            result.BlockSource = ranges;
            break;
        }
    }
    return result;
}

} // namespace Vexa::Exif
