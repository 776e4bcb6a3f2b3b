// Writing a new EXIF block, and a JPEG file with the new block in place of the old one.

#include "Exif.h"

#include "ExifInternal.h"

#include "platform/FileOps.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace Vexa::Exif {

namespace {

// The JPEG quality a thumbnail is saved with at most after it was scaled down.
constexpr int StandardThumbnailQuality = 90;
// The largest TIFF block that one segment carries behind "Exif" 00 00.
constexpr int64_t MaxTiffBlockSize = MaxJPEGSegmentPayload - int64_t(ExifHeaderSignature.size());
// What the Exif standard asks of every IFD0 and Exif directory that a writer creates for
// a JPEG picture, with the standard's defaults: 72 dots per inch, chroma samples centred,
// Exif 2.32, Flashpix 1.0, the Y, Cb, Cr order, and no colour space claimed.
constexpr uint32_t DefaultResolution[2] = {72, 1};
constexpr uint16_t ResolutionInInches = 2;
constexpr uint16_t CentredChroma = 1;
constexpr uint8_t NewExifVersion[4] = {'0', '2', '3', '2'};
constexpr uint8_t NewFlashPixVersion[4] = {'0', '1', '0', '0'};
constexpr uint8_t YCbCrComponents[4] = {1, 2, 3, 0};
constexpr uint16_t UncalibratedColorSpace = 0xFFFF;

void AddIfMissing(TExifSection& section, uint16_t id, TTiffDataType type, int32_t count,
                  const void* value) {
    if (!section.Find(id)) section.AddOrUpdate(id, type, count, value);
}

using SK = TExifSectionKind;
using TRange = std::pair<int64_t, int64_t>;
using ExifInternal::AllSectionKinds;
using ExifInternal::Index;
using ExifInternal::TiffHeaderSize;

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

bool IsSPIFFHeader(IFoundJPEGSegment& segment) {
    constexpr std::string_view signature{"SPIFF\0", 6};
    TMemoryStream& payload = segment.Data();
    return segment.MarkerNum() == 0xE8 && payload.Size() >= int64_t(signature.size()) &&
           std::memcmp(payload.Memory(), signature.data(), signature.size()) == 0;
}

void CopyRange(TStream& source, TStream& destination, int64_t count) {
    if (count > 0) destination.CopyFrom(source, count);
}

void WriteZeros(TStream& stream, int64_t count) {
    if (count > 0) stream.WriteBuffer(std::vector<uint8_t>(size_t(count)).data(), count);
}

} // namespace

// Writes one EXIF block in four steps: the maker note keeps its place, the thumbnail data
// is prepared, the sections are laid out around what keeps its place, and all is written.
// Data of the loaded block that no section covers (what a maker note may point to, such
// as a preview picture) keeps its offset too, as long as the block still fits a segment.
class TExifBlockWriter {
public:
    explicit TExifBlockWriter(TExifData& data) : FData(data) {}

    // Directories that the file did not have get the tags a reader requires of them; the
    // picture size comes from the frame (SaveToJPEG).
    void CompleteNewDirectories() {
        using TD = TTiffDataType;
        TExifSection& main = FData.Sections(SK::skMain);
        if (main.Count() > 0 && FData.LoadedBlock().Tiff.empty()) {
            AddIfMissing(main, TagIDs::Main::XResolution, TD::tdRational, 1, DefaultResolution);
            AddIfMissing(main, TagIDs::Main::YResolution, TD::tdRational, 1, DefaultResolution);
            AddIfMissing(main, TagIDs::Main::ResolutionUnit, TD::tdShort, 1, &ResolutionInInches);
            AddIfMissing(main, TagIDs::Main::YCbCrPositioning, TD::tdShort, 1, &CentredChroma);
        }
        TExifSection& exif = FData.Sections(SK::skExif);
        if (exif.Count() > 0 && !FData.LoadedBlock().HadExifDirectory) {
            AddIfMissing(exif, TagIDs::Exif::ExifVersion, TD::tdUndefined, 4, NewExifVersion);
            AddIfMissing(exif, TagIDs::Exif::ComponentsConfiguration, TD::tdUndefined, 4,
                         YCbCrComponents);
            AddIfMissing(exif, TagIDs::Exif::FlashPixVersion, TD::tdUndefined, 4,
                         NewFlashPixVersion);
            AddIfMissing(exif, TagIDs::Exif::ColorSpace, TD::tdShort, 1, &UncalibratedColorSpace);
        }
    }

    // A maker note keeps its place: its inner offsets may count from the TIFF header.
    void PlaceMakerNote() {
        TExifSection& exif = FData.Sections(SK::skExif);
        FMakerNote = exif.Find(TagIDs::MakerNote);
        if (!FMakerNote || FMakerNote->LoadedDataOffset() == 0 || FMakerNote->DataSize() <= 4)
            return;
        int64_t offset = FMakerNote->LoadedDataOffset();
        TExifTag* schema = exif.Find(TagIDs::OffsetSchema);
        bool schemaUsed = false;
        if (schema && schema->DataType() == TTiffDataType::tdSLong && schema->ElementCount() == 1) {
            int32_t moved;
            std::memcpy(&moved, schema->Data(), 4);
            if (offset - moved > 6) {
                offset -= moved;
                schemaUsed = true;
            }
        }
        // Below the end of the TIFF header it would overwrite the header, and beyond what
        // one segment carries (a hostile OffsetSchema) the block could never be written:
        // such a maker note is written like the data of any other tag.
        if (offset < TiffHeaderSize || offset + FMakerNote->DataSize() > MaxTiffBlockSize) return;
        if (schemaUsed) {
            const int32_t zero = 0;
            FData.UpdateQuietly(*schema, &zero);
        }
        FMakerNoteOffset = offset;
    }

    // The picture data behind IFD1: the thumbnail picture as JPEG (scaled down when it is
    // too large), or else the data IFD1 pointed to when it was loaded, carried along.
    void PrepareThumbnail() {
        Prepare(SK::skInterop, {});
        Prepare(SK::skGPS, {});
        Prepare(SK::skExif, {SK::skInterop});
        if (KeepsMakerNote()) Of(SK::skExif).DataSize -= WordAligned(FMakerNote->DataSize());

        TExifSection& section = FData.Sections(SK::skThumbnail);
        const auto& loaded = FData.LoadedBlock();
        if (FData.HasThumbnailPicture()) {
            const bool asLoaded = ThumbnailAsLoaded();
            FImages = {asLoaded ? loaded.ImageData[0] : ThumbnailJPEG()};
            FImageOffsetTag = TagIDs::JPEGInterchangeFormat;
            if (!asLoaded) {
                section.SetWordValue(TagIDs::Compression, 0, 6);
                section.SetLongWordValue(TagIDs::JPEGInterchangeFormatLength, 0,
                                         static_cast<uint32_t>(FImages[0].size()));
            }
            Prepare(SK::skThumbnail, {SK::skThumbnail});
        } else {
            const TExifTag* offsets = section.Find(loaded.ImageOffsetTag);
            if (offsets && size_t(offsets->ElementCount()) == loaded.ImageData.size() &&
                (offsets->DataType() == TTiffDataType::tdShort ||
                 offsets->DataType() == TTiffDataType::tdLong)) {
                FImages = loaded.ImageData;
                FImageOffsetTag = loaded.ImageOffsetTag;
            }
            Prepare(SK::skThumbnail, {});
        }
        for (const auto& image : FImages)
            Of(SK::skThumbnail).DataSize += static_cast<int64_t>(image.size());
        Prepare(SK::skMain, {SK::skExif, SK::skGPS});
    }

    // Places the sections around the maker note and the foreign data of the loaded block;
    // when that does not fit one segment, around the maker note alone.
    void Layout() {
        std::vector<TRange> fixed;
        if (KeepsMakerNote())
            fixed.push_back(
                {FMakerNoteOffset, WordAligned(FMakerNoteOffset + FMakerNote->DataSize())});
        for (const TRange& range : FData.LoadedBlock().Foreign)
            if (fixed.empty() || range.second <= fixed[0].first || range.first >= fixed[0].second)
                FForeign.push_back(range);
        std::vector<TRange> withForeign = fixed;
        withForeign.insert(withForeign.end(), FForeign.begin(), FForeign.end());
        Place(withForeign);
        if (!FForeign.empty() && FEnd > MaxTiffBlockSize) {
            FForeign.clear();
            Place(fixed);
        }
        SetPointers();
    }

    void Write(TStream& stream) {
        const TByteOrder order = FData.ByteOrder();
        const int64_t tiffStart = stream.Position() + int64_t(ExifHeaderSignature.size());
        stream.WriteBuffer(ExifHeaderSignature.data(), int64_t(ExifHeaderSignature.size()));
        stream.WriteBuffer(order == TByteOrder::boBigEndian ? "MM" : "II", 2);
        WriteWord(stream, 42, order);
        WriteLongWord(stream, static_cast<uint32_t>(Of(SK::skMain).Offset), order);
        for (SK kind : AllSectionKinds)
            if (Of(kind).DirectorySize > 0) WriteSection(stream, tiffStart, kind);
        const auto& tiff = FData.LoadedBlock().Tiff;
        for (const auto& [first, second] : FForeign) {
            stream.SetPosition(tiffStart + first);
            stream.WriteBuffer(tiff.data() + first, second - first);
        }
        if (KeepsMakerNote()) {
            stream.SetPosition(tiffStart + FMakerNoteOffset);
            WriteTagData(*FMakerNote, stream, order);
        }
        // Gaps read as zeros; the block ends at its last byte, which is also where every
        // section and kept range ends.
        stream.SetPosition(std::min(stream.Size(), tiffStart + FEnd));
        WriteZeros(stream, tiffStart + FEnd - stream.Position());
        stream.SetPosition(tiffStart + FEnd);
    }

private:
    bool KeepsMakerNote() const { return FMakerNoteOffset != 0; }
    TSectionLayout& Of(SK kind) { return FLayouts[Index(kind)]; }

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
        layout.DirectorySize = ExifInternal::TiffEntrySize * section.Count() + 6;
    }

    // Whether the thumbnail picture is still the one loaded: then a save keeps its bytes,
    // also those behind its end marker that the length tag counts, and its tags.
    bool ThumbnailAsLoaded() {
        const std::vector<uint8_t>& data = FData.Thumbnail().Data();
        const auto& loaded = FData.LoadedBlock();
        return loaded.ImageOffsetTag == TagIDs::JPEGInterchangeFormat &&
               loaded.ImageData.size() == 1 &&
               loaded.ImageData[0].size() <= size_t(MaxThumbnailSize) &&
               loaded.ImageData[0].size() >= data.size() &&
               std::equal(data.begin(), data.end(), loaded.ImageData[0].begin());
    }

    // The thumbnail picture as JPEG data, scaled down when it is too large.
    std::vector<uint8_t> ThumbnailJPEG() {
        TJPEGImage& picture = FData.Thumbnail();
        TMemoryStream stream;
        picture.SaveToStream(stream);
        stream.SetPosition(0);
        stream.SetSize(GetJPEGDataSize(stream));
        if (stream.Size() > MaxThumbnailSize) {
            stream.Clear();
            picture.CompressionQuality =
                std::min(picture.CompressionQuality, StandardThumbnailQuality);
            FData.StandardizeThumbnail();
            if (picture.Data().size() > size_t(MaxThumbnailSize))
                picture.Assign(picture.Decode()); // already small: encode at the lower quality
            picture.SaveToStream(stream);
            if (stream.Size() > MaxThumbnailSize)
                throw EVexaExifException(Consts::SThumbnailTooLarge);
        }
        return stream.Bytes();
    }

    // Each section goes to the lowest word-aligned offset behind the TIFF header where it
    // meets neither a fixed range nor a section placed before it.
    void Place(std::vector<TRange> taken) {
        FEnd = TiffHeaderSize;
        for (const TRange& range : taken)
            FEnd = std::max(FEnd, range.second);
        for (SK kind : AllSectionKinds) {
            TSectionLayout& layout = Of(kind);
            if (layout.DirectorySize == 0) continue;
            const int64_t size = layout.DirectorySize + layout.DataSize;
            int64_t offset = TiffHeaderSize;
            for (bool moved = true; moved;) {
                moved = false;
                for (const TRange& range : taken)
                    if (offset < range.second && offset + size > range.first) {
                        offset = WordAligned(range.second);
                        moved = true;
                    }
            }
            layout.Offset = offset;
            taken.push_back({offset, layout.End()});
            FEnd = std::max(FEnd, layout.End());
        }
        // Data behind the block that a maker note points to keeps its distance from the
        // TIFF header only when the block keeps at least its size.
        if (FMakerNote) FEnd = std::max(FEnd, int64_t(FData.LoadedBlock().Tiff.size()));
    }

    void SetPointers() {
        auto setPointer = [&](SK in, uint16_t id, int64_t value) {
            if (FData.Sections(in).Find(id))
                FData.Sections(in).SetLongWordValue(id, 0, static_cast<uint32_t>(value));
        };
        setPointer(SK::skMain, TagIDs::ExifIFDPointer, Of(SK::skExif).Offset);
        setPointer(SK::skExif, TagIDs::InteropIFDPointer, Of(SK::skInterop).Offset);
        setPointer(SK::skMain, TagIDs::GPSIFDPointer, Of(SK::skGPS).Offset);
        if (FImages.empty()) return;
        // The picture data follows the directory's own data.
        int64_t position = Of(SK::skThumbnail).End();
        for (const auto& image : FImages)
            position -= static_cast<int64_t>(image.size());
        TExifTag& offsets = *FData.Sections(SK::skThumbnail).Find(FImageOffsetTag);
        std::vector<uint8_t> values(size_t(offsets.DataSize()));
        const bool words = offsets.DataType() == TTiffDataType::tdShort;
        for (size_t i = 0; i < FImages.size(); ++i) {
            if (words)
                ExifInternal::StoreAt(values.data(), int(i), static_cast<uint16_t>(position));
            else
                ExifInternal::StoreAt(values.data(), int(i), static_cast<uint32_t>(position));
            position += static_cast<int64_t>(FImages[i].size());
        }
        offsets.UpdateData(values.data());
    }

    void WriteSection(TStream& stream, int64_t tiffStart, SK kind) {
        const TByteOrder order = FData.ByteOrder();
        const TSectionLayout& place = Of(kind);
        TExifSection& section = FData.Sections(kind);
        stream.SetPosition(tiffStart + place.Offset);
        WriteWord(stream, static_cast<uint16_t>(section.Count()), order);
        int64_t dataPosition = place.Offset + place.DirectorySize;
        for (TExifTag* tag : section) {
            if (KeepsMakerNote() && tag == FMakerNote) {
                WriteTagEntry(*tag, stream, order, FMakerNoteOffset);
                continue;
            }
            WriteTagEntry(*tag, stream, order, dataPosition);
            if (tag->DataSize() > 4) dataPosition += WordAligned(tag->DataSize());
        }
        const bool chainsThumbnail = kind == SK::skMain && Of(SK::skThumbnail).DirectorySize > 0;
        WriteLongWord(
            stream, chainsThumbnail ? static_cast<uint32_t>(Of(SK::skThumbnail).Offset) : 0, order);
        for (TExifTag* tag : section) {
            if (KeepsMakerNote() && tag == FMakerNote) continue;
            WriteTagData(*tag, stream, order);
            if (tag->DataSize() > 4 && tag->DataSize() % 2 != 0) WriteByte(stream, 0);
        }
        if (kind == SK::skThumbnail)
            for (const auto& image : FImages)
                stream.WriteBuffer(image.data(), static_cast<int64_t>(image.size()));
    }

    TExifData& FData;
    TSectionLayout FLayouts[6];
    TExifTag* FMakerNote = nullptr;
    int64_t FMakerNoteOffset = 0; // 0: written like other tag data
    std::vector<std::vector<uint8_t>> FImages;
    uint16_t FImageOffsetTag = 0;
    std::vector<TRange> FForeign; // the data of the loaded block that keeps its place
    int64_t FEnd = 0;             // relative to the TIFF header
};

void TExifData::SaveToStream(TStream& stream) {
    if (RemovePaddingTagsOnSave) RemovePaddingTags();
    TExifBlockWriter writer(*this);
    writer.CompleteNewDirectories();
    writer.PlaceMakerNote();
    writer.PrepareThumbnail();
    writer.Layout();
    writer.Write(stream);
}

int64_t TExifData::SaveJPEGHead(TStream& source, TStream& destination) {
    if (!HasJPEGHeader(source)) throw EInvalidJPEGHeader();
    const int64_t sourceStart = source.Position();

    // A new Exif directory is given the size too, as readers require it.
    TExifSection& exif = Sections(SK::skExif);
    const bool newExif = exif.Count() > 0 && !LoadedBlock().HadExifDirectory;
    if (newExif || exif.Find(TagIDs::PixelXDimension) || exif.Find(TagIDs::PixelYDimension)) {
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

    // Every segment keeps its place: the new EXIF and XMP segments take the places of the
    // old ones, so that offsets that count across segments (the pictures of a
    // multi-picture file) still hold and readers meet the segments in the order they
    // expect. Without an old one, a new segment goes behind SOI and the APP0 segments (or
    // a SPIFF header) that open the file. The walk reports every header segment, so that
    // the fill bytes before a segment that is taken out go with it: left behind, they
    // would run into whatever follows.
    struct TReplaced {
        int64_t Start;
        int64_t End;
        std::vector<TMemoryStream*> Payloads;
    };
    TReplaced opening{sourceStart + 2, sourceStart + 2, {}};
    std::vector<TReplaced> replaced;
    bool exifFound = false, xmpFound = false, opensFile = true;
    int64_t previousEnd = sourceStart + 2;
    TJPEGMarkers header;
    header.set();
    header.reset(JPEGMarker::EOI);
    for (const auto& segment : JPEGHeader(source, header)) {
        const uint8_t marker = segment->MarkerNum();
        const int64_t end = segment->Offset() + segment->TotalSize();
        opensFile = opensFile && (marker == JPEGMarker::APP0 || IsSPIFFHeader(*segment));
        if (opensFile) opening.Start = opening.End = end;
        TMemoryStream* payload = nullptr;
        if (marker == JPEGMarker::APP1) {
            TMemoryStream& data = segment->Data();
            data.SetPosition(0);
            if (!exifFound && HasExifHeader(data, false)) {
                exifFound = true;
                payload = &exifBlock;
            } else if (!xmpFound && data.Size() >= int64_t(XMPSignature.size()) &&
                       std::memcmp(data.Memory(), XMPSignature.data(), XMPSignature.size()) == 0) {
                xmpFound = true;
                payload = &xmpPayload;
            }
        }
        if (payload) replaced.push_back({previousEnd, end, {payload}});
        previousEnd = end;
        if (marker == JPEGMarker::SOS) break;
    }
    // The XMP segment follows the EXIF segment when it is new.
    if (!xmpFound) {
        if (exifFound)
            std::find_if(replaced.begin(), replaced.end(), [&](const TReplaced& r) {
                return r.Payloads[0] == &exifBlock;
            })->Payloads.push_back(&xmpPayload);
        else
            opening.Payloads.push_back(&xmpPayload);
    }
    if (!exifFound) opening.Payloads.insert(opening.Payloads.begin(), &exifBlock);
    replaced.insert(replaced.begin(), opening);

    const uint8_t soi[] = {0xFF, JPEGMarker::SOI};
    destination.WriteBuffer(soi, 2);
    source.SetPosition(sourceStart + 2);
    for (const TReplaced& segment : replaced) {
        CopyRange(source, destination, segment.Start - source.Position());
        source.SetPosition(segment.End);
        for (TMemoryStream* payload : segment.Payloads)
            if (payload->Size() > 0) WriteJPEGSegment(destination, JPEGMarker::APP1, *payload);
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
