// The capture time, orientation and camera of a picture file, read for a folder list without
// loading its EXIF data: a list of thousands of photos needs a few tags of each, not every
// directory, maker note and thumbnail.

#include "Exif.h"

#include "ExifInternal.h"

#include <algorithm>

namespace Vexa::Exif {

namespace {

using ExifInternal::PointerValue;
using K = TExifSectionKind;

// The scan seeks over most of what it passes (a colour profile, pixel data): a fetch after a
// seek reads no more than a camera file's head usually holds.
constexpr int64_t ScanFetchAfterSeek = 8 * 1024;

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

} // namespace

Quillet::TBufferedFileStream OpenScanStream(const std::string& fileName) {
    return Quillet::TBufferedFileStream(fileName, Quillet::TBufferedFileStream::DefaultBlockSize,
                                        ScanFetchAfterSeek);
}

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
        info, EntriesWithIDs(info.Directories[0], {TagIDs::Orientation, TagIDs::ExifIFDPointer,
                                                   TagIDs::Main::Make, TagIDs::Main::Model}));
    values.Make = main.GetStringValue(TagIDs::Main::Make);
    values.Model = main.GetStringValue(TagIDs::Main::Model);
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

TDateTime DateTimeOriginalOfExifDirectory(TStream& block) {
    if (!HasExifHeader(block, true)) throw EInvalidExifData();
    const TTiffInfo info = LoadTiffInfo(block);
    if (info.Directories.empty()) return 0;
    TExifSection exif(nullptr, K::skExif);
    exif.LoadFromDirectory(info, EntriesWithIDs(info.Directories[0], {TagIDs::DateTimeOriginal,
                                                                      TagIDs::SubsecTimeOriginal}));
    return exif.GetDateTimeValue(TagIDs::DateTimeOriginal, TagIDs::SubsecTimeOriginal);
}

std::optional<TCaptureValues> TryReadCaptureValues(const std::string& fileName) {
    try {
        Quillet::TBufferedFileStream file = OpenScanStream(fileName);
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

} // namespace Vexa::Exif
