// netpbm and ImageMagick as oracles: the PCX files they write decode to their own
// renderings, and PCX files we write ImageMagick reads back with the same pixels.

#include "PCXFixtures.h"
#include "formats/PCXImage.h"
#include "formats/PCXPlugin.h"

#include <QImageReader>

#include <random>

using Bytes = std::vector<uint8_t>;

using namespace Quillet;
using namespace Quillet::Formats;
using QuilletTest::FixtureDir;
using QuilletTest::PixelDifference;
using QuilletTest::ShellQuote;
using QuilletTest::TTempDir;

namespace {

// Base of the tests that compare with ImageMagick. SetUp finds its command and skips the test if
// there is none; Convert runs it, and Rendering uses Convert to get a picture that our decoder had
// no part in.
class PCXImageMagick : public testing::Test {
protected:
    void SetUp() override {
        FConvert = QuilletTest::ImageMagickConvert();
        if (FConvert.empty()) GTEST_SKIP() << "ImageMagick is not installed: skipped";
    }

    // ASSERT leaves only this function, not the calling test. After a failed command the caller
    // goes on and finds a missing or unreadable output file.
    void Convert(const std::string& arguments) {
        const std::string command = FConvert + " " + arguments + " 2>&1";
        std::string output;
        ASSERT_EQ(QuilletTest::RunCommand(command, &output), 0) << command << "\n" << output;
    }

    // ImageMagick's rendering of a picture file, loaded through a PNG.
    QImage Rendering(const std::string& file) {
        // The PNG is put beside the source file, so this is meant for files in the temporary
        // directory. The prefix png24 makes ImageMagick write plain RGB whatever the source has.
        const std::string png = file + ".im.png";
        Convert(ShellQuote(file) + " " + ShellQuote("png24:" + png));
        return QImage(QString::fromStdString(png));
    }

    std::string FConvert;
    // GoogleTest builds a new fixture object for each test, so tests do not share a directory and
    // may reuse file names.
    TTempDir FDir;
};

// The committed files of every kind, 13 x 5 pixels each.
struct TFixtureFile {
    const char* Name;
    // The format our decoder must report. It is pfDevice for the packed and planar pictures with 2
    // to 4 bits a pixel.
    TPixelFormat Format;
};
const TFixtureFile FixtureFiles[] = {
    {"netpbm-1bit.pcx", TPixelFormat::pf1bit},
    {"netpbm-2bit-packed.pcx", TPixelFormat::pfDevice},
    {"netpbm-4bit-packed.pcx", TPixelFormat::pfDevice},
    {"netpbm-2planes.pcx", TPixelFormat::pfDevice},
    {"netpbm-3planes.pcx", TPixelFormat::pfDevice},
    {"netpbm-4planes.pcx", TPixelFormat::pfDevice},
    {"netpbm-8bit.pcx", TPixelFormat::pf8bit},
    {"netpbm-24bit.pcx", TPixelFormat::pf24bit},
    {"imagemagick-8bit.pcx", TPixelFormat::pf8bit},
    {"imagemagick-24bit.pcx", TPixelFormat::pf24bit},
};

// The size alone sets the seed, so the pictures are the same on each run. Each row has both
// literal bytes and runs to encode, and the loop also fills the bytes behind the last pixel.
QImage RandomPicture(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    std::mt19937 random(width + height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image.scanLine(y);
        // Noise on the left, runs of equal bytes on the right.
        for (int i = 0; i < image.bytesPerLine(); ++i)
            row[i] = i < image.bytesPerLine() / 2 ? uint8_t(random()) : uint8_t(y * 37);
    }
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> colors(256);
        for (auto& color : colors)
            color = qRgb(int(random() & 0xFF), int(random() & 0xFF), int(random() & 0xFF));
        image.setColorTable(colors);
    }
    return image;
}

} // namespace

TEST_F(PCXImageMagick, FilesItWritesDecodeToItsRendering) {
    struct TCase {
        const char* Name;
        const char* Source;
        // Options behind the source fix the type of the PCX file, so that the expected format does
        // not depend on the colours that happen to occur.
        const char* Options;
        TPixelFormat Format;
    };
    // The seeds make the plasma pictures repeatable. The widths 37, 301 and 19 are odd, where a
    // row may be stored with a padding byte that must not become a column.
    const TCase cases[] = {
        {"true colour, odd width", "-size 37x5 gradient:red-blue", "-type TrueColor",
         TPixelFormat::pf24bit},
        {"true colour, noise", "-seed 3 -size 301x40 plasma:fractal", "-type TrueColor",
         TPixelFormat::pf24bit},
        {"palette", "-seed 5 -size 64x48 plasma:fractal", "-colors 200 -type Palette",
         TPixelFormat::pf8bit},
        {"palette, odd width", "-size 19x7 gradient:yellow-navy", "-colors 16 -type Palette",
         TPixelFormat::pf8bit},
    };
    int index = 0;
    for (const auto& c : cases) {
        // The running number gives each case its own file, and the extension tells ImageMagick to
        // write PCX.
        const std::string pcx = FDir / ("im" + std::to_string(index++) + ".pcx");
        Convert(std::string(c.Source) + " " + c.Options + " " + ShellQuote(pcx));
        TPCXImage image;
        image.LoadFromFile(pcx);
        EXPECT_EQ(image.PixelFormat(), c.Format) << c.Name;
        // ImageMagick reads back its own file here, so the comparison is with what the file holds
        // and not with the source before its colours were reduced.
        EXPECT_EQ(PixelDifference(image.Bitmap(), Rendering(pcx)), "") << c.Name;
    }
}

// ImageMagick takes the header palette of pictures up to 16 colours too, but shows
// monochrome pictures black on white whatever their palette says.
TEST_F(PCXImageMagick, CommittedFixturesDecodeToItsRendering) {
    for (const auto& fixture : FixtureFiles) {
        if (fixture.Format == TPixelFormat::pf1bit) continue;
        const std::string pcx = FixtureDir() / fixture.Name;
        TPCXImage image;
        image.LoadFromFile(pcx);
        // The rendering goes to the temporary directory and not beside the fixture, so the
        // committed directory stays unchanged. Each round overwrites the last one.
        const std::string png = FDir / "rendering.png";
        Convert(ShellQuote(pcx) + " " + ShellQuote("png24:" + png));
        EXPECT_EQ(PixelDifference(image.Bitmap(), QImage(QString::fromStdString(png))), "")
            << fixture.Name;
    }
}

TEST_F(PCXImageMagick, ReadsBackWhatWeWrite) {
    struct TCase {
        const char* Name;
        QImage Source;
    };
    // ImageMagick shows bit 1 as black whatever the palette block says.
    QImage mono(21, 6, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // The pattern varies in both directions: row 0 changes every three pixels, while in row 1 the
    // product adds x. 21 pixels take 3 bytes and leave 3 padding bits.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 21; ++x)
            mono.setPixel(x, y, (x * y + x / 3) % 2);
    const TCase cases[] = {
        {"true colour", RandomPicture(45, 11, QImage::Format_RGB888)},
        {"true colour wider than 4096", RandomPicture(4500, 3, QImage::Format_RGB888)},
        {"256 colours", RandomPicture(33, 9, QImage::Format_Indexed8)},
        {"monochrome", mono},
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::string pcx = FDir / ("ours" + std::to_string(index++) + ".pcx");
        TPCXImage image;
        image.Assign(c.Source);
        image.SaveToFile(pcx);
        // Our decoder takes no part here, so an error made alike in writing and reading cannot
        // cancel itself out.
        EXPECT_EQ(PixelDifference(Rendering(pcx), c.Source), "") << c.Name;
    }
}

namespace {

// Base of the tests that compare with netpbm, which are skipped where pcxtoppm is not installed.
class PCXNetpbm : public testing::Test {
protected:
    void SetUp() override {
        if (!QuilletTest::HaveTool("pcxtoppm")) GTEST_SKIP() << "netpbm is not installed: skipped";
    }

    // pcxtoppm's rendering of a PCX file.
    QImage Rendering(const std::string& pcx) {
        const std::string ppm = FDir / "rendering.ppm";
        const std::string command =
            "pcxtoppm " + ShellQuote(pcx) + " > " + ShellQuote(ppm) + " 2>&1";
        std::string output;
        // The function returns a value, so ASSERT cannot be used. After a failed command the
        // caller compares with whatever could be loaded.
        EXPECT_EQ(QuilletTest::RunCommand(command, &output), 0) << command << "\n" << output;
        return QImage(QString::fromStdString(ppm));
    }

    TTempDir FDir;
};

// Rows of bytes as run-length data: every byte a literal, those from 192 up as a run of 1.
Bytes Literal(const Bytes& rows) {
    Bytes data;
    for (const uint8_t b : rows) {
        // A byte with both top bits set would be read as a count. F0 5A therefore becomes C1 F0
        // 5A: the first byte gets a run of one, the second stands alone.
        if (b >= 0xC0) data.push_back(0xC1);
        data.push_back(b);
    }
    return data;
}

} // namespace

// Both through the codec and through QImageReader, which the preview reads with.
TEST_F(PCXNetpbm, FilesOfEveryKindDecodeToItsRendering) {
    // QImageReader finds the PCX plugin only after this call; LoadFromFile does not go through
    // QImageReader.
    QuilletRegisterImageFormats();
    for (const auto& fixture : FixtureFiles) {
        const std::string pcx = FixtureDir() / fixture.Name;
        const QImage rendering = Rendering(pcx);
        TPCXImage image;
        image.LoadFromFile(pcx);
        EXPECT_EQ(image.PixelFormat(), fixture.Format) << fixture.Name;
        // The fixtures share one size, and 13 is no multiple of 8, so the one-bit rows end within
        // a byte.
        EXPECT_EQ(QSize(image.Width(), image.Height()), QSize(13, 5)) << fixture.Name;
        EXPECT_EQ(PixelDifference(image.Bitmap(), rendering), "") << fixture.Name;

        QImageReader reader(QString::fromStdString(pcx));
        const QImage read = reader.read();
        EXPECT_EQ(PixelDifference(read, rendering), "")
            << fixture.Name << ": " << reader.errorString().toStdString();
    }
}

// A monochrome row of 333 pixels is stored in 42 bytes: the 3 padding bits are no columns,
// neither in the codec's bitmap nor in what QImageReader gives the preview.
TEST_F(PCXNetpbm, MonochromeRowsShowNoPaddingColumns) {
    QuilletRegisterImageFormats();
    const std::string pcx = FixtureDir() / "netpbm-1bit-333wide.pcx";
    const QImage rendering = Rendering(pcx);
    // Checks the oracle first: if its rendering had another size, the comparisons below would mean
    // nothing.
    ASSERT_EQ(rendering.size(), QSize(333, 3));
    TPCXImage image;
    image.LoadFromFile(pcx);
    EXPECT_EQ(PixelDifference(image.Bitmap(), rendering), "");
    QImageReader reader(QString::fromStdString(pcx));
    // The plugin must give the exact width before reading too, not the 42 * 8 = 336 columns that
    // the stored bytes could hold.
    EXPECT_EQ(reader.size(), QSize(333, 3));
    EXPECT_EQ(PixelDifference(reader.read(), rendering), "") << reader.errorString().toStdString();
}

// Files whose header palette was never filled in, as old writers left it, and rows stored
// longer than the picture.
TEST_F(PCXNetpbm, PicturesWithoutHeaderColoursDecodeToItsRendering) {
    struct TCase {
        const char* Name;
        uint8_t BitsPerPixel;
        uint8_t Planes;
        uint16_t BytesPerLine;
        Bytes Rows; // two rows of every plane
        // Empty where the header palette is left unfilled. The decoder must then choose the same
        // colours as pcxtoppm.
        std::map<int, std::array<uint8_t, 3>> HeaderColors;
    };
    // The rows are built to reach every index. With 4 planes, pixel 1 of row 0 has a bit in plane
    // 0 alone and is index 1, pixel 2 has one in plane 1 and is 2, and so on up to 15; row 1
    // counts back from 15 to 0. The 2 planes need 2 bytes a row but store 3, and the third must be
    // skipped.
    const TCase cases[] = {
        {"1 bit", 1, 1, 2, {0xF0, 0x5A, 0x0F, 0xA5}, {}},
        {"2 bits packed", 2, 1, 4, {0x1B, 0xE4, 0x4E, 0x00, 0xB1, 0x27, 0xD8, 0x00}, {}},
        {"4 bits packed",
         4,
         1,
         8,
         {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32,
          0x10},
         {}},
        {"2 planes, rows padded",
         1,
         2,
         3,
         {0x55, 0x55, 0x00, 0x33, 0x33, 0x00, 0xAA, 0xAA, 0x00, 0xCC, 0xCC, 0x00},
         {}},
        {"4 planes",
         1,
         4,
         2,
         {0x55, 0x55, 0x33, 0x33, 0x0F, 0x0F, 0x00, 0xFF, 0xAA, 0xAA, 0xCC, 0xCC, 0xF0, 0xF0, 0xFF,
          0x00},
         {}},
        {"3 planes, colours in the header",
         1,
         3,
         2,
         {0x55, 0x55, 0x33, 0x33, 0x0F, 0x0F, 0xAA, 0xAA, 0xCC, 0xCC, 0xF0, 0xF0},
         {{1, {0x12, 0x34, 0x56}}, {6, {0xC8, 0x64, 0x00}}, {7, {0xFF, 0xFF, 0xFF}}}},
    };
    int index = 0;
    for (const auto& c : cases) {
        QuilletTest::TPCXFixture fixture;
        fixture.BitsPerPixel = c.BitsPerPixel;
        fixture.Planes = c.Planes;
        // Each case is 16 x 2 pixels, so Rows must have BytesPerLine * Planes * 2 bytes: 4 planes
        // of 2 bytes make 16.
        fixture.Xmax = 15;
        fixture.Ymax = 1;
        fixture.BytesPerLine = c.BytesPerLine;
        fixture.PaletteBlock = false;
        fixture.HeaderColors = c.HeaderColors;
        // Rows are written without long runs, so the cases differ in layout and palette and not in
        // the way they are compressed.
        fixture.Data = Literal(c.Rows);
        const std::string pcx = FDir / ("built" + std::to_string(index++) + ".pcx");
        QuilletTest::WriteFileBytes(pcx, fixture.Bytes());
        TPCXImage image;
        image.LoadFromFile(pcx);
        EXPECT_EQ(PixelDifference(image.Bitmap(), Rendering(pcx)), "") << c.Name;
    }
}
