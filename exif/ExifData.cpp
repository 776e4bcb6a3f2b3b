// The EXIF data of one picture: its six sections, change notification, reading an EXIF
// block and a JPEG file, and writing a new EXIF block and a new JPEG file.

#include "Exif.h"

#include "ExifInternal.h"
#include "ExifUpdateBatch.h"
#include "platform/Checked.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vexa::Exif {

namespace {

using ExifInternal::AllSectionKinds;
using ExifInternal::Index;
using ExifInternal::PointerValue;
using ExifInternal::TiffEntrySize;
using ExifInternal::TiffHeaderSize;

bool StartsWith(TMemoryStream& stream, std::string_view prefix) {
    return stream.Size() >= static_cast<int64_t>(prefix.size()) &&
           std::memcmp(stream.Memory(), prefix.data(), prefix.size()) == 0;
}

using TRange = std::pair<int64_t, int64_t>;

// The bytes of a directory (count, entries, next offset) and of its out-of-line data.
template <typename TPlaces>
void ClaimDirectory(TExifSectionKind kind, const TTiffDirectory& directory, TPlaces& places) {
    if (directory.Entries.empty()) return;
    places.push_back({kind, true, 0, directory.Entries.front().EntryOffset - 2,
                      directory.Entries.back().EntryOffset + TiffEntrySize + 4});
    for (const TTiffDirectoryEntry& entry : directory.Entries) {
        const int32_t size = EntryDataSize(entry);
        if (size > 4 && entry.ElementCount >= 0)
            places.push_back({kind, false, entry.ID, entry.DataOffset, entry.DataOffset + size});
    }
}

// The element of a SHORT or LONG tag as an offset or size, when it lies inside the block.
bool BlockValue(const TExifSection& section, uint16_t id, int index, int64_t blockSize,
                int64_t& value) {
    uint32_t element;
    if (!section.TryGetLongWordValue(id, index, element) || element > blockSize) return false;
    value = element;
    return true;
}

// The picture data of IFD1 as ranges of the block: one JPEG stream, or the strips of an
// uncompressed picture. Empty when the tags are missing or point outside the block.
std::vector<TRange> ThumbnailImageRanges(const TExifSection& thumbnail, int64_t blockSize,
                                         uint16_t& offsetTag) {
    std::vector<TRange> ranges;
    int64_t start, length;
    if (BlockValue(thumbnail, TagIDs::JPEGInterchangeFormat, 0, blockSize, start) &&
        BlockValue(thumbnail, TagIDs::JPEGInterchangeFormatLength, 0, blockSize, length)) {
        // A length that runs past the block counts bytes of what follows the segment:
        // the block holds the picture up to its end.
        if (start >= blockSize) return {};
        offsetTag = TagIDs::JPEGInterchangeFormat;
        return {{start, std::min(start + length, blockSize)}};
    }
    const TExifTag* offsets = thumbnail.Find(TagIDs::StripOffsets);
    const TExifTag* counts = thumbnail.Find(TagIDs::StripByteCounts);
    if (!offsets || !counts || offsets->ElementCount() != counts->ElementCount()) return {};
    for (int i = 0; i < offsets->ElementCount(); ++i) {
        if (!BlockValue(thumbnail, TagIDs::StripOffsets, i, blockSize, start) ||
            !BlockValue(thumbnail, TagIDs::StripByteCounts, i, blockSize, length) ||
            start + length > blockSize)
            return {};
        ranges.push_back({start, start + length});
    }
    if (!ranges.empty()) offsetTag = TagIDs::StripOffsets;
    return ranges;
}

// The parts of [0, size) that no claimed range covers and that hold anything but zeros:
// zeros are free space, and a block saved twice must come out the same.
std::vector<TRange> Unclaimed(std::vector<TRange> claimed, const std::vector<uint8_t>& bytes) {
    const auto size = static_cast<int64_t>(bytes.size());
    std::sort(claimed.begin(), claimed.end());
    std::vector<TRange> result;
    auto keep = [&](int64_t from, int64_t to) {
        if (from < to &&
            std::any_of(bytes.begin() + from, bytes.begin() + to, [](uint8_t b) { return b != 0; }))
            result.push_back({from, to});
    };
    int64_t position = 0;
    for (const auto& [first, second] : claimed) {
        keep(position, std::clamp<int64_t>(first, position, size));
        position = std::clamp<int64_t>(second, position, size);
    }
    keep(position, size);
    return result;
}

// Whether the directory at copy holds exactly what the one at original holds: the same
// tags in the same order with the same types, counts and values, the pointer to a further
// directory aside.
// Data that ends before what the block's own offsets and counts promise means the EXIF
// block is damaged, not the file around it.
[[noreturn]] void RaiseExifUnreadable(const Quillet::EReadError& error, TStream& block) {
    if (error.Code() == Quillet::TErrorCode::erExifUnreadable) throw error;
    throw Quillet::EReadError(Quillet::TErrorCode::erExifUnreadable, block.Position());
}

bool SameDirectoryContent(const TTiffInfo& info, int64_t original, int64_t copy) {
    try {
        const TTiffDirectory a = LoadTiffDirectory(info, original, 0);
        const TTiffDirectory b = LoadTiffDirectory(info, copy, 0);
        if (a.Entries.empty() || a.Entries.size() != b.Entries.size() || !a.LoadErrors.Empty() ||
            !b.LoadErrors.Empty())
            return false;
        for (size_t i = 0; i < a.Entries.size(); ++i) {
            const TTiffDirectoryEntry &x = a.Entries[i], &y = b.Entries[i];
            if (x.ID != y.ID || x.DataType != y.DataType || x.ElementCount != y.ElementCount ||
                !IsWellFormed(x) || !IsWellFormed(y))
                return false;
            if (x.ID == TagIDs::InteropIFDPointer) continue;
            std::vector<uint8_t> p(size_t(EntryDataSize(x))), q(size_t(EntryDataSize(y)));
            ReadTagData(info, x, p.data());
            ReadTagData(info, y, q.data());
            // Text is what lies before its first NUL: cameras leave what follows undefined.
            if (x.DataType == TTiffDataType::tdAscii) {
                p.erase(std::find(p.begin(), p.end(), 0), p.end());
                q.erase(std::find(q.begin(), q.end(), 0), q.end());
            }
            if (p != q) return false;
        }
        return true;
    } catch (const Quillet::Exception&) {
        return false;
    }
}

} // namespace

bool ExifInternal::PointerValue(const TExifSection& section, uint16_t id, int64_t& offset) {
    const TExifTag* tag = section.Find(id);
    if (!tag || tag->ElementCount() != 1) return false;
    switch (tag->DataType()) {
    case TTiffDataType::tdLong:
    case TTiffDataType::tdSLong:
    case TTiffDataType::tdIFD: {
        int32_t value;
        std::memcpy(&value, tag->Data(), 4);
        offset = value;
        return true;
    }
    default:
        return false;
    }
}

bool ExifInternal::ThumbnailOffset(const TExifSection& thumbnail, TStream* stream,
                                   int64_t tiffStart, int64_t& offset) {
    int64_t value;
    if (!PointerValue(thumbnail, TagIDs::JPEGInterchangeFormat, value)) return false;
    if (stream) {
        const int64_t position = stream->Position();
        uint8_t head[20];
        const auto start = Quillet::CheckedAdd(tiffStart, value);
        bool found = false;
        if (start && *start >= 0) {
            stream->SetPosition(*start);
            found = stream->Read(head, 20) == 20 && head[0] == 0xFF && head[1] == JPEGMarker::SOI;
        }
        stream->SetPosition(position);
        if (!found) return false;
    }
    offset = value;
    return true;
}

const char* ExifSectionName(TExifSectionKind kind) {
    switch (kind) {
    case TExifSectionKind::skMain:
        return "IFD0";
    case TExifSectionKind::skExif:
        return "ExifIFD";
    case TExifSectionKind::skInterop:
        return "InteropIFD";
    case TExifSectionKind::skGPS:
        return "GPS";
    case TExifSectionKind::skThumbnail:
        return "IFD1";
    case TExifSectionKind::skMakerNote:
        return "MakerNotes";
    }
    return "";
}

namespace {
std::string DamageName(TExifBlockDamage damage) {
    return std::string(ExifSectionName(damage.Kind)) + ' ' + TiffLoadErrorName(damage.Error);
}
} // namespace

EExifBlockDamaged::EExifBlockDamaged(TExifBlockDamage damage)
    : EVexaExifException(
          Quillet::TErrorCode::erExifBlockDamaged,
          [&] {
              std::string text = Consts::SExifBlockDamaged;
              text.replace(text.find("%s"), 2, DamageName(damage));
              return text;
          }(),
          DamageName(damage)),
      Damage(damage) {}

bool HasExifHeader(TStream& stream, bool leaveAtTiffHeader) {
    uint8_t bytes[10];
    const int64_t read = stream.Read(bytes, 10);
    const bool result =
        read == 10 && std::memcmp(bytes, ExifHeaderSignature.data(), 6) == 0 &&
        ((bytes[6] == 'I' && bytes[7] == 'I') || (bytes[6] == 'M' && bytes[7] == 'M')) &&
        ((bytes[8] == 0x2A && bytes[9] == 0) || (bytes[8] == 0 && bytes[9] == 0x2A));
    stream.Seek(result && leaveAtTiffHeader ? -4 : -read, Quillet::TSeekOrigin::soCurrent);
    return result;
}

// -------------------------------------------------------------------------------------

TCustomExifData::TCustomExifData(bool extendableSections)
    : FMakerNoteType(&TUnrecognizedMakerNote::Class),
      FXMPPacket(std::make_unique<TContainedXMPPacket>()) {
    // Setters rewrite only the XMP properties a file already has.
    FXMPPacket->SetXMPWritePolicy(TXMPWritePolicy::wpExistingOnly);
    for (TExifSectionKind kind : AllSectionKinds) {
        if (extendableSections)
            FSections[Index(kind)] = std::make_unique<TExtendableExifSection>(this, kind);
        else
            FSections[Index(kind)] = std::make_unique<TExifSection>(this, kind);
    }
}

TCustomExifData::~TCustomExifData() {
    // Nothing may report a change while the parts are freed.
    FUpdateCount = 1000;
    FMakerNote.reset();
    for (auto& section : FSections)
        section.reset();
}

TExifSection& TCustomExifData::Sections(TExifSectionKind kind) {
    if (kind == TExifSectionKind::skMakerNote && FMakerNoteType != &TUnrecognizedMakerNote::Class)
        MakerNote();
    return Section(kind);
}

TExifMakerNote& TCustomExifData::MakerNote() {
    if (FMakerNote) return *FMakerNote;
    // Parsing the maker note reads what was loaded; it is no change of the data.
    const bool wasPending = FChangePending;
    {
        TExifUpdateBatch batch(*this);
        FMakerNote = FMakerNoteType->Create(*this);
        if (FMakerNoteType == &THeaderlessMakerNote::Class &&
            Section(TExifSectionKind::skMakerNote).Count() == 0) {
            FMakerNoteType = &TUnrecognizedMakerNote::Class;
            FMakerNote = FMakerNoteType->Create(*this);
        }
        FChangePending = wasPending;
    }
    return *FMakerNote;
}

void TCustomExifData::UpdateQuietly(TExifTag& tag, const void* data) {
    ++FUpdateCount;
    const bool wasPending = FChangePending;
    tag.UpdateData(data);
    FChangePending = wasPending;
    --FUpdateCount;
}

void TCustomExifData::ResetMakerNote() {
    FMakerNoteType = &TUnrecognizedMakerNote::Class;
    FMakerNote.reset();
}

void TCustomExifData::EndUpdate() {
    if (--FUpdateCount == 0 && FChangePending) {
        FChangePending = false;
        Changed(static_cast<const void*>(nullptr));
    }
}

void TCustomExifData::Changed(const void*) {
    if (FUpdateCount > 0) {
        FChangePending = true;
        return;
    }
    FModified = true;
    if (OnChange) OnChange(*this);
}

void TCustomExifData::SetModified(bool value) {
    if (value)
        Changed(static_cast<const void*>(nullptr));
    else
        FModified = false;
}

bool TCustomExifData::GetEmpty() const {
    return std::all_of(FSections.begin(), FSections.end(),
                       [](const auto& s) { return s->Count() == 0; });
}

void TCustomExifData::Clear(bool alsoXMP) {
    TExifUpdateBatch batch(*this);
    ResetMakerNote();
    for (auto& section : FSections)
        section->Clear();
    FLoadedBlock = {};
    if (alsoXMP) {
        FXMPSegment.clear();
        FXMPSegmentParsed = false;
        FXMPPacket->Clear();
        FXMPPacket->ResetChangedSinceLoad();
    }
}

TXMPPacket& TCustomExifData::XMPPacket() {
    if (FXMPSegment.empty() || FXMPSegmentParsed) return *FXMPPacket;
    FXMPSegmentParsed = true;
    TUserMemoryStream stream(FXMPSegment.data(), static_cast<int64_t>(FXMPSegment.size()));
    if (!FXMPPacket->TryLoadFromStream(stream) && FXMPPacket->OnLoadError) {
        stream.SetPosition(0);
        FXMPPacket->OnLoadError(*FXMPPacket, stream);
    }
    FXMPPacket->ResetChangedSinceLoad();
    return *FXMPPacket;
}

const std::vector<uint8_t>& TCustomExifData::XMPSegmentToKeep() const {
    // The user's packet is kept byte for byte, also when it cannot be parsed or holds
    // nothing the model knows, until something changes it.
    static const std::vector<uint8_t> none;
    return FXMPPacket->ChangedSinceLoad() ? none : FXMPSegment;
}

bool TCustomExifData::HasXMP() const {
    return !XMPSegmentToKeep().empty() || !FXMPPacket->IsEmpty();
}

void TCustomExifData::LoadExifBlock(TStream& stream) try {
    if (!HasExifHeader(stream, true)) throw EInvalidExifData();
    TExifLoadBatch batch(*this);

    const TTiffInfo info = LoadTiffInfo(stream);
    FTiffStart = info.Start;
    FByteOrder = info.ByteOrder;
    FLoadedBlock = {};
    if (info.Directories.empty()) return;

    auto noteDamage = [&](TExifSectionKind kind, std::optional<TTiffLoadError> error) {
        if (error && !FLoadedBlock.Damage) FLoadedBlock.Damage = TExifBlockDamage{kind, *error};
    };
    auto load = [&](TExifSectionKind kind, const TTiffDirectory& directory) {
        Section(kind).LoadFromDirectory(info, directory);
        ClaimDirectory(kind, directory, FLoadedBlock.Places);
        noteDamage(kind, directory.LoadErrors.FirstLosingData());
    };
    // A pointer of a type or count that cannot be followed leaves its directory unread.
    auto loadPointed = [&](const TExifSection& from, uint16_t id, TExifSectionKind kind) {
        int64_t offset;
        if (PointerValue(from, id, offset))
            load(kind, LoadTiffDirectory(info, offset, 0));
        else if (from.Find(id))
            noteDamage(kind, TTiffLoadError::leBadOffset);
    };
    TExifSection& main = Section(TExifSectionKind::skMain);
    TExifSection& exif = Section(TExifSectionKind::skExif);
    TExifSection& thumbnail = Section(TExifSectionKind::skThumbnail);
    load(TExifSectionKind::skMain, info.Directories[0]);
    loadPointed(main, TagIDs::ExifIFDPointer, TExifSectionKind::skExif);
    loadPointed(main, TagIDs::GPSIFDPointer, TExifSectionKind::skGPS);
    loadPointed(exif, TagIDs::InteropIFDPointer, TExifSectionKind::skInterop);
    if (info.Directories.size() > 1) load(TExifSectionKind::skThumbnail, info.Directories[1]);
    // Some cameras give IFD1 pointers to copies of IFD0's Exif and GPS directories. Readers
    // show the copy's values, which an edit of the originals would leave as they were.
    for (const uint16_t id : {TagIDs::ExifIFDPointer, TagIDs::GPSIFDPointer}) {
        int64_t original, copy;
        if (PointerValue(main, id, original) && PointerValue(thumbnail, id, copy) &&
            original != copy && SameDirectoryContent(info, original, copy))
            FLoadedBlock.CopyPointers.push_back(id);
    }

    // The block as it was, for what a save must keep in place or carry along.
    stream.SetPosition(info.Start);
    FLoadedBlock.Tiff.resize(size_t(std::max<int64_t>(stream.Size() - info.Start, 0)));
    stream.ReadBuffer(FLoadedBlock.Tiff.data(), int64_t(FLoadedBlock.Tiff.size()));
    FLoadedBlock.HadExifDirectory = exif.Count() > 0;
    const auto blockSize = static_cast<int64_t>(FLoadedBlock.Tiff.size());
    std::vector<TRange> claimed{{0, TiffHeaderSize}};
    for (const auto& place : FLoadedBlock.Places)
        claimed.push_back({place.First, place.Second});
    for (const auto& [first, second] :
         ThumbnailImageRanges(thumbnail, blockSize, FLoadedBlock.ImageOffsetTag)) {
        FLoadedBlock.ImageData.emplace_back(FLoadedBlock.Tiff.begin() + first,
                                            FLoadedBlock.Tiff.begin() + second);
        FLoadedBlock.ImageOffsets.push_back(first);
        claimed.push_back({first, second});
    }
    // A JPEG thumbnail without a usable length reaches as far as its own data.
    int64_t offset;
    if (FLoadedBlock.ImageOffsetTag == 0 && HasThumbnail(&stream, &offset)) {
        stream.SetPosition(info.Start + offset);
        try {
            claimed.push_back({offset, offset + GetJPEGDataSize(stream)});
        } catch (const Quillet::Exception&) {
            // Cut short: the thumbnail reader reports it.
        }
    }
    FLoadedBlock.Foreign = Unclaimed(std::move(claimed), FLoadedBlock.Tiff);

    if (const TExifTag* makerNote = exif.Find(TagIDs::MakerNote)) {
        FMakerNoteType = &THeaderlessMakerNote::Class;
        if (makerNote->DataType() == TTiffDataType::tdUndefined && makerNote->ElementCount() > 1) {
            const auto& types = MakerNoteTypes();
            for (auto it = types.rbegin(); it != types.rend(); ++it) {
                int headerSize;
                if ((*it)->MatchesTag(*makerNote, headerSize)) {
                    FMakerNoteType = *it;
                    break;
                }
            }
        }
    }
} catch (const Quillet::EReadError& error) {
    RaiseExifUnreadable(error, stream);
}

void TCustomExifData::LoadFromJPEG(const std::string& fileName) {
    // The head is parsed in small pieces: a buffered stream fetches it in one read.
    Quillet::TBufferedFileStream stream(fileName);
    LoadFromJPEG(stream);
}

void TCustomExifData::LoadFromJPEG(TStream& stream) {
    TExifLoadBatch batch(*this);
    Clear(true);
    bool exifTaken = false;
    bool xmpKept = false;
    for (const auto& segment : JPEGHeader(stream, MakeJPEGMarkers({JPEGMarker::APP1}))) {
        TMemoryStream& payload = segment->Data();
        payload.SetPosition(0);
        const bool exifBlock = HasExifHeader(payload, false);
        if (exifBlock && !exifTaken) {
            LoadExifBlock(payload);
            TakeThumbnailOverrun(stream, segment->Offset() + segment->TotalSize());
            exifTaken = true;
            continue;
        }
        if (exifBlock) {
            TakeTagsOfFurtherBlock(payload);
            continue;
        }
        if (!xmpKept && StartsWith(payload, XMPSignature)) {
            FXMPSegment = payload.Bytes();
            xmpKept = true;
        }
    }
}

void TCustomExifData::TakeTagsOfFurtherBlock(TStream& stream) {
    // Some writers spread the tags over two EXIF segments, and readers such as exiftool
    // show the tags of both, those of the first where both have one. The further block's
    // tags join the sections, so that a save writes them into the block it writes. What
    // points into the further block (directories, maker note, thumbnail) means nothing in
    // this one and stays there.
    TCustomExifData further;
    try {
        further.LoadExifBlock(stream);
    } catch (const Quillet::Exception&) {
        return; // the further block stays in the file as it is
    }
    for (const TExifSectionKind kind : {TExifSectionKind::skMain, TExifSectionKind::skExif,
                                        TExifSectionKind::skGPS, TExifSectionKind::skInterop})
        Section(kind).TakeMissingTags(further.Section(kind),
                                      {TagIDs::ExifIFDPointer, TagIDs::GPSIFDPointer,
                                       TagIDs::InteropIFDPointer, TagIDs::MakerNote,
                                       TagIDs::OffsetSchema, TagIDs::Padding,
                                       TagIDs::JPEGInterchangeFormat, TagIDs::StripOffsets});
}

void TCustomExifData::TakeThumbnailOverrun(TStream& stream, int64_t segmentEnd) {
    // A JPEG thumbnail whose length runs past its segment is read by other tools with the
    // bytes that follow the segment; a save keeps them as part of the picture.
    uint32_t length;
    if (FLoadedBlock.ImageOffsetTag != TagIDs::JPEGInterchangeFormat ||
        !Section(TExifSectionKind::skThumbnail)
             .TryGetLongWordValue(TagIDs::JPEGInterchangeFormatLength, 0, length) ||
        length <= FLoadedBlock.ImageData[0].size())
        return;
    std::vector<uint8_t>& picture = FLoadedBlock.ImageData[0];
    const int64_t position = stream.Position();
    std::vector<uint8_t> overrun(length - picture.size());
    stream.SetPosition(segmentEnd);
    overrun.resize(
        size_t(std::max<int64_t>(stream.Read(overrun.data(), int64_t(overrun.size())), 0)));
    stream.SetPosition(position);
    picture.insert(picture.end(), overrun.begin(), overrun.end());
}

bool TCustomExifData::HasThumbnail(TStream* stream, int64_t* offset) {
    int64_t value;
    if (!ExifInternal::ThumbnailOffset(Section(TExifSectionKind::skThumbnail), stream, FTiffStart,
                                       value))
        return false;
    if (offset) *offset = value;
    return true;
}

void TCustomExifData::RemovePaddingTags() {
    for (TExifSection& section : *this)
        section.RemovePaddingTag();
}

void TCustomExifData::Assign(TCustomExifData* source) {
    if (!source) {
        Clear(true);
        return;
    }
    TExifUpdateBatch batch(*this);
    for (TExifSectionKind kind : AllSectionKinds)
        Section(kind).Assign(source->Sections(kind));
}

TOptionalLongWord TCustomExifData::PixelXDimension() const {
    return Section(TExifSectionKind::skExif).GetLongWordValue(TagIDs::PixelXDimension, 0);
}

TOptionalLongWord TCustomExifData::PixelYDimension() const {
    return Section(TExifSectionKind::skExif).GetLongWordValue(TagIDs::PixelYDimension, 0);
}

void TCustomExifData::SetPixelXDimension(TOptionalLongWord value) {
    SetPixelDimension(TagIDs::PixelXDimension, value);
}

void TCustomExifData::SetPixelYDimension(TOptionalLongWord value) {
    SetPixelDimension(TagIDs::PixelYDimension, value);
}

void TCustomExifData::SetPixelDimension(uint16_t id, TOptionalLongWord value) {
    TExifSection& exif = Section(TExifSectionKind::skExif);
    const std::u16string_view xmpName =
        id == TagIDs::PixelXDimension ? u"PixelXDimension" : u"PixelYDimension";
    if (value.Missing) {
        exif.Remove(id);
        XMPPacket().RemoveProperty(TXMPKnownNamespace::xsExif, xmpName);
        return;
    }
    TExifTag* tag = exif.Find(id);
    if (tag && value.Value <= 0xFFFF && tag->DataType() == TTiffDataType::tdShort &&
        tag->ElementCount() == 1) {
        const auto word = static_cast<uint16_t>(value.Value);
        tag->UpdateData(&word);
    } else if (tag) {
        tag->UpdateData(TTiffDataType::tdLong, 1, &value.Value);
    } else {
        exif.AddOrUpdate(id, TTiffDataType::tdLong, 1, &value.Value);
    }
    // Unsigned as the tag: a size of 2^31 or more must not turn negative.
    XMPPacket().UpdateProperty(TXMPKnownNamespace::xsExif, xmpName,
                               Quillet::Utf8ToUtf16(std::to_string(value.Value)));
}

// -------------------------------------------------------------------------------------

TExifData::TExifData() : TCustomExifData(true) {}

TExifData::~TExifData() {
    if (FThumbnail) FThumbnail->OnChange = nullptr;
}

TJPEGImage& TExifData::Thumbnail() {
    if (!FThumbnail) {
        FThumbnail = std::make_unique<TJPEGImage>();
        FThumbnail->OnChange = [this](TJPEGImage& sender) { ThumbnailChanged(sender); };
    }
    return *FThumbnail;
}

void TExifData::SetThumbnail(const TJPEGImage* picture) {
    if (!picture) {
        if (FThumbnail) {
            FThumbnail.reset();
            Changed(static_cast<const void*>(nullptr));
        }
        return;
    }
    Thumbnail().Assign(*picture);
}

void TExifData::ThumbnailChanged(TJPEGImage& sender) {
    Changed(&sender);
    TExifSection& thumbnail = Section(TExifSectionKind::skThumbnail);
    if (thumbnail.Find(TagIDs::ImageWidth) || thumbnail.Find(TagIDs::ImageLength)) {
        thumbnail.SetWordValue(TagIDs::ImageWidth, 0, static_cast<uint16_t>(sender.Width()));
        thumbnail.SetWordValue(TagIDs::ImageLength, 0, static_cast<uint16_t>(sender.Height()));
    }
}

void TExifData::StandardizeThumbnail() {
    TJPEGImage& picture = Thumbnail();
    const int w = picture.Width();
    const int h = picture.Height();
    if (w <= StandardThumbnailWidth && h <= StandardThumbnailHeight) return;
    const double ratio = double(w) / double(h);
    // Halves round to even, as the default rounding mode does.
    auto round = [](double value) { return static_cast<int>(std::nearbyint(value)); };
    int width, height;
    if (h < w) {
        width = StandardThumbnailWidth;
        height = round(StandardThumbnailWidth / ratio);
        if (height > StandardThumbnailHeight) {
            height = StandardThumbnailHeight;
            width = round(StandardThumbnailHeight * ratio);
        }
    } else {
        height = StandardThumbnailHeight;
        width = round(StandardThumbnailHeight * ratio);
        if (width > StandardThumbnailWidth) {
            width = StandardThumbnailWidth;
            height = round(StandardThumbnailWidth / ratio);
        }
    }
    picture.Assign(StretchBitmap(picture.Decode(), std::max(width, 1), std::max(height, 1)));
}

bool TExifData::GetEmpty() const {
    return TCustomExifData::GetEmpty() && !HasThumbnailPicture();
}

void TExifData::Clear(bool alsoXMP) {
    TExifUpdateBatch batch(*this);
    FThumbnail.reset();
    TCustomExifData::Clear(alsoXMP);
}

void TExifData::LoadExifBlock(TStream& stream) try {
    TCustomExifData::LoadExifBlock(stream);
    int64_t offset;
    if (!HasThumbnail(&stream, &offset)) return;
    stream.SetPosition(TiffStart() + offset);
    const int64_t size = GetJPEGDataSize(stream);
    // Taking the stored picture is part of the load, not a change of it.
    TJPEGImage& picture = Thumbnail();
    auto handler = std::move(picture.OnChange);
    picture.OnChange = nullptr;
    try {
        picture.LoadFromStream(stream, size);
    } catch (...) {
        picture.OnChange = std::move(handler);
        throw;
    }
    picture.OnChange = std::move(handler);
    SetModifiedFlag(false);
} catch (const Quillet::EReadError& error) {
    // The thumbnail is part of the block.
    RaiseExifUnreadable(error, stream);
}

void TExifData::Assign(TCustomExifData* source) {
    if (!source) {
        Clear(true);
        return;
    }
    TExifUpdateBatch batch(*this);
    TCustomExifData::Assign(source);
    if (auto* data = dynamic_cast<TExifData*>(source))
        SetThumbnail(data->HasThumbnailPicture() || data->FThumbnail ? data->FThumbnail.get()
                                                                     : nullptr);
    else if (Section(TExifSectionKind::skThumbnail).Count() == 0)
        SetThumbnail(nullptr);
}

void TExifData::LoadFromStream(TStream& stream) {
    Clear(false);
    LoadExifBlock(stream);
}

} // namespace Vexa::Exif
