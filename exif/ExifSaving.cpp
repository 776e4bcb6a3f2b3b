// Writing a new EXIF block, and a JPEG file with the new block in place of the old one.

#include "Exif.h"

#include "platform/FileOps.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace Vexa::Exif {

namespace {

constexpr int64_t TiffHeaderSize = 8;
// The JPEG quality a thumbnail is saved with at most after it was scaled down.
constexpr int StandardThumbnailQuality = 90;

using SK = TExifSectionKind;
constexpr SK AllKinds[] = {SK::skMain, SK::skExif,      SK::skInterop,
                           SK::skGPS,  SK::skThumbnail, SK::skMakerNote};

size_t Index(SK kind) {
    return static_cast<size_t>(kind) - 1;
}

// TIFF wants every offset on a word boundary: out-of-line data of odd size is followed by
// one zero byte, as readers such as exiftool expect.
int64_t WordAligned(int64_t size) {
    return size + (size & 1);
}

uint16_t PointerTagOf(SK kind) {
    switch (kind) {
    case SK::skExif:
        return TagIDs::ExifIFDPointer;
    case SK::skInterop:
        return TagIDs::InteropIFDPointer;
    case SK::skGPS:
        return TagIDs::GPSIFDPointer;
    default:
        return TagIDs::JPEGInterchangeFormat;
    }
}

struct TSectionLayout {
    int64_t Offset = 0;
    int64_t DirectorySize = 0;
    int64_t DataSize = 0;
    int64_t End() const { return Offset + DirectorySize + DataSize; }
};

// Where the blocks of the six sections go; relative to the TIFF header.
class TBlockLayout {
public:
    explicit TBlockLayout(TCustomExifData& data) : FData(data) {}

    void Prepare(SK kind, std::initializer_list<SK> subKinds) {
        TExifSection& section = FData.Sections(kind);
        for (SK sub : subKinds) {
            const uint16_t pointer = PointerTagOf(sub);
            if (Of(sub).DirectorySize > 0 || sub == kind) {
                const uint32_t zero = 0;
                section.AddOrUpdate(pointer, TTiffDataType::tdLong, 1, &zero);
            } else {
                section.Remove(pointer);
            }
        }
        if (kind != SK::skMain && section.Count() == 0) return;
        TSectionLayout& layout = Of(kind);
        layout.DataSize = 0;
        for (TExifTag* tag : section)
            if (tag->DataSize() > 4) layout.DataSize += WordAligned(tag->DataSize());
        layout.DirectorySize = 12 * int64_t(section.Count()) + 6;
    }

    TSectionLayout& Of(SK kind) { return FLayouts[Index(kind)]; }

private:
    TCustomExifData& FData;
    TSectionLayout FLayouts[6];
};

void CopyRange(TStream& source, TStream& destination, int64_t count) {
    if (count > 0) destination.CopyFrom(source, count);
}

} // namespace

void TExifData::SaveToStream(TStream& stream) {
    if (RemovePaddingTagsOnSave) RemovePaddingTags();
    const int64_t blockStart = stream.Position();
    const int64_t tiffStart = blockStart + static_cast<int64_t>(ExifHeaderSignature.size());
    TBlockLayout layout(*this);
    layout.Prepare(SK::skInterop, {});
    layout.Prepare(SK::skGPS, {});

    // A maker note keeps its place: its inner offsets may count from the TIFF header.
    TExifSection& exif = Sections(SK::skExif);
    TExifTag* makerNote = exif.Find(TagIDs::MakerNote);
    int64_t makerNoteOffset = 0;
    if (makerNote && makerNote->LoadedDataOffset() != 0 && makerNote->DataSize() > 4) {
        makerNoteOffset = makerNote->LoadedDataOffset();
        TExifTag* schema = exif.Find(TagIDs::OffsetSchema);
        bool schemaUsed = false;
        if (schema && schema->DataType() == TTiffDataType::tdSLong && schema->ElementCount() == 1) {
            int32_t moved;
            std::memcpy(&moved, schema->Data(), 4);
            if (makerNoteOffset - moved > 6) {
                makerNoteOffset -= moved;
                schemaUsed = true;
            }
        }
        // Below the end of the TIFF header it would overwrite the header, and beyond what
        // one segment carries (a hostile OffsetSchema) the block could never be written:
        // such a maker note is written like the data of any other tag.
        if (makerNoteOffset < TiffHeaderSize ||
            makerNoteOffset + makerNote->DataSize() >
                MaxJPEGSegmentPayload - int64_t(ExifHeaderSignature.size())) {
            makerNoteOffset = 0;
        } else if (schemaUsed) {
            const int32_t zero = 0;
            UpdateQuietly(*schema, &zero);
        }
    }
    const bool keepMakerNote = makerNoteOffset != 0;
    const int64_t makerNoteEnd =
        keepMakerNote ? WordAligned(makerNoteOffset + makerNote->DataSize()) : 0;

    layout.Prepare(SK::skExif, {SK::skInterop});
    if (keepMakerNote) layout.Of(SK::skExif).DataSize -= WordAligned(makerNote->DataSize());

    std::optional<TMemoryStream> thumbnail;
    if (HasThumbnailPicture()) {
        thumbnail.emplace();
        FThumbnail->SaveToStream(*thumbnail);
        thumbnail->SetPosition(0);
        thumbnail->SetSize(GetJPEGDataSize(*thumbnail));
        if (thumbnail->Size() > MaxThumbnailSize) {
            thumbnail->Clear();
            FThumbnail->CompressionQuality =
                std::min(FThumbnail->CompressionQuality, StandardThumbnailQuality);
            StandardizeThumbnail();
            if (FThumbnail->Data().size() > size_t(MaxThumbnailSize))
                FThumbnail->Assign(
                    FThumbnail->Decode()); // already small: encode at the lower quality
            FThumbnail->SaveToStream(*thumbnail);
            if (thumbnail->Size() > MaxThumbnailSize)
                throw EVexaExifException(Consts::SThumbnailTooLarge);
        }
        TExifSection& section = Sections(SK::skThumbnail);
        section.SetWordValue(TagIDs::Compression, 0, 6);
        section.SetLongWordValue(TagIDs::JPEGInterchangeFormatLength, 0,
                                 static_cast<uint32_t>(thumbnail->Size()));
        layout.Prepare(SK::skThumbnail, {SK::skThumbnail});
        layout.Of(SK::skThumbnail).DataSize += thumbnail->Size();
    }
    layout.Prepare(SK::skMain, {SK::skExif, SK::skGPS});

    int64_t previousEnd = TiffHeaderSize;
    for (SK kind : AllKinds) {
        TSectionLayout& section = layout.Of(kind);
        section.Offset = previousEnd;
        if (keepMakerNote && section.End() > makerNoteOffset && section.Offset < makerNoteEnd)
            section.Offset = makerNoteEnd;
        previousEnd = section.End();
    }
    auto setPointer = [&](SK in, uint16_t id, int64_t value) {
        if (Sections(in).Find(id))
            Sections(in).SetLongWordValue(id, 0, static_cast<uint32_t>(value));
    };
    setPointer(SK::skMain, TagIDs::ExifIFDPointer, layout.Of(SK::skExif).Offset);
    setPointer(SK::skExif, TagIDs::InteropIFDPointer, layout.Of(SK::skInterop).Offset);
    setPointer(SK::skMain, TagIDs::GPSIFDPointer, layout.Of(SK::skGPS).Offset);
    if (thumbnail)
        setPointer(SK::skThumbnail, TagIDs::JPEGInterchangeFormat,
                   layout.Of(SK::skThumbnail).End() - thumbnail->Size());

    const TByteOrder order = ByteOrder();
    stream.WriteBuffer(ExifHeaderSignature.data(),
                       static_cast<int64_t>(ExifHeaderSignature.size()));
    stream.WriteBuffer(order == TByteOrder::boBigEndian ? "MM" : "II", 2);
    WriteWord(stream, 42, order);
    WriteLongWord(stream, static_cast<uint32_t>(layout.Of(SK::skMain).Offset), order);

    int64_t blockEnd = tiffStart + TiffHeaderSize;
    for (SK kind : AllKinds) {
        const TSectionLayout& place = layout.Of(kind);
        if (place.DirectorySize == 0) continue;
        TExifSection& section = Sections(kind);
        stream.SetPosition(tiffStart + place.Offset);
        WriteWord(stream, static_cast<uint16_t>(section.Count()), order);
        int64_t dataPosition = place.Offset + place.DirectorySize;
        for (TExifTag* tag : section) {
            if (keepMakerNote && tag == makerNote) {
                WriteTagEntry(*tag, stream, order, makerNoteOffset);
                continue;
            }
            WriteTagEntry(*tag, stream, order, dataPosition);
            if (tag->DataSize() > 4) dataPosition += WordAligned(tag->DataSize());
        }
        const bool chainsThumbnail =
            kind == SK::skMain && layout.Of(SK::skThumbnail).DirectorySize > 0;
        WriteLongWord(
            stream, chainsThumbnail ? static_cast<uint32_t>(layout.Of(SK::skThumbnail).Offset) : 0,
            order);
        for (TExifTag* tag : section) {
            if (keepMakerNote && tag == makerNote) continue;
            WriteTagData(*tag, stream, order);
            if (tag->DataSize() > 4 && tag->DataSize() % 2 != 0) WriteByte(stream, 0);
        }
        if (kind == SK::skThumbnail && thumbnail) stream.CopyFrom(*thumbnail, 0);
        blockEnd = std::max(blockEnd, stream.Position());
    }
    if (keepMakerNote) {
        stream.SetPosition(tiffStart + makerNoteOffset);
        WriteTagData(*makerNote, stream, order);
        blockEnd = std::max(blockEnd, stream.Position());
    }
    stream.SetPosition(blockEnd);
}

int64_t TExifData::SaveJPEGHead(TStream& source, TStream& destination) {
    if (!HasJPEGHeader(source)) throw EInvalidJPEGHeader();
    const int64_t sourceStart = source.Position();

    TExifSection& exif = Sections(SK::skExif);
    if (exif.Find(TagIDs::PixelXDimension) || exif.Find(TagIDs::PixelYDimension)) {
        const TJPEGMarkers frames = MakeJPEGMarkers({0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7});
        for (const auto& segment : JPEGHeader(source, frames)) {
            TMemoryStream& payload = segment->Data();
            if (payload.Size() < 6) continue;
            const uint8_t* p = payload.Memory();
            SetPixelXDimension({uint32_t(p[3] << 8 | p[4]), false});
            SetPixelYDimension({uint32_t(p[1] << 8 | p[2]), false});
            break;
        }
        source.SetPosition(sourceStart);
    }

    // Everything new is built before the first byte is written, so that a block too large
    // for one segment fails with nothing written.
    TMemoryStream exifBlock;
    if (!Empty()) {
        SaveToStream(exifBlock);
        if (exifBlock.Size() > MaxJPEGSegmentPayload) throw EJPEGSegmentTooLarge(exifBlock.Size());
    }
    // XMP: a segment kept as it was, or the packet written anew when it holds anything.
    TMemoryStream xmpPayload;
    const std::vector<uint8_t>& keptXMP = XMPSegmentToKeep();
    if (!keptXMP.empty()) {
        xmpPayload.WriteBuffer(keptXMP.data(), static_cast<int64_t>(keptXMP.size()));
    } else if (!XMPPacket().IsEmpty()) {
        XMPPacket().SetHasSignature(true);
        XMPPacket().SaveToStream(xmpPayload);
    }
    if (xmpPayload.Size() > MaxJPEGSegmentPayload) throw EJPEGSegmentTooLarge(xmpPayload.Size());

    // The walk reports every header segment, so that the fill bytes before a segment that
    // is taken out go with it: left behind, they would run into whatever follows.
    struct TSkipped {
        int64_t Start;
        int64_t End;
    };
    std::vector<TSkipped> skipped;
    std::vector<std::shared_ptr<IFoundJPEGSegment>> app0;
    bool exifFound = false, xmpFound = false;
    int64_t previousEnd = sourceStart + 2;
    TJPEGMarkers header;
    header.set();
    header.reset(JPEGMarker::EOI);
    for (const auto& segment : JPEGHeader(source, header)) {
        const uint8_t marker = segment->MarkerNum();
        bool skip = marker == JPEGMarker::APP0;
        if (skip) {
            app0.push_back(segment);
        } else if (marker == JPEGMarker::APP1) {
            TMemoryStream& payload = segment->Data();
            payload.SetPosition(0);
            if (!exifFound && HasExifHeader(payload, false)) {
                exifFound = skip = true;
            } else if (!xmpFound && payload.Size() >= int64_t(XMPSignature.size()) &&
                       std::memcmp(payload.Memory(), XMPSignature.data(), XMPSignature.size()) ==
                           0) {
                xmpFound = skip = true;
            }
        }
        const int64_t end = segment->Offset() + segment->TotalSize();
        if (skip) skipped.push_back({previousEnd, end});
        previousEnd = end;
        if (marker == JPEGMarker::SOS) break;
    }

    const uint8_t soi[] = {0xFF, JPEGMarker::SOI};
    destination.WriteBuffer(soi, 2);
    for (const auto& segment : app0)
        WriteJPEGSegment(destination, *segment);
    if (exifBlock.Size() > 0) WriteJPEGSegment(destination, JPEGMarker::APP1, exifBlock);
    if (xmpPayload.Size() > 0) WriteJPEGSegment(destination, JPEGMarker::APP1, xmpPayload);

    source.SetPosition(sourceStart + 2);
    for (const TSkipped& segment : skipped) {
        CopyRange(source, destination, segment.Start - source.Position());
        source.SetPosition(segment.End);
    }
    return source.Position();
}

void TExifData::SaveToJPEG(TStream& source, TStream& destination) {
    const int64_t keepFrom = SaveJPEGHead(source, destination);
    CopyRange(source, destination, source.Size() - keepFrom);
    destination.SetSize(destination.Position());
}

void TExifData::SaveToJPEG(const std::string& fileName, bool) {
    // Only the head is read and built anew; the picture data goes from the old file to the
    // new one inside the kernel. The file is replaced only when the new one is complete.
    Quillet::TFileToReplace original(fileName);
    TMemoryStream head;
    const int64_t keepFrom = SaveJPEGHead(original.Content(), head);
    Quillet::SafeReplaceFile(original, head.Memory(), static_cast<size_t>(head.Size()), keepFrom);
}

} // namespace Vexa::Exif
