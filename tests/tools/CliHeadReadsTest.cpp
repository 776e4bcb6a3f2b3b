// Reading a camera JPEG's metadata reads its head in one piece: the system calls on the
// photo's file, counted with strace, for the commands that read metadata and for the scan
// of a folder. Guards the design (one read of the head), not a time.

#include "FileCalls.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace QuilletTest;

namespace {

class CliHeadReads : public testing::Test {
protected:
    void SetUp() override {
        if (!HaveTool("strace") || RunCommand("strace -o /dev/null true 2>/dev/null") != 0)
            GTEST_SKIP() << "strace cannot trace here: skipped";
        QUILLET_REQUIRE_TOOL("convert");
        QUILLET_REQUIRE_TOOL("exiftool");
        // A camera-like photo: 3 megapixels of noise (a few MB of picture data) and an EXIF
        // block of some 20 KB with a thumbnail, as cameras write it.
        ASSERT_EQ(RunCommand("convert -size 160x120 xc:gray +noise Random -quality 90 " +
                             ShellQuote(Dir / "thumb.jpg")),
                  0);
        ASSERT_EQ(RunCommand("convert -size 2000x1500 xc:gray +noise Random -quality 92 " +
                             ShellQuote(Photo)),
                  0);
        ASSERT_EQ(RunCommand("exiftool -q -overwrite_original -Make=Canon '-Model=Canon EOS 80D' "
                             "'-DateTimeOriginal=2019:08:01 10:20:30' -Orientation#=6 "
                             "'-ThumbnailImage<=" +
                             Dir / "thumb.jpg" + "' " + ShellQuote(Photo)),
                  0);
        fs::remove(Dir / "thumb.jpg");
        ASSERT_GT(fs::file_size(Photo), 2'000'000u);
    }
    std::vector<TFileCalls> Trace(const std::string& args) {
        const std::string log = Dir / "strace.log";
        EXPECT_EQ(RunCommand("strace -f -o " + ShellQuote(log) +
                             " -e trace=openat,read,pread64,readv,preadv,lseek,close "
                             "env ASAN_OPTIONS=detect_leaks=0 " +
                             ShellQuote(QUILLET_CLI) + " " + args + " >/dev/null 2>&1"),
                  0);
        return CallsPerOpening(log, Photo);
    }

    TTempDir Dir;
    const std::string Photo = Dir / "IMG_0001.JPG";
};

TEST_F(CliHeadReads, OneReadOfTheHeadPerPhoto) {
    for (const std::string command : {"list", "get", "tags"}) {
        SCOPED_TRACE(command);
        const std::vector<TFileCalls> openings =
            Trace(command + " " + ShellQuote(command == "list" ? Dir.Path().string() : Photo));
        ASSERT_EQ(openings.size(), 1u);
        EXPECT_LE(openings[0].Reads, 3);
        EXPECT_EQ(openings[0].Seeks, 0);
    }
    // What the scan found in that one read.
    std::string out;
    ASSERT_EQ(
        RunCommand(ShellQuote(QUILLET_CLI) + " list " + ShellQuote(Dir.Path().string()), &out), 0);
    EXPECT_EQ(out, "IMG_0001.JPG\t2019-08-01 10:20:30\t1\n");
}

// A colour profile of 1.6 MB, which cameras and editors spread over 25 APP2 segments between
// the EXIF block and the picture: the scan walks past them to the picture's start, as a load
// does, but has no use for their bytes.
TEST_F(CliHeadReads, TheScanSeeksOverSegmentsItDoesNotNeed) {
    const std::string profile = Dir / "big.icc";
    {
        // A profile header (size, 'acsp' signature) and an empty tag table; exiftool embeds it
        // as it is.
        std::string bytes(1'600'000, '\0');
        const char head[] = {0x00, 0x18, 0x6A, 0x00};
        bytes.replace(0, 4, head, 4);
        bytes.replace(12, 4, "mntr");
        bytes.replace(36, 4, "acsp");
        std::ofstream(profile, std::ios::binary) << bytes;
    }
    ASSERT_EQ(RunCommand("exiftool -q -overwrite_original '-ICC_Profile<=" + profile + "' " +
                         ShellQuote(Photo)),
              0);
    fs::remove(profile);
    const std::vector<TFileCalls> openings = Trace("list " + ShellQuote(Dir.Path().string()));
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_LT(openings[0].BytesRead, 300'000);
    std::string out;
    ASSERT_EQ(
        RunCommand(ShellQuote(QUILLET_CLI) + " list " + ShellQuote(Dir.Path().string()), &out), 0);
    EXPECT_EQ(out, "IMG_0001.JPG\t2019-08-01 10:20:30\t1\n");
}

} // namespace
