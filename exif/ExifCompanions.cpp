// The companion objects of the EXIF data: flash flags, versions, resolutions, ISO speed
// ratings and GPS coordinates. They keep no values: every member reads and writes the
// owner's tags.

#include "Exif.h"
#include "ExifUpdateBatch.h"

#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "platform/Messages.h"
#include "platform/TextConv.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace Vexa::Exif {

namespace {

using K = TExifSectionKind;
using NS = TXMPKnownNamespace;

// Changes the 26 ASCII letters only and ignores the locale, so 'n' becomes 'N' and any other byte,
// '\0' included, passes through unchanged.
char UpperASCII(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool IsASCIILetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The flash flags word.
constexpr uint16_t FlashFired = 0x01;
// This bit has a meaning only together with FlashReturnFunction: 0x04 alone means no return light
// was seen, 0x06 means it was, and 0x02 alone reads as no detection at all.
constexpr uint16_t FlashReturnDetected = 0x02;
constexpr uint16_t FlashReturnFunction = 0x04;
// The two mode bits form one field: 0x08 is compulsory fire, 0x10 compulsory suppression, both
// together (0x18) auto, and neither unknown.
constexpr uint16_t FlashModeOn = 0x08;
constexpr uint16_t FlashModeOff = 0x10;
// Inverted sense: the bit is set when there is no flash function, so Present() and SetPresent()
// negate it.
constexpr uint16_t FlashNoFunction = 0x20;
constexpr uint16_t FlashRedEye = 0x40;

} // namespace

// -------------------------------------------------------------------------------------
// Flash

uint16_t TExifFlashInfo::Word() const {
    uint16_t word = 0;
    FOwner.Sections(K::skExif).TryGetWordValue(TagIDs::Exif::Flash, 0, word);
    return word;
}

// Writes the whole word to the tag and mirrors it as an XMP structure. Zero is stored as no tag at
// all, so clearing the last set bit removes both the tag and the XMP property. As an example, 0x5F
// mirrors as Fired true, Function false, Mode auto, RedEyeMode true and Return 3.
void TExifFlashInfo::SetWord(uint16_t value) {
    TExifSection& exif = FOwner.Sections(K::skExif);
    TXMPPacket& packet = FOwner.XMPPacket();
    if (value == 0) {
        exif.Remove(TagIDs::Exif::Flash);
        packet.RemoveProperty(NS::xsExif, u"Flash");
        return;
    }
    // The tag has to be written before the XMP part below, because Mode() and StrobeLight() read
    // the word back from the tag and not from the parameter.
    exif.SetWordValue(TagIDs::Exif::Flash, 0, value);

    const TXMPWritePolicy policy = packet.XMPWritePolicy();
    // Under this policy a write to the tag drops the XMP copy, so that no outdated value stays
    // beside the new one.
    if (policy == TXMPWritePolicy::wpRemove) {
        packet.RemoveProperty(NS::xsExif, u"Flash");
        return;
    }
    // Only wpAlways may add the schema: an empty one would still be written out.
    TXMPSchema* schema = policy == TXMPWritePolicy::wpAlways
                             ? &packet.GetSchema(KnownXMPURI(NS::xsExif))
                             : packet.FindSchema(NS::xsExif);
    // Reached with null when the policy is not wpAlways and the packet has no such schema; the tag
    // is already stored by then, and XMP stays as it was.
    if (!schema) return;
    TXMPProperty* flash = schema->FindProperty(u"Flash");
    // The schema may exist without the property. wpExistingOnly then stops here, while the
    // remaining policies add the property to the schema.
    if (!flash) {
        if (policy == TXMPWritePolicy::wpExistingOnly) return;
        flash = &schema->AddProperty(u"Flash");
    }
    flash->SetKind(TXMPPropertyKind::xpStructure);
    flash->UpdateBoolSubProperty(u"Fired", value & FlashFired);
    // Function takes the bit as it stands, so it is true when the flash function is missing, the
    // opposite of Present().
    flash->UpdateBoolSubProperty(u"Function", value & FlashNoFunction);
    flash->UpdateIntSubProperty(u"Mode", static_cast<int>(Mode()));
    flash->UpdateBoolSubProperty(u"RedEyeMode", value & FlashRedEye);
    // Indexed by the TExifStrobeLight value, so the table must follow the order of that enum. The
    // entries equal the two return bits shifted right by one: 0x04 gives 2 and 0x06 gives 3.
    static const int returnValues[] = {0, 2, 3};
    flash->UpdateIntSubProperty(u"Return", returnValues[static_cast<int>(StrobeLight())]);
}

bool TExifFlashInfo::Fired() const {
    return Word() & FlashFired;
}
void TExifFlashInfo::SetFired(bool value) {
    SetBits(FlashFired, value ? FlashFired : 0);
}

// Reads the word once and decides on both mode bits: 0x18 gives efAuto, 0x10
// efCompulsorySuppression, 0x08 efCompulsoryFire and 0 efUnknown.
TExifFlashMode TExifFlashInfo::Mode() const {
    const uint16_t word = Word();
    if (word & FlashModeOff)
        return word & FlashModeOn ? TExifFlashMode::efAuto
                                  : TExifFlashMode::efCompulsorySuppression;
    return word & FlashModeOn ? TExifFlashMode::efCompulsoryFire : TExifFlashMode::efUnknown;
}

// The reverse of Mode(): efAuto passes both tests and sets both bits, and efUnknown passes neither
// and leaves 0. The mask covers both bits, so a bit of the former mode is not left behind.
void TExifFlashInfo::SetMode(TExifFlashMode value) {
    uint16_t bits = 0;
    if (value == TExifFlashMode::efCompulsorySuppression || value == TExifFlashMode::efAuto)
        bits |= FlashModeOff;
    if (value == TExifFlashMode::efCompulsoryFire || value == TExifFlashMode::efAuto)
        bits |= FlashModeOn;
    SetBits(FlashModeOn | FlashModeOff, bits);
}

// A word of 0 counts as present, since only an explicit FlashNoFunction bit says otherwise.
bool TExifFlashInfo::Present() const {
    return !(Word() & FlashNoFunction);
}
void TExifFlashInfo::SetPresent(bool value) {
    SetBits(FlashNoFunction, value ? 0 : FlashNoFunction);
}

bool TExifFlashInfo::RedEyeReduction() const {
    return Word() & FlashRedEye;
}
void TExifFlashInfo::SetRedEyeReduction(bool value) {
    SetBits(FlashRedEye, value ? FlashRedEye : 0);
}

TExifStrobeLight TExifFlashInfo::StrobeLight() const {
    const uint16_t word = Word();
    if (!(word & FlashReturnFunction)) return TExifStrobeLight::esNoDetectionFunction;
    return word & FlashReturnDetected ? TExifStrobeLight::esDetected
                                      : TExifStrobeLight::esUndetected;
}

// esNoDetectionFunction matches neither test, so bits stays 0 and both return bits are cleared.
// The detected state needs both bits, because StrobeLight() looks at FlashReturnFunction first.
void TExifFlashInfo::SetStrobeLight(TExifStrobeLight value) {
    uint16_t bits = 0;
    if (value == TExifStrobeLight::esUndetected) bits = FlashReturnFunction;
    if (value == TExifStrobeLight::esDetected) bits = FlashReturnFunction | FlashReturnDetected;
    SetBits(FlashReturnFunction | FlashReturnDetected, bits);
}

TFractionValue TExifFlashInfo::Energy() const {
    return FOwner.Sections(K::skExif).GetFractionValue(TagIDs::Exif::FlashEnergy, 0);
}

void TExifFlashInfo::SetEnergy(TFractionValue value) {
    FOwner.Sections(K::skExif).SetFractionValue(TagIDs::Exif::FlashEnergy, 0, value);
    FOwner.XMPPacket().UpdateProperty(NS::xsExif, u"FlashEnergy",
                                      Quillet::Utf8ToUtf16(FractionToString(value)));
}

// Copies through the setters, so the XMP copy follows the tags. A null source passes a zero word,
// which removes the flash tag and its XMP property.
void TExifFlashInfo::Assign(const TExifFlashInfo* source) {
    TExifUpdateBatch batch(FOwner);
    SetWord(source ? source->Word() : 0);
    SetEnergy(source ? source->Energy() : TFractionValue{});
}

// -------------------------------------------------------------------------------------
// Versions

namespace {
// Offset between a version number and its ASCII digit: 2 is stored as '2', which is byte 50, where
// StoresAsDigits is set.
constexpr int DigitBase = '0';
constexpr TExifVersionElement LastVersionElement = 9;
} // namespace

// The value is four digits with a leading zero, such as 0230 for version 2.3, so the major number
// sits at index 1 and not 0.
TExifVersion::TExifVersion(TCustomExifData& owner)
    : TCustomExifVersion(
          owner, {K::skExif, TagIDs::Exif::ExifVersion, TTiffDataType::tdUndefined, 1, true}) {}

TFlashPixVersion::TFlashPixVersion(TCustomExifData& owner)
    : TCustomExifVersion(
          owner, {K::skExif, TagIDs::Exif::FlashPixVersion, TTiffDataType::tdUndefined, 1, true}) {}

// Unlike the other versions, this one holds plain byte values, such as 2 3 0 0, so the major
// number is at index 0 and no digit offset is added on writing.
TGPSVersion::TGPSVersion(TCustomExifData& owner)
    : TCustomExifVersion(owner,
                         {K::skGPS, TagIDs::GPS::VersionID, TTiffDataType::tdByte, 0, false}) {}

TInteropVersion::TInteropVersion(TCustomExifData& owner)
    : TCustomExifVersion(owner, {K::skInterop, TagIDs::Interop::InteropVersion,
                                 TTiffDataType::tdUndefined, 1, true}) {}

// Reads one number of the version, counted from the major one. An absent tag, a position past its
// end or another data type gives 0, which AsString() and Assign() take as no version when it is
// the major number.
TExifVersionElement TCustomExifVersion::Element(int index) const {
    // Some writers store the version digits as ASCII text, which readers such as exiftool
    // read like the UNDEFINED bytes the standard asks for.
    const TExifTag* tag = FOwner.Sections(FInfo.Section).Find(FInfo.TagID);
    const int position = FInfo.MajorIndex + index;
    if (!tag || position >= tag->ElementCount()) return 0;
    switch (tag->DataType()) {
    case TTiffDataType::tdByte:
    case TTiffDataType::tdSByte:
    case TTiffDataType::tdUndefined:
    case TTiffDataType::tdAscii: {
        const uint8_t byte = tag->Data()[position];
        // Accepts both ways of storing, whatever StoresAsDigits says: byte 2 and byte 50 ('2')
        // both give 2. A byte above '9' gives more than 9, for example 'A' (65) gives 17, and
        // Assign() has to cap that.
        return byte < DigitBase ? byte : byte - DigitBase;
    }
    default:
        return 0;
    }
}

// Each element must fit in one digit, so the range is checked before anything is written.
void TCustomExifVersion::SetElement(int index, TExifVersionElement value) {
    if (value < 0 || value > LastVersionElement) throw Quillet::ERangeError();
    const auto byte = static_cast<uint8_t>(FInfo.StoresAsDigits ? value + DigitBase : value);
    FOwner.Sections(FInfo.Section)
        .SetElement(FInfo.TagID, FInfo.DataType, FInfo.MajorIndex + index, &byte);
}

// Minor and release follow the separator without one between them: 2, 3 and 1 give "2.31" where
// the separator is a full stop. A major number of 0 gives an empty string.
std::string TCustomExifVersion::AsString() const {
    const TExifVersionElement major = Major();
    if (major == 0) return {};
    return std::to_string(major) + Quillet::FormatSettings().DecimalSeparator +
           std::to_string(Minor()) + std::to_string(Release());
}

// Expects one major digit, one separator, then minor and release: "2.31" gives 2, 3, 1 and "2.3"
// gives 2, 3, 0, as a missing character counts as 0. Characters after the fourth are ignored.
// "12.3" fails, because its third character is the full stop, which comes out as -2.
void TCustomExifVersion::SetAsString(const std::string& value) {
    if (value.empty()) {
        Assign(nullptr);
        return;
    }
    // The character after Major is the separator, whichever it is.
    const auto digit = [&](size_t i) { return i < value.size() ? value[i] - DigitBase : 0; };
    const TExifVersionElement elements[3] = {digit(0), digit(2), digit(3)};
    for (TExifVersionElement element : elements)
        if (element < 0 || element > LastVersionElement)
            throw Quillet::EConvertError(
                Quillet::Format(Quillet::Messages::SInvalidInteger, {value}));
    // All three digits have been checked by now, so a malformed string throws before the tag is
    // touched.
    TExifUpdateBatch batch(FOwner);
    for (int i = 0; i < 3; ++i)
        SetElement(i, elements[i]);
}

// A null source or one whose major number is 0 removes the tag instead of storing zeros.
void TCustomExifVersion::Assign(const TCustomExifVersion* source) {
    if (!source || source->Major() == 0) {
        FOwner.Sections(FInfo.Section).Remove(FInfo.TagID);
        return;
    }
    // Taken before the first write, so that writing cannot change what is read if both objects use
    // the same tag.
    const TExifVersionElement elements[3] = {source->Major(), source->Minor(), source->Release()};
    TExifUpdateBatch batch(FOwner);
    // SetElement() throws above 9, so an oddly stored source number such as 17 is capped to 9
    // here.
    for (int i = 0; i < 3; ++i)
        SetElement(i, std::min(elements[i], LastVersionElement));
}

// -------------------------------------------------------------------------------------
// Resolutions

TImageResolution::TImageResolution(TCustomExifData& owner)
    : TCustomExifResolution(owner, {K::skMain, TagIDs::Main::XResolution, TagIDs::Main::YResolution,
                                    TagIDs::Main::ResolutionUnit, NS::xsTIFF, u"XResolution",
                                    u"YResolution", u"ResolutionUnit"}) {}

TFocalPlaneResolution::TFocalPlaneResolution(TCustomExifData& owner)
    : TCustomExifResolution(owner, {K::skExif, TagIDs::Exif::FocalPlaneXResolution,
                                    TagIDs::Exif::FocalPlaneYResolution,
                                    TagIDs::Exif::FocalPlaneResolutionUnit, NS::xsExif,
                                    u"FocalPlaneXResolution", u"FocalPlaneYResolution",
                                    u"FocalPlaneResolutionUnit"}) {}

// xsUnknown marks this resolution as having no XMP counterpart. SetFraction(), SetUnits() and
// Assign() test for it and skip the packet, so the empty names are not used.
TThumbnailResolution::TThumbnailResolution(TCustomExifData& owner)
    : TCustomExifResolution(owner, {K::skThumbnail,
                                    TagIDs::Main::XResolution,
                                    TagIDs::Main::YResolution,
                                    TagIDs::Main::ResolutionUnit,
                                    NS::xsUnknown,
                                    {},
                                    {},
                                    {}}) {}

TExifSection& TCustomExifResolution::Section() const {
    return FOwner.Sections(FInfo.Section);
}

TFractionValue TCustomExifResolution::X() const {
    return Section().GetFractionValue(FInfo.XTagID, 0);
}
TFractionValue TCustomExifResolution::Y() const {
    return Section().GetFractionValue(FInfo.YTagID, 0);
}

uint16_t TCustomExifResolution::Units() const {
    uint16_t value = 1;
    Section().TryGetWordValue(FInfo.UnitTagID, 0, value);
    return value;
}

// Both axes must be present as tdRational; the unit tag plays no part. Assign() treats a source
// that fails this as empty.
bool TCustomExifResolution::MissingOrInvalid() const {
    const TTiffDataTypes rational{TTiffDataType::tdRational};
    return !Section().TagExists(FInfo.XTagID, rational) ||
           !Section().TagExists(FInfo.YTagID, rational);
}

// Shared by SetX() and SetY(): stores the fraction in the tag first, then its text form in XMP
// where the resolution has a schema.
void TCustomExifResolution::SetFraction(uint16_t id, std::u16string_view xmpName,
                                        TFractionValue value) {
    Section().SetFractionValue(id, 0, value);
    if (FInfo.XMPSchema != NS::xsUnknown)
        FOwner.XMPPacket().UpdateProperty(FInfo.XMPSchema, xmpName,
                                          Quillet::Utf8ToUtf16(FractionToString(value)));
}

void TCustomExifResolution::SetX(TFractionValue value) {
    SetFraction(FInfo.XTagID, FInfo.XName, value);
}
void TCustomExifResolution::SetY(TFractionValue value) {
    SetFraction(FInfo.YTagID, FInfo.YName, value);
}

void TCustomExifResolution::SetUnits(uint16_t value) {
    Section().SetWordValue(FInfo.UnitTagID, 0, value);
    if (FInfo.XMPSchema == NS::xsUnknown) return;
    // 1 (no unit) is the default that XMP leaves out.
    if (value == 1)
        FOwner.XMPPacket().RemoveProperty(FInfo.XMPSchema, FInfo.UnitName);
    else
        FOwner.XMPPacket().UpdateIntProperty(FInfo.XMPSchema, FInfo.UnitName, value);
}

void TCustomExifResolution::Assign(const TCustomExifResolution* source) {
    TExifUpdateBatch batch(FOwner);
    // A source with only one usable axis is treated like null: both axes and the unit are removed
    // here, from the tags and from XMP, and nothing is copied in part.
    if (!source || source->MissingOrInvalid()) {
        Section().Remove({FInfo.XTagID, FInfo.YTagID, FInfo.UnitTagID});
        if (FInfo.XMPSchema != NS::xsUnknown)
            FOwner.XMPPacket().RemoveProperties(FInfo.XMPSchema,
                                                {FInfo.XName, FInfo.YName, FInfo.UnitName});
        return;
    }
    // Read everything first: the source may share tags with this object.
    const TFractionValue x = source->X(), y = source->Y();
    const uint16_t units = source->Units();
    SetX(x);
    SetY(y);
    SetUnits(units);
}

// -------------------------------------------------------------------------------------
// ISO speed ratings

void TISOSpeedRatings::Clear() {
    FOwner.Sections(K::skExif).Remove(TagIDs::Exif::ISOSpeedRatings);
    FOwner.XMPPacket().RemoveProperty(NS::xsExif, u"ISOSpeedRatings");
}

std::string TISOSpeedRatings::AsString() const {
    TExifTag* tag = FOwner.Sections(K::skExif).Find(TagIDs::Exif::ISOSpeedRatings);
    return tag ? tag->AsString() : std::string();
}

// Collects the source values in a vector of 16-bit numbers, then stores them as tdShort whatever
// width they had. The vector is a separate copy, so the source may be this object or share its
// tag.
void TISOSpeedRatings::Assign(const TISOSpeedRatings* source) {
    const TExifTag* from =
        source ? source->FOwner.Sections(K::skExif).Find(TagIDs::Exif::ISOSpeedRatings) : nullptr;
    std::vector<uint16_t> values;
    if (from) {
        const int32_t count = from->ElementCount();
        const uint8_t* data = from->Data();
        switch (from->DataType()) {
        case TTiffDataType::tdShort:
        case TTiffDataType::tdSShort:
            // Copied bit for bit, two bytes for each element; signed shorts are reinterpreted as
            // unsigned.
            values.resize(static_cast<size_t>(count));
            std::memcpy(values.data(), data, values.size() * 2);
            break;
        case TTiffDataType::tdByte:
        case TTiffDataType::tdSByte:
            // Taken value by value: a speed is never negative, so the byte counts unsigned.
            values.assign(data, data + count);
            break;
        default:
            break;
        }
    }
    // Covers a null source, an absent tag, a tag without elements and data types not handled
    // above. All of them clear the existing ratings.
    if (values.empty()) {
        Clear();
        return;
    }
    FOwner.Sections(K::skExif).AddOrUpdate(TagIDs::Exif::ISOSpeedRatings, TTiffDataType::tdShort,
                                           static_cast<int32_t>(values.size()), values.data());
    // AsString() reads the tag stored just above, so this update has to come after it.
    FOwner.XMPPacket().UpdateProperty(NS::xsExif, u"ISOSpeedRatings",
                                      Quillet::Utf8ToUtf16(AsString()),
                                      TXMPPropertyKind::xpSeqArray);
}

// -------------------------------------------------------------------------------------
// GPS coordinates

TFractionValue TGPSCoordinate::Element(int index) const {
    return FOwner.Sections(K::skGPS).GetFractionValue(FTagID, index);
}

char TGPSCoordinate::Direction() const {
    const TExifSection& gps = FOwner.Sections(K::skGPS);
    // An ASCII reference is one letter and its closing NUL, hence the count of 2. Anything else is
    // reported as '\0', no direction.
    if (!gps.TagExists(RefTagID(), {TTiffDataType::tdAscii}, 2)) return '\0';
    return UpperASCII(static_cast<char>(gps.Find(RefTagID())->Data()[0]));
}

// Builds "degrees,minutes,seconds" followed by the reference, or "degrees,minutes" with decimal
// minutes when the seconds are unusable. Without valid degrees and minutes the result is empty,
// which SetDirection() relies on.
std::string TGPSCoordinate::Text(char decimalSeparator) const {
    const TFractionValue degrees = Degrees(), minutes = Minutes(), seconds = Seconds();
    if (degrees.MissingOrInvalid() || minutes.MissingOrInvalid()) return {};
    const std::string reference = FOwner.Sections(K::skGPS).GetStringValue(RefTagID());
    if (!seconds.MissingOrInvalid())
        return FractionToString(degrees) + "," + FractionToString(minutes) + "," +
               FractionToString(seconds) + reference;
    // Minutes of 61/2 give 30.5. The loop below swaps the separator of the format settings for the
    // one the caller wants, so "30,5" becomes "30.5" when a full stop is asked for.
    std::string decimal = Quillet::FloatToStr(minutes.Quotient());
    for (char& c : decimal)
        if (c == Quillet::FormatSettings().DecimalSeparator) c = decimalSeparator;
    return FractionToString(degrees) + "," + decimal + reference;
}

std::string TGPSCoordinate::AsString() const {
    return Text(Quillet::FormatSettings().DecimalSeparator);
}

// Stores the reference letter and rebuilds the XMP text, which holds coordinate and direction in
// one property. Passing '\0' therefore removes that whole property, while the coordinate tag
// itself stays.
void TGPSCoordinate::SetDirection(char value) {
    TExifSection& gps = FOwner.Sections(K::skGPS);
    if (value == '\0') {
        gps.Remove(RefTagID());
        FOwner.XMPPacket().RemoveProperty(NS::xsExif, FXMPName);
        return;
    }
    // XMP wants a full stop in decimal minutes, whatever the user's locale says.
    std::string text = Text('.');
    const char letter = UpperASCII(value);
    gps.SetStringValue(RefTagID(), std::string(1, letter));
    // Without usable degrees and minutes only the reference tag is written, and the XMP property
    // is left alone.
    if (text.empty()) return;
    // Text() ended with the reference held before this call, so its letters come off first:
    // "51,30.5S" set to 'N' becomes "51,30.5" and then "51,30.5N".
    while (!text.empty() && IsASCIILetter(text.back()))
        text.pop_back();
    FOwner.XMPPacket().UpdateProperty(NS::xsExif, FXMPName, Quillet::Utf8ToUtf16(text + letter));
}

void TGPSCoordinate::Assign(const TGPSCoordinate* source) {
    // The exact class must match, so coordinates of different classes cannot be mixed. The null
    // test comes first because typeid on a null object would itself throw.
    if (source && typeid(*source) != typeid(*this))
        throw Quillet::EConvertError(
            Quillet::Format(Quillet::Messages::SAssignError, {source->ClassName(), ClassName()}));
    TExifSection& gps = FOwner.Sections(K::skGPS);
    const TExifTag* from =
        source ? source->FOwner.Sections(K::skGPS).Find(source->FTagID) : nullptr;
    TExifUpdateBatch batch(FOwner);
    if (!from) {
        gps.Remove({FTagID, RefTagID()});
        FOwner.XMPPacket().RemoveProperty(NS::xsExif, FXMPName);
        return;
    }
    const char direction = source->Direction();
    // When both objects stand for the same tag there is nothing to copy. Otherwise the bytes go
    // through a vector of their own, so they do not depend on the source tag while the section is
    // being changed.
    if (from != gps.Find(FTagID)) {
        const std::vector<uint8_t> data(from->Data(), from->Data() + from->DataSize());
        gps.AddOrUpdate(FTagID, from->DataType(), from->ElementCount(), data.data());
    }
    // Comes last because SetDirection() builds the XMP text from this object's coordinate tag,
    // which must already hold the new values. A source without a direction passes '\0', which
    // removes the reference and the XMP property but keeps the copied coordinate.
    SetDirection(direction);
}

} // namespace Vexa::Exif
