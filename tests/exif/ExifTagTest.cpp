// One tag: changing type, count and data, its text form, and writing it as an entry.

#include "TestSupport.h"
#include "TiffBuilder.h"

#include "exif/Exif.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Vexa::Exif;
using QuilletTest::TBytes;
using QuilletTest::TDecimalSeparator;
using TD = TTiffDataType;

namespace {

// Returns a copy, so a test can hold on to the bytes from before a change.
TBytes DataOf(const TExifTag& tag) {
    return TBytes(tag.Data(), tag.Data() + tag.DataSize());
}

// A tag in a section of its own, as the engine creates them.
struct TTagFixture {
    // The element count follows from the data: 4 bytes as SHORT make 2 elements. The data must be
    // a whole number of elements, since a remainder would not be counted. The section has no
    // owner, which is allowed.
    TTagFixture(TD type, TBytes data, TExifSectionKind kind = TExifSectionKind::skExif,
                uint16_t id = 0x1234)
        : Section(nullptr, kind) {
        const int width = TiffElementSize(type);
        Tag = Section.Add(id, type, int32_t(data.size() / size_t(width)));
        // Without data the tag stays as Add made it, with no elements.
        if (!data.empty()) Tag->UpdateData(data.data());
    }
    TExtendableExifSection Section;
    // Points to the tag inside Section and is not deleted here, so it is valid only as long as the
    // fixture lives.
    TExifTag* Tag;
};

} // namespace

// A tag can exist without a section. Three RATIONALs of 8 bytes give 24 zero bytes, and the
// initial size is the size at creation. The offset is 0 because the tag was not read from a file.
TEST(ExifTag, CreateZeroFillsAndTakesNegativeCountAsZero) {
    TExifTag tag(nullptr, 7, TD::tdRational, 3);
    EXPECT_EQ(tag.DataSize(), 24);
    EXPECT_EQ(DataOf(tag), TBytes(24, 0));
    EXPECT_EQ(tag.InitialDataSize(), 24);
    EXPECT_EQ(tag.LoadedDataOffset(), 0);
    // A negative count is taken as 0 and is not an error.
    TExifTag empty(nullptr, 7, TD::tdShort, -5);
    EXPECT_EQ(empty.ElementCount(), 0);
    EXPECT_EQ(empty.DataSize(), 0);
}

TEST(ExifTag, UpdateDataKeepsOrConvertsValues) {
    // What happens to the old values when a tag gets a new type or count. Integers go over one by
    // one and are cut or filled with zeros, never sign-extended: an SSHORT of -2 becomes
    // 0x0000FFFE as a LONG. Types of the same width keep their bytes. If the type changes but the
    // total size does not, as from two SHORTs to one LONG, the data is cleared.
    struct {
        const char* Name;
        TD OldType;
        TBytes OldData;
        TD NewType;
        int32_t NewCount;
        TBytes Expected;
    } cases[] = {
        {"SHORT 3,7 to LONG x2 keeps the values",
         TD::tdShort,
         {3, 0, 7, 0},
         TD::tdLong,
         2,
         {3, 0, 0, 0, 7, 0, 0, 0}},
        {"SHORT 3,7 to count 3 appends a zero",
         TD::tdShort,
         {3, 0, 7, 0},
         TD::tdShort,
         3,
         {3, 0, 7, 0, 0, 0}},
        {"SHORT 3,7 to LONG x1 clears (same size)",
         TD::tdShort,
         {3, 0, 7, 0},
         TD::tdLong,
         1,
         {0, 0, 0, 0}},
        {"SHORT to count 1 keeps the first", TD::tdShort, {3, 0, 7, 0}, TD::tdShort, 1, {3, 0}},
        {"LONG to BYTE keeps low bytes",
         TD::tdLong,
         {0x34, 0x12, 0, 0, 0xFF, 0, 0, 0},
         TD::tdByte,
         2,
         {0x34, 0xFF}},
        {"SSHORT -2 to LONG is not sign-extended",
         TD::tdSShort,
         {0xFE, 0xFF},
         TD::tdLong,
         1,
         {0xFE, 0xFF, 0, 0}},
        {"SBYTE to SHORT", TD::tdSByte, {0x80, 1}, TD::tdShort, 2, {0x80, 0, 1, 0}},
        {"LONG is not among the kept-from types for SLONG",
         TD::tdLong,
         {5, 0, 0, 0},
         TD::tdSLong,
         2,
         {5, 0, 0, 0, 0, 0, 0, 0}},
        {"RATIONAL to SHORT clears",
         TD::tdRational,
         {1, 0, 0, 0, 2, 0, 0, 0},
         TD::tdShort,
         2,
         {0, 0, 0, 0}},
        {"BYTE to UNDEFINED keeps bytes (same width)",
         TD::tdByte,
         {1, 2},
         TD::tdUndefined,
         3,
         {1, 2, 0}},
        {"to count 0", TD::tdLong, {1, 0, 0, 0}, TD::tdLong, 0, {}},
        {"negative count is 0", TD::tdLong, {1, 0, 0, 0}, TD::tdLong, -3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTagFixture f(c.OldType, c.OldData);
        // Null in place of data asks the tag to keep what it can of its own.
        f.Tag->UpdateData(c.NewType, c.NewCount, nullptr);
        EXPECT_EQ(f.Tag->DataType(), c.NewType);
        // The table holds a negative count, which must end up as 0.
        EXPECT_EQ(f.Tag->ElementCount(), std::max(c.NewCount, 0));
        EXPECT_EQ(DataOf(*f.Tag), c.Expected);
    }
}

TEST(ExifTag, UpdateDataWithNewDataAndInPlace) {
    TTagFixture f(TD::tdShort, {3, 0});
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    f.Tag->UpdateData(TD::tdRational, 1, bytes);
    EXPECT_EQ(DataOf(*f.Tag), TBytes(bytes, bytes + 8));
    const uint8_t other[] = {9, 9, 9, 9, 9, 9, 9, 9};
    // This form keeps type and count, so the source must hold as many bytes as the tag does, here
    // 8.
    f.Tag->UpdateData(other);
    EXPECT_EQ(DataOf(*f.Tag), TBytes(8, 9));
    // Its own data as the source.
    f.Tag->UpdateData(TD::tdUndefined, 8, f.Tag->Data());
    // The source was the tag's own buffer; had that been cleared or freed before the copy, the
    // nines would be lost.
    EXPECT_EQ(DataOf(*f.Tag), TBytes(8, 9));
    // 0x10000000 DOUBLEs of 8 bytes are 2147483648 bytes, one more than a signed 32-bit size can
    // hold. The size is checked before the type is set, so the tag is still UNDEFINED afterwards.
    EXPECT_THROW_MSG(f.Tag->UpdateData(TD::tdDouble, 0x10000000, nullptr), Quillet::ERangeError,
                     "Fehler bei Bereichsprüfung");
    EXPECT_EQ(f.Tag->DataType(), TD::tdUndefined);
}

TEST(ExifTag, AsStringOfEveryType) {
    // With a comma as the decimal separator, floating-point text collides with the comma between
    // elements, which is the case that needs quotes.
    TDecimalSeparator comma(',');
    // Fractions are shown as stored: 28/10 is not reduced, 72/1 loses its denominator, and
    // anything over 0 is empty text. UNDEFINED is printed as hex pairs without separators. A
    // single DOUBLE of 1.5 has no quotes, as there is no second element to confuse it with.
    struct {
        TD Type;
        TBytes Data;
        const char* Expected;
    } cases[] = {
        {TD::tdByte, {0, 255}, "0,255"},
        {TD::tdAscii, {'C', 'a', 'n', 'o', 'n', 0}, "Canon"},
        {TD::tdShort, {0xFF, 0xFF}, "65535"},
        {TD::tdLong, {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}, "4294967295,1"},
        {TD::tdRational,
         {1, 0, 0, 0, 0, 0, 0, 0, 72, 0, 0, 0, 1, 0, 0, 0, 28, 0, 0, 0, 10, 0, 0, 0},
         ",72,28/10"},
        {TD::tdRational, {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}, "4294967295/2"},
        {TD::tdSByte, {0xFF, 0x7F}, "-1,127"},
        {TD::tdUndefined, {0x01, 0xAB, 0xFF}, "01ABFF"},
        {TD::tdSShort, {0x00, 0x80}, "-32768"},
        {TD::tdSLong, {0xFE, 0xFF, 0xFF, 0xFF}, "-2"},
        {TD::tdSRational, {0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0}, "-1/3"},
        {TD::tdSRational, {0xFB, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}, "-5"},
        // Elements whose text holds the separator are quoted.
        {TD::tdFloat, {0, 0, 0xC0, 0x3F, 0, 0, 0, 0x40}, "\"1,5\",2"},
        {TD::tdDouble, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, "1,5"},
        {TD::tdIFD, {0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
    };
    for (const auto& c : cases) {
        TTagFixture f(c.Type, c.Data);
        EXPECT_EQ(f.Tag->AsString(), c.Expected) << TiffDataTypeName(c.Type);
    }
}

TEST(ExifTag, AsStringWriteOfEveryType) {
    TDecimalSeparator comma(',');
    // Count is what the tag must work out from the text. Bad parts of a RATIONAL become 0/0
    // instead of an error: "x", "1/2/3", and a negative number in the unsigned type. In hex text a
    // bad pair such as "z9" gives 0, and an odd last digit is dropped, so "123" is the single byte
    // 0x12.
    struct {
        TD Type;
        const char* Text;
        int32_t Count;
        TBytes Expected;
    } cases[] = {
        {TD::tdByte, "0, 255", 2, {0, 255}},
        {TD::tdAscii, "Hi", 3, {'H', 'i', 0}},
        {TD::tdShort, "3,7", 2, {3, 0, 7, 0}},
        {TD::tdLong, "4294967295", 1, {0xFF, 0xFF, 0xFF, 0xFF}},
        {TD::tdRational, "72,28/10,x,1/2/3", 4, {72, 0,  0, 0, 1, 0, 0, 0, 28, 0, 0,
                                                 0,  10, 0, 0, 0, 0, 0, 0, 0,  0, 0,
                                                 0,  0,  0, 0, 0, 0, 0, 0, 0,  0}},
        {TD::tdRational, "-1/2", 1, {0, 0, 0, 0, 0, 0, 0, 0}},
        {TD::tdSRational, "-1/3", 1, {0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0}},
        {TD::tdSByte, "-128", 1, {0x80}},
        {TD::tdUndefined, "01abFFz9", 4, {0x01, 0xAB, 0xFF, 0}},
        {TD::tdUndefined, "123", 1, {0x12}},
        {TD::tdSShort, "-2", 1, {0xFE, 0xFF}},
        {TD::tdSLong, "-2", 1, {0xFE, 0xFF, 0xFF, 0xFF}},
        {TD::tdFloat, "\"1,5\",2", 2, {0, 0, 0xC0, 0x3F, 0, 0, 0, 0x40}},
        {TD::tdDouble, "\"1,5\"", 1, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {TD::tdIFD, "8", 1, {8, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // Starts with one element made of bytes of 1, so leftovers of the old data would show in
        // the comparison.
        TTagFixture f(c.Type, TBytes(size_t(TiffElementSize(c.Type)), 1));
        f.Tag->SetAsString(c.Text);
        EXPECT_EQ(f.Tag->DataType(), c.Type);
        EXPECT_EQ(f.Tag->ElementCount(), c.Count);
        EXPECT_EQ(DataOf(*f.Tag), c.Expected);
        // This is why "0, 255" comes back with its space, although text built from the data would
        // be "0,255".
        EXPECT_EQ(f.Tag->AsString(), c.Text); // the written text is kept as the cache
    }
}

// The text is built from the data and read into a second tag, so the cached text of the first
// cannot hide a loss. The rows have values that are easy to get wrong: -5/1, which is written
// without its denominator, a numerator above the signed range, and floats that need quotes.
TEST(ExifTag, AsStringRoundTripsWhatItReads) {
    TDecimalSeparator comma(',');
    const struct {
        TD Type;
        TBytes Data;
    } cases[] = {
        {TD::tdSRational, {0xFB, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0}},
        {TD::tdRational, {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}},
        {TD::tdFloat, {0, 0, 0xC0, 0x3F, 0, 0, 0x20, 0xC1}},
        {TD::tdDouble, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0xF0, 0xBF}},
    };
    for (const auto& c : cases) {
        TTagFixture f(c.Type, c.Data);
        const std::string text = f.Tag->AsString();
        // The second tag begins with a single zero element; type aside, everything it ends up with
        // comes from the text.
        TTagFixture back(c.Type, TBytes(size_t(TiffElementSize(c.Type)), 0));
        back.Tag->SetAsString(text);
        EXPECT_EQ(DataOf(*back.Tag), c.Data) << text;
    }
}

TEST(ExifTag, AsStringWriteErrorsLeaveTheTag) {
    // Range tells which exception is due. A number outside the bounds of the type is a range
    // error, while text that cannot be read as a number is a conversion error. An SLONG of
    // 2147483648 belongs to the second kind, but a LONG of 4294967296 to the first.
    struct {
        TD Type;
        const char* Text;
        bool Range;
        const char* Message;
    } cases[] = {
        {TD::tdByte, "256", true, "Fehler bei Bereichsprüfung"},
        {TD::tdShort, "-1", true, "Fehler bei Bereichsprüfung"},
        {TD::tdLong, "4294967296", true, "Fehler bei Bereichsprüfung"},
        {TD::tdSByte, "128", true, "Fehler bei Bereichsprüfung"},
        {TD::tdSShort, "-32769", true, "Fehler bei Bereichsprüfung"},
        {TD::tdSLong, "2147483648", false, "'2147483648' ist kein gültiger Integerwert"},
        {TD::tdShort, "3,x", false, "'x' ist kein gültiger Integerwert"},
        {TD::tdDouble, "1.5.2", false, "'1.5.2' ist kein gültiger Gleitkommawert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TTagFixture f(c.Type, TBytes(size_t(TiffElementSize(c.Type)), 1));
        // In "3,x" the first element is fine and only the second fails, so the text must be read
        // to the end before any of it is stored.
        const TBytes before = DataOf(*f.Tag);
        if (c.Range)
            EXPECT_THROW_MSG(f.Tag->SetAsString(c.Text), Quillet::ERangeError, c.Message);
        else
            EXPECT_THROW_MSG(f.Tag->SetAsString(c.Text), Quillet::EConvertError, c.Message);
        EXPECT_EQ(DataOf(*f.Tag), before);
        EXPECT_EQ(f.Tag->ElementCount(), 1);
    }
}

TEST(ExifTag, EmptyTextEmptiesAndCacheFollowsChanges) {
    TTagFixture f(TD::tdShort, {3, 0, 7, 0});
    // Reading the text first fills the cache; without this call the check after the update could
    // not find a stale one.
    EXPECT_EQ(f.Tag->AsString(), "3,7");
    const uint16_t value = 9;
    f.Tag->UpdateData(TD::tdShort, 1, &value);
    EXPECT_EQ(f.Tag->AsString(), "9");
    // Empty text leaves the tag in place with no elements. The section's SetStringValue goes
    // further and removes the tag.
    f.Tag->SetAsString("");
    EXPECT_EQ(f.Tag->ElementCount(), 0);
    EXPECT_EQ(f.Tag->AsString(), "");
}

TEST(ExifTag, WideStringTags) {
    // A BYTE tag with this ID in the main directory holds UTF-16 text, so its text form is not a
    // list of numbers.
    TTagFixture xp(TD::tdByte, {'H', 0, 0xE4, 0, 0, 0}, TExifSectionKind::skMain, 0x9C9C);
    EXPECT_TRUE(xp.Tag->IsWideStringTag());
    EXPECT_EQ(xp.Tag->AsString(), "H\xC3\xA4"); // "Hä"
    xp.Tag->SetAsString("\xE2\x82\xAC");        // the euro sign
    // The euro sign is U+20AC, stored with its low byte first and followed by a null of 2 bytes.
    EXPECT_EQ(DataOf(*xp.Tag), (TBytes{0xAC, 0x20, 0, 0}));
    EXPECT_EQ(xp.Tag->DataType(), TD::tdByte);

    // Each row breaks one condition: the wrong section, an ID just below the range, an ID just
    // above it, and a type other than BYTE.
    const struct {
        TExifSectionKind Kind;
        uint16_t ID;
        TD Type;
    } notWide[] = {
        {TExifSectionKind::skExif, 0x9C9C, TD::tdByte},
        {TExifSectionKind::skMain, 0x9C9A, TD::tdByte},
        {TExifSectionKind::skMain, 0x9CA0, TD::tdByte},
        {TExifSectionKind::skMain, 0x9C9B, TD::tdUndefined},
    };
    for (const auto& c : notWide) {
        TTagFixture f(c.Type, {'H', 0, 0, 0}, c.Kind, c.ID);
        EXPECT_FALSE(f.Tag->IsWideStringTag()) << c.ID;
    }
}

TEST(ExifTag, IsPadding) {
    // ID, type and data must all fit. The data has to begin with the ID in little-endian order, so
    // two bytes are enough, one is too few, and the swapped pair does not count.
    const struct {
        uint16_t ID;
        TD Type;
        TBytes Data;
        bool Padding;
    } cases[] = {
        {0xEA1C, TD::tdUndefined, {0x1C, 0xEA, 0, 0}, true},
        {0xEA1C, TD::tdUndefined, {0x1C, 0xEA}, true},
        {0xEA1C, TD::tdUndefined, {0x1C}, false},
        {0xEA1C, TD::tdUndefined, {0xEA, 0x1C, 0, 0}, false},
        {0xEA1C, TD::tdByte, {0x1C, 0xEA, 0, 0}, false},
        {0xEA1D, TD::tdUndefined, {0x1C, 0xEA, 0, 0}, false},
    };
    for (const auto& c : cases) {
        TTagFixture f(c.Type, c.Data, TExifSectionKind::skExif, c.ID);
        EXPECT_EQ(f.Tag->IsPadding(), c.Padding);
    }
}

// Assign takes over the ID along with type and data. Each fixture has a section of its own, so
// 0x010F is still free in the target's.
TEST(ExifTag, AssignFromAnotherSectionTakesTheID) {
    TTagFixture source(TD::tdAscii, {'a', 0}, TExifSectionKind::skMain, 0x010F);
    TTagFixture target(TD::tdShort, {1, 0}, TExifSectionKind::skMain, 0x0110);
    target.Tag->Assign(source.Tag);
    EXPECT_EQ(target.Tag->ID(), 0x010F);
    EXPECT_EQ(target.Tag->DataType(), TD::tdAscii);
    EXPECT_EQ(DataOf(*target.Tag), (TBytes{'a', 0}));
    // Null as the source empties the tag instead of failing.
    target.Tag->Assign(nullptr);
    EXPECT_EQ(target.Tag->ElementCount(), 0);
}

TEST(ExifTagWriting, EntryAndDataInBothOrders) {
    // Data is given as held in memory, in little-endian order. For big-endian output each number
    // is turned by its own width: a RATIONAL as two groups of 4 bytes, a DOUBLE as one of 8, ASCII
    // not at all. Up to 4 bytes go into the value field, filled up with zeros at the end, so a
    // single SHORT of 3 becomes 0, 3, 0, 0. Anything longer leaves an offset there.
    struct {
        TD Type;
        TBytes Data;
        TBytes LittleEntryValue, BigEntryValue; // the value field
        TBytes LittleData, BigData;             // the out-of-line data
    } cases[] = {
        {TD::tdShort, {3, 0, 7, 0}, {3, 0, 7, 0}, {0, 3, 0, 7}, {}, {}},
        {TD::tdShort, {3, 0}, {3, 0, 0, 0}, {0, 3, 0, 0}, {}, {}},
        {TD::tdByte, {1, 2, 3}, {1, 2, 3, 0}, {1, 2, 3, 0}, {}, {}},
        {TD::tdLong, {1, 2, 3, 4}, {1, 2, 3, 4}, {4, 3, 2, 1}, {}, {}},
        {TD::tdSShort,
         {1, 2, 3, 4, 5, 6},
         {0x40, 0, 0, 0},
         {0, 0, 0, 0x40},
         {1, 2, 3, 4, 5, 6},
         {2, 1, 4, 3, 6, 5}},
        {TD::tdRational,
         {1, 2, 3, 4, 5, 6, 7, 8},
         {0x40, 0, 0, 0},
         {0, 0, 0, 0x40},
         {1, 2, 3, 4, 5, 6, 7, 8},
         {4, 3, 2, 1, 8, 7, 6, 5}},
        {TD::tdDouble,
         {1, 2, 3, 4, 5, 6, 7, 8},
         {0x40, 0, 0, 0},
         {0, 0, 0, 0x40},
         {1, 2, 3, 4, 5, 6, 7, 8},
         {8, 7, 6, 5, 4, 3, 2, 1}},
        {TD::tdAscii,
         {'a', 'b', 'c', 'd', 'e', 0},
         {0x40, 0, 0, 0},
         {0, 0, 0, 0x40},
         {'a', 'b', 'c', 'd', 'e', 0},
         {'a', 'b', 'c', 'd', 'e', 0}},
        {TD::tdDouble, {}, {0, 0, 0, 0}, {0, 0, 0, 0}, {}, {}},
    };
    for (const auto& c : cases) {
        for (bool big : {false, true}) {
            SCOPED_TRACE(TiffDataTypeName(c.Type) + (big ? " MM" : " II"));
            const TByteOrder order = big ? TByteOrder::boBigEndian : TByteOrder::boLittleEndian;
            // The two bytes of this ID differ, so a wrong byte order shows in the entry as well.
            TTagFixture f(c.Type, c.Data, TExifSectionKind::skExif, 0x0102);
            Quillet::TMemoryStream stream;
            // The offset passed in is used only if the data does not fit into the entry; the empty
            // DOUBLE has a value field of 0 and not 0x40.
            WriteTagEntry(*f.Tag, stream, order, 0x40);
            // Writes nothing for data that is already in the entry, so for the short rows the
            // stream ends after 12 bytes.
            WriteTagData(*f.Tag, stream, order);
            const int32_t count = f.Tag->ElementCount();
            // The fixed part of an entry: ID and type with 2 bytes each, then the count with 4.
            // The value field and the data are added below.
            TBytes expected = big ? TBytes{0x01, 0x02, 0, uint8_t(c.Type), 0, 0, 0, uint8_t(count)}
                                  : TBytes{0x02, 0x01, uint8_t(c.Type), 0, uint8_t(count), 0, 0, 0};
            const TBytes& value = big ? c.BigEntryValue : c.LittleEntryValue;
            const TBytes& data = big ? c.BigData : c.LittleData;
            expected.insert(expected.end(), value.begin(), value.end());
            expected.insert(expected.end(), data.begin(), data.end());
            EXPECT_EQ(stream.Bytes(), expected);

            // Read back through the TIFF reader: the same tag.
            TBytes block = big ? TBytes{'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1}
                               : TBytes{'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0};
            const TBytes& written = stream.Bytes();
            // An entry is 12 bytes long; whatever follows in the stream is out-of-line data.
            TBytes entry(written.begin(), written.begin() + 12);
            // Out-of-line data goes to offset 0x40 of the block.
            block.insert(block.end(), entry.begin(), entry.end());
            // Header, entry count and entry fill 22 bytes, and the zeros bring the block to 64.
            // The first four of them also serve as the offset of the next directory, which means
            // that there is none.
            block.resize(0x40, 0);
            block.insert(block.end(), written.begin() + 12, written.end());
            TUserMemoryStream in(block.data(), int64_t(block.size()));
            TTiffInfo info = LoadTiffInfo(in);
            TExtendableExifSection section(nullptr, TExifSectionKind::skExif);
            section.LoadFromDirectory(info, info.Directories.at(0));
            // Stops here if the entry was not read, since the next lines use the first tag.
            ASSERT_EQ(section.Count(), 1);
            EXPECT_EQ(section.Tags(0)->DataType(), c.Type);
            // Loading turns the numbers back, so the tag holds the same bytes whichever order the
            // block was written in.
            EXPECT_EQ(DataOf(*section.Tags(0)), c.Data);
        }
    }
}
