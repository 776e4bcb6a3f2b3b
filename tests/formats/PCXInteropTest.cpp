// ImageMagick as the oracle: PCX files it writes decode to its own rendering, and PCX
// files we write it reads back with the same pixels.

#include "PCXFixtures.h"
#include "formats/PCXImage.h"

#include <random>

using namespace Quillet;
using namespace Quillet::Formats;
using QuilletTest::PixelDifference;
using QuilletTest::ShellQuote;
using QuilletTest::TTempDir;

namespace {

class PCXImageMagick : public testing::Test {
protected:
    void SetUp() override {
        FConvert = QuilletTest::ImageMagickConvert();
        if (FConvert.empty()) GTEST_SKIP() << "ImageMagick is not installed: skipped";
    }

    void Convert(const std::string& arguments) {
        const std::string command = FConvert + " " + arguments + " 2>&1";
        std::string output;
        ASSERT_EQ(QuilletTest::RunCommand(command, &output), 0) << command << "\n" << output;
    }

    // ImageMagick's rendering of a picture file, loaded through a PNG.
    QImage Rendering(const std::string& file) {
        const std::string png = file + ".im.png";
        Convert(ShellQuote(file) + " " + ShellQuote("png24:" + png));
        return QImage(QString::fromStdString(png));
    }

    std::string FConvert;
    TTempDir FDir;
};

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
        const char* Options;
        TPixelFormat Format;
    };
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
        const std::string pcx = FDir / ("im" + std::to_string(index++) + ".pcx");
        Convert(std::string(c.Source) + " " + c.Options + " " + ShellQuote(pcx));
        TPCXImage image;
        image.LoadFromFile(pcx);
        EXPECT_EQ(image.PixelFormat(), c.Format) << c.Name;
        EXPECT_EQ(PixelDifference(image.Bitmap(), Rendering(pcx)), "") << c.Name;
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
        EXPECT_EQ(PixelDifference(Rendering(pcx), c.Source), "") << c.Name;
    }
}
