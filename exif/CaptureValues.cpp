// The capture time and orientation of a picture file, read for a folder list without loading
// its EXIF data: a list of thousands of photos needs two tags of each, not every directory,
// maker note and thumbnail.

#include "Exif.h"

#include "ExifInternal.h"
#include "PictureContainers.h"

#include <algorithm>

namespace Vexa::Exif {

namespace {

using ExifInternal::PointerValue;
using K = TExifSectionKind;

// The scan seeks over most of what it passes (a colour profile, pixel data): a fetch after a
// seek reads no more than a camera file's head usually holds.
constexpr int64_t ScanFetchAfterSeek = 8 * 1024;

Quillet::TBufferedFileStream ScanStream(const std::string& fileName) {
    return Quillet::TBufferedFileStream(fileName, Quillet::TBufferedFileStream::DefaultBlockSize,
                                        ScanFetchAfterSeek);
}

// The entries of a directory with one of the IDs, in their order. A section loaded from them
// finds the same tag for each of these IDs as one loaded from the whole directory.
TTiffDirectory EntriesWithIDs(const TTiffDirectory& directory,
                              std::initializer_list<uint16_t> ids) {
    TTiffDirectory result;
    result.LoadErrors = directory.LoadErrors;
    for (const TTiffDirectoryEntry& entry : directory.Entries)
        if (std::find(ids.begin(), ids.end(), entry.ID) != ids.end())
            result.Entries.push_back(entry);
    return result;
}

bool HasEntries(const TTiffInfo& info, size_t index) {
    return index < info.Directories.size() && !info.Directories[index].Entries.empty();
}

// The values from an EXIF block ("Exif" 00 00 and the TIFF data); raises where loading the
// block into a TExifData raises.
TCaptureValues CaptureValuesOfBlock(TStream& block) {
    if (!HasExifHeader(block, true)) throw EInvalidExifData();
    const TTiffInfo info = LoadTiffInfo(block);
    TCaptureValues values;
    // Only IFD0 and IFD1 make sections; the Exif, GPS and interoperability directories hang
    // off IFD0.
    values.Empty = !HasEntries(info, 0) && !HasEntries(info, 1);
    if (info.Directories.empty()) return values;

    TExifSection main(nullptr, K::skMain);
    main.LoadFromDirectory(
        info, EntriesWithIDs(info.Directories[0], {TagIDs::Orientation, TagIDs::ExifIFDPointer}));
    uint16_t orientation;
    if (main.TryGetWordValue(TagIDs::Orientation, 0, orientation) &&
        orientation <= static_cast<uint16_t>(TTiffOrientation::toLeftBottom))
        values.Orientation = static_cast<TTiffOrientation>(orientation);

    int64_t offset;
    if (PointerValue(main, TagIDs::ExifIFDPointer, offset)) {
        TExifSection exif(nullptr, K::skExif);
        exif.LoadFromDirectory(
            info, EntriesWithIDs(LoadTiffDirectory(info, offset, 0),
                                 {TagIDs::DateTimeOriginal, TagIDs::SubsecTimeOriginal}));
        values.DateTimeOriginal =
            exif.GetDateTimeValue(TagIDs::DateTimeOriginal, TagIDs::SubsecTimeOriginal);
    }

    if (info.Directories.size() > 1) {
        TExifSection thumbnail(nullptr, K::skThumbnail);
        thumbnail.LoadFromDirectory(
            info, EntriesWithIDs(info.Directories[1], {TagIDs::JPEGInterchangeFormat}));
        if (ExifInternal::ThumbnailOffset(thumbnail, &block, info.Start, offset)) {
            // A load measures the thumbnail and fails where its head is cut short. The walk
            // to its SOS fails alike, without the search for its end behind that.
            block.SetPosition(info.Start + offset);
            for (const auto& segment : JPEGHeader(block, TJPEGMarkers()))
                (void)segment;
        }
    }
    return values;
}

// The DateTimeOriginal of a block whose IFD0 is an Exif directory (a CR3's CMT2).
TDateTime DateTimeOriginalOfExifDirectory(TStream& block) {
    if (!HasExifHeader(block, true)) throw EInvalidExifData();
    const TTiffInfo info = LoadTiffInfo(block);
    if (info.Directories.empty()) return 0;
    TExifSection exif(nullptr, K::skExif);
    exif.LoadFromDirectory(info, EntriesWithIDs(info.Directories[0], {TagIDs::DateTimeOriginal,
                                                                      TagIDs::SubsecTimeOriginal}));
    return exif.GetDateTimeValue(TagIDs::DateTimeOriginal, TagIDs::SubsecTimeOriginal);
}

TContainerExif ReadContainerExif(TStream& file, TPictureContainer container) {
    switch (container) {
    case TPictureContainer::pcPNG:
        return ReadPNGExif(file);
    case TPictureContainer::pcWebP:
        return ReadWebPExif(file);
    case TPictureContainer::pcHEIF:
        return ReadHEIFExif(file);
    case TPictureContainer::pcCR3:
        return ReadCR3Exif(file);
    case TPictureContainer::pcRAF:
        return ReadRAFExif(file);
    default:
        return {};
    }
}

// Calls use(block, found) with the file's EXIF block at its "Exif" 00 00 (nullptr when there
// is none) and what the container said beside it. For a JPEG use JPEG's own readers.
template <class TUse>
auto WithExifBlock(const std::string& fileName, TPictureContainer container, TUse use) {
    Quillet::TBufferedFileStream file = ScanStream(fileName);
    if (container == TPictureContainer::pcTIFF) {
        TExifHeaderedStream block(file);
        return use(&block, TContainerExif());
    }
    const TContainerExif found = ReadContainerExif(file, container);
    if (found.Block.empty()) return use(nullptr, found);
    TUserMemoryStream block(found.Block.data(), int64_t(found.Block.size()));
    return use(&block, found);
}

} // namespace

std::optional<TCaptureValues> TryReadCaptureValues(const std::string& fileName) {
    try {
        Quillet::TBufferedFileStream file = ScanStream(fileName);
        TCaptureValues values;
        bool exifTaken = false;
        // The whole head is walked as a load walks it, so that a file a load refuses is
        // refused here too; the payloads stay in the stream's block.
        for (const auto& segment :
             JPEGHeader(file, MakeJPEGMarkers({JPEGMarker::APP1}), TJPEGPayloads::jpLeftInStream)) {
            file.SetPosition(segment->OffsetOfData());
            // Behind the EXIF segment only the signature of an APP1 segment is needed.
            const int64_t needed = exifTaken ? std::min<int64_t>(segment->PayloadLength(), 10)
                                             : segment->PayloadLength();
            const uint8_t* payload = file.Peek(needed);
            if (!payload) return std::nullopt;
            TUserMemoryStream block(payload, needed);
            if (!HasExifHeader(block)) continue;
            // Tags spread over a further EXIF segment: the full load merges the blocks.
            if (exifTaken) return std::nullopt;
            values = CaptureValuesOfBlock(block);
            exifTaken = true;
        }
        return values;
    } catch (const Quillet::Exception&) {
        return std::nullopt;
    }
}

TCaptureValues ReadCaptureValues(const std::string& fileName, TPictureContainer container) {
    switch (container) {
    case TPictureContainer::pcNone:
        return {};
    case TPictureContainer::pcJPEG: {
        if (const auto values = TryReadCaptureValues(fileName)) return *values;
        // The quick read could not tell: the full load gives the values or the error.
        TExifData exifData;
        exifData.LoadFromJPEG(fileName);
        if (exifData.Empty()) return {};
        return {false, exifData.DateTimeOriginal(), exifData.Orientation()};
    }
    default:
        break;
    }
    return WithExifBlock(
        fileName, container, [container](TStream* block, const TContainerExif& found) {
            TCaptureValues values = block ? CaptureValuesOfBlock(*block) : TCaptureValues();
            if (!found.ExifDirectoryBlock.empty()) {
                TUserMemoryStream exif(found.ExifDirectoryBlock.data(),
                                       int64_t(found.ExifDirectoryBlock.size()));
                values.DateTimeOriginal = DateTimeOriginalOfExifDirectory(exif);
                values.Empty = false;
            }
            if (container == TPictureContainer::pcHEIF) {
                // The container's transformation shows a HEIF upright; its EXIF Orientation
                // repeats or contradicts it and is never applied on top.
                values.Orientation = found.Transform;
                if (found.Transform != TTiffOrientation::toUndefined) values.Empty = false;
            }
            return values;
        });
}

void LoadPictureExif(TExifData& data, const std::string& fileName, TPictureContainer container) {
    if (container == TPictureContainer::pcJPEG) return data.LoadFromJPEG(fileName);
    data.Clear();
    if (container == TPictureContainer::pcNone) return;
    WithExifBlock(fileName, container, [&data](TStream* block, const TContainerExif&) {
        if (block) data.LoadFromStream(*block);
    });
}

} // namespace Vexa::Exif
