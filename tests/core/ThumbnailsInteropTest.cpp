// Thumbnails of pictures made by ImageMagick and exiftool, upright, from the picture's own
// EXIF thumbnail where it serves, and read back by ImageMagick as another program would.

#include "TestSupport.h"
#include "core/FolderScan.h"
#include "core/Preview.h"
#include "core/Thumbnails.h"

#include <QColor>
#include <QImage>

#include <sys/stat.h>

using namespace Quillet;
using QuilletTest::ShellQuote;
using QuilletTest::TTempDir;

namespace {

std::string MakePicture(const TTempDir& dir, const std::string& name,
                        const std::string& arguments) {
    const std::string fileName = dir / name;
    if (QuilletTest::RunCommand("convert " + arguments + " " + ShellQuote(fileName) +
                                " 2>/dev/null") != 0)
        return {};
    return fileName;
}

bool Exiftool(const std::string& arguments, const std::string& file) {
    return QuilletTest::RunCommand("exiftool -q -overwrite_original -n " + arguments + " " +
                                   ShellQuote(file) + " >/dev/null 2>&1") == 0;
}

bool IsNear(QRgb pixel, QColor colour, int tolerance = 40) {
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

TCachedThumbnail Cache(const std::string& root, const std::string& file, TThumbnailSize size) {
    const auto zusatz = ReadZusatz(file, 0, ReadCaptureInfo);
    return CacheThumbnail(root, file, PreviewView(*zusatz), size);
}

} // namespace

// A JPEG stored sideways with Orientation 6 gets an upright entry that ImageMagick reads
// with the standard's keys, under the name md5sum gives its URI.
TEST(Thumbnails, OrientationSixJPEGIsUprightAndReadableByOthers) {
    QUILLET_REQUIRE_TOOL("convert");
    QUILLET_REQUIRE_TOOL("exiftool");
    TTempDir dir;
    // Upright: 400 x 200, red top left, blue top right, the lower half white; stored turned
    // back a quarter, as a camera held upright stores it.
    const std::string file = MakePicture(dir, "hoch kant.jpg",
                                         "-size 400x200 xc:white -fill red -draw 'rectangle 0,0 "
                                         "199,99' -fill blue -draw 'rectangle 200,0 399,99' "
                                         "-rotate 270 -quality 95");
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(Exiftool("-Orientation=6", file));
    const std::string root = dir / "thumbnails/";

    const TCachedThumbnail made = Cache(root, file, TThumbnailSize::tsNormal);
    ASSERT_EQ(made.Outcome, TThumbnailOutcome::toMade) << made.Error;
    const QImage entry(QString::fromStdString(made.Path));
    ASSERT_EQ(entry.size(), QSize(128, 64));
    EXPECT_TRUE(IsNear(entry.pixel(16, 16), Qt::red));
    EXPECT_TRUE(IsNear(entry.pixel(112, 16), Qt::blue));
    EXPECT_TRUE(IsNear(entry.pixel(64, 56), Qt::white));

    const std::string uri = "file://" + dir.Path().string() + "/hoch%20kant.jpg";
    std::string name;
    QuilletTest::RunCommand("printf '%s' " + ShellQuote(uri) + " | md5sum", &name);
    EXPECT_EQ(made.Path, root + "normal/" + name.substr(0, 32) + ".png");
    std::string verbose;
    QuilletTest::RunCommand("identify -verbose " + ShellQuote(made.Path), &verbose);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    for (const std::string& line :
         {"Thumb::URI: " + uri, "Thumb::MTime: " + std::to_string(info.st_mtim.tv_sec),
          "Thumb::Size: " + std::to_string(info.st_size),
          std::string("Thumb::Mimetype: image/jpeg"), std::string("png:IHDR.color_type: 6 (RGBA)"),
          std::string("png:IHDR.bit_depth: 8"), std::string("Geometry: 128x64+0+0")})
        EXPECT_NE(verbose.find(line), std::string::npos) << line << "\n" << verbose;
}

// The EXIF thumbnail (here green over yellow as the camera stores it, unlike the white
// picture) serves the normal size, turned as the picture is; it is too small for the large
// size, and of another shape than a 3:2 picture, which both come from the picture itself.
TEST(Thumbnails, TheEXIFThumbnailServesWhereItIsLargeEnoughAndOfThePicturesShape) {
    QUILLET_REQUIRE_TOOL("convert");
    QUILLET_REQUIRE_TOOL("exiftool");
    TTempDir dir;
    const std::string small = MakePicture(dir, "small.jpg",
                                          "-size 160x120 xc:yellow -fill lime -draw 'rectangle "
                                          "0,0 79,119' -quality 90");
    const std::string fourThirds = MakePicture(dir, "4x3.jpg", "-size 1600x1200 xc:white");
    const std::string threeHalves = MakePicture(dir, "3x2.jpg", "-size 1800x1200 xc:white");
    ASSERT_FALSE(small.empty() || fourThirds.empty() || threeHalves.empty());
    for (const std::string& file : {fourThirds, threeHalves})
        ASSERT_TRUE(Exiftool("-Orientation=6 '-ThumbnailImage<=" + small + "'", file));
    const std::string root = dir / "thumbnails/";

    const TCachedThumbnail normal = Cache(root, fourThirds, TThumbnailSize::tsNormal);
    ASSERT_EQ(normal.Outcome, TThumbnailOutcome::toMade) << normal.Error;
    ASSERT_EQ(normal.Image.size(), QSize(96, 128));
    // Turned clockwise: the stored left (green) is on top.
    EXPECT_TRUE(IsNear(normal.Image.pixel(48, 16), Qt::green));
    EXPECT_TRUE(IsNear(normal.Image.pixel(48, 112), Qt::yellow));

    const TCachedThumbnail large = Cache(root, fourThirds, TThumbnailSize::tsLarge);
    ASSERT_EQ(large.Image.size(), QSize(192, 256));
    EXPECT_TRUE(IsNear(large.Image.pixel(96, 32), Qt::white));

    const TCachedThumbnail other = Cache(root, threeHalves, TThumbnailSize::tsNormal);
    ASSERT_EQ(other.Image.size(), QSize(85, 128));
    EXPECT_TRUE(IsNear(other.Image.pixel(42, 16), Qt::white));
}
