// Where RAW files keep their EXIF block and their preview JPEGs: a CR3's boxes, a RAF's
// embedded JPEG, the directories of a TIFF-based RAW.

#include "PictureContainers.h"

#include "ContainerInternal.h"
#include "platform/Checked.h"

#include <algorithm>
#include <optional>
#include <set>

namespace Vexa::Exif {

using namespace ContainerInternal;

namespace {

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
    if (range.Length < 3 || !Quillet::RangeInside(range.Offset, range.Length, file.Size()))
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

// ---------------------------------------------------------------------------------------
// CR3: ISO boxes with Canon's own uuid boxes

// The box payload from its start offset on, where a CR3 keeps a preview JPEG.
constexpr int64_t CR3PreviewJPEGStart = 16;
constexpr std::string_view CanonUUID{
    "\x85\xc0\xb6\x87\x82\x0f\x11\xe0\x81\x11\xf4\xce\x46\x2b\x6a\x48", 16};
constexpr std::string_view CanonPreviewUUID{
    "\xea\xf4\x2b\x5e\x1c\x98\x4b\x88\xb9\xfb\xb7\xdc\x40\x6e\x4d\x16", 16};
// The preview uuid box holds eight bytes of its own before its PRVW box.
constexpr int64_t CanonPreviewUUIDSkip = 8;

// Calls use(box) for each box inside the Canon uuid box of moov: CMT1 to CMT4, THMB.
template <class TUse> void ForEachCanonBox(TStream& file, TUse use) {
    TBoxCursor top = TBoxCursor::OfFile(file);
    const auto first = top.Next();
    if (!first || !first->Is("ftyp")) Fail("keine CR3-Datei");
    const auto moov = top.Find("moov");
    if (!moov) Fail("moov fehlt");
    TBoxCursor inMoov = top.Children(*moov);
    while (const auto box = inMoov.Next()) {
        if (!box->IsUUID(CanonUUID)) continue;
        TBoxCursor canon = inMoov.Children(*box);
        while (const auto inner = canon.Next())
            use(*inner);
        return;
    }
}

std::vector<TFileRange> CR3Previews(TStream& file) {
    std::vector<TFileRange> found;
    const auto addJPEGOf = [&](const TBox& box) {
        const int64_t start = box.Payload.Offset + CR3PreviewJPEGStart;
        if (start < box.Whole.End()) found.push_back({start, box.Whole.End() - start});
    };
    TBoxCursor top = TBoxCursor::OfFile(file);
    while (const auto box = top.Next()) {
        if (!box->IsUUID(CanonPreviewUUID) || box->Payload.Length < CanonPreviewUUIDSkip) continue;
        TBoxCursor children = top.Children(*box, CanonPreviewUUIDSkip);
        while (const auto child = children.Next())
            if (child->Is("PRVW")) addJPEGOf(*child);
    }
    ForEachCanonBox(file, [&](const TBox& box) {
        if (box.Is("THMB")) addJPEGOf(box);
    });
    return found;
}

// ---------------------------------------------------------------------------------------
// RAF

// A 16-byte signature, then at offset 84 the embedded JPEG's offset and length.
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
TContainerExif EmbeddedJPEGExif(TStream& file, const TFileRange& range) {
    if (!StartsWithJPEG(file, range)) Fail("eingebettetes JPEG fehlt");
    int64_t offset = range.Offset + 2;
    const int64_t end = range.End();
    TContainerExif result;
    for (int segments = 0; segments < MaxContainerEntries && end - offset >= 4; ++segments) {
        uint8_t marker[4];
        ReadAt(file, offset, marker, 4);
        if (marker[0] != 0xFF || marker[1] == 0xDA || marker[1] == 0xD9) break;
        const int64_t length = BigEndian16(marker + 2);
        if (length < 2 || length > end - offset - 2) Fail("JPEG-Segment zu lang");
        if (marker[1] == 0xE1) {
            const TFileRange payload{offset + 4, length - 2};
            const auto bytes = CopyRange(file, payload, MaxContainerExifSize);
            if (StartsWith(bytes.data(), bytes.size(), ExifSignature)) {
                result.Block = NormalizedExifBlock(bytes.data(), bytes.size());
                if (!result.Block.empty()) result.BlockSource = {payload};
                return result;
            }
        }
        offset += 2 + length;
    }
    return result;
}

} // namespace

TContainerExif ReadCR3Exif(TStream& file) {
    TContainerExif result;
    ForEachCanonBox(file, [&](const TBox& box) {
        if (!box.Is("CMT1") && !box.Is("CMT2")) return;
        const auto bytes = CopyRange(file, box.Payload, MaxContainerExifSize);
        auto block = NormalizedExifBlock(bytes.data(), bytes.size());
        if (box.Is("CMT2")) {
            result.ExifDirectoryBlock = std::move(block);
            return;
        }
        result.Block = std::move(block);
        result.BlockSource.clear();
        if (!result.Block.empty()) result.BlockSource = {box.Payload};
    });
    return result;
}

TContainerExif ReadRAFExif(TStream& file) {
    return EmbeddedJPEGExif(file, RAFJPEG(file));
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

} // namespace Vexa::Exif
