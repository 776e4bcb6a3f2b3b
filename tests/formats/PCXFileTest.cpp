// The PCX file without Qt: header checks, the palette block, the run-length coder.

#include "formats/PCXFile.h"
#include "PCXFixtures.h"

#include <gmock/gmock.h>

#include <functional>

using namespace Quillet;
using namespace Quillet::Formats;
using QuilletTest::TPCXFixture;
using Bytes = std::vector<uint8_t>;

namespace {

// Header rules, palette choice, run-length coding and saving are tested on byte arrays in memory.
// Most tests fill a TPCXFixture, turn it into bytes and hand them to Load; the decoder tests go on
// to DecodeAll, which pulls the scan lines in order, so data that runs out shows there and not in
// Load. The encoder tests call EncodeRow directly, and the last test fills and saves a TPCXFile
// without reading one.
void Load(TPCXFile& file, const Bytes& bytes) {
    TMemoryStream stream(bytes);
    file.LoadFromStream(stream);
}

// The first rows of the decoded scan lines: rows x planes x RowBytes bytes.
Bytes DecodeAll(const TPCXFile& file, int planes) {
    TPCXDecoder decoder(file);
    Bytes rows;
    for (int y = 0; y < file.Height; ++y) {
        // One call decodes one scan line for all its planes, so the result holds plane 0, 1, 2 of
        // the first line before plane 0 of the second.
        decoder.DecodeScanLine();
        for (int p = 0; p < planes; ++p)
            rows.insert(rows.end(), decoder.Plane(p), decoder.Plane(p) + decoder.RowBytes());
    }
    return rows;
}

} // namespace

TEST(PCXFile, HeaderChecksRefuseWithTheirMessages) {
    struct TCase {
        const char* Name;
        // Applied to a fixture that is valid until then, so the change is the only reason for a
        // refusal.
        std::function<void(TPCXFixture&)> Change;
        std::string Expected;
    };
    // Sizes are Xmax - Xmin + 1: 3 - 5 + 1 is -1 and refused, while 0 is still accepted (see
    // AcceptsTheLargestSizesAndZeroWidth). Xmax 4095 means 4096 pixels, one more than the widest
    // picture allowed. 129 planes of 2 bits are 258 bits, which kept in one byte would pass for 2.
    // The 768 data bytes are one short of the 769 a palette block takes. 4095 x 16400 is 67158000
    // pixels, against a limit of 67108864.
    const TCase cases[] = {
        {"manufacturer 11", [](TPCXFixture& f) { f.Manufacturer = 11; },
         "Illegal identification byte in PCX file header"},
        {"version 3", [](TPCXFixture& f) { f.Version = 3; },
         "Only PC Paintbrush (plus) V3.0 and higher are supported"},
        {"version 4", [](TPCXFixture& f) { f.Version = 4; },
         "Only PC Paintbrush (plus) V3.0 and higher are supported"},
        {"Xmax below Xmin - 1", [](TPCXFixture& f) { f.Xmin = 5, f.Xmax = 3; },
         "Illegal width entry in PCX file header"},
        {"Ymax below Ymin - 1", [](TPCXFixture& f) { f.Ymin = 2, f.Ymax = 0; },
         "Illegal height entry in PCX file header"},
        {"width 4096", [](TPCXFixture& f) { f.Xmax = 4095; },
         "Width of PCX image is too large to handle"},
        {"2 planes of 2 bits", [](TPCXFixture& f) { f.BitsPerPixel = 2, f.Planes = 2; },
         "Unsupported PCX format"},
        {"1 plane of 3 bits", [](TPCXFixture& f) { f.BitsPerPixel = 3; }, "Unsupported PCX format"},
        {"5 planes of 1 bit", [](TPCXFixture& f) { f.BitsPerPixel = 1, f.Planes = 5; },
         "Unsupported PCX format"},
        {"129 planes of 2 bits, 2 modulo 256",
         [](TPCXFixture& f) { f.BitsPerPixel = 2, f.Planes = 129; }, "Unsupported PCX format"},
        {"palette signature 13", [](TPCXFixture& f) { f.PaletteSignature = 13; },
         "Invalid palette signature found"},
        {"8 bits, shorter than the palette block",
         [](TPCXFixture& f) { f.PaletteBlock = false, f.Data.assign(768, 12); },
         "PCX file is truncated"},
        // 4095 x 16400 pixels is above the limit of 64 Mi pixels.
        {"too many pixels", [](TPCXFixture& f) { f.Xmax = 4094, f.Ymax = 16399; },
         "PCX image is too large to handle"},
    };
    for (const auto& c : cases) {
        TPCXFixture fixture;
        fixture.Data = {0x05};
        c.Change(fixture);
        TPCXFile file;
        SCOPED_TRACE(c.Name);
        EXPECT_THROW_MSG(Load(file, fixture.Bytes()), EPCXError, c.Expected);
    }
}

TEST(PCXFile, ReadsTheKindsOfFourToSixteenColours) {
    struct TCase {
        uint8_t BitsPerPixel;
        uint8_t Planes;
        int RowBytes; // for 13 pixels
        int DataPlanes;
        int ColorCount;
    };
    // A row of one plane is rounded up to whole bytes: 13 pixels of 2 bits are 26 bits or 4 bytes,
    // of 4 bits 52 bits or 7 bytes, of 1 bit 2 bytes. The colour count is 2 to the power of bits
    // times planes, so 1 bit in 3 planes gives 8.
    const TCase cases[] = {
        {2, 1, 4, 1, 4}, {4, 1, 7, 1, 16}, {1, 2, 2, 2, 4}, {1, 3, 2, 3, 8}, {1, 4, 2, 4, 16},
    };
    for (const auto& c : cases) {
        TPCXFixture fixture;
        fixture.BitsPerPixel = c.BitsPerPixel;
        fixture.Planes = c.Planes;
        fixture.Xmax = 12;
        fixture.PaletteBlock = false;
        // One byte cannot fill a row of these kinds, yet Load takes it: missing row data is
        // reported only on decoding.
        fixture.Data = {0x01};
        TPCXFile file;
        Load(file, fixture.Bytes());
        EXPECT_EQ(file.RowBytes(), c.RowBytes) << int(c.BitsPerPixel) << "x" << int(c.Planes);
        EXPECT_EQ(file.DataPlanes(), c.DataPlanes) << int(c.BitsPerPixel) << "x" << int(c.Planes);
        EXPECT_EQ(file.ColorCount, c.ColorCount) << int(c.BitsPerPixel) << "x" << int(c.Planes);
        EXPECT_FALSE(file.HasPalette);
        EXPECT_EQ(file.Data, Bytes{0x01}) << "no palette block is split off";
    }
}

// Colours as pcxtoppm shows them: the header's entries, or its standard palette when the
// header's entries are all black.
TEST(PCXFile, PaletteOfTheHeaderOrTheStandardColours) {
    using C = TPCXColor;
    // Smaller pictures take the leading entries: a 2-bit picture without header colours gets the
    // first four.
    const std::vector<C> standard = {
        {0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0xAA, 0x00}, {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};
    struct TCase {
        const char* Name;
        uint8_t BitsPerPixel;
        uint8_t Planes;
        std::map<int, std::array<uint8_t, 3>> HeaderColors;
        std::vector<C> Expected;
    };
    // One entry in use that is not black is enough for the header to count. The others then stay
    // as they are, so with only entry 7 set, entries 0 to 6 are black and not the standard
    // colours. Entry 9 lies outside the four colours of a 2-bit picture and so does not count.
    const TCase cases[] = {
        {"2 bits, header filled in",
         2,
         1,
         {{0, {0x10, 0, 0}}, {1, {0x40, 0, 0}}, {3, {1, 2, 3}}},
         {{0x10, 0, 0}, {0x40, 0, 0}, {0, 0, 0}, {1, 2, 3}}},
        {"2 bits, header empty", 2, 1, {}, {standard.begin(), standard.begin() + 4}},
        {"1 bit, header empty: black and white", 1, 1, {}, {{0, 0, 0}, {0xFF, 0xFF, 0xFF}}},
        {"1 bit, header filled in", 1, 1, {{0, {0xFF, 0, 0}}}, {{0xFF, 0, 0}, {0, 0, 0}}},
        {"4 bits, header empty", 4, 1, {}, standard},
        {"3 planes, only the last entry in use set",
         1,
         3,
         {{7, {9, 8, 7}}},
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {9, 8, 7}}},
        // Entries the picture does not use cannot show: its own are all black.
        {"2 bits, only unused entries set",
         2,
         1,
         {{9, {5, 5, 5}}},
         {standard.begin(), standard.begin() + 4}},
    };
    for (const auto& c : cases) {
        TPCXFixture fixture;
        fixture.BitsPerPixel = c.BitsPerPixel;
        fixture.Planes = c.Planes;
        fixture.HeaderColors = c.HeaderColors;
        fixture.PaletteBlock = false;
        fixture.Data = {0x00};
        TPCXFile file;
        Load(file, fixture.Bytes());
        EXPECT_EQ(file.Palette(), c.Expected) << c.Name;
    }
}

TEST(PCXFile, MonochromeEndsInAPaletteBlockOnlyAfterItsRows) {
    // With its block, entries 0 and 1 of the block are the colours, not the header's.
    TPCXFixture withBlock;
    withBlock.BitsPerPixel = 1;
    withBlock.Xmax = 7;
    // 0x0F is a literal that fills the one-byte row of 8 pixels, so the rows are complete before
    // the block begins.
    withBlock.Data = {0x0F};
    withBlock.Colors = {{0, {0x10, 0x20, 0x30}}, {1, {0x40, 0x50, 0x60}}};
    // Differs from the block's entry 0, so the palette check below tells which of the two was
    // used.
    withBlock.HeaderColors = {{0, {1, 1, 1}}};
    TPCXFile file;
    Load(file, withBlock.Bytes());
    EXPECT_TRUE(file.HasPalette);
    EXPECT_EQ(file.Data, Bytes{0x0F});
    EXPECT_EQ(file.Palette(), (std::vector<TPCXColor>{{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}}));

    // 800 rows of one literal byte each: the byte 769 from the end is 12, but the rows
    // need every byte, so they are data.
    TPCXFixture without;
    without.BitsPerPixel = 1;
    without.Xmax = 7;
    without.Ymax = 799;
    without.PaletteBlock = false;
    without.Data.assign(800, 0x55);
    // Index 31, the place where a palette block's signature would stand. Splitting there would
    // leave 31 bytes for 800 rows.
    without.Data[800 - 769] = 12;
    // Loads into the object used above, so HasPalette and the block's colours must not survive
    // from the first file.
    Load(file, without.Bytes());
    EXPECT_FALSE(file.HasPalette);
    EXPECT_EQ(file.DataLength(), 800);
    EXPECT_EQ(file.Palette(), (std::vector<TPCXColor>{{0, 0, 0}, {0xFF, 0xFF, 0xFF}}));
}

TEST(PCXFile, AcceptsTheLargestSizesAndZeroWidth) {
    TPCXFixture wide;
    wide.Xmax = 4094; // 4095 pixels
    TPCXFile file;
    Load(file, wide.Bytes());
    EXPECT_EQ(file.Width, 4095);
    EXPECT_EQ(file.Height, 1);

    TPCXFixture empty; // Xmax = Xmin - 1
    // With Xmax left at 0 the width is 0 - 1 + 1 = 0, the smallest that is not refused.
    empty.Xmin = 1;
    Load(file, empty.Bytes());
    EXPECT_EQ(file.Width, 0);
}

TEST(PCXFile, ShortFilesAreTruncatedNotRangeErrors) {
    const Bytes full = TPCXFixture{}.Bytes();
    // The header takes 128 bytes, so 127 is the longest file that still ends inside it. The
    // exception must be EPCXError itself, with this text, and not an error of the stream.
    for (const size_t length : {size_t(0), size_t(1), size_t(127)}) {
        TPCXFile file;
        EXPECT_THAT([&] { Load(file, Bytes(full.begin(), full.begin() + length)); },
                    testing::ThrowsMessage<EPCXError>(testing::StrEq("PCX file is truncated")))
            << length;
    }
}

TEST(PCXFile, ReadsDataAndPaletteBlockOrAllDataForTrueColor) {
    TPCXFixture indexed;
    indexed.Xmax = 1;
    indexed.Data = {0x01, 0x02};
    // Entry i starts at byte 1 + 3 * i of the block, after the signature: entry 2 takes bytes 7 to
    // 9, which are read below.
    indexed.Colors[2] = {0x10, 0x20, 0x30};
    TPCXFile file;
    Load(file, indexed.Bytes());
    EXPECT_EQ(file.Data, (Bytes{0x01, 0x02}));
    EXPECT_TRUE(file.HasPalette);
    EXPECT_EQ(file.TotalBits, 8);
    EXPECT_EQ(file.ColorCount, 256);
    EXPECT_EQ(file.PaletteBlock[0], 12);
    EXPECT_EQ(file.PaletteBlock[7], 0x10);
    EXPECT_EQ(file.PaletteBlock[9], 0x30);

    TPCXFixture trueColor;
    trueColor.Planes = 3;
    trueColor.PaletteBlock = false;
    // Bytes equal to the palette signature stay plain data here. Everything after the header
    // belongs to the picture, as three planes of 8 bits need no palette.
    trueColor.Data = {0x0C, 0x0C, 0x0C};
    // The same object held a palette a moment ago, so this load has to clear HasPalette.
    Load(file, trueColor.Bytes());
    EXPECT_EQ(file.Data, (Bytes{0x0C, 0x0C, 0x0C}));
    EXPECT_FALSE(file.HasPalette);
    EXPECT_EQ(file.TotalBits, 24);
}

// A byte above 0xC0 holds a count in its low six bits and is followed by the value to repeat; a
// lower byte stands for itself. Each row gives exactly as many bytes as the width needs, whatever
// the codes or BytesPerLine say.
TEST(PCXDecoder, DecodesRowsAsCoded) {
    struct TCase {
        const char* Name;
        int Width;
        int Height;
        uint16_t BytesPerLine;
        Bytes Data;
        Bytes Expected;
    };
    // 0xCA 0x05 is ten fives. 0xC0 would be a run of none and is read as the value 192, while 0xC1
    // 0xC0 is a run of one 192. In the overlong run, 0xC5 0x01 offers five ones to a row of three;
    // two are lost and the next row starts at 0x02. With BytesPerLine 4 the fourth byte of each
    // line is read and left out, so four sevens give three.
    const TCase cases[] = {
        {"10 x 2 example", 10, 2, 10, {0xCA, 0x05, 0xC5, 0x07, 0xC5, 0x09}, {5, 5, 5, 5, 5, 5, 5,
                                                                             5, 5, 5, 7, 7, 7, 7,
                                                                             7, 9, 9, 9, 9, 9}},
        {"0xC0 is the value 192", 3, 1, 3, {0xC0, 0xC1, 0xC0, 0x05}, {192, 192, 5}},
        {"a run past the row's end is dropped, not carried",
         3,
         2,
         3,
         {0xC5, 0x01, 0x02, 0x03, 0x04},
         {1, 1, 1, 2, 3, 4}},
        {"padding of an even BytesPerLine is dropped",
         3,
         2,
         4,
         {0x01, 0x02, 0x03, 0x00, 0xC4, 0x07},
         {1, 2, 3, 7, 7, 7}},
        {"BytesPerLine below the width is ignored", 3, 1, 1, {0x01, 0x02, 0x03}, {1, 2, 3}},
        {"a run of 63", 63, 1, 63, {0xFF, 0x08}, Bytes(63, 8)},
    };
    for (const auto& c : cases) {
        TPCXFixture fixture;
        fixture.Xmax = uint16_t(c.Width - 1);
        fixture.Ymax = uint16_t(c.Height - 1);
        fixture.BytesPerLine = c.BytesPerLine;
        fixture.Data = c.Data;
        TPCXFile file;
        Load(file, fixture.Bytes());
        EXPECT_EQ(DecodeAll(file, 1), c.Expected) << c.Name;
    }
}

TEST(PCXDecoder, TrueColorRunsMayCrossPlanesButNotScanLines) {
    // 2 x 2: the first scan line codes red 1 1 and then green and blue 0 in one run;
    // the second has a run of 9 that fills its three planes and drops the rest.
    TPCXFixture fixture;
    fixture.Planes = 3;
    fixture.PaletteBlock = false;
    fixture.Xmax = 1;
    fixture.Ymax = 1;
    fixture.BytesPerLine = 2;
    // A scan line is 3 planes of 2 bytes, so six in all. The runs of 2 and 4 fill the first
    // exactly; of the run of 9 the second takes six.
    fixture.Data = {0xC2, 0x01, 0xC4, 0x00, 0xC9, 0x06};
    TPCXFile file;
    Load(file, fixture.Bytes());
    EXPECT_EQ(DecodeAll(file, 3), (Bytes{1, 1, 0, 0, 0, 0, 6, 6, 6, 6, 6, 6}));
}

TEST(PCXDecoder, DataEndingBeforeTheRowsAreFullIsTruncated) {
    struct TCase {
        const char* Name;
        int Height;
        Bytes Data;
    };
    // Rows are 4 pixels wide, so 0xC4 0x01 fills just one. A palette block follows the data in
    // these files, and its bytes must not be used to fill the rows that are short. In the last
    // case two pixels are there and 0xC2 promises two more, but no value comes after it.
    const TCase cases[] = {
        {"no data at all", 1, {}},
        {"too few codes for all rows", 40, {0xC4, 0x01}},
        {"second row short", 2, {0xC4, 0x01, 0x02}},
        {"a count byte without its value", 1, {0x01, 0x02, 0xC2}},
    };
    for (const auto& c : cases) {
        TPCXFixture fixture;
        fixture.Xmax = 3;
        fixture.Ymax = uint16_t(c.Height - 1);
        fixture.Data = c.Data;
        TPCXFile file;
        Load(file, fixture.Bytes());
        // The decoder is also constructed inside this call, so the refusal may come from there or
        // from a later scan line. Load above has to succeed.
        EXPECT_THAT([&] { DecodeAll(file, 1); },
                    testing::ThrowsMessage<EPCXError>(testing::StrEq("PCX file is truncated")))
            << c.Name;
    }
}

// A count has six bits, hence the limit of 63. Values from 192 up would be read back as counts, so
// even a single one is written as a run of one.
TEST(PCXEncoder, CodesRunsOfAtMost63AndHighValuesAsRuns) {
    struct TCase {
        const char* Name;
        Bytes Row;
        Bytes Expected;
    };
    // The run reaches its limit just as the value changes, so no empty run may appear between the
    // two codes.
    Bytes sixtyThreeThenNine(63, 7);
    sixtyThreeThenNine.push_back(9);
    // 64 is a run of 63 and one byte left over, which goes out as a literal; 127 is two runs of 63
    // and one literal. 191, or 0xBF, is the highest value that can stand alone, while 255 needs
    // 0xC1 before it.
    const TCase cases[] = {
        {"64 equal bytes", Bytes(64, 7), {0xFF, 0x07, 0x07}},
        {"63 equal bytes and a 9", sixtyThreeThenNine, {0xFF, 0x07, 0x09}},
        {"127 equal bytes", Bytes(127, 1), {0xFF, 0x01, 0xFF, 0x01, 0x01}},
        {"a single 192, last in the row", {1, 192}, {0x01, 0xC1, 0xC0}},
        {"a single 192 first", {192, 1}, {0xC1, 0xC0, 0x01}},
        {"a single 191", {191}, {0xBF}},
        {"a single 255", {255}, {0xC1, 0xFF}},
        {"two equal bytes", {0, 0}, {0xC2, 0x00}},
        {"an empty row", {}, {}},
    };
    for (const auto& c : cases) {
        Bytes data;
        EncodeRow(c.Row.data(), int(c.Row.size()), data);
        EXPECT_EQ(data, c.Expected) << c.Name;
    }
}

// EncodeRow appends to the data and ends its run with the row. One run of six, 0xC6 0x04, would
// not read back, because the decoder drops what exceeds a scan line and the second row would be
// short.
TEST(PCXEncoder, RowsAreCodedEachByItself) {
    Bytes data;
    const Bytes row(3, 4);
    EncodeRow(row.data(), 3, data);
    EncodeRow(row.data(), 3, data);
    EXPECT_EQ(data, (Bytes{0xC3, 0x04, 0xC3, 0x04}));
}

TEST(PCXFile, FillHeaderAndSaveWriteTheFileLayout) {
    TPCXFile file;
    // 1 bit, 1 plane, 2 bytes per line, 10 x 3 pixels. The header stores the last coordinates and
    // not the sizes, so 9 and 2 are expected at bytes 8 and 10, low byte first.
    file.FillHeader(1, 1, 2, 10, 3);
    // One byte is too little for three rows, but saving writes the data as it stands and does not
    // decode it.
    file.Data = {0xAA};
    file.PaletteBlock[0] = 12;
    TMemoryStream stream;
    file.SaveToStream(stream);
    const Bytes& bytes = stream.Bytes();
    // Header, data and palette block follow each other without gaps, so the block's signature
    // lands at 128 + 1 = 129. The block is written for this 1-bit picture too.
    ASSERT_EQ(bytes.size(), size_t(128 + 1 + 769));
    const Bytes head(bytes.begin(), bytes.begin() + 16);
    EXPECT_EQ(head, (Bytes{10, 5, 1, 1, 0, 0, 0, 0, 9, 0, 2, 0, 72, 0, 72, 0}));
    EXPECT_EQ(bytes[65], 1);                  // NPlanes
    EXPECT_EQ(bytes[66] | bytes[67] << 8, 2); // BytesPerLine
    EXPECT_EQ(bytes[68] | bytes[69] << 8, 1); // PaletteInfo
    EXPECT_EQ(bytes[128], 0xAA);
    EXPECT_EQ(bytes[129], 12);
    EXPECT_TRUE(file.HasPalette);

    // BytesPerLine is a 16-bit field that ends at 65535. The width alone would still fit, as its
    // Xmax is 65535.
    EXPECT_THAT([&] { file.FillHeader(8, 3, 65536, 65536, 1); },
                testing::ThrowsMessage<EPCXError>(
                    testing::StrEq("The bitmap is too large for a PCX file")));
}
