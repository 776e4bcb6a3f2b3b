// The typed properties of the EXIF data: each a view on one or more tags, read without
// ever raising and written back through the section operations.

#include "Exif.h"

#include "ExifInternal.h"
#include "ExifUpdateBatch.h"

#include "platform/FormatSettings.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace Vexa::Exif {

namespace {

using K = TExifSectionKind;
using NS = TXMPKnownNamespace;
using PK = TXMPPropertyKind;
using ExifInternal::HasNonASCII;

// The UserComment character codes.
constexpr size_t CommentCodeSize = 8;
// Both codes are compared over all eight bytes, trailing zeros included, so a tag that starts with
// "ASCII" but pads it with something other than zeros is not recognised.
constexpr uint8_t UnicodeCommentCode[CommentCodeSize] = {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0};
constexpr uint8_t ASCIICommentCode[CommentCodeSize] = {'A', 'S', 'C', 'I', 'I', 0, 0, 0};

// Trailing blanks, zeros and other control characters are padding, not text. Some cameras
// keep binary data behind a zero in the same tag: the text ends at the first zero.
constexpr unsigned FirstPrintableCode = 0x21;

// Builds each unit from two separate bytes, so the data needs no alignment and the machine's own
// order plays no part. The caller must make sure that 2 * count bytes can be read. The bytes 00 41
// give "A" in big-endian order and U+4100 in little-endian order.
std::u16string Utf16Units(const uint8_t* data, size_t count, TByteOrder order) {
    std::u16string text(count, u'\0');
    for (size_t i = 0; i < count; ++i) {
        const uint8_t first = data[2 * i], second = data[2 * i + 1];
        text[i] = order == TByteOrder::boBigEndian ? char16_t(first << 8 | second)
                                                   : char16_t(second << 8 | first);
    }
    return text;
}

// Counts the units below 0x100. A zero unit counts too, but it is zero in either byte order, so it
// adds the same to both readings and cannot tip the comparison in DecodeUserComment.
size_t LatinUnits(std::u16string_view text) {
    return size_t(std::count_if(text.begin(), text.end(), [](char16_t c) { return c < 0x100; }));
}

// Unicode text is in the byte order of the EXIF block, but some writers put it in
// little-endian order whatever the block's: of the two readings, the one with more Latin
// characters wins.
std::u16string DecodeUserComment(const TExifTag& tag, TByteOrder blockOrder) {
    // Nothing here checks the length: Comments() lets only tags of at least ten one-byte elements
    // through. Both the eight-byte compares and the subtraction of CommentCodeSize from the
    // unsigned size rely on that.
    const uint8_t* data = tag.Data();
    const size_t size = static_cast<size_t>(tag.DataSize());
    if (std::memcmp(data, UnicodeCommentCode, CommentCodeSize) == 0) {
        // The division drops an odd last byte: 13 bytes are the code, two units and one byte that
        // is ignored.
        const size_t count = (size - CommentCodeSize) / 2;
        const TByteOrder otherOrder = blockOrder == TByteOrder::boBigEndian
                                          ? TByteOrder::boLittleEndian
                                          : TByteOrder::boBigEndian;
        std::u16string text = Utf16Units(data + CommentCodeSize, count, blockOrder);
        std::u16string other = Utf16Units(data + CommentCodeSize, count, otherOrder);
        // In a big-endian block, "Hi" stored as 48 00 69 00 reads as U+4800 U+6900 with no Latin
        // unit, while the other order gives two, so the other order is taken. The comparison is
        // strict: on a tie, as with text that has no Latin characters either way, the block's
        // order stands.
        if (LatinUnits(other) > LatinUnits(text)) text = std::move(other);
        // Without a zero, find returns npos, the largest size_t, and the minimum leaves the length
        // as it is. The cut must come before the trimming below, which looks only at the end of
        // the text and would otherwise stop at data behind the zero.
        text.resize(std::min(text.size(), text.find(u'\0')));
        while (!text.empty() && text.back() < FirstPrintableCode)
            text.pop_back();
        return text;
    }
    if (std::memcmp(data, ASCIICommentCode, CommentCodeSize) == 0) {
        // The same cut and trim as for Unicode, but on single bytes. The cast to uint8_t in the
        // loop matters: where char is signed, a byte above 127 would be negative, compare as less
        // than FirstPrintableCode and be trimmed away.
        std::string bytes(reinterpret_cast<const char*>(data) + CommentCodeSize,
                          size - CommentCodeSize);
        bytes.resize(std::min(bytes.size(), bytes.find('\0')));
        while (!bytes.empty() && static_cast<uint8_t>(bytes.back()) < FirstPrintableCode)
            bytes.pop_back();
        // The code promises ASCII, yet the bytes may hold anything, so they pass through
        // BytesToDisplayText before they are treated as UTF-8.
        return Quillet::Utf8ToUtf16(Quillet::BytesToDisplayText(bytes));
    }
    // With any other character code the encoding is not known, and the comment reads as empty
    // instead of being guessed at.
    return {};
}

} // namespace

// -------------------------------------------------------------------------------------
// Value texts

std::string FractionToString(TFractionValue value) {
    // A missing or invalid fraction becomes empty text. A valid one is written as it stands,
    // without reducing it: 10/20 gives "10/20", and 8/1 gives "8".
    if (value.MissingOrInvalid()) return {};
    if (value.Denominator == 1) return std::to_string(value.Numerator);
    return std::to_string(value.Numerator) + "/" + std::to_string(value.Denominator);
}

// Reads plain digits or two runs of digits around a slash: "8" gives 8/1 and "1/60" gives 1/60.
// Signs, blanks and decimal points are refused, and text that does not fit gives a
// default-constructed fraction, not an exception.
TFractionValue StringToFraction(std::string_view text) {
    const auto number = [](std::string_view digits, uint32_t& value) {
        // Ten digits are enough for the largest 32-bit value, 4294967295, and few enough that
        // stoull cannot overflow and throw. Since only digits get through, stoull also cannot fail
        // for lack of a number.
        if (digits.empty() || digits.size() > 10 ||
            digits.find_first_not_of("0123456789") != digits.npos)
            return false;
        const uint64_t wide = std::stoull(std::string(digits));
        // Ten digits can still be too many for 32 bits: 4294967296 passes the length test and is
        // refused here.
        if (wide > UINT32_MAX) return false;
        value = static_cast<uint32_t>(wide);
        return true;
    };
    // The denominator starts at 1 because text without a slash sets the numerator alone.
    TFractionValue result{0, 1};
    const size_t slash = text.find('/');
    const bool ok = slash == text.npos ? number(text, result.Numerator)
                                       : number(text.substr(0, slash), result.Numerator) &&
                                             number(text.substr(slash + 1), result.Denominator);
    // In "1/x" the numerator has already been stored when the denominator fails, so the
    // half-filled result is thrown away. "1/2/3" fails as well, since the text after the first
    // slash, "2/3", is not all digits.
    return ok ? result : TFractionValue{};
}

// The table covers only some of the GPS tags: 0x01 and 0x03, for instance, are absent and give an
// empty name. The views point at string literals, so they stay valid after the call.
std::u16string_view GPSTagXMPName(uint16_t id) {
    static const struct {
        uint16_t ID;
        std::u16string_view Name;
    } names[] = {
        {0x00, u"GPSVersionID"},     {0x02, u"GPSLatitude"},       {0x04, u"GPSLongitude"},
        {0x05, u"GPSAltitudeRef"},   {0x06, u"GPSAltitude"},       {0x07, u"GPSTimeStamp"},
        {0x08, u"GPSSatellites"},    {0x09, u"GPSStatus"},         {0x0A, u"GPSMeasureMode"},
        {0x0B, u"GPSDOP"},           {0x0C, u"GPSSpeedRef"},       {0x0D, u"GPSSpeed"},
        {0x0E, u"GPSTrackRef"},      {0x0F, u"GPSTrack"},          {0x10, u"GPSImgDirectionRef"},
        {0x11, u"GPSImgDirection"},  {0x12, u"GPSMapDatum"},       {0x14, u"GPSDestLatitude"},
        {0x16, u"GPSDestLongitude"}, {0x17, u"GPSDestBearingRef"}, {0x18, u"GPSDestBearing"},
        {0x1A, u"GPSDestDistance"},  {0x1E, u"GPSDifferential"}};
    for (const auto& entry : names)
        if (entry.ID == id) return entry.Name;
    // An empty name tells the caller that there is no XMP property to update; SetGPSLetter tests
    // for it.
    return {};
}

// The reference points into a thread-local cache that the next call with another value on the same
// thread overwrites. Copy the texts if they must outlive such a call.
const TExifDateTimeTexts& ExifDateTimeTexts(TDateTime value) {
    // One entry: the same capture time is usually written to two or three tags in a row.
    static thread_local TDateTime cachedValue = 0;
    static thread_local TExifDateTimeTexts cached;
    // The empty test is needed for the first call: cachedValue starts at 0, so a first request for
    // the value 0 would otherwise match and return texts that were never filled in.
    if (cached.DateTime.empty() || value != cachedValue) {
        // Three digits and the terminator fit with room to spare. The padding matters because
        // sub-second digits are read as a decimal fraction: 7 milliseconds must be "007", as "7"
        // would mean seven tenths.
        char milliSeconds[8];
        std::snprintf(milliSeconds, sizeof milliSeconds, "%.3d", Quillet::MilliSecondOf(value));
        cached = {DateTimeToExifString(value), milliSeconds};
        cachedValue = value;
    }
    return cached;
}

// -------------------------------------------------------------------------------------
// Shared conversions

std::u16string TCustomExifData::XMPText(const std::string& value) {
    return Quillet::Utf8ToUtf16(value);
}

std::string TCustomExifData::GetTextTag(TExifSectionKind kind, uint16_t id) const {
    return Section(kind).GetStringValue(id);
}

// Writes the tag and makes no XMP call of its own; each setter whose tag has an XMP twin adds that
// update itself.
void TCustomExifData::SetTextTag(TExifSectionKind kind, uint16_t id, const std::string& value) {
    Section(kind).SetStringValue(id, value);
}

TDateTime TCustomExifData::GetDateTimeTag(TExifSectionKind kind, uint16_t id,
                                          uint16_t subSecondID) const {
    return Section(kind).GetDateTimeValue(id, subSecondID);
}

void TCustomExifData::SetDateTimeTag(TExifSectionKind kind, uint16_t id, uint16_t subSecondID,
                                     TDateTime value) {
    Section(kind).SetDateTimeValue(id, subSecondID, value);
}

// Writes a zone tag, then brings the matching XMP date into line. An XMP date is only ever
// adjusted here, not created: without the schema or the property, the tag alone is written.
void TCustomExifData::SetZoneTag(uint16_t id, TXMPKnownNamespace dateSchema,
                                 std::u16string_view dateName, const std::string& zone) {
    SetTextTag(K::skExif, id, zone);
    // An emptied zone leaves the XMP date as it is, with whatever zone it names.
    if (zone.empty()) return;
    // The XMP date keeps its digits and takes the zone in place of the one it had, so that
    // its two copies never name different moments.
    const TXMPSchema* schema = XMPPacket().FindSchema(dateSchema);
    const TXMPProperty* date = schema ? schema->FindProperty(dateName) : nullptr;
    if (!date || date->Kind() != PK::xpSimple) return;
    const std::u16string_view text = date->Value();
    // A date without a "T" has no time of day, and a zone cannot follow a bare date such as
    // "2024-05-01".
    if (text.find(u'T') == std::u16string_view::npos) return;
    // With the zone "-05:00", the date "2024-05-01T10:00:00+02:00" becomes
    // "2024-05-01T10:00:00-05:00". The local part is copied into its own string, so the new value
    // does not depend on the property's text while that is being replaced.
    const std::u16string local(SplitXMPDate(text).Local);
    XMPPacket().UpdateProperty(dateSchema, dateName, local + XMPText(zone));
}

TTiffOrientation TCustomExifData::GetOrientationTag(TExifSectionKind kind) const {
    uint16_t value;
    if (!Section(kind).TryGetWordValue(TagIDs::Orientation, 0, value))
        return TTiffOrientation::toUndefined;
    // With FEnsureEnumsInRange off, a number beyond the last member is cast as it stands, so a
    // caller can receive a value that names no member and must not use it unchecked as an index.
    if (value > static_cast<uint16_t>(TTiffOrientation::toLeftBottom) && FEnsureEnumsInRange)
        return TTiffOrientation::toUndefined;
    return static_cast<TTiffOrientation>(value);
}

void TCustomExifData::SetOrientationTag(TExifSectionKind kind, TTiffOrientation value) {
    // Undefined is not stored as a number but shown by the absence of the tag, which
    // GetOrientationTag reads back as toUndefined.
    if (value == TTiffOrientation::toUndefined)
        Section(kind).Remove(TagIDs::Orientation);
    else
        Section(kind).SetWordValue(TagIDs::Orientation, 0, static_cast<uint16_t>(value));
    // Only the main picture's orientation has an XMP twin.
    if (kind == K::skMain)
        XMPPacket().UpdateProperty(
            NS::xsTIFF, u"Orientation",
            value == TTiffOrientation::toUndefined
                ? std::u16string()
                : Quillet::Utf8ToUtf16(std::to_string(static_cast<int>(value))));
}

// Returns 0 both for a tag that cannot be read and for a value above lastMember while range
// checking is on; callers cast the result straight to their enum. With checking off, the stored
// byte is returned unchanged.
uint8_t TCustomExifData::GetByteEnum(TExifSectionKind kind, uint16_t id, uint8_t lastMember) const {
    uint8_t value;
    if (!Section(kind).TryGetByteValue(id, 0, value)) return 0;
    return value > lastMember && FEnsureEnumsInRange ? 0 : value;
}

// Turns the first character of a text tag into its position in letters, counted from 1. In "KMN",
// "K" and "k" give 1, "N" gives 3, and "X" or an empty tag gives 0. Callers cast this to an enum,
// so the order of the letters must match the order of its members.
int TCustomExifData::GetGPSLetter(uint16_t id, std::string_view letters) const {
    const std::string text = GetTextTag(K::skGPS, id);
    if (text.empty()) return 0;
    char c = text[0];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    const size_t position = letters.find(c);
    return position == std::string_view::npos ? 0 : int(position) + 1;
}

// The reverse of GetGPSLetter: member 2 of "KMN" writes "M". Zero, a negative number or one past
// the end, here 4, writes empty text to the tag and to the XMP property, if GPSTagXMPName knows
// one.
void TCustomExifData::SetGPSLetter(uint16_t id, std::string_view letters, int member) {
    const std::string letter = member <= 0 || member > int(letters.size())
                                   ? std::string()
                                   : std::string(1, letters[size_t(member) - 1]);
    SetTextTag(K::skGPS, id, letter);
    const std::u16string_view name = GPSTagXMPName(id);
    if (!name.empty()) XMPPacket().UpdateProperty(NS::xsExif, name, XMPText(letter));
}

// -------------------------------------------------------------------------------------
// Main directory

std::string TCustomExifData::CameraMake() const {
    return GetTextTag(K::skMain, TagIDs::Main::Make);
}
// The pattern of the simple text setters: the tag takes the value as given, and its XMP twin takes
// the same text converted from UTF-8.
void TCustomExifData::SetCameraMake(const std::string& value) {
    SetTextTag(K::skMain, TagIDs::Main::Make, value);
    XMPPacket().UpdateProperty(NS::xsTIFF, u"Make", XMPText(value));
}

std::string TCustomExifData::CameraModel() const {
    return GetTextTag(K::skMain, TagIDs::Main::Model);
}
void TCustomExifData::SetCameraModel(const std::string& value) {
    SetTextTag(K::skMain, TagIDs::Main::Model, value);
    XMPPacket().UpdateProperty(NS::xsTIFF, u"Model", XMPText(value));
}

std::string TCustomExifData::Copyright() const {
    return GetTextTag(K::skMain, TagIDs::Main::Copyright);
}
void TCustomExifData::SetCopyright(const std::string& value) {
    SetTextTag(K::skMain, TagIDs::Main::Copyright, value);
    // In XMP, dc:rights holds a list of language alternatives and not a simple text, hence the
    // array kind. The title and description properties are handled the same way.
    XMPPacket().UpdateProperty(NS::xsDublinCore, u"rights", XMPText(value), PK::xpAltArray);
}

TDateTime TCustomExifData::DateTime() const {
    return GetDateTimeTag(K::skMain, TagIDs::DateTime, TagIDs::SubsecTime);
}
void TCustomExifData::SetDateTime(TDateTime value) {
    SetDateTimeTag(K::skMain, TagIDs::DateTime, TagIDs::SubsecTime, value);
    XMPPacket().UpdateDateTimeProperty(NS::xsTIFF, u"DateTime", value);
}

std::string TCustomExifData::ImageDescription() const {
    return GetTextTag(K::skMain, TagIDs::Main::ImageDescription);
}
void TCustomExifData::SetImageDescription(const std::string& value) {
    SetTextTag(K::skMain, TagIDs::Main::ImageDescription, value);
    // dc:description also mirrors Subject, which must not lose it to an emptied description.
    if (value.empty() && XMPWritePolicy() != TXMPWritePolicy::wpRemove) {
        // A Subject tag without elements does not count as a subject. Under wpRemove this test is
        // skipped, and the update below is made even while a subject exists.
        const TExifTag* subject = Section(K::skMain).Find(TagIDs::XPSubject);
        if (subject && subject->ElementCount() > 0) return;
    }
    // A non-empty description is written even when there is a Subject, so between this setter and
    // SetSubject the last text written decides what dc:description holds.
    XMPPacket().UpdateProperty(NS::xsDublinCore, u"description", XMPText(value), PK::xpAltArray);
}

TTiffOrientation TCustomExifData::Orientation() const {
    return GetOrientationTag(K::skMain);
}
void TCustomExifData::SetOrientation(TTiffOrientation value) {
    SetOrientationTag(K::skMain, value);
}

std::string TCustomExifData::Software() const {
    return GetTextTag(K::skMain, TagIDs::Main::Software);
}
// This one tag has two XMP twins, in different schemas, and both must get the same text.
void TCustomExifData::SetSoftware(const std::string& value) {
    SetTextTag(K::skMain, TagIDs::Main::Software, value);
    XMPPacket().UpdateProperty(NS::xsXMPBasic, u"creatortool", XMPText(value));
    XMPPacket().UpdateProperty(NS::xsTIFF, u"Software", XMPText(value));
}

std::u16string TCustomExifData::Author() const {
    std::u16string value = Section(K::skMain).GetWideStringValue(TagIDs::XPAuthor);
    // The wide tag takes precedence. Artist is a fallback whose bytes may be in an unknown
    // encoding, so they go through BytesToDisplayText before the conversion to UTF-16.
    if (value.empty())
        value = Quillet::Utf8ToUtf16(
            Quillet::BytesToDisplayText(GetTextTag(K::skMain, TagIDs::Main::Artist)));
    return value;
}

void TCustomExifData::SetAuthor(const std::u16string& value) {
    // XMP is updated before the tags because the code below returns early for an empty value, and
    // the XMP copies have to follow in that case too.
    XMPPacket().UpdateProperty(NS::xsDublinCore, u"creator", value, PK::xpSeqArray);
    XMPPacket().UpdateProperty(NS::xsTIFF, u"Artist", value);
    TExifSection& main = Section(K::skMain);
    if (value.empty()) {
        // Both tags must go: Author() falls back on Artist, so a remaining Artist would bring the
        // old name back.
        main.Remove({TagIDs::Main::Artist, TagIDs::XPAuthor});
        return;
    }
    // Only ASCII text goes into the Artist tag; any other text lives in the wide tag alone.
    if (HasNonASCII(value)) {
        // The old Artist is removed, not kept, since a program that reads only that tag would
        // otherwise still show the previous author.
        main.Remove(TagIDs::Main::Artist);
        main.SetWideStringValue(TagIDs::XPAuthor, value);
    } else if (main.Find(TagIDs::Main::Artist)) {
        main.SetStringValue(TagIDs::Main::Artist, Quillet::Utf16ToUtf8(value));
        // An existing wide tag has to follow, because Author() reads it first and a stale one
        // would hide the new name. If it is absent it is not added: Artist already holds the whole
        // text.
        if (main.Find(TagIDs::XPAuthor)) main.SetWideStringValue(TagIDs::XPAuthor, value);
    } else {
        // Without an Artist tag none is created, even for ASCII text; the wide tag alone carries
        // the name.
        main.SetWideStringValue(TagIDs::XPAuthor, value);
    }
}

std::u16string TCustomExifData::Comments() const {
    std::u16string value = Section(K::skMain).GetWideStringValue(TagIDs::XPComment);
    if (!value.empty()) return value;
    const TExifTag* tag = Section(K::skExif).Find(TagIDs::Exif::UserComment);
    // At least ten elements are needed: the eight-byte code and one UTF-16 unit. Both accepted
    // types have one-byte elements, so the element count is also the byte count that
    // DecodeUserComment relies on.
    if (!tag || tag->ElementCount() <= int32_t(CommentCodeSize) + 1 ||
        (tag->DataType() != TTiffDataType::tdByte && tag->DataType() != TTiffDataType::tdUndefined))
        return {};
    return DecodeUserComment(*tag, FByteOrder);
}

void TCustomExifData::SetComments(const std::u16string& value) {
    XMPPacket().UpdateProperty(NS::xsExif, u"UserComment", value, PK::xpAltArray);
    TExifSection& main = Section(K::skMain);
    TExifSection& exif = Section(K::skExif);
    if (value.empty()) {
        // Both tags are removed because Comments() falls back on UserComment when the wide tag is
        // empty.
        main.Remove(TagIDs::XPComment);
        exif.Remove(TagIDs::Exif::UserComment);
        return;
    }
    main.SetWideStringValue(TagIDs::XPComment, value);
    TExifTag* tag = exif.Find(TagIDs::Exif::UserComment);
    // UserComment is rewritten if the picture already has one, but it is not added; XPComment is
    // the tag that is written in every case.
    if (!tag) return;
    // The type and byte order that the standard and other readers expect.
    std::vector<uint8_t> data(UnicodeCommentCode, UnicodeCommentCode + CommentCodeSize);
    // Writes the units in the block's own byte order: U+00E9 becomes 00 E9 in a big-endian block
    // and E9 00 in a little-endian one. A character outside the basic plane is two units, and they
    // keep their order.
    for (char16_t unit : value) {
        const uint8_t high = uint8_t(unit >> 8), low = uint8_t(unit & 0xFF);
        data.push_back(FByteOrder == TByteOrder::boBigEndian ? high : low);
        data.push_back(FByteOrder == TByteOrder::boBigEndian ? low : high);
    }
    const auto count = static_cast<int32_t>(data.size());
    // Where the section cannot be extended, a comment that outgrows the tag's initial size empties
    // the tag, so it does not go on showing the old text. With 20 bytes at first, six units fit (8
    // + 12), while seven would need 22. Comments() treats the emptied tag as no comment.
    if (!exif.Extendable() && count > tag->InitialDataSize())
        tag->UpdateData(TTiffDataType::tdUndefined, 0, nullptr);
    else
        tag->UpdateData(TTiffDataType::tdUndefined, count, data.data());
}

std::u16string TCustomExifData::Keywords() const {
    return Section(K::skMain).GetWideStringValue(TagIDs::XPKeywords);
}
void TCustomExifData::SetKeywords(const std::u16string& value) {
    Section(K::skMain).SetWideStringValue(TagIDs::XPKeywords, value);
    // The keywords are handed over as one text for both array properties; nothing is split here.
    XMPPacket().UpdateProperty(NS::xsDublinCore, u"subject", value, PK::xpBagArray);
    XMPPacket().UpdateProperty(NS::xsMicrosoftPhoto, u"LastKeywordXMP", value, PK::xpBagArray);
}

std::u16string TCustomExifData::Subject() const {
    return Section(K::skMain).GetWideStringValue(TagIDs::XPSubject);
}
void TCustomExifData::SetSubject(const std::u16string& value) {
    Section(K::skMain).SetWideStringValue(TagIDs::XPSubject, value);
    XMPPacket().UpdateProperty(NS::xsDublinCore, u"description", value, PK::xpAltArray);
}

std::u16string TCustomExifData::Title() const {
    return Section(K::skMain).GetWideStringValue(TagIDs::XPTitle);
}
void TCustomExifData::SetTitle(const std::u16string& value) {
    Section(K::skMain).SetWideStringValue(TagIDs::XPTitle, value);
    XMPPacket().UpdateProperty(NS::xsDublinCore, u"title", value, PK::xpAltArray);
}

TWindowsStarRating TCustomExifData::UserRating() const {
    uint16_t value;
    if (!Section(K::skMain).TryGetWordValue(TagIDs::Main::Rating, 0, value))
        return TWindowsStarRating::urUndefined;
    if (value > static_cast<uint16_t>(TWindowsStarRating::urFiveStars) && FEnsureEnumsInRange)
        return TWindowsStarRating::urUndefined;
    return static_cast<TWindowsStarRating>(value);
}

void TCustomExifData::SetUserRating(TWindowsStarRating value) {
    if (value == TWindowsStarRating::urUndefined)
        Section(K::skMain).Remove(TagIDs::Main::Rating);
    else
        Section(K::skMain).SetWordValue(TagIDs::Main::Rating, 0, static_cast<uint16_t>(value));
    // Windows keeps its rating as a percentage; XMP's own rating counts stars.
    static const std::u16string_view percentages[] = {u"", u"1", u"25", u"50", u"75", u"99"};
    static const std::u16string_view stars[] = {u"", u"1", u"2", u"3", u"4", u"5"};
    // The member's number is the index into both tables, so their order must follow the enum: four
    // stars give "75" for Windows and "4" for XMP. UserRating() can return a number above five
    // when range checking is off; the tests below send empty text for it instead of reading past
    // the tables.
    const auto member = static_cast<size_t>(value);
    XMPPacket().UpdateProperty(NS::xsMicrosoftPhoto, u"Rating",
                               member < 6 ? percentages[member] : u"");
    XMPPacket().UpdateProperty(NS::xsXMPBasic, u"Rating", member < 6 ? stars[member] : u"");
}

// -------------------------------------------------------------------------------------
// Exif directory

TDateTime TCustomExifData::DateTimeOriginal() const {
    return GetDateTimeTag(K::skExif, TagIDs::DateTimeOriginal, TagIDs::SubsecTimeOriginal);
}
void TCustomExifData::SetDateTimeOriginal(TDateTime value) {
    SetDateTimeTag(K::skExif, TagIDs::DateTimeOriginal, TagIDs::SubsecTimeOriginal, value);
    XMPPacket().UpdateDateTimeProperty(NS::xsExif, u"DateTimeOriginal", value);
}

TDateTime TCustomExifData::DateTimeDigitized() const {
    return GetDateTimeTag(K::skExif, TagIDs::DateTimeDigitized, TagIDs::SubsecTimeDigitized);
}
void TCustomExifData::SetDateTimeDigitized(TDateTime value) {
    SetDateTimeTag(K::skExif, TagIDs::DateTimeDigitized, TagIDs::SubsecTimeDigitized, value);
    XMPPacket().UpdateDateTimeProperty(NS::xsExif, u"DateTimeDigitized", value);
}

std::string TCustomExifData::OffsetTime() const {
    return GetTextTag(K::skExif, TagIDs::OffsetTime);
}
void TCustomExifData::SetOffsetTime(const std::string& value) {
    // The zone tag stands in the Exif directory although DateTime itself is a main directory tag,
    // which is why the XMP date to adjust is in the TIFF schema.
    SetZoneTag(TagIDs::OffsetTime, NS::xsTIFF, u"DateTime", value);
}

std::string TCustomExifData::OffsetTimeOriginal() const {
    return GetTextTag(K::skExif, TagIDs::OffsetTimeOriginal);
}
void TCustomExifData::SetOffsetTimeOriginal(const std::string& value) {
    SetZoneTag(TagIDs::OffsetTimeOriginal, NS::xsExif, u"DateTimeOriginal", value);
}

std::string TCustomExifData::OffsetTimeDigitized() const {
    return GetTextTag(K::skExif, TagIDs::OffsetTimeDigitized);
}
void TCustomExifData::SetOffsetTimeDigitized(const std::string& value) {
    SetZoneTag(TagIDs::OffsetTimeDigitized, NS::xsExif, u"DateTimeDigitized", value);
}

std::string TCustomExifData::BodySerialNumber() const {
    return GetTextTag(K::skExif, TagIDs::BodySerialNumber);
}

TExifFileSource TCustomExifData::FileSource() const {
    return static_cast<TExifFileSource>(GetByteEnum(K::skExif, TagIDs::Exif::FileSource,
                                                    uint8_t(TExifFileSource::fsDigitalCamera)));
}

void TCustomExifData::SetFileSource(TExifFileSource value) {
    // Unknown is not stored as a number: the tag and its XMP property are both removed, and
    // FileSource() then gets 0 from GetByteEnum.
    if (value == TExifFileSource::fsUnknown) {
        Section(K::skExif).Remove(TagIDs::Exif::FileSource);
        XMPPacket().RemoveProperty(NS::xsExif, u"FileSource");
        return;
    }
    const auto byte = static_cast<uint8_t>(value);
    // The standard gives this tag the type UNDEFINED, so it is set through SetElement with that
    // type and not through SetByteValue, which GPSAltitudeRef uses.
    Section(K::skExif).SetElement(TagIDs::Exif::FileSource, TTiffDataType::tdUndefined, 0, &byte);
    XMPPacket().UpdateIntProperty(NS::xsExif, u"FileSource", byte);
}

TExifSceneType TCustomExifData::SceneType() const {
    return static_cast<TExifSceneType>(GetByteEnum(
        K::skExif, TagIDs::Exif::SceneType, uint8_t(TExifSceneType::esDirectlyPhotographed)));
}

void TCustomExifData::SetSceneType(TExifSceneType value) {
    if (value == TExifSceneType::esUnknown) {
        Section(K::skExif).Remove(TagIDs::Exif::SceneType);
        XMPPacket().RemoveProperty(NS::xsExif, u"SceneType");
        return;
    }
    const auto byte = static_cast<uint8_t>(value);
    Section(K::skExif).SetElement(TagIDs::Exif::SceneType, TTiffDataType::tdUndefined, 0, &byte);
    XMPPacket().UpdateIntProperty(NS::xsExif, u"SceneType", byte);
}

std::string TCustomExifData::ImageUniqueID() const {
    return GetTextTag(K::skExif, TagIDs::Exif::ImageUniqueID);
}
void TCustomExifData::SetImageUniqueID(const std::string& value) {
    SetTextTag(K::skExif, TagIDs::Exif::ImageUniqueID, value);
    XMPPacket().UpdateProperty(NS::xsExif, u"ImageUniqueID", XMPText(value));
}

std::string TCustomExifData::RelatedSoundFile() const {
    return GetTextTag(K::skExif, TagIDs::Exif::RelatedSoundFile);
}
void TCustomExifData::SetRelatedSoundFile(const std::string& value) {
    SetTextTag(K::skExif, TagIDs::Exif::RelatedSoundFile, value);
    XMPPacket().UpdateProperty(NS::xsExif, u"RelatedSoundFile", XMPText(value));
}

std::string TCustomExifData::SpectralSensitivity() const {
    return GetTextTag(K::skExif, TagIDs::Exif::SpectralSensitivity);
}
void TCustomExifData::SetSpectralSensitivity(const std::string& value) {
    SetTextTag(K::skExif, TagIDs::Exif::SpectralSensitivity, value);
    XMPPacket().UpdateProperty(NS::xsExif, u"SpectralSensitivity", XMPText(value));
}

std::string TCustomExifData::SubsecTime() const {
    return GetTextTag(K::skExif, TagIDs::SubsecTime);
}
// The sub-second setters write their tag alone and make no XMP update, unlike the date setters.
void TCustomExifData::SetSubsecTime(const std::string& value) {
    SetTextTag(K::skExif, TagIDs::SubsecTime, value);
}

std::string TCustomExifData::SubsecTimeOriginal() const {
    return GetTextTag(K::skExif, TagIDs::SubsecTimeOriginal);
}
void TCustomExifData::SetSubsecTimeOriginal(const std::string& value) {
    SetTextTag(K::skExif, TagIDs::SubsecTimeOriginal, value);
}

std::string TCustomExifData::SubsecTimeDigitized() const {
    return GetTextTag(K::skExif, TagIDs::SubsecTimeDigitized);
}
void TCustomExifData::SetSubsecTimeDigitized(const std::string& value) {
    SetTextTag(K::skExif, TagIDs::SubsecTimeDigitized, value);
}

TFractionValue TCustomExifData::ExposureTime() const {
    // These tags hold a single rational, so element 0 is the whole value; the GPS time stamp, by
    // contrast, has three.
    return Section(K::skExif).GetFractionValue(TagIDs::Exif::ExposureTime, 0);
}
TFractionValue TCustomExifData::FNumber() const {
    return Section(K::skExif).GetFractionValue(TagIDs::Exif::FNumber, 0);
}
TFractionValue TCustomExifData::FocalLength() const {
    return Section(K::skExif).GetFractionValue(TagIDs::Exif::FocalLength, 0);
}
TFractionValue TCustomExifData::SubjectDistance() const {
    return Section(K::skExif).GetFractionValue(TagIDs::Exif::SubjectDistance, 0);
}
TFractionValue TCustomExifData::DigitalZoomRatio() const {
    return Section(K::skExif).GetFractionValue(TagIDs::Exif::DigitalZoomRatio, 0);
}

// -------------------------------------------------------------------------------------
// Interoperability directory

std::string TCustomExifData::InteropTypeName() const {
    return GetTextTag(K::skInterop, TagIDs::Interop::InteropIndex);
}
void TCustomExifData::SetInteropTypeName(const std::string& value) {
    SetTextTag(K::skInterop, TagIDs::Interop::InteropIndex, value);
}

// -------------------------------------------------------------------------------------
// GPS directory

namespace {
// In each of these lists the position of a letter plus one is the number of the enum member: "A"
// is 1 and "V" is 2. Reordering a list or its enum alone would change the meaning of files already
// written.
constexpr std::string_view StatusLetters = "AV";
// The mode is stored as the character "2" or "3", not as a number: "2" gives member 1 and "3"
// gives member 2.
constexpr std::string_view MeasureModeLetters = "23";
constexpr std::string_view SpeedLetters = "KMN";
constexpr std::string_view DirectionLetters = "TM";
constexpr std::string_view DistanceLetters = "KMN";
} // namespace

TGPSAltitudeRef TCustomExifData::GPSAltitudeRef() const {
    uint8_t value;
    if (!Section(K::skGPS).TryGetByteValue(TagIDs::GPS::AltitudeRef, 0, value))
        return TGPSAltitudeRef::alTagMissing;
    // A value beyond 0 and 1 names no member, whatever EnsureEnumsInRange says.
    if (value > 1) return TGPSAltitudeRef::alTagMissing;
    // The stored 0 and 1 become members 1 and 2, which keeps them apart from a missing tag.
    // SetGPSAltitudeRef takes the same 1 off again.
    return static_cast<TGPSAltitudeRef>(value + 1);
}

void TCustomExifData::SetGPSAltitudeRef(TGPSAltitudeRef value) {
    // The missing member has no stored number, so it has to leave before the subtraction below.
    if (value == TGPSAltitudeRef::alTagMissing) {
        Section(K::skGPS).Remove(TagIDs::GPS::AltitudeRef);
        XMPPacket().RemoveProperty(NS::xsExif, u"GPSAltitudeRef");
        return;
    }
    const auto byte = uint8_t(static_cast<uint8_t>(value) - 1);
    Section(K::skGPS).SetByteValue(TagIDs::GPS::AltitudeRef, 0, byte);
    XMPPacket().UpdateIntProperty(NS::xsExif, u"GPSAltitudeRef", byte);
}

std::string TCustomExifData::GPSSatellites() const {
    return GetTextTag(K::skGPS, TagIDs::GPS::Satellites);
}
void TCustomExifData::SetGPSSatellites(const std::string& value) {
    SetTextTag(K::skGPS, TagIDs::GPS::Satellites, value);
    XMPPacket().UpdateProperty(NS::xsExif, u"GPSSatellites", XMPText(value));
}

TGPSStatus TCustomExifData::GPSStatus() const {
    return static_cast<TGPSStatus>(GetGPSLetter(TagIDs::GPS::Status, StatusLetters));
}
void TCustomExifData::SetGPSStatus(TGPSStatus value) {
    SetGPSLetter(TagIDs::GPS::Status, StatusLetters, int(value));
}

TGPSMeasureMode TCustomExifData::GPSMeasureMode() const {
    return static_cast<TGPSMeasureMode>(GetGPSLetter(TagIDs::GPS::MeasureMode, MeasureModeLetters));
}
void TCustomExifData::SetGPSMeasureMode(TGPSMeasureMode value) {
    SetGPSLetter(TagIDs::GPS::MeasureMode, MeasureModeLetters, int(value));
}

TGPSSpeedRef TCustomExifData::GPSSpeedRef() const {
    return static_cast<TGPSSpeedRef>(GetGPSLetter(TagIDs::GPS::SpeedRef, SpeedLetters));
}
void TCustomExifData::SetGPSSpeedRef(TGPSSpeedRef value) {
    SetGPSLetter(TagIDs::GPS::SpeedRef, SpeedLetters, int(value));
}

TGPSDirectionRef TCustomExifData::GPSTrackRef() const {
    return static_cast<TGPSDirectionRef>(GetGPSLetter(TagIDs::GPS::TrackRef, DirectionLetters));
}
void TCustomExifData::SetGPSTrackRef(TGPSDirectionRef value) {
    SetGPSLetter(TagIDs::GPS::TrackRef, DirectionLetters, int(value));
}

TGPSDirectionRef TCustomExifData::GPSImgDirectionRef() const {
    return static_cast<TGPSDirectionRef>(
        GetGPSLetter(TagIDs::GPS::ImgDirectionRef, DirectionLetters));
}
void TCustomExifData::SetGPSImgDirectionRef(TGPSDirectionRef value) {
    SetGPSLetter(TagIDs::GPS::ImgDirectionRef, DirectionLetters, int(value));
}

std::string TCustomExifData::GPSMapDatum() const {
    return GetTextTag(K::skGPS, TagIDs::GPS::MapDatum);
}
void TCustomExifData::SetGPSMapDatum(const std::string& value) {
    SetTextTag(K::skGPS, TagIDs::GPS::MapDatum, value);
    XMPPacket().UpdateProperty(NS::xsExif, u"GPSMapDatum", XMPText(value));
}

TGPSDirectionRef TCustomExifData::GPSDestBearingRef() const {
    return static_cast<TGPSDirectionRef>(
        GetGPSLetter(TagIDs::GPS::DestBearingRef, DirectionLetters));
}
void TCustomExifData::SetGPSDestBearingRef(TGPSDirectionRef value) {
    SetGPSLetter(TagIDs::GPS::DestBearingRef, DirectionLetters, int(value));
}

TGPSDistanceRef TCustomExifData::GPSDestDistanceRef() const {
    return static_cast<TGPSDistanceRef>(
        GetGPSLetter(TagIDs::GPS::DestDistanceRef, DistanceLetters));
}
void TCustomExifData::SetGPSDestDistanceRef(TGPSDistanceRef value) {
    SetGPSLetter(TagIDs::GPS::DestDistanceRef, DistanceLetters, int(value));
}

std::string TCustomExifData::GPSDateStamp() const {
    return GetTextTag(K::skGPS, TagIDs::GPS::DateStamp);
}
void TCustomExifData::SetGPSDateStamp(const std::string& value) {
    // The date gets no XMP update here: SetGPSDateTimeUTC writes date and time together into the
    // XMP property GPSTimeStamp.
    SetTextTag(K::skGPS, TagIDs::GPS::DateStamp, value);
}

TDateTime TCustomExifData::GPSDateTimeUTC() const {
    TDateTime date = 0;
    const std::string stamp = GPSDateStamp();
    int year, month, day;
    // Expects ten characters laid out as "2024:05:01". The two separators are skipped without
    // being checked. If any step fails, the date stays 0 and the time below may still be used.
    if (stamp.size() != 10 || !Quillet::TryStrToInt(std::string_view(stamp).substr(0, 4), year) ||
        !Quillet::TryStrToInt(std::string_view(stamp).substr(5, 2), month) ||
        !Quillet::TryStrToInt(std::string_view(stamp).substr(8, 2), day) ||
        !Quillet::TryEncodeDate(year, month, day, date))
        date = 0;

    const TExifSection& gps = Section(K::skGPS);
    TFractionValue parts[3];
    for (int i = 0; i < 3; ++i) {
        // Elements 0 to 2 are hour, minute and second. If one is missing, there is no time of day
        // to add, and the result is the date alone, or 0 without a date.
        parts[i] = gps.GetFractionValue(TagIDs::GPS::TimeStamp, i);
        if (parts[i].MissingOrInvalid()) return date;
    }
    TDateTime time;
    // Integer division drops fractions of a second: 3050/100 becomes 30. It depends on the loop
    // above having turned away invalid fractions.
    const auto whole = [](TFractionValue f) { return f.Numerator / f.Denominator; };
    // The limits are tested while the numbers are still unsigned, because a huge value could turn
    // negative once cast to int. A second of 60 is refused too, and the date alone is returned.
    if (whole(parts[0]) > 23 || whole(parts[1]) > 59 || whole(parts[2]) > 59 ||
        !Quillet::TryEncodeTime(int(whole(parts[0])), int(whole(parts[1])), int(whole(parts[2])), 0,
                                time))
        return date;
    // Without a usable date stamp, the day is borrowed from DateTime, or else from
    // DateTimeOriginal. DateOf strips their time of day, which would otherwise be added to the GPS
    // time. If neither exists, the result is the time alone.
    if (date == 0) {
        date = DateTime();
        if (date == 0) date = DateTimeOriginal();
        date = Quillet::DateOf(date);
    }
    // In a TDateTime before day 0 the fraction still counts forward through the day, although the
    // number is negative. Day -2 at six o'clock is -2.25, so the time is subtracted.
    return date >= 0 ? date + time : date - time;
}

void TCustomExifData::SetGPSDateTimeUTC(TDateTime value) {
    // Opened before the first change and held until the function returns, so the removal path and
    // the writing path both run inside one batch.
    TExifUpdateBatch batch(*this);
    TExifSection& gps = Section(K::skGPS);
    // Zero stands for no date. The two tags are removed together, since GPSDateTimeUTC() can build
    // a value from either one alone.
    if (value == 0) {
        gps.Remove({TagIDs::GPS::DateStamp, TagIDs::GPS::TimeStamp});
        XMPPacket().RemoveProperty(NS::xsExif, u"GPSTimeStamp");
        return;
    }
    Quillet::TDateParts date;
    Quillet::TTimeParts time;
    Quillet::DecodeDateTime(value, date, time);
    char stamp[32];
    // The zero padding gives the ten characters that GPSDateTimeUTC() insists on: 1 May 2024 is
    // "2024:05:01".
    std::snprintf(stamp, sizeof stamp, "%.4d:%.2d:%.2d", date.Year, date.Month, date.Day);
    SetGPSDateStamp(stamp);
    // The tag takes whole seconds over a denominator of 1, so any milliseconds in the value do not
    // reach it.
    const TFractionValue parts[3] = {
        {uint32_t(time.Hour), 1}, {uint32_t(time.Minute), 1}, {uint32_t(time.Second), 1}};
    // The array serves as the data of three RATIONAL elements, so TFractionValue must keep the
    // numerator first and the denominator second, with nothing else in it.
    gps.AddOrUpdate(TagIDs::GPS::TimeStamp, TTiffDataType::tdRational, 3, parts);
    XMPPacket().UpdateDateTimeProperty(NS::xsExif, u"GPSTimeStamp", value, true);
}

// -------------------------------------------------------------------------------------
// Thumbnail directory

TTiffOrientation TCustomExifData::ThumbnailOrientation() const {
    return GetOrientationTag(K::skThumbnail);
}
void TCustomExifData::SetThumbnailOrientation(TTiffOrientation value) {
    // The thumbnail kind makes SetOrientationTag skip its XMP step, so the main picture's
    // orientation there stays untouched.
    SetOrientationTag(K::skThumbnail, value);
}

} // namespace Vexa::Exif
