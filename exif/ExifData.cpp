// The EXIF data of one picture: its six sections, change notification, reading an EXIF
// block and a JPEG file, and writing a new EXIF block and a new JPEG file.

#include "Exif.h"

#include "platform/Checked.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vexa::Exif {

namespace {

constexpr TExifSectionKind AllKinds[] = {
    TExifSectionKind::skMain, TExifSectionKind::skExif,      TExifSectionKind::skInterop,
    TExifSectionKind::skGPS,  TExifSectionKind::skThumbnail, TExifSectionKind::skMakerNote};

size_t Index(TExifSectionKind kind) {
    return static_cast<size_t>(kind) - 1;
}

class TUpdateBatch {
public:
    explicit TUpdateBatch(IExifSectionOwner& owner) : FOwner(owner) { FOwner.BeginUpdate(); }
    ~TUpdateBatch() { FOwner.EndUpdate(); }
    TUpdateBatch(const TUpdateBatch&) = delete;
    TUpdateBatch& operator=(const TUpdateBatch&) = delete;

private:
    IExifSectionOwner& FOwner;
};

bool StartsWith(TMemoryStream& stream, std::string_view prefix) {
    return stream.Size() >= static_cast<int64_t>(prefix.size()) &&
           std::memcmp(stream.Memory(), prefix.data(), prefix.size()) == 0;
}

// The value of a pointer tag: one LONG, SLONG or IFD element, read as a signed offset.
bool PointerValue(const TExifSection& section, uint16_t id, int64_t& offset) {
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

} // namespace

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
    for (TExifSectionKind kind : AllKinds) {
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
        TUpdateBatch batch(*this);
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
    TUpdateBatch batch(*this);
    ResetMakerNote();
    for (auto& section : FSections)
        section->Clear();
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

void TCustomExifData::LoadExifBlock(TStream& stream) {
    if (!HasExifHeader(stream, true)) throw EInvalidExifData();
    struct TLoadBatch {
        TCustomExifData& Data;
        explicit TLoadBatch(TCustomExifData& data) : Data(data) { Data.BeginUpdate(); }
        // Loading is never a change, also when it stopped halfway.
        ~TLoadBatch() {
            Data.FChangePending = false;
            Data.EndUpdate();
            Data.FModified = false;
        }
    } batch(*this);

    const TTiffInfo info = LoadTiffInfo(stream);
    FTiffStart = info.Start;
    FByteOrder = info.ByteOrder;
    if (info.Directories.empty()) return;

    TExifSection& main = Section(TExifSectionKind::skMain);
    TExifSection& exif = Section(TExifSectionKind::skExif);
    main.LoadFromDirectory(info, info.Directories[0]);
    int64_t offset;
    if (PointerValue(main, TagIDs::ExifIFDPointer, offset)) exif.LoadFromDirectory(info, offset, 0);
    if (PointerValue(main, TagIDs::GPSIFDPointer, offset))
        Section(TExifSectionKind::skGPS).LoadFromDirectory(info, offset, 0);
    if (PointerValue(exif, TagIDs::InteropIFDPointer, offset))
        Section(TExifSectionKind::skInterop).LoadFromDirectory(info, offset, 0);
    if (info.Directories.size() > 1)
        Section(TExifSectionKind::skThumbnail).LoadFromDirectory(info, info.Directories[1]);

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
}

void TCustomExifData::LoadFromJPEG(const std::string& fileName) {
    // The head is parsed in small pieces: a buffered stream fetches it in one read.
    Quillet::TBufferedFileStream stream(fileName);
    LoadFromJPEG(stream);
}

void TCustomExifData::LoadFromJPEG(TStream& stream) {
    struct TLoadBatch {
        TCustomExifData& Data;
        explicit TLoadBatch(TCustomExifData& data) : Data(data) { Data.BeginUpdate(); }
        ~TLoadBatch() {
            Data.FChangePending = false;
            Data.EndUpdate();
            Data.FModified = false;
        }
    } batch(*this);
    Clear(true);
    bool exifTaken = false;
    bool xmpKept = false;
    for (const auto& segment : JPEGHeader(stream, MakeJPEGMarkers({JPEGMarker::APP1}))) {
        TMemoryStream& payload = segment->Data();
        payload.SetPosition(0);
        if (!exifTaken && HasExifHeader(payload, false)) {
            LoadExifBlock(payload);
            exifTaken = true;
            continue;
        }
        if (!xmpKept && StartsWith(payload, XMPSignature)) {
            FXMPSegment = payload.Bytes();
            xmpKept = true;
        }
    }
}

bool TCustomExifData::HasThumbnail(TStream* stream, int64_t* offset) {
    const TExifSection& thumbnail = Section(TExifSectionKind::skThumbnail);
    int64_t value;
    if (!PointerValue(thumbnail, TagIDs::JPEGInterchangeFormat, value)) return false;
    if (stream) {
        const int64_t position = stream->Position();
        uint8_t head[20];
        const auto start = Quillet::CheckedAdd(FTiffStart, value);
        bool found = false;
        if (start && *start >= 0) {
            stream->SetPosition(*start);
            found = stream->Read(head, 20) == 20 && head[0] == 0xFF && head[1] == JPEGMarker::SOI;
        }
        stream->SetPosition(position);
        if (!found) return false;
    }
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
    TUpdateBatch batch(*this);
    for (TExifSectionKind kind : AllKinds)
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
    XMPPacket().UpdateIntProperty(TXMPKnownNamespace::xsExif, xmpName,
                                  static_cast<int>(value.Value));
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
    TUpdateBatch batch(*this);
    FThumbnail.reset();
    TCustomExifData::Clear(alsoXMP);
}

void TExifData::LoadExifBlock(TStream& stream) {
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
}

void TExifData::Assign(TCustomExifData* source) {
    if (!source) {
        Clear(true);
        return;
    }
    TUpdateBatch batch(*this);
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
