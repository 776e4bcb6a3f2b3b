#pragma once
// The EXIF engine: the EXIF data of one JPEG picture, read into six sections of tags
// (IFD0, Exif, interoperability, GPS, IFD1 with the thumbnail, and the maker note), edited
// in memory, and written back into the file.
//
// Reads: the first APP1 segment with an EXIF header ("Exif" 00 00, a TIFF header in either
// byte order) and the first APP1 segment with an XMP packet; the walk stops at SOS and
// never touches the picture data. Of the TIFF chain only IFD0 and IFD1 count, with the
// Exif, GPS and interoperability directories they point to. Maker notes of Canon, Nikon
// (three kinds), Panasonic and Sony, and headerless ones, are parsed on first use, for
// reading only. The thumbnail's bytes are held, decoded only to scale it.
//
// Writes: a new EXIF block in place of the old segment (the XMP segment in place of its
// own), every other segment and the picture data unchanged and where they were. Kept as
// they were: the maker note's offset, data in the block that no directory covers (what a
// maker note may point to), IFD1 with its picture data, a never-touched XMP segment byte
// for byte. A directory the file did not have gets the tags readers require.
//
// Limits: an EXIF block and an XMP packet each fit one segment (65533 bytes with their
// signatures; EJPEGSegmentTooLarge otherwise, before anything is written); a thumbnail
// above 61440 bytes is scaled to fit 160 x 120; a decoded thumbnail is at most 8192
// pixels a side; at most 16 directories of the chain are read.
//
// Refuses: a stream that is not a JPEG (EInvalidJPEGHeader), an EXIF block without its
// header (EInvalidExifData); XML with a document type (the XMP packet counts as
// unparsable, and its segment is written back unchanged). Offsets, counts and sizes from
// a file are never trusted: a damaged directory gives fewer tags and LoadErrors, never a
// read outside the data. A save of data whose block was loaded with damage it would lose
// (LosesBlockData) is refused with EExifBlockDamaged before anything is written; an entry
// that readers skip is left out as before. Every error but EInvalidJPEGHeader derives from
// EVexaExifException.

#include "ExifErrors.h"
#include "JPEGImage.h"
#include "JPEGUtils.h"
#include "StreamHelper.h"
#include "TagIDs.h"
#include "XMPUtils.h"

#include "platform/DateTime.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vexa::Exif {

using Quillet::TDateTime;

// ---------------------------------------------------------------------------------------
// TIFF structure

// The TIFF data types. Values outside 1 to 13 can be read from a file; they are unknown.
enum class TTiffDataType : uint16_t {
    tdByte = 1,
    tdAscii = 2,
    tdShort = 3,
    tdLong = 4,
    tdRational = 5,
    tdSByte = 6,
    tdUndefined = 7,
    tdSShort = 8,
    tdSLong = 9,
    tdSRational = 10,
    tdFloat = 11,
    tdDouble = 12,
    tdIFD = 13,
};

// Bytes per element; 0 for an unknown type.
int TiffElementSize(TTiffDataType type);
// The type's name as the TIFF standard gives it ("SHORT"), or its number for an unknown one.
std::string TiffDataTypeName(TTiffDataType type);

// A set of data types, for TagExists.
class TTiffDataTypes {
public:
    TTiffDataTypes() = default;
    TTiffDataTypes(std::initializer_list<TTiffDataType> types) {
        for (auto type : types)
            Include(type);
    }
    void Include(TTiffDataType type) {
        if (static_cast<uint16_t>(type) < 16) FBits |= uint16_t(1u << static_cast<uint16_t>(type));
    }
    bool Contains(TTiffDataType type) const {
        return static_cast<uint16_t>(type) < 16 && (FBits >> static_cast<uint16_t>(type)) & 1u;
    }

private:
    uint16_t FBits = 0;
};

struct TTiffDirectoryEntry {
    int64_t EntryOffset = 0; // of the 12-byte entry, relative to the TIFF start
    int64_t DataOffset = 0;  // relative to the TIFF start; the value field for small data
    uint16_t ID = 0;
    TTiffDataType DataType = TTiffDataType::tdUndefined;
    int32_t ElementCount = 0; // -1: the data lies outside the stream
};

bool IsWellFormed(const TTiffDirectoryEntry& entry);
// Element count times element size for a well-formed entry, else 0.
int32_t EntryDataSize(const TTiffDirectoryEntry& entry);

// leBadOffset: a directory lies outside the data; leBadTagCount: a directory runs past the
// end of the data or breaks off; leBadTagHeader: an entry of an unknown type or size;
// leBadDataOffset: an entry's value lies outside the data.
enum class TTiffLoadError { leBadOffset, leBadTagCount, leBadTagHeader, leBadDataOffset };
inline constexpr TTiffLoadError AllTiffLoadErrors[] = {
    TTiffLoadError::leBadOffset, TTiffLoadError::leBadTagCount, TTiffLoadError::leBadTagHeader,
    TTiffLoadError::leBadDataOffset};

// The error's name as above ("leBadOffset").
const char* TiffLoadErrorName(TTiffLoadError error);

// Whether the error leaves part of the block unaccounted for, so that a block written from
// what was read would lose it: a directory or a value that points outside, a directory cut
// short. An entry of an unknown type is skipped by every reader and loses nothing.
bool LosesBlockData(TTiffLoadError error);

class TTiffLoadErrors {
public:
    TTiffLoadErrors() = default;
    TTiffLoadErrors(std::initializer_list<TTiffLoadError> errors) {
        for (auto error : errors)
            Include(error);
    }
    void Include(TTiffLoadError error) { FBits |= Bit(error); }
    bool Contains(TTiffLoadError error) const { return FBits & Bit(error); }
    bool Empty() const { return FBits == 0; }
    bool operator==(const TTiffLoadErrors&) const = default;
    // The first error of the set that LosesBlockData, if any.
    std::optional<TTiffLoadError> FirstLosingData() const;

private:
    static uint8_t Bit(TTiffLoadError error) { return uint8_t(1u << static_cast<int>(error)); }
    uint8_t FBits = 0;
};

struct TTiffDirectory {
    std::vector<TTiffDirectoryEntry> Entries;
    TTiffLoadErrors LoadErrors;
};

struct TTiffInfo {
    TStream* Stream = nullptr; // not owned
    int64_t Start = 0;         // position of the byte-order mark in the stream
    TByteOrder ByteOrder = TByteOrder::boLittleEndian;
    std::vector<TTiffDirectory> Directories; // the main chain, first directory first
};

// Most directories of a main chain that are read; only the first two are ever used.
inline constexpr size_t MaxTiffChainLength = 16;

// Reads the TIFF header at the stream's position and the whole main chain. Raises
// EInvalidTiffData for a bad header; the chain ends at the first offset seen before.
TTiffInfo LoadTiffInfo(TStream& stream);
// Reads one directory; the adjustment is added to every out-of-line data offset.
TTiffDirectory LoadTiffDirectory(const TTiffInfo& info, int64_t offset, int64_t adjustment);
// Reads the entry's data into buffer (EntryDataSize bytes) in the machine's order.
void ReadTagData(const TTiffInfo& info, const TTiffDirectoryEntry& entry, void* buffer);

// ---------------------------------------------------------------------------------------
// Values

struct TFractionValue {
    uint32_t Numerator = 0;
    uint32_t Denominator = 0; // 0: the value is missing
    bool MissingOrInvalid() const { return Denominator == 0; }
    double Quotient() const {
        return Denominator == 0 ? 0.0 : double(Numerator) / double(Denominator);
    }
    bool operator==(const TFractionValue&) const = default;
};

struct TOptionalLongWord {
    uint32_t Value = 0;
    bool Missing = true;
    bool operator==(const TOptionalLongWord&) const = default;
};

// The date-time text of a tag: "yyyy:mm:dd hh:nn:ss", 19 characters.
std::string DateTimeToExifString(TDateTime value);
// False unless the text is a valid date-time text of exactly 19 characters.
bool TryExifStringToDateTime(std::string_view text, TDateTime& value);

// ---------------------------------------------------------------------------------------
// Tags and sections

enum class TExifSectionKind {
    skMain = 1,
    skExif,
    skInterop,
    skGPS,
    skThumbnail,
    skMakerNote,
};

enum class TExifTagChangeKind { tcData, tcDataSize, tcID };

// A load error of an EXIF block that a save could not carry over (LosesBlockData), with the
// section whose directory showed it.
struct TExifBlockDamage {
    TExifSectionKind Kind;
    TTiffLoadError Error;
    bool operator==(const TExifBlockDamage&) const = default;
};

// The section's directory as exiftool names it: "IFD0", "ExifIFD", "InteropIFD", "GPS",
// "IFD1", "MakerNotes".
const char* ExifSectionName(TExifSectionKind kind);

// A save of EXIF data whose block was loaded with damage it would lose: the block is not
// written, and the file stays as it was.
class EExifBlockDamaged : public EVexaExifException {
public:
    explicit EExifBlockDamaged(TExifBlockDamage damage);
    TExifBlockDamage Damage;
};

class TExifSection;
class TExifTag;

// What a section needs from the EXIF data object that owns it.
class IExifSectionOwner {
public:
    virtual void Changed(TExifSection* sender) = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual bool EnforceASCII() const = 0;
    virtual bool AlwaysWritePreciseTimes() const = 0;
    // Drops the parsed maker note; called before the MakerNote tag changes or goes.
    virtual void ResetMakerNote() = 0;
    // The section of a kind; date-time values keep their sub-seconds in skExif.
    virtual TExifSection& OwnerSection(TExifSectionKind kind) = 0;

protected:
    ~IExifSectionOwner() = default;
};

class TExifTag {
public:
    // A new tag with zero data; a negative count is taken as 0. The section adds it.
    TExifTag(TExifSection* section, uint16_t id, TTiffDataType type, int32_t count);
    // A tag from a directory entry; a malformed entry gives an empty UNDEFINED tag.
    TExifTag(TExifSection* section, const TTiffDirectoryEntry& entry, const TTiffInfo& info);
    // Takes the tag out of its section, with change notification.
    ~TExifTag();
    TExifTag(const TExifTag&) = delete;
    TExifTag& operator=(const TExifTag&) = delete;

    void Assign(const TExifTag* source);

    int32_t DataSize() const { return static_cast<int32_t>(FData.size()); }
    uint16_t ID() const { return FID; }
    void SetID(uint16_t value);
    TTiffDataType DataType() const { return FDataType; }
    void SetDataType(TTiffDataType value);
    int32_t ElementCount() const { return FElementCount; }
    void SetElementCount(int32_t value);
    const uint8_t* Data() const { return FData.data(); }
    int64_t LoadedDataOffset() const { return FLoadedDataOffset; }
    int32_t InitialDataSize() const { return FInitialDataSize; }
    TExifSection* Section() const { return FSection; }
    // Whether the tag stands for an entry that readers skip (a type TIFF does not define,
    // or data outside the block) and was not set since: a save leaves it out.
    bool Unreadable() const { return FUnreadable; }

    // The one place where type, count and data change; without data, integer values are
    // kept across a change of count or width.
    void UpdateData(TTiffDataType newType, int32_t newCount, const void* newData);
    // Overwrites the data in place with DataSize bytes.
    void UpdateData(const void* newData);

    std::string AsString();
    void SetAsString(const std::string& value);

    bool IsPadding() const;
    bool IsWideStringTag() const;

    void Changed(TExifTagChangeKind kind);

private:
    friend class TExifSection;
    bool EnforcesASCII() const;
    std::string ComputeText() const;

    std::string FTextCache;
    std::vector<uint8_t> FData;
    TTiffDataType FDataType;
    int32_t FElementCount;
    uint16_t FID;
    int64_t FLoadedDataOffset = 0;
    int32_t FInitialDataSize = 0;
    bool FUnreadable = false;
    TExifSection* FSection;
};

// Writes the 12-byte entry; dataOffset is written when the data does not fit into 4 bytes.
void WriteTagEntry(const TExifTag& tag, TStream& stream, TByteOrder order, int64_t dataOffset);
// Writes the tag's data when it takes more than 4 bytes, nothing otherwise.
void WriteTagData(const TExifTag& tag, TStream& stream, TByteOrder order);

// The tags of one directory, sorted by ID. A plain section allows only edits that keep the
// file structure; TExtendableExifSection allows everything.
class TExifSection {
public:
    TExifSection(IExifSectionOwner* owner, TExifSectionKind kind)
        : TExifSection(owner, kind, false) {}
    virtual ~TExifSection();
    TExifSection(const TExifSection&) = delete;
    TExifSection& operator=(const TExifSection&) = delete;

    int Count() const { return static_cast<int>(FTags.size()); }
    TExifTag* Tags(int index) const { return FTags.at(static_cast<size_t>(index)).get(); }
    TExifSectionKind Kind() const { return FKind; }
    IExifSectionOwner* Owner() const { return FOwner; }
    TTiffLoadErrors LoadErrors() const { return FLoadErrors; }
    bool Extendable() const { return FExtendable; }

    void LoadFromDirectory(const TTiffInfo& info, const TTiffDirectory& directory);
    void LoadFromDirectory(const TTiffInfo& info, int64_t offset, int64_t adjustment);

    // Walks the tags in list order; the current tag may be freed inside the loop without
    // its successor being skipped.
    class TEnumerator {
    public:
        TEnumerator(const TExifSection* section) : FSection(section) { MoveNext(); }
        TExifTag* operator*() const { return FCurrent; }
        TEnumerator& operator++() {
            MoveNext();
            return *this;
        }
        bool operator!=(std::nullptr_t) const { return FCurrent != nullptr; }

    private:
        void MoveNext();
        const TExifSection* FSection;
        TExifTag* FCurrent = nullptr;
        size_t FIndex = 0;
    };
    TEnumerator begin() const { return TEnumerator(this); }
    std::nullptr_t end() const { return nullptr; }

    bool Find(uint16_t id, TExifTag*& tag) const;
    bool FindIndex(uint16_t id, int& index) const;
    TExifTag* Find(uint16_t id) const;
    bool TagExists(uint16_t id, TTiffDataTypes allowedTypes, int32_t minCount = 1) const;

    TExifTag* Add(uint16_t id, TTiffDataType type, int32_t count);
    TExifTag* AddOrUpdate(uint16_t id, TTiffDataType type, int32_t count, const void* data);
    bool Remove(uint16_t id);
    void Remove(std::initializer_list<uint16_t> ids);
    void Remove(const std::vector<uint16_t>& ids);
    void Clear();
    void Assign(const TExifSection& source);
    bool RemovePaddingTag();
    // Removes the tags that stand for entries readers skip (TExifTag::Unreadable).
    void RemoveUnreadableTags();
    // Adds a copy of each readable tag of source whose ID this section lacks, also to a
    // plain section, but none of the tags with an ID of skipped; no change is reported.
    void TakeMissingTags(const TExifSection& source, std::initializer_list<uint16_t> skipped);

    bool TryGetByteValue(uint16_t id, int index, uint8_t& value) const;
    bool TryGetWordValue(uint16_t id, int index, uint16_t& value) const;
    bool TryGetLongWordValue(uint16_t id, int index, uint32_t& value) const;
    TOptionalLongWord GetLongWordValue(uint16_t id, int index) const;
    TFractionValue GetFractionValue(uint16_t id, int index, TFractionValue defaultValue = {}) const;
    bool TryGetStringValue(uint16_t id, std::string& value) const;
    std::string GetStringValue(uint16_t id, const std::string& defaultValue = {}) const;
    bool TryGetWideStringValue(uint16_t id, std::u16string& value) const;
    std::u16string GetWideStringValue(uint16_t id, const std::u16string& defaultValue = {}) const;
    TDateTime GetDateTimeValue(uint16_t mainID, uint16_t subSecondID,
                               TDateTime defaultValue = 0) const;

    TExifTag* SetElement(uint16_t id, TTiffDataType type, int index, const void* value);
    TExifTag* SetByteValue(uint16_t id, int index, uint8_t value);
    TExifTag* SetWordValue(uint16_t id, int index, uint16_t value);
    TExifTag* SetLongWordValue(uint16_t id, int index, uint32_t value);
    void SetFractionValue(uint16_t id, int index, TFractionValue value,
                          TTiffDataType type = TTiffDataType::tdRational);
    void SetStringValue(uint16_t id, const std::string& value);
    void SetWideStringValue(uint16_t id, const std::u16string& value);
    void SetDateTimeValue(uint16_t mainID, uint16_t subSecondID, TDateTime value);

    void Changed();
    void TagChanged(TExifTag* tag, TExifTagChangeKind kind);
    // Raises before a change that this section does not allow.
    void CheckTagChange(TExifTag* tag, uint16_t newID, TTiffDataType newType, int32_t newCount);

protected:
    TExifSection(IExifSectionOwner* owner, TExifSectionKind kind, bool extendable)
        : FKind(kind), FOwner(owner), FExtendable(extendable) {}

private:
    friend class TExifTag;
    // The tag's destructor: takes it out of the list without freeing it.
    void TagDestroying(TExifTag* tag);
    std::unique_ptr<TExifTag> Detach(size_t index);
    size_t InsertPosition(uint16_t id) const;
    // The section that holds the sub-second tags of date-time values.
    TExifSection& SubSecondSection() const;

    TExifSectionKind FKind;
    TTiffLoadErrors FLoadErrors;
    IExifSectionOwner* FOwner;
    std::vector<std::unique_ptr<TExifTag>> FTags;
    bool FExtendable;
};

class TExtendableExifSection : public TExifSection {
public:
    TExtendableExifSection(IExifSectionOwner* owner, TExifSectionKind kind)
        : TExifSection(owner, kind, true) {}
};

// ---------------------------------------------------------------------------------------
// Maker notes

enum class TMakerNoteOffsetBase : uint8_t { obTiffStart, obEmbeddedHeader };

class TCustomExifData;
class TExifMakerNote;

// A maker-note class: its name, its format test on a MakerNote tag (giving the number of
// header bytes before the directory), and how an object of it is made and parsed.
struct TMakerNoteClassInfo {
    const char* Name;
    bool (*MatchesTag)(const TExifTag& tag, int& headerSize);
    std::unique_ptr<TExifMakerNote> (*Create)(TCustomExifData& owner);
};
using TExifMakerNoteClass = const TMakerNoteClassInfo*;

// The maker note of an EXIF data object. Parsing fills the owner's skMakerNote section from
// the MakerNote tag; damaged data gives fewer tags, never an error.
class TExifMakerNote {
public:
    virtual ~TExifMakerNote() = default;
    TExifMakerNote(const TExifMakerNote&) = delete;
    TExifMakerNote& operator=(const TExifMakerNote&) = delete;

    TMakerNoteOffsetBase OffsetBase() const { return FOffsetBase; }
    TByteOrder ByteOrder() const { return FByteOrder; }
    TExifSection& Section() const { return FSection; }

protected:
    explicit TExifMakerNote(TCustomExifData& owner);
    // May change the byte order (starting as the EXIF block's) and the offset base.
    virtual void GetDirectoryLayout(const TExifTag& tag, TByteOrder& order,
                                    TMakerNoteOffsetBase& base);
    // Raises EInvalidMakerNoteFormat when the tag is missing or refused by matches.
    void Parse(bool (*matches)(const TExifTag&, int&));

    template <typename T> static std::unique_ptr<TExifMakerNote> Make(TCustomExifData& owner) {
        std::unique_ptr<T> note(new T(owner));
        note->Parse(&T::MatchesTag);
        return note;
    }

private:
    TCustomExifData& FOwner;
    TExifSection& FSection;
    TMakerNoteOffsetBase FOffsetBase = TMakerNoteOffsetBase::obTiffStart;
    TByteOrder FByteOrder = TByteOrder::boLittleEndian;
};

#define VEXA_MAKER_NOTE_CLASS(Name, Parent)                                                        \
    class Name : public Parent {                                                                   \
    public:                                                                                        \
        static bool MatchesTag(const TExifTag& tag, int& headerSize);                              \
        static const TMakerNoteClassInfo Class;                                                    \
                                                                                                   \
    protected:                                                                                     \
        using Parent::Parent;                                                                      \
        void GetDirectoryLayout(const TExifTag& tag, TByteOrder& order,                            \
                                TMakerNoteOffsetBase& base) override;                              \
        friend class TExifMakerNote;                                                               \
    }

// Stays empty: the maker note is kept as bytes only.
class TUnrecognizedMakerNote : public TExifMakerNote {
public:
    static bool MatchesTag(const TExifTag&, int&) { return false; }
    static const TMakerNoteClassInfo Class;

protected:
    using TExifMakerNote::TExifMakerNote;
    friend class TExifMakerNote;
};

// A directory from the first byte of the tag data, in the block's byte order.
class THeaderlessMakerNote : public TExifMakerNote {
public:
    static bool MatchesTag(const TExifTag& tag, int& headerSize);
    static const TMakerNoteClassInfo Class;

protected:
    using TExifMakerNote::TExifMakerNote;
    friend class TExifMakerNote;
};

VEXA_MAKER_NOTE_CLASS(TCanonMakerNote, THeaderlessMakerNote);
VEXA_MAKER_NOTE_CLASS(TNikonType2MakerNote, THeaderlessMakerNote);
VEXA_MAKER_NOTE_CLASS(TPanasonicMakerNote, TExifMakerNote);
VEXA_MAKER_NOTE_CLASS(TNikonType1MakerNote, TExifMakerNote);
VEXA_MAKER_NOTE_CLASS(TNikonType3MakerNote, TExifMakerNote);
VEXA_MAKER_NOTE_CLASS(TSonyMakerNote, TExifMakerNote);

#undef VEXA_MAKER_NOTE_CLASS

// The registered classes in the order of registration; tried from the last to the first.
const std::vector<TExifMakerNoteClass>& MakerNoteTypes();

// ---------------------------------------------------------------------------------------
// Typed values: enumerations, fraction texts and the companion objects of the EXIF data

enum class TTiffOrientation : uint16_t {
    toUndefined,
    toTopLeft,
    toTopRight,
    toBottomRight,
    toBottomLeft,
    toLeftTop,
    toRightTop,
    toRightBottom,
    toLeftBottom,
};

enum class TWindowsStarRating : uint16_t {
    urUndefined,
    urOneStar,
    urTwoStars,
    urThreeStars,
    urFourStars,
    urFiveStars,
};

enum class TExifFileSource : uint8_t {
    fsUnknown,
    fsFilmScanner,
    fsReflectionPrintScanner,
    fsDigitalCamera,
};

enum class TExifSceneType : uint8_t { esUnknown, esDirectlyPhotographed };

enum class TGPSAltitudeRef : uint8_t { alTagMissing, alAboveSeaLevel, alBelowSeaLevel };

enum class TGPSStatus : uint8_t { stMissingOrInvalid, stMeasurementActive, stMeasurementVoid };

enum class TGPSMeasureMode : uint8_t { mmUnknown, mm2D, mm3D };

enum class TGPSSpeedRef : uint8_t {
    srMissingOrInvalid,
    srKilometresPerHour,
    srMilesPerHour,
    srKnots,
};

enum class TGPSDirectionRef : uint8_t { drMissingOrInvalid, drTrueNorth, drMagneticNorth };

enum class TGPSDistanceRef : uint8_t { dsMissingOrInvalid, dsKilometres, dsMiles, dsKnots };

enum class TExifFlashMode : uint8_t {
    efUnknown,
    efCompulsoryFire,
    efCompulsorySuppression,
    efAuto,
};

enum class TExifStrobeLight : uint8_t { esNoDetectionFunction, esUndetected, esDetected };

// The text form of a fraction: empty when missing, "n" when the denominator is 1, else
// "n/d", both unsigned as the tag stores them.
std::string FractionToString(TFractionValue value);
// "n/d" or "n" with unsigned decimal integers that fit 32 bits; anything else is 0/0.
TFractionValue StringToFraction(std::string_view text);

// The XMP property name of a GPS tag, or empty when the tag has none.
std::u16string_view GPSTagXMPName(uint16_t id);

// The date-time texts a setter writes, kept for the last value formatted: writing one
// capture time into several tags formats it once.
struct TExifDateTimeTexts {
    std::string DateTime;     // "yyyy:mm:dd hh:nn:ss"
    std::string MilliSeconds; // three digits
};
const TExifDateTimeTexts& ExifDateTimeTexts(TDateTime value);

// The flash flags word (Exif tag 0x9209) as its parts, and the flash energy.
class TExifFlashInfo {
public:
    explicit TExifFlashInfo(TCustomExifData& owner) : FOwner(owner) {}
    TExifFlashInfo(const TExifFlashInfo&) = delete;
    TExifFlashInfo& operator=(const TExifFlashInfo&) = delete;

    // Copies the source's flags word and energy; nullptr removes both tags.
    void Assign(const TExifFlashInfo* source);

    bool Fired() const;
    void SetFired(bool value);
    TExifFlashMode Mode() const;
    void SetMode(TExifFlashMode value);
    bool Present() const;
    void SetPresent(bool value);
    bool RedEyeReduction() const;
    void SetRedEyeReduction(bool value);
    TExifStrobeLight StrobeLight() const;
    void SetStrobeLight(TExifStrobeLight value);
    TFractionValue Energy() const;
    void SetEnergy(TFractionValue value);

private:
    uint16_t Word() const;
    void SetWord(uint16_t value);
    void SetBits(uint16_t mask, uint16_t bits) { SetWord(uint16_t((Word() & ~mask) | bits)); }

    TCustomExifData& FOwner;
};

// One version element: 0 to 9.
using TExifVersionElement = int;

// Where a version tag lives and how its elements are stored.
struct TExifVersionTagInfo {
    TExifSectionKind Section;
    uint16_t TagID;
    TTiffDataType DataType;
    int MajorIndex;      // byte position of Major in the tag
    bool StoresAsDigits; // elements are '0' + n
};

class TCustomExifVersion {
public:
    virtual ~TCustomExifVersion() = default;
    TCustomExifVersion(const TCustomExifVersion&) = delete;
    TCustomExifVersion& operator=(const TCustomExifVersion&) = delete;

    // Copies Major, Minor and Release; nullptr or a source without a version removes the tag.
    void Assign(const TCustomExifVersion* source);

    // "2.30" with the decimal separator of the format settings; empty without a version.
    std::string AsString() const;
    // The empty text removes the tag; otherwise "M.mr" with single digits.
    void SetAsString(const std::string& value);
    TExifVersionElement Major() const { return Element(0); }
    void SetMajor(TExifVersionElement value) { SetElement(0, value); }
    TExifVersionElement Minor() const { return Element(1); }
    void SetMinor(TExifVersionElement value) { SetElement(1, value); }
    TExifVersionElement Release() const { return Element(2); }
    void SetRelease(TExifVersionElement value) { SetElement(2, value); }

    const TExifVersionTagInfo& TagInfo() const { return FInfo; }

protected:
    TCustomExifVersion(TCustomExifData& owner, const TExifVersionTagInfo& info)
        : FOwner(owner), FInfo(info) {}

private:
    TExifVersionElement Element(int index) const;
    // Raises ERangeError for a value outside 0 to 9.
    void SetElement(int index, TExifVersionElement value);

    TCustomExifData& FOwner;
    TExifVersionTagInfo FInfo;
};

class TExifVersion : public TCustomExifVersion {
public:
    explicit TExifVersion(TCustomExifData& owner);
};
class TFlashPixVersion : public TCustomExifVersion {
public:
    explicit TFlashPixVersion(TCustomExifData& owner);
};
class TGPSVersion : public TCustomExifVersion {
public:
    explicit TGPSVersion(TCustomExifData& owner);
};
class TInteropVersion : public TCustomExifVersion {
public:
    explicit TInteropVersion(TCustomExifData& owner);
};

// Where a resolution lives and the XMP names it is mirrored under.
struct TExifResolutionTagInfo {
    TExifSectionKind Section;
    uint16_t XTagID, YTagID, UnitTagID;
    TXMPKnownNamespace XMPSchema; // xsUnknown: no mirror
    std::u16string_view XName, YName, UnitName;
};

class TCustomExifResolution {
public:
    virtual ~TCustomExifResolution() = default;
    TCustomExifResolution(const TCustomExifResolution&) = delete;
    TCustomExifResolution& operator=(const TCustomExifResolution&) = delete;

    // Copies X, Y and Units; nullptr or a missing source removes all three tags.
    void Assign(const TCustomExifResolution* source);

    TFractionValue X() const;
    void SetX(TFractionValue value);
    TFractionValue Y() const;
    void SetY(TFractionValue value);
    // 1 when the unit tag is absent.
    uint16_t Units() const;
    void SetUnits(uint16_t value);
    // False only when both the X and the Y tag hold a RATIONAL.
    bool MissingOrInvalid() const;

    const TExifResolutionTagInfo& TagInfo() const { return FInfo; }

protected:
    TCustomExifResolution(TCustomExifData& owner, const TExifResolutionTagInfo& info)
        : FOwner(owner), FInfo(info) {}

private:
    void SetFraction(uint16_t id, std::u16string_view xmpName, TFractionValue value);
    TExifSection& Section() const;

    TCustomExifData& FOwner;
    TExifResolutionTagInfo FInfo;
};

class TImageResolution : public TCustomExifResolution {
public:
    explicit TImageResolution(TCustomExifData& owner);
};
class TFocalPlaneResolution : public TCustomExifResolution {
public:
    explicit TFocalPlaneResolution(TCustomExifData& owner);
};
class TThumbnailResolution : public TCustomExifResolution {
public:
    explicit TThumbnailResolution(TCustomExifData& owner);
};

// The ISO speed ratings: Exif tag 0x8827, an array of SHORT values.
class TISOSpeedRatings {
public:
    explicit TISOSpeedRatings(TCustomExifData& owner) : FOwner(owner) {}
    TISOSpeedRatings(const TISOSpeedRatings&) = delete;
    TISOSpeedRatings& operator=(const TISOSpeedRatings&) = delete;

    // Copies the source's values; nullptr or a source without values clears.
    void Assign(const TISOSpeedRatings* source);
    void Clear();
    // The values in decimal, separated by commas; empty without the tag.
    std::string AsString() const;

private:
    TCustomExifData& FOwner;
};

// A GPS position value: degrees, minutes and seconds as fractions in one tag, and the
// reference letter in the tag before it.
class TGPSCoordinate {
public:
    virtual ~TGPSCoordinate() = default;
    TGPSCoordinate(const TGPSCoordinate&) = delete;
    TGPSCoordinate& operator=(const TGPSCoordinate&) = delete;

    // Copies from a coordinate of the same class; another class raises EConvertError.
    void Assign(const TGPSCoordinate* source);

    TFractionValue Degrees() const { return Element(0); }
    TFractionValue Minutes() const { return Element(1); }
    TFractionValue Seconds() const { return Element(2); }
    // The reference letter upper-cased, or '\0' when there is none.
    char Direction() const;
    // '\0' removes the reference tag.
    void SetDirection(char value);
    // "48,8,30N", or "48,8.5N" without seconds; empty without degrees or minutes.
    std::string AsString() const;

    uint16_t TagID() const { return FTagID; }
    uint16_t RefTagID() const { return uint16_t(FTagID - 1); }
    std::u16string_view XMPName() const { return FXMPName; }
    virtual const char* ClassName() const = 0;

protected:
    TGPSCoordinate(TCustomExifData& owner, uint16_t tagID)
        : FOwner(owner), FTagID(tagID), FXMPName(GPSTagXMPName(tagID)) {}

private:
    TFractionValue Element(int index) const;
    // AsString with the given decimal separator.
    std::string Text(char decimalSeparator) const;

    TCustomExifData& FOwner;
    uint16_t FTagID;
    std::u16string_view FXMPName;
};

class TGPSLatitude : public TGPSCoordinate {
public:
    TGPSLatitude(TCustomExifData& owner, uint16_t tagID) : TGPSCoordinate(owner, tagID) {}
    const char* ClassName() const override { return "TGPSLatitude"; }
};
class TGPSLongitude : public TGPSCoordinate {
public:
    TGPSLongitude(TCustomExifData& owner, uint16_t tagID) : TGPSCoordinate(owner, tagID) {}
    const char* ClassName() const override { return "TGPSLongitude"; }
};

// ---------------------------------------------------------------------------------------
// EXIF data

// The first bytes of an EXIF APP1 payload, before the TIFF header.
inline constexpr std::string_view ExifHeaderSignature{"Exif\0\0", 6};

// "Exif" 00 00, "II" or "MM" and 42 at the position. When true and leaveAtTiffHeader is
// set, the stream is left at the byte-order mark; otherwise the position is restored.
bool HasExifHeader(TStream& stream, bool leaveAtTiffHeader = false);

// The XMP packet that an EXIF data object holds beside its sections; it notes whether it
// changed since it was read from the file.
class TContainedXMPPacket : public TXMPPacket {
public:
    bool ChangedSinceLoad() const { return FChangedSinceLoad; }
    void ResetChangedSinceLoad() { FChangedSinceLoad = false; }

protected:
    void Changed(bool dropRawXML = true) override {
        FChangedSinceLoad = true;
        TXMPPacket::Changed(dropRawXML);
    }

private:
    bool FChangedSinceLoad = false;
};

class TCustomExifData : public IExifSectionOwner {
    friend class TExifLoadBatch;
    friend class TExifBlockWriter;

public:
    using TNotifyEvent = std::function<void(TCustomExifData& sender)>;

    TCustomExifData() : TCustomExifData(false) {}
    virtual ~TCustomExifData();
    TCustomExifData(const TCustomExifData&) = delete;
    TCustomExifData& operator=(const TCustomExifData&) = delete;

    // Settings.
    bool AlwaysWritePreciseTimes() const override { return FAlwaysWritePreciseTimes; }
    void SetAlwaysWritePreciseTimes(bool value) { FAlwaysWritePreciseTimes = value; }
    bool EnforceASCII() const override { return FEnforceASCII; }
    void SetEnforceASCII(bool value) { FEnforceASCII = value; }
    bool EnsureEnumsInRange() const { return FEnsureEnumsInRange; }
    void SetEnsureEnumsInRange(bool value) { FEnsureEnumsInRange = value; }
    TByteOrder ByteOrder() const { return FByteOrder; }
    void SetByteOrder(TByteOrder value) { FByteOrder = value; }

    // Damage of the loaded EXIF block that a save would lose (a directory or value that
    // points outside the block, a directory cut short); a save raises EExifBlockDamaged then.
    std::optional<TExifBlockDamage> BlockDamage() const { return FLoadedBlock.Damage; }
    // Raises EExifBlockDamaged when there is such damage: what a dry run of an edit asks.
    void RefuseDamagedBlock() const;

    // The section of a kind; asking for skMakerNote parses the maker note first.
    TExifSection& Sections(TExifSectionKind kind);
    TExifSection& OwnerSection(TExifSectionKind kind) override { return Sections(kind); }

    // The six sections in kind order, each through Sections.
    class TEnumerator {
    public:
        TEnumerator(TCustomExifData* data, int kind) : FData(data), FKind(kind) {}
        TExifSection& operator*() const {
            return FData->Sections(static_cast<TExifSectionKind>(FKind));
        }
        TEnumerator& operator++() {
            ++FKind;
            return *this;
        }
        bool operator!=(const TEnumerator& other) const { return FKind != other.FKind; }

    private:
        TCustomExifData* FData;
        int FKind;
    };
    TEnumerator begin() { return TEnumerator(this, 1); }
    TEnumerator end() { return TEnumerator(this, 7); }

    TExifMakerNote& MakerNote();
    TExifMakerNoteClass MakerNoteType() const { return FMakerNoteType; }
    void ResetMakerNote() override;

    void BeginUpdate() override { ++FUpdateCount; }
    void EndUpdate() override;
    void Changed(TExifSection* sender) override { Changed(static_cast<const void*>(sender)); }
    void Changed(const void* sender);
    bool Modified() const { return FModified; }
    void SetModified(bool value);
    TNotifyEvent OnChange;

    bool Empty() const { return GetEmpty(); }
    virtual void Clear(bool alsoXMP = true);
    virtual void LoadExifBlock(TStream& stream);
    void LoadFromJPEG(const std::string& fileName);
    void LoadFromJPEG(TStream& stream);

    // The XMP packet; the first request parses the XMP segment found by LoadFromJPEG.
    TXMPPacket& XMPPacket();
    TXMPWritePolicy XMPWritePolicy() const { return FXMPPacket->XMPWritePolicy(); }
    void SetXMPWritePolicy(TXMPWritePolicy value) { FXMPPacket->SetXMPWritePolicy(value); }
    // The XMP APP1 payload (signature included) found by LoadFromJPEG, which a save writes
    // back unchanged as long as the packet did not change: also when it could not be
    // parsed. Empty when there is none or the packet changed.
    const std::vector<uint8_t>& XMPSegmentToKeep() const;
    // True when the file had an XMP segment or the packet holds anything.
    bool HasXMP() const;

    // The thumbnail offset when IFD1 holds a usable JPEGInterchangeFormat tag; with a
    // stream, only when a JPEG start stands there (the position is restored).
    bool HasThumbnail(TStream* stream = nullptr, int64_t* offset = nullptr);
    void RemovePaddingTags();
    virtual void Assign(TCustomExifData* source);

    TOptionalLongWord PixelXDimension() const;
    void SetPixelXDimension(TOptionalLongWord value);
    TOptionalLongWord PixelYDimension() const;
    void SetPixelYDimension(TOptionalLongWord value);

    // -----------------------------------------------------------------------------------
    // Typed properties. Getters never raise: an absent or unreadable tag gives the empty
    // value. Setters write the tags and mirror the value into the XMP packet.

    std::string CameraMake() const;
    void SetCameraMake(const std::string& value);
    std::string CameraModel() const;
    void SetCameraModel(const std::string& value);
    std::string Copyright() const;
    void SetCopyright(const std::string& value);
    TDateTime DateTime() const;
    void SetDateTime(TDateTime value);
    std::string ImageDescription() const;
    void SetImageDescription(const std::string& value);
    TTiffOrientation Orientation() const;
    void SetOrientation(TTiffOrientation value);
    TCustomExifResolution& Resolution() const { return *FResolution; }
    void SetResolution(const TCustomExifResolution* value) { FResolution->Assign(value); }
    std::string Software() const;
    void SetSoftware(const std::string& value);
    std::u16string Author() const;
    void SetAuthor(const std::u16string& value);
    std::u16string Comments() const;
    void SetComments(const std::u16string& value);
    std::u16string Keywords() const;
    void SetKeywords(const std::u16string& value);
    std::u16string Subject() const;
    void SetSubject(const std::u16string& value);
    std::u16string Title() const;
    void SetTitle(const std::u16string& value);
    TWindowsStarRating UserRating() const;
    void SetUserRating(TWindowsStarRating value);

    TDateTime DateTimeOriginal() const;
    void SetDateTimeOriginal(TDateTime value);
    TDateTime DateTimeDigitized() const;
    void SetDateTimeDigitized(TDateTime value);
    // The zones of DateTime, DateTimeOriginal and DateTimeDigitized as "+HH:MM" or "-HH:MM";
    // empty when missing. A setter also gives the date's XMP twin that zone; an empty value
    // removes the tag and leaves the XMP date as it is.
    std::string OffsetTime() const;
    void SetOffsetTime(const std::string& value);
    std::string OffsetTimeOriginal() const;
    void SetOffsetTimeOriginal(const std::string& value);
    std::string OffsetTimeDigitized() const;
    void SetOffsetTimeDigitized(const std::string& value);
    // The camera body's serial number (BodySerialNumber); empty when missing.
    std::string BodySerialNumber() const;
    TCustomExifVersion& ExifVersion() const { return *FExifVersion; }
    void SetExifVersion(const TCustomExifVersion* value) { FExifVersion->Assign(value); }
    TExifFileSource FileSource() const;
    void SetFileSource(TExifFileSource value);
    TExifFlashInfo& Flash() const { return *FFlash; }
    void SetFlash(const TExifFlashInfo* value) { FFlash->Assign(value); }
    TCustomExifVersion& FlashPixVersion() const { return *FFlashPixVersion; }
    void SetFlashPixVersion(const TCustomExifVersion* value) { FFlashPixVersion->Assign(value); }
    TCustomExifResolution& FocalPlaneResolution() const { return *FFocalPlaneResolution; }
    void SetFocalPlaneResolution(const TCustomExifResolution* value) {
        FFocalPlaneResolution->Assign(value);
    }
    std::string ImageUniqueID() const;
    void SetImageUniqueID(const std::string& value);
    TISOSpeedRatings& ISOSpeedRatings() const { return *FISOSpeedRatings; }
    void SetISOSpeedRatings(const TISOSpeedRatings* value) {
        if (value != FISOSpeedRatings.get()) FISOSpeedRatings->Assign(value);
    }
    std::string RelatedSoundFile() const;
    void SetRelatedSoundFile(const std::string& value);
    TExifSceneType SceneType() const;
    void SetSceneType(TExifSceneType value);
    std::string SpectralSensitivity() const;
    void SetSpectralSensitivity(const std::string& value);
    std::string SubsecTime() const;
    void SetSubsecTime(const std::string& value);
    std::string SubsecTimeOriginal() const;
    void SetSubsecTimeOriginal(const std::string& value);
    std::string SubsecTimeDigitized() const;
    void SetSubsecTimeDigitized(const std::string& value);

    std::string InteropTypeName() const;
    void SetInteropTypeName(const std::string& value);
    TCustomExifVersion& InteropVersion() const { return *FInteropVersion; }
    void SetInteropVersion(const TCustomExifVersion* value) { FInteropVersion->Assign(value); }

    TCustomExifVersion& GPSVersion() const { return *FGPSVersion; }
    void SetGPSVersion(const TCustomExifVersion* value) { FGPSVersion->Assign(value); }
    TGPSLatitude& GPSLatitude() const { return *FGPSLatitude; }
    void SetGPSLatitude(const TGPSLatitude* value) { FGPSLatitude->Assign(value); }
    TGPSLongitude& GPSLongitude() const { return *FGPSLongitude; }
    void SetGPSLongitude(const TGPSLongitude* value) { FGPSLongitude->Assign(value); }
    TGPSAltitudeRef GPSAltitudeRef() const;
    void SetGPSAltitudeRef(TGPSAltitudeRef value);
    std::string GPSSatellites() const;
    void SetGPSSatellites(const std::string& value);
    TGPSStatus GPSStatus() const;
    void SetGPSStatus(TGPSStatus value);
    TGPSMeasureMode GPSMeasureMode() const;
    void SetGPSMeasureMode(TGPSMeasureMode value);
    TGPSSpeedRef GPSSpeedRef() const;
    void SetGPSSpeedRef(TGPSSpeedRef value);
    TGPSDirectionRef GPSTrackRef() const;
    void SetGPSTrackRef(TGPSDirectionRef value);
    TGPSDirectionRef GPSImgDirectionRef() const;
    void SetGPSImgDirectionRef(TGPSDirectionRef value);
    std::string GPSMapDatum() const;
    void SetGPSMapDatum(const std::string& value);
    TGPSLatitude& GPSDestLatitude() const { return *FGPSDestLatitude; }
    void SetGPSDestLatitude(const TGPSLatitude* value) { FGPSDestLatitude->Assign(value); }
    TGPSLongitude& GPSDestLongitude() const { return *FGPSDestLongitude; }
    void SetGPSDestLongitude(const TGPSLongitude* value) { FGPSDestLongitude->Assign(value); }
    TGPSDirectionRef GPSDestBearingRef() const;
    void SetGPSDestBearingRef(TGPSDirectionRef value);
    TGPSDistanceRef GPSDestDistanceRef() const;
    void SetGPSDestDistanceRef(TGPSDistanceRef value);
    // The GPS date and time stamps as one value, in UTC as stored.
    TDateTime GPSDateTimeUTC() const;
    void SetGPSDateTimeUTC(TDateTime value);
    std::string GPSDateStamp() const;
    void SetGPSDateStamp(const std::string& value);

    TTiffOrientation ThumbnailOrientation() const;
    void SetThumbnailOrientation(TTiffOrientation value);
    TCustomExifResolution& ThumbnailResolution() const { return *FThumbnailResolution; }
    void SetThumbnailResolution(const TCustomExifResolution* value) {
        FThumbnailResolution->Assign(value);
    }

    TFractionValue ExposureTime() const;
    TFractionValue FNumber() const;
    TFractionValue FocalLength() const;
    TFractionValue SubjectDistance() const;
    TFractionValue DigitalZoomRatio() const;

protected:
    friend class TExifMakerNote;
    // Extendable sections allow every edit; plain ones only those that keep the structure.
    explicit TCustomExifData(bool extendableSections);
    virtual bool GetEmpty() const;
    TExifSection& Section(TExifSectionKind kind) const {
        return *FSections[static_cast<size_t>(kind) - 1];
    }
    int64_t TiffStart() const { return FTiffStart; }

    // What a save keeps of the block as it was loaded.
    struct TLoadedBlock {
        // The TIFF bytes, from the byte-order mark to the end of the block.
        std::vector<uint8_t> Tiff;
        // Ranges [first, second) of Tiff that no directory or tag data of the five
        // sections covers: data that something else, such as a maker note, may point to.
        std::vector<std::pair<int64_t, int64_t>> Foreign;
        // Where a directory or the out-of-line data of a tag lay, [First, Second). A
        // directory's own place has no tag ID: tag 0x0000 (GPSVersionID) is a tag like any.
        struct TPlace {
            TExifSectionKind Kind;
            bool Directory;
            uint16_t ID; // the tag's, for tag data
            int64_t First, Second;
        };
        std::vector<TPlace> Places;
        // The picture data of IFD1 in its tag's order: the JPEG stream of
        // JPEGInterchangeFormat, or the strips of StripOffsets; OffsetTag 0 when none.
        uint16_t ImageOffsetTag = 0;
        std::vector<std::vector<uint8_t>> ImageData;
        std::vector<int64_t> ImageOffsets; // where each piece of ImageData lay
        // The range [first, second) of Tiff that piece i of ImageData took.
        std::pair<int64_t, int64_t> ImageRange(size_t i) const {
            return {ImageOffsets[i], ImageOffsets[i] + static_cast<int64_t>(ImageData[i].size())};
        }
        // Whether the block had an Exif directory with tags.
        bool HadExifDirectory = false;
        // The first load error that a block written anew would lose; a save refuses then.
        std::optional<TExifBlockDamage> Damage;
        // IFD1's pointers to exact copies of IFD0's Exif or GPS directory.
        std::vector<uint16_t> CopyPointers;
    };
    const TLoadedBlock& LoadedBlock() const { return FLoadedBlock; }
    void TakeThumbnailOverrun(TStream& stream, int64_t segmentEnd);
    // Adds the tags of a further EXIF block that the sections lack.
    void TakeTagsOfFurtherBlock(TStream& stream);
    // Overwrites a tag's data in place without reporting a change.
    void UpdateQuietly(TExifTag& tag, const void* data);
    void SetModifiedFlag(bool value) { FModified = value; }
    void SetPixelDimension(uint16_t id, TOptionalLongWord value);

    // Shared conversions of the typed properties.
    std::string GetTextTag(TExifSectionKind kind, uint16_t id) const;
    void SetTextTag(TExifSectionKind kind, uint16_t id, const std::string& value);
    TDateTime GetDateTimeTag(TExifSectionKind kind, uint16_t id, uint16_t subSecondID) const;
    void SetDateTimeTag(TExifSectionKind kind, uint16_t id, uint16_t subSecondID, TDateTime value);
    void SetZoneTag(uint16_t id, TXMPKnownNamespace dateSchema, std::u16string_view dateName,
                    const std::string& zone);
    TTiffOrientation GetOrientationTag(TExifSectionKind kind) const;
    void SetOrientationTag(TExifSectionKind kind, TTiffOrientation value);
    // Element 0 of a BYTE, SBYTE or UNDEFINED tag as the number of an enumeration whose last
    // member is lastMember.
    uint8_t GetByteEnum(TExifSectionKind kind, uint16_t id, uint8_t lastMember) const;
    // A GPS reference letter: 0 for none, else the position of the letter in letters plus 1.
    int GetGPSLetter(uint16_t id, std::string_view letters) const;
    void SetGPSLetter(uint16_t id, std::string_view letters, int member);
    // The text of a property for the XMP packet.
    static std::u16string XMPText(const std::string& value);

private:
    bool FAlwaysWritePreciseTimes = false;
    bool FChangePending = false;
    TByteOrder FByteOrder = TByteOrder::boLittleEndian;
    bool FEnforceASCII = true;
    bool FEnsureEnumsInRange = true;
    TExifMakerNoteClass FMakerNoteType;
    std::unique_ptr<TExifMakerNote> FMakerNote;
    int64_t FTiffStart = 0;
    TLoadedBlock FLoadedBlock;
    bool FModified = false;
    std::array<std::unique_ptr<TExifSection>, 6> FSections;
    int FUpdateCount = 0;
    std::unique_ptr<TContainedXMPPacket> FXMPPacket;
    std::vector<uint8_t> FXMPSegment;
    bool FXMPSegmentParsed = false;

    // The companion objects, created in this order before the constructor's body runs.
    std::unique_ptr<TExifVersion> FExifVersion = std::make_unique<TExifVersion>(*this);
    std::unique_ptr<TFlashPixVersion> FFlashPixVersion = std::make_unique<TFlashPixVersion>(*this);
    std::unique_ptr<TGPSVersion> FGPSVersion = std::make_unique<TGPSVersion>(*this);
    std::unique_ptr<TGPSLatitude> FGPSLatitude =
        std::make_unique<TGPSLatitude>(*this, TagIDs::GPS::Latitude);
    std::unique_ptr<TGPSLongitude> FGPSLongitude =
        std::make_unique<TGPSLongitude>(*this, TagIDs::GPS::Longitude);
    std::unique_ptr<TGPSLatitude> FGPSDestLatitude =
        std::make_unique<TGPSLatitude>(*this, TagIDs::GPS::DestLatitude);
    std::unique_ptr<TGPSLongitude> FGPSDestLongitude =
        std::make_unique<TGPSLongitude>(*this, TagIDs::GPS::DestLongitude);
    std::unique_ptr<TExifFlashInfo> FFlash = std::make_unique<TExifFlashInfo>(*this);
    std::unique_ptr<TFocalPlaneResolution> FFocalPlaneResolution =
        std::make_unique<TFocalPlaneResolution>(*this);
    std::unique_ptr<TInteropVersion> FInteropVersion = std::make_unique<TInteropVersion>(*this);
    std::unique_ptr<TISOSpeedRatings> FISOSpeedRatings = std::make_unique<TISOSpeedRatings>(*this);
    std::unique_ptr<TImageResolution> FResolution = std::make_unique<TImageResolution>(*this);
    std::unique_ptr<TThumbnailResolution> FThumbnailResolution =
        std::make_unique<TThumbnailResolution>(*this);
};

class TExifData : public TCustomExifData {
public:
    TExifData();
    ~TExifData() override;

    bool RemovePaddingTagsOnSave = true;

    // Created empty on first use.
    TJPEGImage& Thumbnail();
    bool HasThumbnailPicture() const { return FThumbnail && !FThumbnail->Empty(); }
    // nullptr frees the thumbnail; a picture is copied.
    void SetThumbnail(const TJPEGImage* picture);
    void StandardizeThumbnail();

    void Clear(bool alsoXMP = true) override;
    void LoadExifBlock(TStream& stream) override;
    void Assign(TCustomExifData* source) override;

    // Clears, then reads the EXIF block that starts at the position with "Exif".
    void LoadFromStream(TStream& stream);
    // Writes a complete EXIF block ("Exif" 00 00 and the TIFF data) at the position.
    // Every save refuses a block loaded with damage it would lose (BlockDamage) with
    // EExifBlockDamaged, before anything is written.
    void SaveToStream(TStream& stream);
    // Rewrites the file with the current data. The new head is built in memory, the rest
    // of the file is copied by the kernel, and the file is replaced safely; it is untouched
    // when anything fails.
    void SaveToJPEG(const std::string& fileName, bool buildInMemory = true);
    void SaveToJPEG(TStream& source, TStream& destination);
    // Writes SOI and the header segments of the new file up to where the source's bytes run
    // on unchanged; returns that position of the source.
    int64_t SaveJPEGHead(TStream& source, TStream& destination);

protected:
    bool GetEmpty() const override;

private:
    friend class TExifBlockWriter;
    void ThumbnailChanged(TJPEGImage& sender);
    std::unique_ptr<TJPEGImage> FThumbnail;
};

// Where a kind of picture file keeps its EXIF block.
enum class TPictureContainer {
    pcNone, // the kind carries no EXIF data
    pcJPEG, // the first APP1 segment with an EXIF header
    pcTIFF, // the file itself: TIFF and TIFF-based RAW kinds
    pcPNG,  // an eXIf chunk, else a "Raw profile" text chunk
    pcWebP, // the RIFF EXIF chunk
    pcHEIF, // the Exif item; the orientation is the primary item's irot/imir
    pcCR3,  // the CMT1 (IFD0) and CMT2 (Exif directory) boxes
    pcRAF,  // the EXIF segment of the embedded JPEG
};

// What a folder list shows of a picture file: the values that a TExifData loaded from its
// EXIF block gives for Empty(), DateTimeOriginal() and Orientation().
struct TCaptureValues {
    bool Empty = true;
    TDateTime DateTimeOriginal = 0;
    TTiffOrientation Orientation = TTiffOrientation::toUndefined;
    // IFD0's Make and Model, which name the camera in the list and in new names.
    std::string Make, Model;
};

// Reads those values of a JPEG file from its head alone: one buffered read, the EXIF segment
// parsed where it lies, only IFD0 and the Exif directory's tags in question decoded, and the
// thumbnail's head walked but never searched for its end or copied. Gives nothing where a
// load would fail or this read cannot tell, so that the caller can load the file in full.
std::optional<TCaptureValues> TryReadCaptureValues(const std::string& fileName);

// A picture file opened for the folder scan: its reads seek over most of what they pass, so a
// fetch after a seek is small.
Quillet::TBufferedFileStream OpenScanStream(const std::string& fileName);

// The capture values of an EXIF block ("Exif" 00 00 and the TIFF data), read as
// TryReadCaptureValues reads a JPEG's; raises where loading the block into a TExifData
// raises.
TCaptureValues CaptureValuesOfBlock(TStream& block);

// The DateTimeOriginal of a block whose IFD0 is an Exif directory (a CR3's CMT2); 0 when it
// has none. Raises as CaptureValuesOfBlock does.
TDateTime DateTimeOriginalOfExifDirectory(TStream& block);

// The largest thumbnail that a save writes as it is; a larger one is scaled down first.
inline constexpr int64_t MaxThumbnailSize = 61440;
inline constexpr int StandardThumbnailWidth = 160;
inline constexpr int StandardThumbnailHeight = 120;

} // namespace Vexa::Exif
