// Rewriting a camera JPEG reads its head in a read call or two and copies the picture data in
// one kernel call: the system calls on the photo's file, counted with strace around one save
// made by a child run of this program. Guards the design, not a time.

#include "FileCalls.h"
#include "TestSupport.h"

#include "exif/Exif.h"
#include "platform/DateTime.h"

#include <gtest/gtest.h>

using namespace QuilletTest;

namespace {

// Names the photo that the child run loads and saves; only that run registers the test.
constexpr const char* ChildPhotoVariable = "QUILLET_TRACED_SAVE";

// What settime does to one photo.
class TTracedSave : public testing::Test {
public:
    explicit TTracedSave(std::string photo) : FPhoto(std::move(photo)) {}
    void TestBody() override {
        Vexa::Exif::TExifData data;
        data.LoadFromJPEG(FPhoto);
        data.SetDateTimeOriginal(Quillet::EncodeDateTime(2020, 1, 1, 10, 0, 0, 0));
        data.SaveToJPEG(FPhoto);
    }

private:
    std::string FPhoto;
};

[[maybe_unused]] const bool ChildRegistered = [] {
    const char* photo = std::getenv(ChildPhotoVariable);
    if (!photo) return false;
    testing::RegisterTest("TracedSave", "Child", nullptr, nullptr, __FILE__, __LINE__,
                          [photo]() -> testing::Test* { return new TTracedSave(photo); });
    return true;
}();

class ExifSaveCalls : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        QUILLET_REQUIRE_CORPUS();
        if (!HaveTool("strace") || RunCommand("strace -o /dev/null true 2>/dev/null") != 0)
            GTEST_SKIP() << "strace cannot trace here: skipped";
        QUILLET_REQUIRE_TOOL("exiftool");
    }
    TTempDir Dir;
};

TEST_P(ExifSaveCalls, HeadInFewReadsPictureDataInOneKernelCopy) {
    const fs::path original = CorpusDir() / "jpeg" / GetParam();
    const std::string photo = Dir / "IMG_0001.JPG";
    fs::copy_file(original, photo);
    fs::permissions(photo, fs::perms::owner_write, fs::perm_options::add);
    const std::string log = Dir / "strace.log";
    ASSERT_EQ(RunCommand("env ASAN_OPTIONS=detect_leaks=0 " + std::string(ChildPhotoVariable) +
                         "=" + ShellQuote(photo) + " strace -f -o " + ShellQuote(log) +
                         " -e trace=openat,read,pread64,readv,preadv,lseek,copy_file_range,"
                         "sendfile,close " +
                         ShellQuote(fs::read_symlink("/proc/self/exe").string()) +
                         " --gtest_filter=TracedSave.Child >/dev/null 2>&1"),
              0);

    // The load opens the photo, then the save.
    const std::vector<TFileCalls> openings = CallsPerOpening(log, photo);
    ASSERT_EQ(openings.size(), 2u);
    const TFileCalls& save = openings[1];
    EXPECT_GE(save.Reads, 1);
    EXPECT_LE(save.Reads, 3);
    EXPECT_EQ(save.Seeks, 0);
    EXPECT_EQ(save.KernelCopies, 1);

    // The photo as others see it: the new time, the picture data whole.
    std::string time;
    RunCommand("exiftool -s3 -DateTimeOriginal " + ShellQuote(photo), &time);
    EXPECT_EQ(time, "2020:01:01 10:00:00\n");
    const std::vector<uint8_t> before = ReadFileBytes(original), after = ReadFileBytes(photo);
    constexpr size_t pictureDataFrom = 70 * 1024; // behind the head of either photo
    ASSERT_GT(after.size(), before.size() - pictureDataFrom);
    EXPECT_TRUE(std::equal(before.begin() + pictureDataFrom, before.end(),
                           after.end() - (before.size() - pictureDataFrom)));
}

// A head of some 16 KB with a maker note and XMP; an EXIF segment of 64 KB that fills more
// than one block of the read.
INSTANTIATE_TEST_SUITE_P(CameraPhotos, ExifSaveCalls,
                         testing::Values("MikeKovarik-exifr__canon-dslr.jpg",
                                         "drewnoakes-metadata-extractor-images__Nikon_D3100.jpg"));

} // namespace
