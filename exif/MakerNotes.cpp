// Maker notes: recognising the layout of the MakerNote tag and parsing its directory into
// the maker-note section. Parsing lies on the path of every save, so damaged data ends in
// load errors and fewer tags, never in an error.

#include "Exif.h"

#include <cstring>
#include <string_view>

namespace Vexa::Exif {

namespace {

std::string_view TagBytes(const TExifTag& tag) {
    return {reinterpret_cast<const char*>(tag.Data()), static_cast<size_t>(tag.DataSize())};
}

// CameraMake or CameraModel of the data object that holds the tag.
std::string OwnerText(const TExifTag& tag, uint16_t id) {
    const TExifSection* section = tag.Section();
    if (!section || !section->Owner()) return {};
    return section->Owner()->OwnerSection(TExifSectionKind::skMain).GetStringValue(id);
}

constexpr uint16_t CameraMakeID = 0x010F;
constexpr uint16_t CameraModelID = 0x0110;

bool HeaderMatches(const TExifTag& tag, std::string_view header, size_t moreThan) {
    const std::string_view bytes = TagBytes(tag);
    return bytes.size() > moreThan && bytes.substr(0, header.size()) == header;
}

TByteOrder OtherOrder(TByteOrder order) {
    return order == TByteOrder::boLittleEndian ? TByteOrder::boBigEndian
                                               : TByteOrder::boLittleEndian;
}

} // namespace

TExifMakerNote::TExifMakerNote(TCustomExifData& owner)
    : FOwner(owner), FSection(owner.Section(TExifSectionKind::skMakerNote)) {}

void TExifMakerNote::GetDirectoryLayout(const TExifTag&, TByteOrder&, TMakerNoteOffsetBase&) {}

void TExifMakerNote::Parse(bool (*matches)(const TExifTag&, int&)) {
    TExifSection& exif = FOwner.OwnerSection(TExifSectionKind::skExif);
    const TExifTag* tag = exif.Find(TagIDs::MakerNote);
    int headerSize = 0;
    if (!tag || !matches(*tag, headerSize)) throw EInvalidMakerNoteFormat();

    FOffsetBase = TMakerNoteOffsetBase::obTiffStart;
    FByteOrder = FOwner.ByteOrder();
    GetDirectoryLayout(*tag, FByteOrder, FOffsetBase);

    TTiffInfo info;
    // Offsets inside the maker note count from the TIFF data or from its own header.
    int64_t adjustment;
    if (FOffsetBase == TMakerNoteOffsetBase::obTiffStart) {
        info.Start = -tag->LoadedDataOffset();
        adjustment = static_cast<int32_t>(exif.GetLongWordValue(TagIDs::OffsetSchema, 0).Value);
    } else {
        info.Start = headerSize;
        adjustment = -8;
    }
    // The section's load replaces the tags of FSection only; the maker-note tag stays.
    const std::vector<uint8_t> bytes(tag->Data(), tag->Data() + tag->DataSize());
    TUserMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
    info.Stream = &stream;
    const int64_t directoryOffset = headerSize - info.Start;

    info.ByteOrder = FByteOrder;
    FSection.LoadFromDirectory(info, directoryOffset, adjustment);
    const TTiffLoadErrors errors = FSection.LoadErrors();
    if (FSection.Count() == 0 ||
        (!errors.Empty() && !errors.Contains(TTiffLoadError::leBadOffset) &&
         FSection.Count() < 3)) {
        FByteOrder = OtherOrder(FByteOrder);
        info.ByteOrder = FByteOrder;
        FSection.LoadFromDirectory(info, directoryOffset, adjustment);
        if (!FSection.LoadErrors().Empty()) FSection.Clear();
        if (FSection.Count() == 0)
            FSection.LoadFromDirectory(info, TTiffDirectory{{}, {TTiffLoadError::leBadOffset}});
    }
}

// -------------------------------------------------------------------------------------

const TMakerNoteClassInfo TUnrecognizedMakerNote::Class = {
    "TUnrecognizedMakerNote", &TUnrecognizedMakerNote::MatchesTag,
    [](TCustomExifData& owner) -> std::unique_ptr<TExifMakerNote> {
        return std::unique_ptr<TExifMakerNote>(new TUnrecognizedMakerNote(owner));
    }};

bool THeaderlessMakerNote::MatchesTag(const TExifTag&, int& headerSize) {
    headerSize = 0;
    return true;
}
const TMakerNoteClassInfo THeaderlessMakerNote::Class = {"THeaderlessMakerNote", &MatchesTag,
                                                         &Make<THeaderlessMakerNote>};

bool TCanonMakerNote::MatchesTag(const TExifTag& tag, int& headerSize) {
    headerSize = 0;
    return OwnerText(tag, CameraMakeID) == "Canon";
}
void TCanonMakerNote::GetDirectoryLayout(const TExifTag&, TByteOrder& order,
                                         TMakerNoteOffsetBase&) {
    order = TByteOrder::boLittleEndian;
}
const TMakerNoteClassInfo TCanonMakerNote::Class = {"TCanonMakerNote", &MatchesTag,
                                                    &Make<TCanonMakerNote>};

bool TNikonType2MakerNote::MatchesTag(const TExifTag& tag, int& headerSize) {
    headerSize = 0;
    return OwnerText(tag, CameraMakeID).rfind("NIKON", 0) == 0;
}
void TNikonType2MakerNote::GetDirectoryLayout(const TExifTag&, TByteOrder&, TMakerNoteOffsetBase&) {
}
const TMakerNoteClassInfo TNikonType2MakerNote::Class = {"TNikonType2MakerNote", &MatchesTag,
                                                         &Make<TNikonType2MakerNote>};

bool TPanasonicMakerNote::MatchesTag(const TExifTag& tag, int& headerSize) {
    headerSize = 12;
    return HeaderMatches(tag, std::string_view("Panasonic\0\0\0", 12), 12);
}
void TPanasonicMakerNote::GetDirectoryLayout(const TExifTag&, TByteOrder& order,
                                             TMakerNoteOffsetBase&) {
    order = TByteOrder::boLittleEndian;
}
const TMakerNoteClassInfo TPanasonicMakerNote::Class = {"TPanasonicMakerNote", &MatchesTag,
                                                        &Make<TPanasonicMakerNote>};

bool TNikonType1MakerNote::MatchesTag(const TExifTag& tag, int& headerSize) {
    headerSize = 8;
    return HeaderMatches(tag, std::string_view("Nikon\0\1\0", 8), 8);
}
void TNikonType1MakerNote::GetDirectoryLayout(const TExifTag&, TByteOrder&, TMakerNoteOffsetBase&) {
}
const TMakerNoteClassInfo TNikonType1MakerNote::Class = {"TNikonType1MakerNote", &MatchesTag,
                                                         &Make<TNikonType1MakerNote>};

bool TNikonType3MakerNote::MatchesTag(const TExifTag& tag, int& headerSize) {
    headerSize = 18;
    return HeaderMatches(tag, std::string_view("Nikon\0\2", 7), 18);
}
void TNikonType3MakerNote::GetDirectoryLayout(const TExifTag& tag, TByteOrder& order,
                                              TMakerNoteOffsetBase& base) {
    const std::string_view bytes = TagBytes(tag);
    order = bytes.substr(10, 2) == "MM" ? TByteOrder::boBigEndian : TByteOrder::boLittleEndian;
    base = TMakerNoteOffsetBase::obEmbeddedHeader;
}
const TMakerNoteClassInfo TNikonType3MakerNote::Class = {"TNikonType3MakerNote", &MatchesTag,
                                                         &Make<TNikonType3MakerNote>};

bool TSonyMakerNote::MatchesTag(const TExifTag& tag, int& headerSize) {
    headerSize = 12;
    return HeaderMatches(tag, "SONY DSC", 12);
}
void TSonyMakerNote::GetDirectoryLayout(const TExifTag& tag, TByteOrder& order,
                                        TMakerNoteOffsetBase&) {
    order = OwnerText(tag, CameraModelID) == "DSLR-A100" ? TByteOrder::boBigEndian
                                                         : TByteOrder::boLittleEndian;
}
const TMakerNoteClassInfo TSonyMakerNote::Class = {"TSonyMakerNote", &MatchesTag,
                                                   &Make<TSonyMakerNote>};

const std::vector<TExifMakerNoteClass>& MakerNoteTypes() {
    static const std::vector<TExifMakerNoteClass> types = {
        &TNikonType2MakerNote::Class, &TCanonMakerNote::Class,      &TSonyMakerNote::Class,
        &TNikonType1MakerNote::Class, &TNikonType3MakerNote::Class, &TPanasonicMakerNote::Class};
    return types;
}

} // namespace Vexa::Exif
