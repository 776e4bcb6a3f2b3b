// TPCXImage on QImage: decoding each depth, writing, round trips, errors, and the image
// plugin behind QImageReader and QImageWriter.

#include "formats/PCXImage.h"
#include "PCXFixtures.h"
#include "formats/PCXPlugin.h"

#include <gmock/gmock.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QVariant>

#include <random>

using namespace Quillet;
using namespace Quillet::Formats;
using QuilletTest::PixelDifference;
using QuilletTest::TPCXFixture;
using Bytes = std::vector<uint8_t>;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

// Decodes into a fresh image, so no state is left from an earlier load. Exceptions of the decoder
// pass through to the caller, which the error tests and the sweep rely on.
TPCXImage Decode(const Bytes& bytes) {
    TMemoryStream stream(bytes);
    TPCXImage image;
    image.LoadFromStream(stream);
    return image;
}

// Returns the complete file, header included, so callers find the pixel data from offset 128 on.
// An image without a bitmap throws.
Bytes Encode(TPCXImage& image) {
    TMemoryStream stream;
    image.SaveToStream(stream);
    return stream.Bytes();
}

// A picture of random pixels, with long runs in its lower half.
QImage RandomPicture(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    // The seed depends on the size alone, so a test gets the same picture on each run and a
    // failure can be repeated.
    std::mt19937 random(width * 1000 + height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image.scanLine(y);
        // The loop runs over bytesPerLine, so it also fills the bytes and bits behind the last
        // pixel. In the lower half the value changes only every 70 bytes: row 5 starts with 70
        // bytes of 5 * 61 = 305, which is 49 as a byte, and goes on with 50.
        for (int i = 0; i < image.bytesPerLine(); ++i)
            row[i] = y < height / 2 ? uint8_t(random()) : uint8_t(y * 61 + i / 70);
    }
    // Indexed formats need a colour for each possible index: 2 for one bit, 256 for eight. The
    // colours come from the same generator after the pixels.
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono) {
        QList<QRgb> colors(format == QImage::Format_Mono ? 2 : 256);
        for (auto& color : colors)
            color = qRgb(int(random() & 0xFF), int(random() & 0xFF), int(random() & 0xFF));
        image.setColorTable(colors);
    }
    return image;
}

// A 10 x 2 picture with palette indices. Xmax and Ymax are inclusive, so 9 and 1 mean ten columns
// and two rows. CA 05 is a run of ten 5s and fills row 0; C5 07 and C5 09 put five 7s and five 9s
// into row 1.
TPCXFixture TenByTwo() {
    TPCXFixture fixture;
    fixture.Xmax = 9;
    fixture.Ymax = 1;
    fixture.BytesPerLine = 10;
    fixture.Data = {0xCA, 0x05, 0xC5, 0x07, 0xC5, 0x09};
    fixture.Colors = {{5, {0x11, 0x22, 0x33}}, {7, {0x44, 0x55, 0x66}}, {9, {0xF0, 0x0F, 0x80}}};
    return fixture;
}

} // namespace

TEST(PCXImage, DecodesTheTenByTwoExampleThroughThePalette) {
    const TPCXImage image = Decode(TenByTwo().Bytes());
    EXPECT_EQ(image.Width(), 10);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(image.PixelFormat(), TPixelFormat::pf8bit);
    const QImage& bitmap = image.Bitmap();
    ASSERT_EQ(bitmap.format(), QImage::Format_Indexed8);
    ASSERT_EQ(bitmap.size(), QSize(10, 2));
    for (int x = 0; x < 10; ++x) {
        // The index and the colour are checked separately, so a wrong palette can be told from
        // wrongly decoded pixel data.
        EXPECT_EQ(bitmap.pixelIndex(x, 0), 5);
        EXPECT_EQ(bitmap.pixel(x, 0), qRgb(0x11, 0x22, 0x33));
        EXPECT_EQ(bitmap.pixel(x, 1), x < 5 ? qRgb(0x44, 0x55, 0x66) : qRgb(0xF0, 0x0F, 0x80)) << x;
    }
}

TEST(PCXImage, MonochromeBitmapDropsTheRowPaddingAndUsesPaletteEntriesZeroAndOne) {
    TPCXFixture fixture;
    fixture.BitsPerPixel = 1;
    fixture.Xmax = 9; // 10 pixels: 2 bytes a row
    fixture.BytesPerLine = 2;
    // Both bytes are below C0 and stand for themselves. In 3F the two leading zero bits are pixels
    // 8 and 9, and the six ones behind them are padding, which would show up as extra columns if
    // the width were taken from the row bytes.
    fixture.Data = {0xA5, 0x3F};
    fixture.Colors = {{0, {0x10, 0x20, 0x30}}, {1, {0xF0, 0xE0, 0xD0}}};
    const TPCXImage image = Decode(fixture.Bytes());
    EXPECT_EQ(image.Width(), 10);
    EXPECT_EQ(image.PixelFormat(), TPixelFormat::pf1bit);
    const QImage& bitmap = image.Bitmap();
    ASSERT_EQ(bitmap.size(), QSize(10, 1));
    const QRgb zero = qRgb(0x10, 0x20, 0x30), one = qRgb(0xF0, 0xE0, 0xD0);
    // 1010 0101  00, then the padding 11 1111
    const QRgb expected[10] = {one, zero, one, zero, zero, one, zero, one, zero, zero};
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(bitmap.pixel(x, 0), expected[x]) << x;
}

// Each layout of 4 to 16 colours, with the header's colours.
TEST(PCXImage, DecodesPackedAndPlanarPicturesThroughTheHeaderPalette) {
    // The blue part is 10 hex plus the palette index, so the colour of a decoded pixel tells which
    // index it had. Just the indices that the cases expect are given a colour.
    const std::map<int, std::array<uint8_t, 3>> colors = {
        {0, {0x00, 0x00, 0x10}}, {1, {0x00, 0x00, 0x11}},  {2, {0x00, 0x00, 0x12}},
        {3, {0x00, 0x00, 0x13}}, {5, {0x00, 0x00, 0x15}},  {6, {0x00, 0x00, 0x16}},
        {8, {0x00, 0x00, 0x18}}, {10, {0x00, 0x00, 0x1A}}, {11, {0x00, 0x00, 0x1B}},
        {15, {0x00, 0x00, 0x1F}}};
    struct TCase {
        const char* Name;
        uint8_t BitsPerPixel;
        uint8_t Planes;
        uint16_t BytesPerLine;
        Bytes Data;
        std::vector<int> Expected; // palette indices of the one row
    };
    // Packed pixels start at the high bits of a byte. In planar rows plane p supplies bit p of the
    // index: in the case with 4 planes pixel 0 has the bits 1, 1, 0, 1 and becomes 1 + 2 + 8 = 11,
    // and pixel 1 has a bit in plane 3 alone and becomes 8.
    const TCase cases[] = {
        // 11 10 01 00 | 10 and padding
        {"2 bits packed", 2, 1, 2, {0xC1, 0xE4, 0x80}, {3, 2, 1, 0, 2}},
        // 1010 0101 | 1111 and padding
        {"4 bits packed", 4, 1, 2, {0xA5, 0xC1, 0xF0}, {10, 5, 15}},
        // plane 0: 101, plane 1: 011
        {"2 planes", 1, 2, 1, {0xA0, 0x60}, {1, 2, 3}},
        // plane 0: 10, plane 1: 01, plane 2: 11; each stored with a padding byte
        {"3 planes, rows padded", 1, 3, 2, {0x80, 0x00, 0x40, 0x00, 0xC1, 0xC0, 0x00}, {5, 6}},
        // plane 0: 10, plane 1: 10, plane 2: 00, plane 3: 11
        {"4 planes", 1, 4, 1, {0x80, 0x80, 0x00, 0xC1, 0xC0}, {11, 8}},
    };
    for (const auto& c : cases) {
        TPCXFixture fixture;
        fixture.BitsPerPixel = c.BitsPerPixel;
        fixture.Planes = c.Planes;
        // Xmax is the last column, not the width: five expected pixels give 4.
        fixture.Xmax = uint16_t(c.Expected.size() - 1);
        fixture.BytesPerLine = c.BytesPerLine;
        // Without the block at the end of the file the colours can come only from the header.
        fixture.PaletteBlock = false;
        fixture.HeaderColors = colors;
        fixture.Data = c.Data;
        const TPCXImage image = Decode(fixture.Bytes());
        EXPECT_EQ(image.PixelFormat(), TPixelFormat::pfDevice) << c.Name;
        const QImage& bitmap = image.Bitmap();
        ASSERT_EQ(bitmap.size(), QSize(int(c.Expected.size()), 1)) << c.Name;
        for (int x = 0; x < bitmap.width(); ++x)
            EXPECT_EQ(bitmap.pixel(x, 0), qRgb(0, 0, 0x10 + c.Expected[x])) << c.Name << " " << x;
    }
}

TEST(PCXImage, MonochromeWithoutPaletteBlockTakesTheHeaderOrBlackAndWhite) {
    TPCXFixture fixture;
    fixture.BitsPerPixel = 1;
    fixture.Xmax = 7;
    fixture.Ymax = 1;
    fixture.PaletteBlock = false;
    // C1 F0 is a run of one, because F0 itself would be read as a count. Row 0 is F0 and row 1 is
    // 0F, so the left half of row 0 has bit 1 and its right half bit 0.
    fixture.Data = {0xC1, 0xF0, 0x0F};
    const QImage bitmap = Decode(fixture.Bytes()).Bitmap();
    EXPECT_EQ(bitmap.pixel(0, 0), qRgb(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(bitmap.pixel(7, 0), qRgb(0, 0, 0));
    EXPECT_EQ(bitmap.pixel(0, 1), qRgb(0, 0, 0));

    // A single header entry that is not black is enough for the header to be used instead of black
    // and white. Entry 1 stays unset and therefore black, so the pixels with bit 1 turn from white
    // to black.
    fixture.HeaderColors = {{0, {0xFF, 0x00, 0x00}}};
    const QImage red = Decode(fixture.Bytes()).Bitmap();
    EXPECT_EQ(red.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(red.pixel(7, 0), qRgb(0xFF, 0, 0));
}

TEST(PCXImage, DecodesTrueColorPlanesAsRedGreenBlue) {
    TPCXFixture fixture;
    fixture.Planes = 3;
    fixture.PaletteBlock = false;
    fixture.Xmax = 1;
    fixture.BytesPerLine = 2;
    // A row is stored plane by plane: 10 11 is red, 20 21 green and 30 C0 blue. The last value is
    // C0, the lowest one that needs a count byte, and must arrive as a colour and not as a count.
    fixture.Data = {0x10, 0x11, 0x20, 0x21, 0x30, 0xC1, 0xC0};
    const TPCXImage image = Decode(fixture.Bytes());
    EXPECT_EQ(image.PixelFormat(), TPixelFormat::pf24bit);
    ASSERT_EQ(image.Bitmap().size(), QSize(2, 1));
    EXPECT_EQ(image.Bitmap().pixel(0, 0), qRgb(0x10, 0x20, 0x30));
    EXPECT_EQ(image.Bitmap().pixel(1, 0), qRgb(0x11, 0x21, 0xC0));
}

TEST(PCXImage, WritesTrueColorThreeByOneExample) {
    QImage bitmap(3, 1, QImage::Format_RGB32);
    bitmap.setPixel(0, 0, qRgb(255, 0, 0));
    bitmap.setPixel(1, 0, qRgb(255, 0, 0));
    bitmap.setPixel(2, 0, qRgb(0, 0, 255));
    TPCXImage image;
    image.Assign(bitmap);
    const Bytes bytes = Encode(image);
    ASSERT_EQ(bytes.size(), size_t(128 + 9)); // no palette block
    EXPECT_EQ(bytes[3], 8);                   // BitsPerPixel
    EXPECT_EQ(bytes[65], 3);                  // NPlanes
    EXPECT_EQ(bytes[66] | bytes[67] << 8, 3); // BytesPerLine
    // Red is FF FF 00, green 00 00 00 and blue 00 00 FF. Runs stop at the end of a plane: the zero
    // that ends red is not joined with the three zeros of green. A single byte below C0 is written
    // without a count, while the last FF needs C1.
    EXPECT_EQ(Bytes(bytes.begin() + 128, bytes.end()),
              (Bytes{0xC2, 0xFF, 0x00, 0xC3, 0x00, 0xC2, 0x00, 0xC1, 0xFF}));
    // Saving must leave the picture and its reported format as they were.
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.PixelFormat(), TPixelFormat::pf24bit);
}

TEST(PCXImage, RoundTripsEveryDepth) {
    struct TCase {
        QImage::Format Format;
        // The format expected after reading back. It differs from the source for RGB32, which is
        // stored as three planes and comes back as RGB888.
        QImage::Format Decoded;
        int Width;
    };
    const TCase cases[] = {
        {QImage::Format_Mono, QImage::Format_Mono, 24},
        {QImage::Format_Indexed8, QImage::Format_Indexed8, 33},
        {QImage::Format_RGB888, QImage::Format_RGB888, 70},
        {QImage::Format_RGB32, QImage::Format_RGB888, 5},
    };
    for (const auto& c : cases) {
        // With 9 rows the first four are noise and the other five hold runs, so literal bytes and
        // runs both occur in one file.
        const QImage source = RandomPicture(c.Width, 9, c.Format);
        TPCXImage writer;
        writer.Assign(source);
        const Bytes bytes = Encode(writer);
        const TPCXImage reader = Decode(bytes);
        EXPECT_EQ(reader.Bitmap().format(), c.Decoded) << c.Width;
        EXPECT_EQ(PixelDifference(reader.Bitmap(), source), "") << c.Width;
        // Equal pixels do not prove an equal palette: the 33 x 9 picture has at most 4 * 33 + 5 =
        // 137 different indices, so many of the 256 entries are used by no pixel. The whole table
        // is compared for that reason.
        if (c.Format == QImage::Format_Indexed8) {
            EXPECT_EQ(reader.Bitmap().colorTable(), source.colorTable());
        }
    }
}

TEST(PCXImage, MonochromeOfOddWidthWritesZeroPaddingBits) {
    QImage source(10, 1, QImage::Format_Mono);
    source.fill(1);
    TPCXImage writer;
    writer.Assign(source);
    const Bytes bytes = Encode(writer);
    EXPECT_EQ(bytes[66] | bytes[67] << 8, 2); // BytesPerLine is exact, not rounded up
    // The 769 bytes cut off at the end are the palette block. Ten set bits give FF and C0, as the
    // six bits behind the last pixel must be 0; if they were ones, the row would be the single run
    // C2 FF.
    EXPECT_EQ(Bytes(bytes.begin() + 128, bytes.end() - 769), (Bytes{0xC1, 0xFF, 0xC1, 0xC0}));
}

TEST(PCXImage, WritesTrueColorWiderThan4096) {
    QImage source(5000, 2, QImage::Format_RGB888);
    source.fill(qRgb(1, 2, 3));
    TPCXImage writer;
    writer.Assign(source);
    const Bytes bytes = Encode(writer);
    EXPECT_EQ(bytes[8] | bytes[9] << 8, 4999); // Xmax
    // Each plane row: 79 runs of 63 and one of 23, two bytes each.
    EXPECT_EQ(bytes.size(), size_t(128 + 2 * 3 * 80 * 2));
    // Offset 158 lies behind the 79 full runs of the first red row. The last run has the count
    // byte C0 + 23 = D7 and the red value 1.
    EXPECT_EQ(bytes[128 + 158], 0xD7);
    EXPECT_EQ(bytes[128 + 159], 1);
}

TEST(PCXImage, ErrorsOfWritingAndAssigning) {
    TPCXImage image;
    // Each of these calls must throw with its exact message. The same image object is used
    // throughout, so one refused call must not disturb the next.
    EXPECT_THAT([&] { Encode(image); }, ThrowsMessage<EPCXError>(StrEq("The bitmap is empty")));
    EXPECT_THAT([&] { image.Assign(QVariant(QString("text"))); },
                ThrowsMessage<EPCXError>(StrEq("Can only Assign a TBitmap or a TPicture")));
    // AssignTo goes by the type in the destination, and an int is none that it can fill.
    QVariant notABitmap = 5;
    EXPECT_THAT([&] { image.AssignTo(notABitmap); },
                ThrowsMessage<EPCXError>(StrEq("Can only AssignTo a TBitmap")));
    EXPECT_THAT(
        [&] {
            // Xmax is a 16-bit inclusive value, so 65536 columns are the most a file can describe,
            // and this width is one more. One bit a pixel keeps the bitmap to about 8 KB.
            image.Assign(QImage(65537, 1, QImage::Format_Mono));
            Encode(image);
        },
        ThrowsMessage<EPCXError>(StrEq("The bitmap is too large for a PCX file")));
}

TEST(PCXImage, AssignToGivesACopyOfTheBitmap) {
    TPCXImage image = Decode(TenByTwo().Bytes());
    // The null QImage in the variant is the request for an image; an empty QVariant would not name
    // a type.
    QVariant dest = QImage();
    image.AssignTo(dest);
    const QImage copy = dest.value<QImage>();
    EXPECT_EQ(PixelDifference(copy, image.Bitmap()), "");
    EXPECT_EQ(copy.pixel(0, 0), qRgb(0x11, 0x22, 0x33));
}

TEST(PCXImage, AFailedLoadKeepsTheOldPicture) {
    TPCXImage image = Decode(TenByTwo().Bytes());
    TPCXFixture broken = TenByTwo();
    // Without the final 09 the count byte C5 is followed directly by the palette block. The
    // decoder must report the missing byte and must not take the first byte of the block as pixel
    // data.
    broken.Data.pop_back();
    TMemoryStream stream(broken.Bytes());
    EXPECT_THAT([&] { image.LoadFromStream(stream); },
                ThrowsMessage<EPCXError>(StrEq("PCX file is truncated")));
    // Size and pixels are both checked, so a load that fails halfway may change neither.
    EXPECT_EQ(image.Width(), 10);
    EXPECT_EQ(image.Bitmap().pixel(9, 1), qRgb(0xF0, 0x0F, 0x80));
}

TEST(PCXImage, SetWidthAndHeightSizeTheBitmap) {
    TPCXImage image;
    // With one side still 0 there is no bitmap, but the width is remembered until the height
    // arrives.
    image.SetWidth(4);
    EXPECT_TRUE(image.Empty());
    image.SetHeight(3);
    EXPECT_EQ(image.Bitmap().size(), QSize(4, 3));
    // Negative sizes are ignored and leave the bitmap alone, whereas 0 is a valid size and empties
    // the image.
    image.SetWidth(-1);
    image.SetHeight(-7);
    EXPECT_EQ(image.Bitmap().size(), QSize(4, 3));
    image.SetWidth(0);
    EXPECT_TRUE(image.Empty());
}

TEST(PCXImage, SaveToFileAndLoadFromFile) {
    QuilletTest::TTempDir dir;
    const std::string name = dir / "bild.pcx";
    TPCXImage writer = Decode(TenByTwo().Bytes());
    writer.SaveToFile(name);
    const Bytes written = QuilletTest::ReadFileBytes(name);
    ASSERT_EQ(written.size(), size_t(128 + 6 + 769));
    // The writer arrives at the same bytes as the fixture. The run of ten 5s ends with its row,
    // and the 7s and 9s give one run each.
    EXPECT_EQ(Bytes(written.begin() + 128, written.begin() + 134),
              (Bytes{0xCA, 0x05, 0xC5, 0x07, 0xC5, 0x09}));
    // 12 is the marker in front of the 768 palette bytes, here directly behind the six data bytes.
    EXPECT_EQ(written[134], 12);
    TPCXImage reader;
    reader.LoadFromFile(name);
    EXPECT_EQ(PixelDifference(reader.Bitmap(), writer.Bitmap()), "");

    // A failed save leaves the old file as it was.
    const Bytes before = QuilletTest::ReadFileBytes(name);
    // The empty image fails on saving, and the file written before must still have its old bytes
    // afterwards.
    TPCXImage empty;
    EXPECT_THROW_MSG(empty.SaveToFile(name), EPCXError, "The bitmap is empty");
    EXPECT_EQ(QuilletTest::ReadFileBytes(name), before);
    // A missing file is reported as EFOpenError, not as EPCXError, and the message contains the
    // full path.
    EXPECT_THROW_MSG(reader.LoadFromFile(dir / "missing.pcx"), EFOpenError,
                     "Datei " + dir / "missing.pcx" +
                         " kann nicht geöffnet werden. Datei oder Ordner nicht gefunden");
}

// Every byte flipped in turn and every cut length must give our own error or a picture.
TEST(PCXImage, ByteFlipAndTruncationSweep) {
    // Six small pictures cover the layouts: palette indices, one bit with and without the block,
    // true colour, packed and planar pixels. They are kept small because each file is decoded
    // about four times for every byte it has.
    TPCXFixture mono;
    mono.BitsPerPixel = 1;
    mono.Xmax = 12;
    mono.Ymax = 1;
    mono.Data = {0xC2, 0xF0, 0x3C, 0xC1, 0xC1};
    TPCXFixture trueColor;
    trueColor.Planes = 3;
    trueColor.PaletteBlock = false;
    trueColor.Xmax = 3;
    trueColor.Ymax = 1;
    trueColor.Data = {0xC4, 0x01, 0x02, 0xC3, 0x03, 0xC8, 0xFF, 0x04, 0x05, 0x06, 0x07, 0xC8, 0xC0};
    TPCXFixture monoWithoutBlock = mono;
    monoWithoutBlock.PaletteBlock = false;
    monoWithoutBlock.HeaderColors = {{1, {0x80, 0x90, 0xA0}}};
    TPCXFixture packed;
    packed.BitsPerPixel = 2;
    packed.PaletteBlock = false;
    packed.Xmax = 6;
    packed.Ymax = 2;
    packed.HeaderColors = {{2, {1, 2, 3}}};
    packed.Data = {0xC1, 0xE4, 0x1B, 0xC2, 0x55, 0xC2, 0xC1, 0xC2, 0x00};
    TPCXFixture planar;
    planar.BitsPerPixel = 1;
    planar.Planes = 4;
    planar.PaletteBlock = false;
    planar.Xmax = 9;
    planar.Ymax = 1;
    planar.BytesPerLine = 2;
    // The runs expand to 3 + 1 + 1 + 8 + 4 + 2 + 2 = 21 bytes, while two rows of four planes with
    // 2 bytes each need 16. The run C4 FF crosses that end, and the decoder must accept this and
    // the bytes left over.
    planar.Data = {0xC3, 0xC0, 0x12, 0x34, 0xC8, 0x00, 0xC4, 0xFF, 0xC2, 0x0F, 0xC2, 0x80};
    for (const auto& fixture : {TenByTwo(), mono, trueColor, monoWithoutBlock, packed, planar}) {
        const Bytes valid = fixture.Bytes();
        // The untouched file must decode, otherwise the sweep would test nothing but the first
        // error check.
        ASSERT_NO_THROW(Decode(valid));
        for (size_t i = 0; i < valid.size(); ++i) {
            // FF inverts the whole byte, 80 its top bit and 01 its lowest. For a count byte such
            // as C5 the second turns it into the literal 45, and the third changes the length of
            // the run from 5 to 4.
            for (const uint8_t flip : {uint8_t(0xFF), uint8_t(0x80), uint8_t(0x01)}) {
                Bytes bytes = valid;
                bytes[i] ^= flip;
                // Only EPCXError is caught. Any other exception leaves the test body and fails the
                // test, while a decoded picture is accepted whatever it shows.
                try {
                    Decode(bytes);
                } catch (const EPCXError&) {
                }
            }
        }
        // Starts with the empty file and ends one byte short of the full length, so the cuts fall
        // into the header, the pixel data and, where there is one, the palette block.
        for (size_t length = 0; length < valid.size(); ++length) {
            try {
                Decode(Bytes(valid.begin(), valid.begin() + length));
            } catch (const EPCXError&) {
            }
        }
    }
}

class PCXPlugin : public testing::Test {
protected:
    // Runs before each test of the group, so the registration must bear being called repeatedly in
    // one process.
    void SetUp() override { QuilletRegisterImageFormats(); }
};

TEST_F(PCXPlugin, QImageReaderOpensPCXFilesByExtensionFormatOrContent) {
    QuilletTest::TTempDir dir;
    const Bytes bytes = TenByTwo().Bytes();
    QuilletTest::WriteFileBytes(dir / "a.pcx", bytes);
    QuilletTest::WriteFileBytes(dir / "B.PCX", bytes);
    // Without an extension only the content can lead the reader to the PCX plugin.
    QuilletTest::WriteFileBytes(dir / "no-extension", bytes);
    const QImage expected = Decode(bytes).Bitmap();
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("pcx"));
    EXPECT_TRUE(QImageWriter::supportedImageFormats().contains("pcx"));
    for (const auto& name : {"a.pcx", "B.PCX", "no-extension"}) {
        QImageReader reader(QString::fromStdString(dir / name));
        EXPECT_EQ(reader.format(), "pcx") << name;
        // The size is asked for before the picture is read, so finding it out must not use up the
        // data that read needs.
        EXPECT_EQ(reader.size(), QSize(10, 2)) << name;
        const QImage image = reader.read();
        EXPECT_EQ(PixelDifference(image, expected), "")
            << name << ": " << reader.errorString().toStdString();
    }
    // A format name given in capitals must select the plugin as well.
    QImageReader upper(QString::fromStdString(dir / "no-extension"), "PCX");
    EXPECT_EQ(PixelDifference(upper.read(), expected), "");
}

TEST_F(PCXPlugin, QImageWriterWritesPCX) {
    QuilletTest::TTempDir dir;
    const QImage source = RandomPicture(17, 4, QImage::Format_RGB32);
    // No format is passed, so QImageWriter takes it from the extension of the file name.
    QImageWriter writer(QString::fromStdString(dir / "out.pcx"));
    ASSERT_TRUE(writer.write(source)) << writer.errorString().toStdString();
    TPCXImage reader;
    reader.LoadFromFile(dir / "out.pcx");
    EXPECT_EQ(reader.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(PixelDifference(reader.Bitmap(), source), "");
}

TEST_F(PCXPlugin, RefusesBadFilesAndPicturesAboveTheAllocationLimit) {
    // The file is complete and differs from a readable one just in its version byte. The refusal
    // shows as a null image, as QImageReader reports errors without throwing.
    TPCXFixture version3 = TenByTwo();
    version3.Version = 3;
    QByteArray bytes;
    for (const uint8_t b : version3.Bytes())
        bytes.append(char(b));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "pcx");
    EXPECT_TRUE(reader.read().isNull());

    // 4000 x 200 true colour needs 2.3 MB, above a limit of 1 MB.
    TPCXFixture large;
    large.Planes = 3;
    large.PaletteBlock = false;
    large.Xmax = 3999;
    large.Ymax = 199;
    // 64 runs of 63 zeros give 4032 bytes, a little more than the 4000 of a plane row. As every
    // byte is 0, the surplus shifts nothing visible and is simply left over at the end.
    for (int i = 0; i < 200 * 3 * 64; ++i)
        large.Data.insert(large.Data.end(), {0xFF, 0x00});
    QByteArray largeBytes;
    for (const uint8_t b : large.Bytes())
        largeBytes.append(char(b));
    // The limit is given in megabytes and applies to the whole process, so it is saved here and
    // restored before the second read.
    const int oldLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);
    QBuffer largeBuffer(&largeBytes);
    QImageReader limited(&largeBuffer, "pcx");
    // EXPECT goes on after a failure, so the old limit is restored in that case too.
    EXPECT_TRUE(limited.read().isNull());
    QImageReader::setAllocationLimit(oldLimit);
    // A new buffer starts at the beginning of the same bytes, which proves that only the limit
    // stopped the first read.
    QBuffer again(&largeBytes);
    QImageReader unlimited(&again, "pcx");
    EXPECT_EQ(unlimited.read().size(), QSize(4000, 200));
}

TEST_F(PCXPlugin, OtherFilesAreNotTakenForPCX) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(2, 2, QImage::Format_RGB32).save(&buffer, "png");
    buffer.close();
    // The buffer was closed after writing, so the reader opens it itself and starts at the first
    // byte. No format is given, and the PCX plugin must not claim the content.
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), "png");
    // The lookup ignores case and returns null for a format that is not its own.
    EXPECT_EQ(QuilletImageFormatDescription("PCX"), std::string("PCX V3.0+ image"));
    EXPECT_EQ(QuilletImageFormatDescription("png"), nullptr);
}
