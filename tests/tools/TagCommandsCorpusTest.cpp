// The writing tag commands on copies of real camera files: a capture time, a comment and
// four quarter turns change only what they set, and never the picture data.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace QuilletTest;

namespace {

std::vector<uint8_t> PictureData(const std::string& file) {
    const auto bytes = ReadFileBytes(file);
    size_t pos = 2;
    while (pos + 4 <= bytes.size() && bytes[pos] == 0xFF) {
        if (bytes[pos + 1] == 0xDA) return {bytes.begin() + long(pos), bytes.end()};
        pos += 2 + (size_t(bytes[pos + 2]) << 8 | bytes[pos + 3]);
    }
    return {};
}

struct TExifView {
    std::set<std::string> Kept; // main, EXIF, GPS and interoperability tags not set here
    std::string DateTimeOriginal, Orientation;
    bool Readable = false;
};

// What exiftool reads of every file of a folder, by name, without the tags the commands set
// and the offsets a rewrite moves. One exiftool run for all files: its start costs more than
// reading a file.
std::map<std::string, TExifView> ReadWithExiftool(const fs::path& folder) {
    std::string out;
    RunCommand("exiftool -s -G1 -a -n " + ShellQuote(folder.string()) + " 2>/dev/null", &out);
    static const std::regex header(R"(^======== (.*)$)");
    static const std::regex kept(R"(^\[(IFD0|ExifIFD|GPS|InteropIFD)\])");
    static const std::regex edited(
        R"(\] +(DateTimeOriginal|ModifyDate|SubSecTime\w*|UserComment|XPComment|Orientation|)"
        R"(ExifImageWidth|ExifImageHeight|OffsetSchema|Padding) )");
    static const std::regex value(R"(^\[(\w+)\] +(\w+) +: (.*)$)");
    std::map<std::string, TExifView> views;
    TExifView* view = nullptr;
    std::istringstream text(out);
    for (std::string line; std::getline(text, line);) {
        std::smatch m;
        if (std::regex_match(line, m, header)) {
            view = &views[fs::path(m[1].str()).filename().string()];
            continue;
        }
        if (!view || !std::regex_match(line, m, value)) continue;
        if (m[1] == "ExifIFD" && m[2] == "DateTimeOriginal") view->DateTimeOriginal = m[3];
        if (m[1] == "IFD0" && m[2] == "Orientation") view->Orientation = m[3];
        if (m[1] == "IFD0") view->Readable = true;
        if (std::regex_search(line, kept) && !std::regex_search(line, edited))
            view->Kept.insert(line);
    }
    return views;
}

// What a save adds to a directory it makes new: the tags readers require of it.
std::set<std::string> WithoutNewRequiredTags(const std::set<std::string>& after,
                                             const std::set<std::string>& before) {
    static const std::regex required(R"(^\[(\w+)\] +(ExifVersion|ComponentsConfiguration|)"
                                     R"(FlashpixVersion|ColorSpace|XResolution|YResolution|)"
                                     R"(ResolutionUnit|YCbCrPositioning) )");
    std::set<std::string> kept;
    for (const std::string& line : after) {
        std::smatch m;
        const bool added = std::regex_search(line, m, required) &&
                           std::none_of(before.begin(), before.end(), [&m](const std::string& b) {
                               return b.rfind("[" + m[1].str() + "]", 0) == 0 &&
                                      b.find(" " + m[2].str() + " ") != std::string::npos;
                           });
        if (!added) kept.insert(line);
    }
    return kept;
}

// Four quarter turns lead back to the orientation the file had, a mirrored one too; a
// missing or unknown orientation is shown as stored, which the turns write as upright.
std::string OrientationAfterFullTurn(const std::string& before) {
    return before.size() == 1 && before[0] >= '1' && before[0] <= '8' ? before : "1";
}

TEST(TagCommandsCorpus, OnlyTheSetTagsChangeAndPictureDataStays) {
    QUILLET_REQUIRE_CORPUS();
    QUILLET_REQUIRE_TOOL("exiftool");
    TTempDir dir;
    struct TCopy {
        std::string File;
        std::vector<uint8_t> Original, Picture;
    };
    std::map<std::string, TCopy> copies;
    std::string files;
    for (const auto& entry : fs::directory_iterator(CorpusDir() / "jpeg")) {
        const std::string name = entry.path().filename().string();
        const std::string file = dir / name;
        fs::copy_file(entry.path(), file);
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        copies[name] = {file, ReadFileBytes(file), PictureData(file)};
        files += " " + ShellQuote(file);
    }
    const auto before = ReadWithExiftool(dir.Path());

    // One call for all files, as a user sets a folder's time; a file that fails is named on
    // the error stream and must stay as it was.
    std::string errors;
    RunCommand(CliCommand("settime" + files + " '2023-04-05 06:07:08'", TLeakCheck::Off) +
                   " 2>&1 >/dev/null",
               &errors);
    std::string editable;
    int refused = 0;
    for (const auto& [name, copy] : copies) {
        if (errors.find(copy.File + ": ") == std::string::npos) {
            editable += " " + ShellQuote(copy.File);
            continue;
        }
        EXPECT_EQ(ReadFileBytes(copy.File), copy.Original) << name;
        ++refused;
    }
    for (const std::string command : {"comment --set Urlaub", "rotate --turns 1",
                                      "rotate --turns 1", "rotate --turns 1", "rotate --turns 1"}) {
        std::string output;
        ASSERT_EQ(RunCommand(CliCommand(command + editable, TLeakCheck::Off) + " 2>&1 >/dev/null",
                             &output),
                  0)
            << command << ": " << output;
    }

    const auto after = ReadWithExiftool(dir.Path());
    int edited = 0;
    for (const auto& [name, copy] : copies) {
        if (errors.find(copy.File + ": ") != std::string::npos) continue;
        SCOPED_TRACE(name);
        ++edited;
        EXPECT_EQ(PictureData(copy.File), copy.Picture);
        const TExifView& old = before.at(name);
        if (!old.Readable) continue;
        const TExifView& now = after.at(name);
        EXPECT_EQ(WithoutNewRequiredTags(now.Kept, old.Kept), old.Kept);
        EXPECT_EQ(now.DateTimeOriginal, "2023:04:05 06:07:08");
        EXPECT_EQ(now.Orientation, OrientationAfterFullTurn(old.Orientation));
    }
    std::printf("%d files edited, %d refused unchanged\n", edited, refused);
    EXPECT_GT(edited, 0);
}

} // namespace
