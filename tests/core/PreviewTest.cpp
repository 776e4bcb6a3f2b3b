#include "core/Preview.h"
#include "TestSupport.h"
#include "platform/Exception.h"

#include <QColor>

using namespace Quillet;
using QuilletTest::ShellQuote;
using QuilletTest::TTempDir;

namespace {

// A 3 x 2 bitmap whose pixels are numbered 1 to 6 row by row:
//   1 2 3
//   4 5 6
QImage NumberedBitmap() {
    QImage bitmap(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            bitmap.setPixel(x, y, qRgb(1 + x + 3 * y, 0, 0));
    return bitmap;
}

std::vector<std::vector<int>> Numbers(const QImage& bitmap) {
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < bitmap.height(); ++y) {
        rows.emplace_back();
        for (int x = 0; x < bitmap.width(); ++x)
            rows.back().push_back(qRed(bitmap.pixel(x, y)));
    }
    return rows;
}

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

TEST(Preview, QuarterTurnsMovePixelsLikeTheCornerMapping) {
    QImage right = NumberedBitmap();
    TurnRight90(right);
    EXPECT_EQ(Numbers(right), (std::vector<std::vector<int>>{{4, 1}, {5, 2}, {6, 3}}));
    QImage half = NumberedBitmap();
    Turn180(half);
    EXPECT_EQ(Numbers(half), (std::vector<std::vector<int>>{{6, 5, 4}, {3, 2, 1}}));
    QImage left = NumberedBitmap();
    TurnLeft90(left);
    EXPECT_EQ(Numbers(left), (std::vector<std::vector<int>>{{3, 6}, {2, 5}, {1, 4}}));
    QImage none = NumberedBitmap();
    TurnByCode(none, 0);
    EXPECT_EQ(Numbers(none), (std::vector<std::vector<int>>{{1, 2, 3}, {4, 5, 6}}));
}

TEST(Preview, TurnsKeepPalettePicturesColours) {
    QImage indexed = NumberedBitmap().convertToFormat(QImage::Format_Indexed8);
    TurnRight90(indexed);
    EXPECT_EQ(Numbers(indexed), (std::vector<std::vector<int>>{{4, 1}, {5, 2}, {6, 3}}));
}

TEST(Preview, JPEGIsDecodedAtTheSmallestScaleThatCoversTheArea) {
    QUILLET_REQUIRE_TOOL("convert");
    TTempDir dir;
    const std::string big = MakePicture(dir, "big.jpg", "-size 2400x1600 xc:gray");
    ASSERT_FALSE(big.empty());
    const struct {
        QSize Area;
        int TurnCode;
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
        const TPreviewPicture picture = DecodePreview(big, c.TurnCode, c.Area);
        EXPECT_EQ(picture.Image.size(), c.Decoded)
            << c.Area.width() << "x" << c.Area.height() << " turn " << c.TurnCode;
        EXPECT_EQ(picture.Reduced, c.Reduced);
    }
}

TEST(Preview, HugePhotoIsDecodedSmall) {
    QUILLET_REQUIRE_TOOL("convert");
    TTempDir dir;
    const std::string huge = MakePicture(dir, "huge.jpg", "-size 6000x4000 xc:white");
    ASSERT_FALSE(huge.empty());
    EXPECT_EQ(DecodePreview(huge, 1, DefaultPreviewArea).Image.size(), QSize(500, 750));
}

TEST(Preview, JPEGIsTurnedUpright) {
    QUILLET_REQUIRE_TOOL("convert");
    TTempDir dir;
    // Red on the left, blue on the right.
    const std::string file = MakePicture(
        dir, "halves.jpg", "-size 80x40 xc:red -size 80x40 xc:blue +append -quality 95");
    ASSERT_FALSE(file.empty());
    const struct {
        int TurnCode;
        QSize Size;
        QPoint Red, Blue;
    } cases[] = {
        {0, {160, 40}, {10, 20}, {150, 20}},
        {1, {40, 160}, {20, 10}, {20, 150}}, // the left edge turns to the top
        {2, {160, 40}, {150, 20}, {10, 20}},
        {3, {40, 160}, {20, 150}, {20, 10}},
    };
    for (const auto& c : cases) {
        const QImage image = DecodePreview(file, c.TurnCode, {4000, 4000}).Image;
        ASSERT_EQ(image.size(), c.Size) << c.TurnCode;
        EXPECT_TRUE(IsNear(image.pixel(c.Red), Qt::red)) << c.TurnCode;
        EXPECT_TRUE(IsNear(image.pixel(c.Blue), Qt::blue)) << c.TurnCode;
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

TEST(Preview, OtherKindsAreReadByExtensionAndNeverTurned) {
    QUILLET_REQUIRE_TOOL("convert");
    TTempDir dir;
    for (const char* name : {"wide.png", "wide.GIF", "wide.bmp", "wide.PCX"}) {
        const std::string file = MakePicture(dir, name, "-size 30x10 xc:lime");
        ASSERT_FALSE(file.empty());
        const TPreviewPicture picture = DecodePreview(file, 1, {5, 5});
        EXPECT_EQ(picture.Image.size(), QSize(30, 10)) << name;
        EXPECT_FALSE(picture.Reduced);
        EXPECT_TRUE(IsNear(picture.Image.pixel(3, 3), Qt::green)) << name;
    }
}

TEST(Preview, UndecodableFilesRaise) {
    TTempDir dir;
    const std::string text = "this is no picture";
    for (const char* name : {"text.jpg", "text.png", "text.gif", "text.bmp", "text.pcx"})
        QuilletTest::WriteFileBytes(dir / name, std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_THROW(DecodePreview(dir / "text.jpg", 0, DefaultPreviewArea), EInvalidGraphic);
    EXPECT_THROW(DecodePreview(dir / "text.png", 0, DefaultPreviewArea), EInvalidGraphic);
    EXPECT_THROW(DecodePreview(dir / "text.gif", 0, DefaultPreviewArea), EInvalidGraphic);
    EXPECT_THROW(DecodePreview(dir / "text.bmp", 0, DefaultPreviewArea), EInvalidGraphic);
    EXPECT_THROW(DecodePreview(dir / "text.pcx", 0, DefaultPreviewArea), EInvalidGraphic);
    EXPECT_THROW(DecodePreview(dir / "missing.jpg", 0, DefaultPreviewArea), EFOpenError);
    EXPECT_THROW(DecodePreview(dir / "missing.png", 0, DefaultPreviewArea), EInvalidGraphic);
}

// A cut-off photo shows what arrived; a cut inside the header cannot be shown.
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
    EXPECT_THROW(DecodePreview(dir / "head.jpg", 0, DefaultPreviewArea), EInvalidGraphic);
}

TEST(Preview, BrokenPictureIsAFramedWhite800x600WithItsText) {
    const QImage bitmap = BrokenPicture();
    ASSERT_EQ(bitmap.size(), QSize(800, 600));
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(799, 0), QPoint(0, 599), QPoint(799, 599), QPoint(400, 0)})
        EXPECT_EQ(bitmap.pixel(corner), qRgb(0, 0, 0)) << corner.x() << "," << corner.y();
    EXPECT_EQ(bitmap.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(bitmap.pixel(400, 100), qRgb(255, 255, 255));
    // The text starts at (70, 230): dark pixels right of and below that point, none above.
    int darkInText = 0, darkAbove = 0;
    for (int y = 1; y < 599; ++y)
        for (int x = 1; x < 799; ++x)
            if (qGray(bitmap.pixel(x, y)) < 128) (y >= 230 && x >= 70 ? darkInText : darkAbove)++;
    EXPECT_GT(darkInText, 2000);
    EXPECT_EQ(darkAbove, 0);
}

TEST(Preview, FittingKeepsTheAspectRatio) {
    EXPECT_EQ(FittedSize({800, 600}, {567, 351}), QSize(468, 351));
    EXPECT_EQ(FittedSize({6000, 4000}, {567, 351}), QSize(526, 351));
    EXPECT_EQ(FittedSize({100, 400}, {567, 351}), QSize(87, 351));
    EXPECT_EQ(FittedSize({10, 5}, {567, 351}), QSize(567, 283));
}

// Every damaged variant of a small photo either shows or raises our own error.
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
