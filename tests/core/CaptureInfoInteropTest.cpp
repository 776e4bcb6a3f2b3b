/*
 * Builds small JPEGs in a temporary directory with the convert and exiftool commands, then
 * compares the capture time and orientation read back with known values. One test reads a whole
 * folder through ScanPictureFolder, the other asks ReadCaptureTime about single files. Each image
 * must exist before exiftool can tag it, so a failed command ends the test there.
 */
#include "TestSupport.h"
#include "core/FolderScan.h"

#include <map>

using namespace Quillet;
using QuilletTest::RunCommand;
using QuilletTest::ShellQuote;
using QuilletTest::TTempDir;

// JPEGs whose EXIF data exiftool wrote: the scan takes capture time and turn from them.
TEST(CaptureInfo, ScanReadsWhatExiftoolWrote) {
    QUILLET_REQUIRE_TOOL("exiftool");
    QUILLET_REQUIRE_TOOL("convert");
    TTempDir dir;
    const struct {
        const char* Name;
        // Goes into the shell command unquoted, so a value with a space carries its own single
        // quotes. The # makes exiftool take the raw number, such as 6, instead of its description.
        const char* Tags;
        TDateTime CaptureTime;
        int Orientation;
    } cases[] = {
        {"upright.jpg", "-DateTimeOriginal='2024:07:14 10:21:37' -Orientation#=1",
         EncodeDateTime(2024, 7, 14, 10, 21, 37, 0), 1},
        {"half.JPG", "-DateTimeOriginal='2023:01:02 03:04:05' -Orientation#=3",
         EncodeDateTime(2023, 1, 2, 3, 4, 5, 0), 3},
        {"right.jpeg", "-DateTimeOriginal='2022:12:31 23:59:59' -Orientation#=6",
         EncodeDateTime(2022, 12, 31, 23, 59, 59, 0), 6},
        {"left.Jpeg", "-DateTimeOriginal='2021:06:01 00:00:00' -Orientation#=8",
         EncodeDateTime(2021, 6, 1, 0, 0, 0, 0), 8},
        {"mirrored.jpg", "-DateTimeOriginal='2020:02:29 12:00:00' -Orientation#=5",
         EncodeDateTime(2020, 2, 29, 12, 0, 0, 0), 5},
        // Without a capture time in its EXIF data a photo takes its file time.
        {"undated.jpg", "-Make=Quillet -Orientation#=6 -FileModifyDate='2019:05:06 07:08:10'",
         EncodeDateTime(2019, 5, 6, 7, 8, 10, 0), 6},
    };
    for (const auto& c : cases) {
        const std::string file = dir / c.Name;
        ASSERT_EQ(RunCommand("convert -size 8x8 xc:red jpg:" + ShellQuote(file) + " 2>/dev/null"),
                  0);
        // Without -overwrite_original exiftool would leave a backup copy beside each picture in
        // the folder scanned below.
        ASSERT_EQ(RunCommand("exiftool -q -overwrite_original " + std::string(c.Tags) + " " +
                             ShellQuote(file)),
                  0);
    }
    std::map<std::string, TZusatz> found;
    for (const auto& picture : ScanPictureFolder(dir.Path().string() + "/"))
        found[picture.Name] = *picture.Zusatz;
    for (const auto& c : cases) {
        // at() throws on a name the scan did not return, so a skipped .JPG or .Jpeg fails the
        // test.
        EXPECT_EQ(found.at(c.Name).CaptureTime, c.CaptureTime) << c.Name;
        EXPECT_EQ(found.at(c.Name).Orientation, c.Orientation) << c.Name;
    }
}

// The picture's own times in their order: EXIF DateTimeOriginal, the XMP packet's
// DateTimeOriginal, its CreateDate, IFD0 DateTime; any of them before the name's date.
TEST(CaptureInfo, MetadataTimesTakeTheirTurnBeforeTheName) {
    QUILLET_REQUIRE_TOOL("exiftool");
    QUILLET_REQUIRE_TOOL("convert");
    TTempDir dir;
    const char* const original = "'-EXIF:DateTimeOriginal=2024:01:01 01:01:01' ";
    const char* const xmpOriginal = "'-XMP-exif:DateTimeOriginal=2023:02:02 02:02:02' ";
    // The -05:00 offset is not applied: the row led by this tag expects 03:03:03 as written.
    const char* const xmpCreated = "'-XMP-xmp:CreateDate=2022:03:03 03:03:03-05:00' ";
    const char* const modified = "'-ModifyDate=2021:04:04 04:04:04' ";
    const struct {
        // Each row drops the leading tag of the row before. The years differ, so the result shows
        // which tag won: without the 2024 tag, 2023 is expected.
        std::string Tags;
        TDateTime CaptureTime;
    } cases[] = {
        {std::string(original) + xmpOriginal + xmpCreated + modified,
         EncodeDateTime(2024, 1, 1, 1, 1, 1, 0)},
        {std::string(xmpOriginal) + xmpCreated + modified, EncodeDateTime(2023, 2, 2, 2, 2, 2, 0)},
        {std::string(xmpCreated) + modified, EncodeDateTime(2022, 3, 3, 3, 3, 3, 0)},
        {modified, EncodeDateTime(2021, 4, 4, 4, 4, 4, 0)},
    };
    int index = 0;
    for (const auto& c : cases) {
        // The name's date, 2020-05-05, matches no expected value, so a time taken from the name
        // would fail.
        const std::string file = dir / ("IMG_20200505_050505_" + std::to_string(index++) + ".jpg");
        ASSERT_EQ(RunCommand("convert -size 8x8 xc:red jpg:" + ShellQuote(file) + " 2>/dev/null"),
                  0);
        // Every tag string ends in a space, which separates it from the file name.
        ASSERT_EQ(RunCommand("exiftool -q -overwrite_original " + c.Tags + ShellQuote(file)), 0);
        const TCaptureTime time = ReadCaptureTime(file);
        EXPECT_EQ(time.Value, c.CaptureTime) << c.Tags;
        EXPECT_EQ(time.Source, TTimeSource::tsMetadata) << c.Tags;
    }
}
