#include "core/Preview.h"
#include "TestSupport.h"
#include "platform/Exception.h"

#include <QColor>

#include <cstdlib>

using namespace Quillet;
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
    TurnClockwise(none, 0);
    EXPECT_EQ(Numbers(none), (std::vector<std::vector<int>>{{1, 2, 3}, {4, 5, 6}}));
}

TEST(Preview, TurnsKeepPalettePicturesColours) {
    QImage indexed = NumberedBitmap().convertToFormat(QImage::Format_Indexed8);
    TurnRight90(indexed);
    EXPECT_EQ(Numbers(indexed), (std::vector<std::vector<int>>{{4, 1}, {5, 2}, {6, 3}}));
}

TEST(Preview, UndecodableFilesRaise) {
    TTempDir dir;
    const std::string text = "this is no picture";
    for (const char* name : {"text.jpg", "text.png", "text.gif", "text.bmp", "text.pcx"})
        QuilletTest::WriteFileBytes(dir / name, std::vector<uint8_t>(text.begin(), text.end()));
    // The texts after the JPEG one are Qt's image reader's own.
    EXPECT_THROW_MSG(DecodePreview(dir / "text.jpg", 0, DefaultPreviewArea), EInvalidGraphic,
                     "Not a JPEG file: starts with 0x74 0x68");
    for (const char* name : {"text.png", "text.gif", "text.bmp", "text.pcx"})
        EXPECT_THROW_MSG(DecodePreview(dir / name, 0, DefaultPreviewArea), EInvalidGraphic,
                         "Unable to read image data");
    EXPECT_THROW_MSG(DecodePreview(dir / "missing.jpg", 0, DefaultPreviewArea), EFOpenError,
                     "Datei " + dir / "missing.jpg" +
                         " kann nicht geöffnet werden. Datei oder Ordner nicht gefunden");
    EXPECT_THROW_MSG(DecodePreview(dir / "missing.png", 0, DefaultPreviewArea), EInvalidGraphic,
                     "File not found");
}

// A cut-off photo shows what arrived; a cut inside the header cannot be shown.

TEST(Preview, BrokenPictureIsAFramedWhite800x600WithItsText) {
    const QImage bitmap = BrokenPicture();
    ASSERT_EQ(bitmap.size(), QSize(800, 600));
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(799, 0), QPoint(0, 599), QPoint(799, 599), QPoint(400, 0)})
        EXPECT_EQ(bitmap.pixel(corner), qRgb(0, 0, 0)) << corner.x() << "," << corner.y();
    EXPECT_EQ(bitmap.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(bitmap.pixel(400, 100), qRgb(255, 255, 255));
    // The text stands in the middle: as much white left of it as right, and above as below
    // (within the font's descent).
    int dark = 0;
    QRect ink;
    for (int y = 1; y < 599; ++y)
        for (int x = 1; x < 799; ++x)
            if (qGray(bitmap.pixel(x, y)) < 128) {
                ++dark;
                ink |= QRect(x, y, 1, 1);
            }
    EXPECT_GT(dark, 2000);
    EXPECT_LE(std::abs(ink.left() - (799 - ink.right())), 6) << ink.left() << " " << ink.right();
    EXPECT_LE(std::abs(ink.top() - (599 - ink.bottom())), 40) << ink.top() << " " << ink.bottom();
}

TEST(Preview, FittingKeepsTheAspectRatio) {
    EXPECT_EQ(FittedSize({800, 600}, {567, 351}), QSize(468, 351));
    EXPECT_EQ(FittedSize({6000, 4000}, {567, 351}), QSize(526, 351));
    EXPECT_EQ(FittedSize({100, 400}, {567, 351}), QSize(87, 351));
    EXPECT_EQ(FittedSize({10, 5}, {567, 351}), QSize(567, 283));
}

// Every damaged variant of a small photo either shows or raises our own error.
