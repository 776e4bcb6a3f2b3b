// The writing tag commands on copies of real camera files: a capture time, a comment and
// four quarter turns change only what they set, and never the picture data.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

using namespace QuilletTest;

namespace {

std::string Cli(const std::string& args) {
    return "ASAN_OPTIONS=detect_leaks=0 LC_ALL=C.UTF-8 " + ShellQuote(QUILLET_CLI) + " " + args +
           " >/dev/null 2>&1";
}

std::vector<uint8_t> PictureData(const std::string& file) {
    const auto bytes = ReadFileBytes(file);
    size_t pos = 2;
    while (pos + 4 <= bytes.size() && bytes[pos] == 0xFF) {
        if (bytes[pos + 1] == 0xDA) return {bytes.begin() + long(pos), bytes.end()};
        pos += 2 + (size_t(bytes[pos + 2]) << 8 | bytes[pos + 3]);
    }
    return {};
}

// exiftool's lines for the main, EXIF, GPS and interoperability directories, without the
// tags the commands set and the offsets a rewrite moves.
std::set<std::string> MainTags(const std::string& file) {
    std::string out;
    RunCommand("exiftool -s -G1 -a -n " + ShellQuote(file) + " 2>/dev/null", &out);
    static const std::regex kept(R"(^\[(IFD0|ExifIFD|GPS|InteropIFD)\])");
    static const std::regex edited(
        R"(\] +(DateTimeOriginal|ModifyDate|SubSecTime\w*|UserComment|XPComment|Orientation|)"
        R"(ExifImageWidth|ExifImageHeight|OffsetSchema|Padding) )");
    std::set<std::string> lines;
    std::istringstream text(out);
    for (std::string line; std::getline(text, line);)
        if (std::regex_search(line, kept) && !std::regex_search(line, edited)) lines.insert(line);
    return lines;
}

TEST(TagCommandsCorpus, OnlyTheSetTagsChangeAndPictureDataStays) {
    QUILLET_REQUIRE_CORPUS();
    QUILLET_REQUIRE_TOOL("exiftool");
    TTempDir dir;
    int edited = 0, refused = 0;
    for (const auto& entry : fs::directory_iterator(CorpusDir() / "jpeg")) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string file = dir / name;
        fs::copy_file(entry.path(), file);
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        const auto original = ReadFileBytes(file);
        const auto picture = PictureData(file);
        const auto tags = MainTags(file);
        if (RunCommand(Cli("settime " + ShellQuote(file) + " '2023-04-05 06:07:08'")) != 0) {
            // An unreadable EXIF block: the file stays as it was.
            EXPECT_EQ(ReadFileBytes(file), original);
            ++refused;
            continue;
        }
        ASSERT_EQ(RunCommand(Cli("comment " + ShellQuote(file) + " Urlaub")), 0);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(RunCommand(Cli("rotate " + ShellQuote(file))), 0);
        ++edited;
        EXPECT_EQ(PictureData(file), picture);
        EXPECT_EQ(MainTags(file), tags);
        std::string out;
        RunCommand("exiftool -s3 -n -DateTimeOriginal -Orientation " + ShellQuote(file), &out);
        EXPECT_EQ(out, "2023:04:05 06:07:08\n1\n");
    }
    std::printf("%d files edited, %d refused unchanged\n", edited, refused);
    EXPECT_GT(edited, 0);
}

} // namespace
