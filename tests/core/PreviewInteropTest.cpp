// The preview of pictures made by ImageMagick: the decode scale, turns, colour spaces, the
// other picture kinds, and cut or damaged JPEG files.

#include "TestSupport.h"
#include "core/FolderScan.h"
#include "core/Preview.h"
#include "platform/Exception.h"

#include <QColor>

using namespace Quillet;
using QuilletTest::ShellQuote;
using QuilletTest::TTempDir;

namespace {

// Makes a picture with ImageMagick; skips the test when it is missing.
std::string MakePicture(const TTempDir& dir, const std::string& name,
                        const std::string& arguments) {
    const std::string fileName = dir / name;
    if (QuilletTest::RunCommand("convert " + arguments + " " + ShellQuote(fileName) +
                                " 2>/dev/null") != 0)
        return {};
    return fileName;
}

bool IsNear(QRgb pixel, QColor colour, int tolerance = 40) {
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

} // namespace

TEST(Preview, JPEGIsDecodedAtTheSmallestScaleThatCoversTheArea) {
    QUILLET_REQUIRE_TOOL("convert");
    TTempDir dir;
    const std::string big = MakePicture(dir, "big.jpg", "-size 2400x1600 xc:gray");
    ASSERT_FALSE(big.empty());
    const struct {
        QSize Area;
        int QuarterTurns;
        QSize Decoded;
        bool Reduced;
    } cases[] = {
        {{567, 351}, 0, {600, 400}, true},    // 2/8: 300 x 200 would not cover
        {{567, 351}, 1, {400, 600}, true},    // turned: the height must reach 567
        {{300, 200}, 0, {300, 200}, true},    // 1/8 covers exactly
        {{1200, 2000}, 2, {1200, 800}, true}, // the width decides
        {{4000, 4000}, 0, {2400, 1600}, false},
    };
    for (const auto& c : cases) {
        const TPreviewPicture picture = DecodePreview(big, c.QuarterTurns, c.Area);
        EXPECT_EQ(picture.Image.size(), c.Decoded)
            << c.Area.width() << "x" << c.Area.height() << " turn " << c.QuarterTurns;
        EXPECT_EQ(picture.Reduced, c.Reduced);
    }
}

// A huge photo is decoded small. A PNG of 16 bits a channel, as scanners and editors write
// them, is read whole: 140 MB decoded, below the preview's ceiling of 256 MB (Qt's readers
// keep 128 MB of their own).
TEST(Preview, HugePicturesAreShown) {
    QUILLET_REQUIRE_TOOL("convert");
    TTempDir dir;
    const std::string photo = MakePicture(dir, "huge.jpg", "-size 6000x4000 xc:white");
    const std::string png = MakePicture(
        dir, "huge.png", "-size 5000x3500 xc:red -alpha set -depth 16 -define png:format=png64");
    ASSERT_FALSE(photo.empty() || png.empty());
    EXPECT_EQ(DecodePreview(photo, 1, DefaultPreviewArea).Image.size(), QSize(500, 750));
    const TPreviewPicture picture = DecodePreview(png, 0, DefaultPreviewArea);
    EXPECT_EQ(picture.Image.size(), QSize(5000, 3500));
    EXPECT_TRUE(IsNear(picture.Image.pixel(100, 100), Qt::red));
}

TEST(Preview, JPEGIsTurnedUpright) {
    QUILLET_REQUIRE_TOOL("convert");
    TTempDir dir;
    // Red on the left, blue on the right.
    const std::string file = MakePicture(
        dir, "halves.jpg", "-size 80x40 xc:red -size 80x40 xc:blue +append -quality 95");
    ASSERT_FALSE(file.empty());
    const struct {
        int QuarterTurns;
        QSize Size;
        QPoint Red, Blue;
    } cases[] = {
        {0, {160, 40}, {10, 20}, {150, 20}},
        {1, {40, 160}, {20, 10}, {20, 150}}, // the left edge turns to the top
        {2, {160, 40}, {150, 20}, {10, 20}},
        {3, {40, 160}, {20, 150}, {20, 10}},
    };
    for (const auto& c : cases) {
        const QImage image = DecodePreview(file, c.QuarterTurns, {4000, 4000}).Image;
        ASSERT_EQ(image.size(), c.Size) << c.QuarterTurns;
        EXPECT_TRUE(IsNear(image.pixel(c.Red), Qt::red)) << c.QuarterTurns;
        EXPECT_TRUE(IsNear(image.pixel(c.Blue), Qt::blue)) << c.QuarterTurns;
    }
}

TEST(Preview, GrayAndCMYKJPEGsShowTheirColours) {
    QUILLET_REQUIRE_TOOL("convert");
    TTempDir dir;
    const std::string cmyk =
        MakePicture(dir, "cmyk.jpg", "-size 16x16 xc:red -colorspace CMYK -quality 95");
    const std::string gray = MakePicture(dir, "gray.jpg", "-size 16x16 xc:gray40 -colorspace Gray");
    ASSERT_FALSE(cmyk.empty());
    ASSERT_FALSE(gray.empty());
    EXPECT_TRUE(IsNear(DecodePreview(cmyk, 0, {16, 16}).Image.pixel(8, 8), Qt::red));
    EXPECT_TRUE(
        IsNear(DecodePreview(gray, 0, {16, 16}).Image.pixel(8, 8), QColor(102, 102, 102), 4));
}

// A PNG is turned by its eXIf orientation now (EveryOrientationShowsUprightInEveryKind).
TEST(Preview, OtherKindsAreReadByExtensionAndNeverTurned) {
    QUILLET_REQUIRE_TOOL("convert");
    TTempDir dir;
    for (const char* name : {"wide.GIF", "wide.bmp", "wide.PCX"}) {
        const std::string file = MakePicture(dir, name, "-size 30x10 xc:lime");
        ASSERT_FALSE(file.empty());
        const TPreviewPicture picture = DecodePreview(file, 1, {5, 5});
        EXPECT_EQ(picture.Image.size(), QSize(30, 10)) << name;
        EXPECT_FALSE(picture.Reduced);
        EXPECT_TRUE(IsNear(picture.Image.pixel(3, 3), Qt::green)) << name;
    }
}

TEST(Preview, TruncatedJPEGs) {
    QUILLET_REQUIRE_TOOL("convert");
    TTempDir dir;
    const std::string file =
        MakePicture(dir, "full.jpg", "-size 200x100 plasma:fractal -quality 90");
    ASSERT_FALSE(file.empty());
    auto bytes = QuilletTest::ReadFileBytes(file);
    auto half = bytes;
    half.resize(bytes.size() / 2);
    QuilletTest::WriteFileBytes(dir / "half.jpg", half);
    EXPECT_EQ(DecodePreview(dir / "half.jpg", 0, {4000, 4000}).Image.size(), QSize(200, 100));
    bytes.resize(20);
    QuilletTest::WriteFileBytes(dir / "head.jpg", bytes);
    EXPECT_THROW_MSG(DecodePreview(dir / "head.jpg", 0, DefaultPreviewArea), EInvalidGraphic,
                     "JPEG datastream contains no image");
}

TEST(Preview, DamagedJPEGsNeverCrash) {
    QUILLET_REQUIRE_TOOL("convert");
    TTempDir dir;
    const std::string file =
        MakePicture(dir, "small.jpg", "-size 24x16 plasma:fractal -quality 80");
    ASSERT_FALSE(file.empty());
    const auto original = QuilletTest::ReadFileBytes(file);
    const std::string damaged = dir / "damaged.jpg";
    auto tryDecode = [&](const std::vector<uint8_t>& bytes) {
        QuilletTest::WriteFileBytes(damaged, bytes);
        try {
            const QImage image = DecodePreview(damaged, 1, {8, 8}).Image;
            EXPECT_FALSE(image.isNull());
        } catch (const Exception&) {
        }
    };
    for (size_t i = 0; i < original.size(); ++i) {
        auto flipped = original;
        flipped[i] ^= 0xFF;
        tryDecode(flipped);
        tryDecode(std::vector<uint8_t>(original.begin(), original.begin() + std::ptrdiff_t(i)));
    }
}

// Every EXIF orientation shows the picture upright, the mirrored ones too, for every kind the
// preview turns: the stored pixels are made by ImageMagick as the inverse of the orientation,
// the orientation written by exiftool.
TEST(Preview, EveryOrientationShowsUprightInEveryKind) {
    QUILLET_REQUIRE_TOOL("convert");
    QUILLET_REQUIRE_TOOL("exiftool");
    TTempDir dir;
    // Upright: 160 x 80, red top left, blue top right, the lower half white.
    const std::string upright = "-size 160x80 xc:white -fill red -draw 'rectangle 0,0 79,39' "
                                "-fill blue -draw 'rectangle 80,0 159,39'";
    const char* inverse[9] = {"",          "",           "-flop",       "-rotate 180",
                              "-flip",     "-transpose", "-rotate 270", "-transverse",
                              "-rotate 90"};
    for (const char* kind : {"jpg", "png", "webp", "tif"}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const std::string name = std::to_string(orientation) + "." + kind;
            const std::string file =
                MakePicture(dir, name, upright + " " + inverse[orientation] + " -quality 95");
            ASSERT_FALSE(file.empty()) << name;
            ASSERT_EQ(QuilletTest::RunCommand("exiftool -q -overwrite_original -n -Orientation=" +
                                              std::to_string(orientation) + " " + ShellQuote(file) +
                                              " >/dev/null 2>&1"),
                      0)
                << name;
            const auto zusatz = ReadZusatz(file, 0, ReadCaptureInfo);
            const QImage image = DecodePreview(file, PreviewView(*zusatz), {4000, 4000}).Image;
            ASSERT_EQ(image.size(), QSize(160, 80)) << name;
            EXPECT_TRUE(IsNear(image.pixel(20, 20), Qt::red)) << name;
            EXPECT_TRUE(IsNear(image.pixel(140, 20), Qt::blue)) << name;
            EXPECT_TRUE(IsNear(image.pixel(80, 70), Qt::white)) << name;
        }
    }
}

// A HEIF's EXIF Orientation is never applied on top of its container's transformation: a
// file without irot but with an EXIF Orientation of 6 shows and lists unturned.
TEST(Preview, HEIFShowsAsItsContainerSaysNotAsItsEXIFOrientation) {
    QUILLET_REQUIRE_TOOL("convert");
    QUILLET_REQUIRE_TOOL("exiftool");
    TTempDir dir;
    const std::string file = MakePicture(dir, "six.heic",
                                         "-size 160x80 xc:white -fill red -draw 'rectangle 0,0 "
                                         "79,39' -fill blue -draw 'rectangle 80,0 159,39'");
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(QuilletTest::RunCommand("exiftool -q -overwrite_original -n -Orientation=6 " +
                                      ShellQuote(file) + " >/dev/null 2>&1"),
              0);
    std::string written;
    QuilletTest::RunCommand("exiftool -s3 -n -Orientation " + ShellQuote(file), &written);
    ASSERT_EQ(written, "6\n");
    const auto zusatz = ReadZusatz(file, 0, ReadCaptureInfo);
    EXPECT_EQ(PreviewView(*zusatz), TPictureView());
    const QImage image = DecodePreview(file, PreviewView(*zusatz), {4000, 4000}).Image;
    ASSERT_EQ(image.size(), QSize(160, 80));
    EXPECT_TRUE(IsNear(image.pixel(20, 20), Qt::red));
    EXPECT_TRUE(IsNear(image.pixel(140, 20), Qt::blue));
}
