// Writing a new EXIF block: every directory, tag value and thumbnail picture is given its
// place, in the loaded block where that keeps a maker note's data valid, else anew.

#include "Exif.h"

#include "ExifInternal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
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

} // namespace

// Writes one EXIF block in four steps: the maker note's place is found, the thumbnail data
// is prepared, every directory, tag value and picture is given its place, and all is
// written. A loaded block with a maker note or data no directory accounts for keeps its
// bytes where they were: a maker note's inner offsets may point anywhere into it, relative
// to the TIFF header. Then only what changed moves, as little as it can (PlaceInLoadedBlock);
// otherwise the sections are laid out anew, one behind the other.
class TExifBlockWriter {
public:
    explicit TExifBlockWriter(TExifData& data) : FData(data), FLoaded(data.LoadedBlock()) {}

    // Directories that the file did not have get the tags a reader requires of them; the
    // picture size comes from the frame (SaveToJPEG).
    void CompleteNewDirectories() {
        using TD = TTiffDataType;
        TExifSection& main = FData.Sections(SK::skMain);
        if (main.Count() > 0 && FLoaded.Tiff.empty()) {
            AddIfMissing(main, TagIDs::Main::XResolution, TD::tdRational, 1, DefaultResolution);
            AddIfMissing(main, TagIDs::Main::YResolution, TD::tdRational, 1, DefaultResolution);
            AddIfMissing(main, TagIDs::Main::ResolutionUnit, TD::tdShort, 1, &ResolutionInInches);
            AddIfMissing(main, TagIDs::Main::YCbCrPositioning, TD::tdShort, 1, &CentredChroma);
        }
        TExifSection& exif = FData.Sections(SK::skExif);
        if (exif.Count() > 0 && !FLoaded.HadExifDirectory) {
            AddIfMissing(exif, TagIDs::Exif::ExifVersion, TD::tdUndefined, 4, NewExifVersion);
            AddIfMissing(exif, TagIDs::Exif::ComponentsConfiguration, TD::tdUndefined, 4,
                         YCbCrComponents);
            AddIfMissing(exif, TagIDs::Exif::FlashPixVersion, TD::tdUndefined, 4,
                         NewFlashPixVersion);
            AddIfMissing(exif, TagIDs::Exif::ColorSpace, TD::tdShort, 1, &UncalibratedColorSpace);
        }
    }

    // Where a new layout puts the maker note: where it was, or where it was before an
    // earlier tool moved it and recorded the distance in OffsetSchema.
    void PlaceMakerNote() {
        TExifSection& exif = FData.Sections(SK::skExif);
        FMakerNote = exif.Find(TagIDs::MakerNote);
        if (!FMakerNote || FMakerNote->LoadedDataOffset() == 0 || FMakerNote->DataSize() <= 4)
            return;
        int64_t offset = FMakerNote->LoadedDataOffset();
        TExifTag* schema = exif.Find(TagIDs::OffsetSchema);
        if (schema && schema->DataType() == TTiffDataType::tdSLong && schema->ElementCount() == 1) {
            int32_t moved;
            std::memcpy(&moved, schema->Data(), 4);
            if (offset - moved > 6) {
                offset -= moved;
                FSchema = schema;
            }
        }
        // Below the end of the TIFF header it would overwrite the header, and beyond what
        // one segment carries (a hostile OffsetSchema) the block could never be written:
        // such a maker note is written like the data of any other tag.
        if (offset < TiffHeaderSize || offset + FMakerNote->DataSize() > MaxTiffBlockSize) {
            FSchema = nullptr;
            return;
        }
        FMakerNoteHome = offset;
    }

    // The picture data behind IFD1: the thumbnail picture as JPEG (scaled down when it is
    // too large), or else the data IFD1 pointed to when it was loaded, carried along.
    void PrepareThumbnail() {
        Prepare(SK::skInterop, {});
        Prepare(SK::skGPS, {});
        Prepare(SK::skExif, {SK::skInterop});

        TExifSection& section = FData.Sections(SK::skThumbnail);
        // A copy of a directory that the save may change would show readers the old
        // values: IFD1 points to the copy no longer (it held nothing the original lacks).
        for (const uint16_t id : FLoaded.CopyPointers)
            section.Remove(id);
        if (FData.HasThumbnailPicture()) {
            FImagesAsLoaded = ThumbnailAsLoaded();
            FImages = {FImagesAsLoaded ? FLoaded.ImageData[0] : ThumbnailJPEG()};
            FImageOffsetTag = TagIDs::JPEGInterchangeFormat;
            if (!FImagesAsLoaded) {
                section.SetWordValue(TagIDs::Compression, 0, 6);
                section.SetLongWordValue(TagIDs::JPEGInterchangeFormatLength, 0,
                                         static_cast<uint32_t>(FImages[0].size()));
            }
            Prepare(SK::skThumbnail, {SK::skThumbnail});
        } else {
            const TExifTag* offsets = section.Find(FLoaded.ImageOffsetTag);
            if (offsets && size_t(offsets->ElementCount()) == FLoaded.ImageData.size() &&
                (offsets->DataType() == TTiffDataType::tdShort ||
                 offsets->DataType() == TTiffDataType::tdLong)) {
                FImages = FLoaded.ImageData;
                FImageOffsetTag = FLoaded.ImageOffsetTag;
                FImagesAsLoaded = true;
            }
            Prepare(SK::skThumbnail, {});
        }
        Prepare(SK::skMain, {SK::skExif, SK::skGPS});
    }

    // Keeps the loaded block's bytes in place when it has a maker note or foreign data and
    // the result fits one segment; lays the sections out anew around the maker note else.
    void Layout() {
        FKeepsLoadedBlock = !FLoaded.Tiff.empty() && (FMakerNote || !FLoaded.Foreign.empty()) &&
                            PlaceInLoadedBlock();
        if (!FKeepsLoadedBlock) PlaceAnew();
        SetPointers();
    }

    void Write(TStream& stream) {
        const TByteOrder order = FData.ByteOrder();
        TMemoryStream block;
        if (FKeepsLoadedBlock) block.WriteBuffer(FLoaded.Tiff.data(), int64_t(FLoaded.Tiff.size()));
        block.SetSize(FEnd); // new space reads as zeros
        for (const auto& [first, second] : FCleared) {
            block.SetPosition(first);
            block.WriteBuffer(std::vector<uint8_t>(size_t(second - first)).data(), second - first);
        }
        block.SetPosition(0);
        block.WriteBuffer(order == TByteOrder::boBigEndian ? "MM" : "II", 2);
        WriteWord(block, 42, order);
        WriteLongWord(block, static_cast<uint32_t>(FDirectories[Index(SK::skMain)]), order);
        for (SK kind : AllSectionKinds)
            if (FDirectorySizes[Index(kind)] > 0) WriteSection(block, kind);
        for (size_t i = 0; i < FImages.size(); ++i) {
            block.SetPosition(FImageOffsets[i]);
            block.WriteBuffer(FImages[i].data(), static_cast<int64_t>(FImages[i].size()));
        }
        stream.WriteBuffer(ExifHeaderSignature.data(), int64_t(ExifHeaderSignature.size()));
        stream.WriteBuffer(block.Memory(), block.Size());
    }

private:
    using TPlace = TCustomExifData::TLoadedBlock::TPlace;

    int64_t& DirectorySize(SK kind) { return FDirectorySizes[Index(kind)]; }

    void Prepare(SK kind, std::initializer_list<SK> subKinds) {
        TExifSection& section = FData.Sections(kind);
        for (SK sub : subKinds) {
            const uint16_t pointer = PointerTagOf(sub);
            if (DirectorySize(sub) > 0 || sub == kind) {
                const uint32_t zero = 0;
                section.AddOrUpdate(pointer, TTiffDataType::tdLong, 1, &zero);
            } else {
                section.Remove(pointer);
            }
        }
        if (kind != SK::skMain && section.Count() == 0) return;
        DirectorySize(kind) = ExifInternal::TiffEntrySize * section.Count() + 6;
    }

    // Whether the thumbnail picture is still the one loaded: then a save keeps its bytes,
    // also those behind its end marker that the length tag counts, and its tags.
    bool ThumbnailAsLoaded() {
        const std::vector<uint8_t>& data = FData.Thumbnail().Data();
        return FLoaded.ImageOffsetTag == TagIDs::JPEGInterchangeFormat &&
               FLoaded.ImageData.size() == 1 &&
               FLoaded.ImageData[0].size() <= size_t(MaxThumbnailSize) &&
               FLoaded.ImageData[0].size() >= data.size() &&
               std::equal(data.begin(), data.end(), FLoaded.ImageData[0].begin());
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
                throw EVexaExifException(Quillet::TErrorCode::erThumbnailTooLarge,
                                         Consts::SThumbnailTooLarge);
        }
        return stream.Bytes();
    }

    // The tags whose data lies outside their directory entry, the maker note included.
    template <typename F> void ForEachDataTag(SK kind, F&& visit) {
        for (TExifTag* tag : FData.Sections(kind))
            if (tag->DataSize() > 4) visit(tag);
    }

    std::vector<uint8_t> FileBytes(const TExifTag& tag) {
        TMemoryStream stream;
        WriteTagData(tag, stream, FData.ByteOrder());
        return stream.Bytes();
    }

    // ---- The layout that keeps the loaded block ----

    // Gives everything a place in the loaded block or behind it; false when the maker note
    // cannot stay or the block would outgrow its segment.
    bool PlaceInLoadedBlock() {
        const auto oldSize = static_cast<int64_t>(FLoaded.Tiff.size());
        // What changed and may not stay in its old place is placed once all else is: in the
        // block's padding, else in its old place when it fits there (a block that grows
        // moves what follows it in the file, such as a preview picture behind the picture
        // data that a maker note points to), else behind the block.
        struct TPending {
            int64_t* Offset;
            int64_t Size;
            TRange Fallback; // its old place when it fits there, else empty
        };
        std::vector<TPending> pending;
        FImageOffsets.assign(FImages.size(), 0);
        FEnd = oldSize;
        FValuesReusableFrom = 0;
        if (FMakerNote && FMakerNote->DataSize() > 4)
            FValuesReusableFrom = FMakerNote->LoadedDataOffset() + FMakerNote->DataSize();
        for (size_t i = 0; i < FLoaded.ImageOffsets.size(); ++i)
            FValuesReusableFrom = std::max(FValuesReusableFrom, FLoaded.ImageRange(i).second);
        auto place = [&](const TRange* old, int64_t size, int64_t& offset,
                         const std::vector<uint8_t>* bytes) {
            if (old && FitsOldPlace(*old, size, bytes, false)) {
                TakeOldPlace(*old, size, offset);
                return;
            }
            const bool fallback = old && bytes && FitsOldPlace(*old, size, bytes, true);
            pending.push_back({&offset, size, fallback ? *old : TRange{0, 0}});
        };
        for (SK kind : AllSectionKinds) {
            if (DirectorySize(kind) == 0) continue;
            const TRange old = OldDirectoryPlace(kind);
            place(old.second > 0 ? &old : nullptr, DirectorySize(kind), FDirectories[Index(kind)],
                  nullptr);
            ForEachDataTag(kind, [&](TExifTag* tag) {
                const std::vector<uint8_t> bytes = FileBytes(*tag);
                const TRange oldData = OldDataPlace(kind, *tag);
                int64_t& offset = FDataOffsets[tag];
                place(oldData.second > 0 ? &oldData : nullptr, int64_t(bytes.size()), offset,
                      &bytes);
            });
        }
        if (FMakerNote && FMakerNote->DataSize() > 4 &&
            FDataOffsets[FMakerNote] != FMakerNote->LoadedDataOffset())
            return false;
        for (size_t i = 0; i < FImages.size(); ++i) {
            const auto size = static_cast<int64_t>(FImages[i].size());
            if (FImagesAsLoaded) {
                FImageOffsets[i] = FLoaded.ImageOffsets[i];
                FEnd = std::max(FEnd, FImageOffsets[i] + size);
                continue;
            }
            // A new thumbnail may take the place of the old one.
            const TRange old =
                FLoaded.ImageOffsets.size() == 1 ? FLoaded.ImageRange(0) : TRange{0, 0};
            place(old.second > 0 ? &old : nullptr, size, FImageOffsets[i], &FImages[i]);
        }
        std::vector<TRange> fill = FillRuns();
        std::vector<TPending> appended;
        for (const TPending& item : pending) {
            auto run = std::find_if(fill.begin(), fill.end(), [&](const TRange& r) {
                return r.first + item.Size <= r.second;
            });
            if (run != fill.end()) {
                *item.Offset = run->first;
                run->first = WordAligned(run->first + item.Size);
            } else if (item.Fallback.second > 0) {
                TakeOldPlace(item.Fallback, item.Size, *item.Offset);
            } else {
                appended.push_back(item);
            }
        }
        int64_t position = WordAligned(FEnd);
        for (const TPending& item : appended) {
            *item.Offset = position;
            FEnd = position + item.Size;
            position = WordAligned(FEnd);
        }
        // Readers such as exiftool take the bytes from IFD0 to the block's end as room for
        // the directories chained behind it: IFD1 follows an IFD0 that moved near the end.
        const int64_t thumbnailSize = DirectorySize(SK::skThumbnail);
        if (thumbnailSize > 0 && FEnd - FDirectories[Index(SK::skMain)] < thumbnailSize) {
            FDirectories[Index(SK::skThumbnail)] = position;
            FEnd = position + thumbnailSize;
        }
        return FEnd <= MaxTiffBlockSize;
    }

    // The padding of the loaded block that new data may fill: word-aligned runs of one
    // fill byte (0x00 or 0xFF) in gaps that hold nothing else.
    std::vector<TRange> FillRuns() const {
        constexpr int64_t MinimumRun = 16;
        const auto oldSize = static_cast<int64_t>(FLoaded.Tiff.size());
        std::vector<TRange> used;
        for (const TPlace& place : FLoaded.Places)
            used.push_back({place.First, place.Second});
        for (size_t i = 0; i < FLoaded.ImageOffsets.size(); ++i)
            used.push_back(FLoaded.ImageRange(i));
        // the last thing may have grown
        used.insert(used.end(), FTakenInPlace.begin(), FTakenInPlace.end());
        // Fill inside other unaccounted data may belong to it.
        for (const auto& [first, second] : FLoaded.Foreign) {
            const auto begin = FLoaded.Tiff.begin();
            const uint8_t value = FLoaded.Tiff[size_t(first)];
            if ((value != 0x00 && value != 0xFF) ||
                !std::all_of(begin + first, begin + second, [&](uint8_t b) { return b == value; }))
                used.push_back({first, second});
        }
        std::sort(used.begin(), used.end());
        // Only the gaps between the used ranges are read, each from its first word on.
        std::vector<TRange> runs;
        auto scanGap = [&](int64_t first, int64_t last) {
            for (int64_t i = WordAligned(first); i < last;) {
                const uint8_t value = FLoaded.Tiff[size_t(i)];
                int64_t end = i;
                if (value == 0x00 || value == 0xFF)
                    while (end < last && FLoaded.Tiff[size_t(end)] == value)
                        ++end;
                if (end - i >= MinimumRun) runs.push_back({i, end});
                i = WordAligned(std::max(end, i + 1));
            }
        };
        int64_t gap = TiffHeaderSize;
        for (const auto& [first, second] : used) {
            if (first > gap) scanGap(gap, std::min(first, oldSize));
            gap = std::max(gap, second);
        }
        scanGap(gap, oldSize);
        return runs;
    }

    void TakeOldPlace(const TRange& old, int64_t size, int64_t& offset) {
        // What the new form leaves of its old place held its old form only.
        if (old.first + size < old.second) FCleared.push_back({old.first + size, old.second});
        FTakenInPlace.push_back({old.first, old.first + size});
        offset = old.first;
        FEnd = std::max(FEnd, old.first + size);
    }

    // Where a directory, or a tag's data, of the loaded block lay; empty when nowhere. A
    // directory may hold several entries of one ID: a tag's data is the place its own entry
    // pointed to, never that of another entry.
    TRange OldDirectoryPlace(SK kind) const {
        for (const TPlace& place : FLoaded.Places)
            if (place.Kind == kind && place.Directory) return {place.First, place.Second};
        return {0, 0};
    }
    TRange OldDataPlace(SK kind, const TExifTag& tag) const {
        for (const TPlace& place : FLoaded.Places)
            if (place.Kind == kind && !place.Directory && place.ID == tag.ID() &&
                place.First == tag.LoadedDataOffset())
                return {place.First, place.Second};
        return {0, 0};
    }

    // Whether something of the given size may be written where old lay. Bytes that are
    // already there stay. Otherwise old must be its own, behind the TIFF header and large
    // enough, or the last thing of the old block, which may grow past its end. A changed
    // value takes its old place only behind the maker note and the thumbnail picture: what
    // the camera wrote before them may be what a maker note points to, unless anywhere.
    bool FitsOldPlace(const TRange& old, int64_t size, const std::vector<uint8_t>* bytes,
                      bool anywhere) const {
        const auto oldSize = static_cast<int64_t>(FLoaded.Tiff.size());
        if (old.first < TiffHeaderSize || old.first >= oldSize) return false;
        if (bytes && old.first + size == old.second && old.second <= oldSize &&
            std::equal(bytes->begin(), bytes->end(), FLoaded.Tiff.begin() + old.first))
            return true;
        if (bytes && !anywhere && old.first < FValuesReusableFrom) return false;
        const bool fits = size <= old.second - old.first && old.second <= oldSize;
        return (fits || IsLast(old)) && OverlapCount(old) == 1;
    }

    // How many ranges of the loaded block (directories, tag data, pictures, foreign data)
    // share bytes with range; a range counts itself.
    int OverlapCount(const TRange& range) const {
        int count = 0;
        ForEachLoadedRange([&](int64_t first, int64_t second) {
            if (first < range.second && range.first < second) ++count;
        });
        return count;
    }

    // Whether nothing of the loaded block lies behind the start of range but range itself.
    bool IsLast(const TRange& range) const {
        int64_t lastEnd = 0;
        ForEachLoadedRange([&](int64_t first, int64_t second) {
            if (first != range.first || second != range.second) lastEnd = std::max(lastEnd, second);
        });
        return lastEnd <= range.first;
    }

    // Every range of the loaded block: directories, tag data, thumbnail pictures and the
    // data no directory accounts for.
    template <typename F> void ForEachLoadedRange(F&& visit) const {
        for (const TPlace& place : FLoaded.Places)
            visit(place.First, place.Second);
        for (size_t i = 0; i < FLoaded.ImageOffsets.size(); ++i)
            std::apply(visit, FLoaded.ImageRange(i));
        for (const auto& [first, second] : FLoaded.Foreign)
            visit(first, second);
    }

    // ---- The layout anew ----

    // Each section, its directory followed by its data, goes to the lowest word-aligned
    // offset behind the TIFF header where it meets neither the maker note nor a section
    // placed before it.
    void PlaceAnew() {
        FDataOffsets.clear();
        FImageOffsets.clear();
        FCleared.clear();
        std::vector<TRange> taken;
        if (FMakerNoteHome != 0) {
            if (FSchema) {
                const int32_t zero = 0;
                FData.UpdateQuietly(*FSchema, &zero);
            }
            FDataOffsets[FMakerNote] = FMakerNoteHome;
            taken.push_back({FMakerNoteHome, WordAligned(FMakerNoteHome + FMakerNote->DataSize())});
        }
        FEnd = taken.empty() ? TiffHeaderSize : taken[0].second;
        for (SK kind : AllSectionKinds) {
            if (DirectorySize(kind) == 0) continue;
            int64_t size = DirectorySize(kind);
            ForEachDataTag(kind, [&](TExifTag* tag) {
                if (!FDataOffsets.count(tag)) size += WordAligned(tag->DataSize());
            });
            if (kind == SK::skThumbnail)
                for (const auto& image : FImages)
                    size += static_cast<int64_t>(image.size());
            int64_t offset = TiffHeaderSize;
            for (bool moved = true; moved;) {
                moved = false;
                for (const TRange& range : taken)
                    if (offset < range.second && offset + size > range.first) {
                        offset = WordAligned(range.second);
                        moved = true;
                    }
            }
            FDirectories[Index(kind)] = offset;
            int64_t position = offset + DirectorySize(kind);
            ForEachDataTag(kind, [&](TExifTag* tag) {
                if (FDataOffsets.count(tag)) return;
                FDataOffsets[tag] = position;
                position += WordAligned(tag->DataSize());
            });
            if (kind == SK::skThumbnail)
                for (const auto& image : FImages) {
                    FImageOffsets.push_back(position);
                    position += static_cast<int64_t>(image.size());
                }
            taken.push_back({offset, position});
            FEnd = std::max(FEnd, position);
        }
        // Data behind the block that a maker note points to keeps its distance from the
        // TIFF header only when the block keeps at least its size.
        if (FMakerNote) FEnd = std::max(FEnd, int64_t(FLoaded.Tiff.size()));
    }

    void SetPointers() {
        auto setPointer = [&](SK in, uint16_t id, SK to) {
            if (FData.Sections(in).Find(id))
                FData.Sections(in).SetLongWordValue(id, 0,
                                                    static_cast<uint32_t>(FDirectories[Index(to)]));
        };
        setPointer(SK::skMain, TagIDs::ExifIFDPointer, SK::skExif);
        setPointer(SK::skExif, TagIDs::InteropIFDPointer, SK::skInterop);
        setPointer(SK::skMain, TagIDs::GPSIFDPointer, SK::skGPS);
        if (FImages.empty()) return;
        TExifTag& offsets = *FData.Sections(SK::skThumbnail).Find(FImageOffsetTag);
        std::vector<uint8_t> values(size_t(offsets.DataSize()));
        const bool words = offsets.DataType() == TTiffDataType::tdShort;
        for (size_t i = 0; i < FImages.size(); ++i) {
            if (words)
                ExifInternal::StoreAt(values.data(), int(i),
                                      static_cast<uint16_t>(FImageOffsets[i]));
            else
                ExifInternal::StoreAt(values.data(), int(i),
                                      static_cast<uint32_t>(FImageOffsets[i]));
        }
        offsets.UpdateData(values.data());
    }

    void WriteSection(TStream& block, SK kind) {
        const TByteOrder order = FData.ByteOrder();
        TExifSection& section = FData.Sections(kind);
        block.SetPosition(FDirectories[Index(kind)]);
        WriteWord(block, static_cast<uint16_t>(section.Count()), order);
        for (TExifTag* tag : section)
            WriteTagEntry(*tag, block, order, tag->DataSize() > 4 ? FDataOffsets.at(tag) : 0);
        const bool chainsThumbnail = kind == SK::skMain && DirectorySize(SK::skThumbnail) > 0;
        WriteLongWord(block,
                      chainsThumbnail ? static_cast<uint32_t>(FDirectories[Index(SK::skThumbnail)])
                                      : 0,
                      order);
        ForEachDataTag(kind, [&](TExifTag* tag) {
            block.SetPosition(FDataOffsets.at(tag));
            WriteTagData(*tag, block, order);
        });
    }

    TExifData& FData;
    const TCustomExifData::TLoadedBlock& FLoaded;
    int64_t FDirectories[6] = {};    // offsets, relative to the TIFF header
    int64_t FDirectorySizes[6] = {}; // 0: no directory
    std::map<const TExifTag*, int64_t> FDataOffsets;
    TExifTag* FMakerNote = nullptr;
    int64_t FMakerNoteHome = 0;  // where a new layout puts it; 0: like other tag data
    TExifTag* FSchema = nullptr; // OffsetSchema, set to 0 when the maker note goes home
    std::vector<std::vector<uint8_t>> FImages;
    std::vector<int64_t> FImageOffsets;
    bool FImagesAsLoaded = false;
    uint16_t FImageOffsetTag = 0;
    bool FKeepsLoadedBlock = false;
    int64_t FValuesReusableFrom = 0; // in the loaded block
    std::vector<TRange> FCleared;    // old places left behind in part
    std::vector<TRange> FTakenInPlace;
    int64_t FEnd = 0; // the block's size, from the TIFF header
};

void TCustomExifData::RefuseDamagedBlock() const {
    if (const auto damage = BlockDamage()) throw EExifBlockDamaged(*damage);
}

void TExifData::SaveToStream(TStream& stream) {
    RefuseDamagedBlock();
    if (RemovePaddingTagsOnSave) RemovePaddingTags();
    // Written as they were loaded (empty, of type UNDEFINED), entries that readers skip
    // would turn into tags that readers show.
    for (const SK kind : {SK::skMain, SK::skExif, SK::skInterop, SK::skGPS, SK::skThumbnail})
        Sections(kind).RemoveUnreadableTags();
    TExifBlockWriter writer(*this);
    writer.CompleteNewDirectories();
    writer.PlaceMakerNote();
    writer.PrepareThumbnail();
    writer.Layout();
    writer.Write(stream);
}

} // namespace Vexa::Exif
