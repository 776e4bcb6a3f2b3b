#include "core/FolderScan.h"
#include "TagFixtures.h"
#include "TestSupport.h"
#include "core/Orientation.h"
#include "platform/Exception.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <map>

using namespace Quillet;
using QuilletTest::SetLocalFileTime;
using QuilletTest::TTempDir;
namespace fs = std::filesystem;

namespace {

void Touch(const TTempDir& dir, const std::string& name, const std::string& content = "x") {
    QuilletTest::WriteFileBytes(dir / name, std::vector<uint8_t>(content.begin(), content.end()));
}

std::map<std::string, TZusatz> ScanByName(const std::string& folder,
                                          const TCaptureInfoReader& reader) {
    std::map<std::string, TZusatz> byName;
    for (const auto& picture : ScanPictureFolder(folder, reader))
        byName[picture.Name] = *picture.Zusatz;
    return byName;
}

} // namespace

TEST(FolderScan, PictureNamesMatchTheirExtensionInAnyCase) {
    const struct {
        const char* Name;
        bool Picture, JPEG;
    } cases[] = {
        {"a.jpg", true, true},       {"a.JPG", true, true},   {"a.Jpeg", true, true},
        {"a.jpeg", true, true},      {"a.PNG", true, false},  {"a.bmp", true, false},
        {"a.gif", true, false},      {"a.pcx", true, false},  {"a.bmp.zip", false, false},
        {"jpg", false, false},       {"a.jpe", false, false}, {"a.tif", true, false},
        {"a.jpg.txt", false, false}, {"a.JPEG", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPictureName(c.Name), c.Picture) << c.Name;
        EXPECT_EQ(IsJPEGName(c.Name), c.JPEG) << c.Name;
    }
}

TEST(FolderScan, TodaysKindsAreListedByTheirExtension) {
    for (const char* name :
         {"a.heic", "a.HEIF", "a.hif", "a.avif", "a.webp", "a.TIF", "a.tiff", "a.dng", "a.CR2",
          "a.cr3", "a.nef", "a.nrw", "a.arw", "a.orf", "a.rw2", "a.raf", "a.pef", "a.srw"}) {
        EXPECT_TRUE(IsPictureName(name)) << name;
        EXPECT_FALSE(IsJPEGName(name)) << name;
        EXPECT_EQ(EditsOf(name), TKindEdits::keNone) << name;
    }
    for (const char* name : {"a.mov", "a.mp4", "a.xmp", "a.thm", "a.heics", "a.crw"})
        EXPECT_FALSE(IsPictureName(name)) << name;
}

// A RAW beside a listed picture of its stem is that picture's companion, not an entry of its
// own; a RAW alone, or beside a picture of another stem, is listed.
TEST(FolderScan, RawBesideAPictureOfItsStemIsNotListed) {
    TTempDir dir;
    for (const char* name :
         {"IMG_1.JPG", "IMG_1.CR2", "IMG_2.nef", "IMG_3.heic", "IMG_3.dng", "IMG_4.raf",
          "IMG_4.txt", "IMG_5.cr3", "IMG_5.cr2", "img_6.jpg", "IMG_6.ARW", "a.b.png", "a.b.orf"})
        Touch(dir, name);
    std::vector<std::string> names;
    for (const auto& picture : ScanPictureFolder(dir.Path().string() + "/"))
        names.push_back(picture.Name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"IMG_1.JPG", "IMG_2.nef", "IMG_3.heic", "IMG_4.raf",
                                               "IMG_5.cr2", "IMG_5.cr3", "IMG_6.ARW", "a.b.png",
                                               "img_6.jpg"}));
}

TEST(FolderScan, ListsVisibleRegularPictureFilesOnly) {
    TTempDir dir;
    for (const char* name :
         {"A.JPG", "b.Jpeg", "c.png", "d.txt", "e.bmp.zip", ".hidden.jpg", "f.gif"})
        Touch(dir, name);
    fs::create_directory(dir.Path() / "folder.jpg");
    fs::create_symlink(dir / "c.png", dir / "link.png");
    fs::create_symlink(dir / "missing.png", dir / "dangling.png");
    const auto found = ScanByName(dir.Path().string() + "/", ReadCaptureInfo);
    std::vector<std::string> names;
    for (const auto& [name, zusatz] : found)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"A.JPG", "b.Jpeg", "c.png", "f.gif", "link.png"}));
}

// Linux lists a folder in hash order; the scan gives the name order of "alphab. sortieren",
// and names that order counts as equal in byte order.
TEST(FolderScan, ListsInNameOrder) {
    TTempDir dir;
    for (const char* name : {"c.png", "Bild 2.png", "bild 10.PNG", "Bild 10.png", "B.png", "a.png"})
        Touch(dir, name);
    std::vector<std::string> names;
    for (const auto& picture : ScanPictureFolder(dir.Path().string() + "/"))
        names.push_back(picture.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "B.png", "Bild 10.png", "bild 10.PNG",
                                               "Bild 2.png", "c.png"}));
}

TEST(FolderScan, MissingOrEmptyFolderGivesAnEmptyList) {
    TTempDir dir;
    EXPECT_TRUE(ScanPictureFolder(dir.Path().string() + "/").empty());
    Touch(dir, "notes.txt");
    EXPECT_TRUE(ScanPictureFolder(dir.Path().string() + "/").empty());
    EXPECT_TRUE(ScanPictureFolder(dir.Path().string() + "/nowhere/").empty());
}

TEST(FolderScan, FileTimesHaveEvenSeconds) {
    TTempDir dir;
    Touch(dir, "odd.png");
    Touch(dir, "even.bmp");
    SetLocalFileTime(dir / "odd.png", 2024, 7, 14, 10, 21, 37);
    SetLocalFileTime(dir / "even.bmp", 2023, 1, 2, 3, 4, 58);
    const auto found = ScanByName(dir.Path().string() + "/", ReadCaptureInfo);
    EXPECT_EQ(found.at("odd.png").CaptureTime, EncodeDateTime(2024, 7, 14, 10, 21, 36, 0));
    EXPECT_EQ(found.at("even.bmp").CaptureTime, EncodeDateTime(2023, 1, 2, 3, 4, 58, 0));
    EXPECT_EQ(found.at("odd.png").Orientation, 0);
}

// The eight orientations are checked against ImageMagick with the preview and the turns.
TEST(FolderScan, OrientationsOutsideTheEightShowAsStored) {
    for (int orientation : {0, 9, -1, 65535})
        EXPECT_EQ(OrientationToView(orientation), TPictureView()) << orientation;
}

// The scan's JPEG step over what the EXIF reader returns or raises.
TEST(FolderScan, JPEGsTakeCaptureTimeAndTurnFromTheirEXIFData) {
    TTempDir dir;
    for (const char* name :
         {"six.jpg", "three.JPEG", "eight.jpg", "none.jpg", "empty.jpg", "broken.jpg", "plain.png"})
        Touch(dir, name);
    for (const char* name :
         {"six.jpg", "three.JPEG", "eight.jpg", "none.jpg", "empty.jpg", "broken.jpg", "plain.png"})
        SetLocalFileTime(dir / name, 2020, 5, 6, 7, 8, 9);
    const TDateTime taken = EncodeDateTime(2019, 8, 1, 12, 30, 15, 0);
    std::vector<std::string> readFiles;
    const auto reader = [&](const std::string& fileName) -> TCaptureInfo {
        readFiles.push_back(fs::path(fileName).filename().string());
        const std::string name = fs::path(fileName).filename().string();
        if (name == "six.jpg") return {false, taken, TTiffOrientation(6), ""};
        if (name == "three.JPEG") return {false, taken, TTiffOrientation(3), ""};
        if (name == "eight.jpg") return {false, taken, TTiffOrientation(8), ""};
        if (name == "none.jpg") return {false, 0, TTiffOrientation(6), ""};
        if (name == "empty.jpg") return {true, taken, TTiffOrientation(6), ""};
        throw Exception("EXIF data is corrupt");
    };
    const auto found = ScanByName(dir.Path().string() + "/", reader);
    const TDateTime fileTime = EncodeDateTime(2020, 5, 6, 7, 8, 8, 0);
    const struct {
        const char* Name;
        TDateTime CaptureTime;
        int Orientation;
    } expected[] = {
        {"six.jpg", taken, 6},
        {"three.JPEG", taken, 3},
        {"eight.jpg", taken, 8},
        // EXIF data without a capture time: the file time, never the zero date of 1899.
        {"none.jpg", fileTime, 6},
        {"empty.jpg", fileTime, 0},
        {"broken.jpg", fileTime, 0},
        {"plain.png", fileTime, 0},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(found.at(e.Name).CaptureTime, e.CaptureTime) << e.Name;
        EXPECT_EQ(found.at(e.Name).Orientation, e.Orientation) << e.Name;
    }
    // Only kinds that carry EXIF data are read for it: JPEG, and PNG for its eXIf chunk.
    std::sort(readFiles.begin(), readFiles.end());
    EXPECT_EQ(readFiles,
              (std::vector<std::string>{"broken.jpg", "eight.jpg", "empty.jpg", "none.jpg",
                                        "plain.png", "six.jpg", "three.JPEG"}));
}

// Whatever the reader makes of them, files it cannot use keep their file time.
TEST(FolderScan, JPEGWithoutEXIFAndTextNamedJPEGTakeTheirFileTime) {
    TTempDir dir;
    Touch(dir, "text.jpg", "this is no picture");
    QuilletTest::MakePlainJPEG(dir / "plain.jpg");
    SetLocalFileTime(dir / "text.jpg", 2021, 3, 4, 5, 6, 7);
    SetLocalFileTime(dir / "plain.jpg", 2021, 3, 4, 5, 6, 11);
    const auto found = ScanByName(dir.Path().string() + "/", ReadCaptureInfo);
    EXPECT_EQ(found.at("text.jpg").CaptureTime, EncodeDateTime(2021, 3, 4, 5, 6, 6, 0));
    EXPECT_EQ(found.at("plain.jpg").CaptureTime, EncodeDateTime(2021, 3, 4, 5, 6, 10, 0));
    EXPECT_EQ(found.at("text.jpg").Orientation, 0);
    EXPECT_EQ(found.at("plain.jpg").Orientation, 0);
}
