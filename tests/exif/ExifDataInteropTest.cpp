// Files we rewrite, read by exiftool: no warning that the original did not have, and
// every tag read as before except the one the test changed.

#include "TestSupport.h"
#include "TiffBuilder.h"

#include "exif/Exif.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

using namespace Vexa::Exif;
using namespace QuilletTest;

namespace {

using TLinesByFile = std::map<std::string, std::set<std::string>>;

TLinesByFile RunExiftool(const std::string& options, const std::vector<std::string>& files,
                         bool (*keep)(const std::string& line)) {
    std::string command = "exiftool -q -q -a -G1 -n -args " + options;
    for (const auto& file : files)
        command += " " + ShellQuote(file);
    std::string output;
    RunCommand(command + " 2>/dev/null", &output);
    TLinesByFile result;
    std::istringstream lines(output);
    std::string line, current;
    while (std::getline(lines, line)) {
        if (line.rfind("-System:FileName=", 0) == 0) {
            current = line.substr(17);
            result[current];
        } else if (keep(line)) {
            result[current].insert(line);
        }
    }
    return result;
}

// What exiftool -validate warns of, per file name.
TLinesByFile Warnings(const std::vector<std::string>& files) {
    // The file name first: it separates the files in the output.
    return RunExiftool("-System:FileName -validate -warning", files, [](const std::string& line) {
        return line.rfind("-ExifTool:Warning=", 0) == 0;
    });
}

// Every tag exiftool reads, per file name.
TLinesByFile Tags(const std::vector<std::string>& files) {
    return RunExiftool("", files, [](const std::string& line) {
        // File facts and positions, the orientation the test sets, the pixel size taken
        // from the frame (and what is derived from it), the thumbnail cut at its EOI.
        static const char* const ignored[] = {"-System:",
                                              "-ExifTool:",
                                              "-File:",
                                              "-Composite:",
                                              "-IFD0:Orientation=",
                                              "-IFD1:ThumbnailOffset=",
                                              "-IFD1:ThumbnailLength=",
                                              "-IFD1:ThumbnailImage=",
                                              "-IFD1:Compression=",
                                              "-ExifIFD:OffsetSchema=",
                                              "-ExifIFD:ExifImageWidth=",
                                              "-ExifIFD:ExifImageHeight="};
        return std::none_of(std::begin(ignored), std::end(ignored),
                            [&](const char* prefix) { return line.rfind(prefix, 0) == 0; }) &&
               line.find("ImageStart=") == std::string::npos;
    });
}

// Loads, turns the picture by setting Orientation and saves through the file.
void Turn(const std::string& path) {
    TExifData data;
    data.LoadFromJPEG(path);
    data.Sections(TExifSectionKind::skMain).SetWordValue(TagIDs::Orientation, 0, 6);
    data.SaveToJPEG(path);
}

std::set<std::string> Missing(const std::set<std::string>& from, const std::set<std::string>& in) {
    std::set<std::string> missing;
    std::set_difference(from.begin(), from.end(), in.begin(), in.end(),
                        std::inserter(missing, missing.end()));
    return missing;
}

} // namespace

TEST(ExifDataInterop, BuiltFileStaysValid) {
    QUILLET_REQUIRE_TOOL("exiftool");
    TTiffBuilder b(true);
    b.AddDirectory({b.Ascii(0x010F, "Canon"), b.Ascii(0x0110, "Canon EOS 5D"), b.Short(0x0112, {1}),
                    b.Rational(0x011A, {{72, 1}}), b.Rational(0x011B, {{72, 1}}),
                    b.Short(0x0128, {2}), b.Short(0x0213, {1}), b.Pointer(0x8769, 1)});
    b.AddDirectory({b.Rational(0x829A, {{1, 200}}), b.Undefined(0x9000, {'0', '2', '3', '0'}),
                    b.Ascii(0x9003, "2016:03:05 14:07:09"), b.Undefined(0x9101, {1, 2, 3, 0}),
                    b.Undefined(0xA000, {'0', '1', '0', '0'}), b.Short(0xA001, {1}),
                    b.Short(0xA002, {8}), b.Short(0xA003, {8})});
    TTempDir dir;
    const std::string original = dir / "original.jpg", turned = dir / "turned.jpg";
    WriteFileBytes(original, MakeJPEG({Segment(0xE1, ExifPayload(b.Build()))}));
    fs::copy_file(original, turned);
    Turn(turned);
    auto warnings = Warnings({original, turned});
    EXPECT_EQ(Missing(warnings["turned.jpg"], warnings["original.jpg"]), std::set<std::string>{});
    auto tags = Tags({original, turned});
    EXPECT_EQ(tags["original.jpg"], tags["turned.jpg"]);
    std::string orientation;
    RunCommand("exiftool -s3 -n -Orientation " + ShellQuote(turned), &orientation);
    EXPECT_EQ(orientation, "6\n");
}

// Files of writers the corpus lacks: after a turn exiftool reads every tag as before (no
// entry it skipped turned into a tag, no tag of a further EXIF segment lost) and warns of
// nothing new.
TEST(ExifDataInterop, CraftedFilesKeepWhatExiftoolReads) {
    QUILLET_REQUIRE_TOOL("exiftool");
    const TBytes comment = {'A', 'S', 'C', 'I', 'I', 0,   0,   0,   'E', 'i', 'n',
                            ' ', 'K', 'o', 'm', 'm', 'e', 'n', 't', 'a', 'r'};
    const struct {
        const char* Name;
        std::vector<TBytes> (*Segments)(const TBytes& comment);
    } cases[] = {
        {"gps-entry-of-unknown-type",
         [](const TBytes&) {
             TTiffBuilder b;
             b.AddDirectory({b.Short(0x0112, {1}), b.Pointer(0x8825, 1)});
             b.AddDirectory({b.Byte(0x0000, {2, 3, 0, 0}), b.Raw(0x0000, 99, 4, 0x01020304),
                             b.Ascii(0x0001, "N"),
                             b.Rational(0x0002, {{51, 1}, {33, 1}, {448764, 10000}})});
             return std::vector<TBytes>{Segment(0xE1, ExifPayload(b.Build()))};
         }},
        {"ifd0-entry-of-bad-type",
         [](const TBytes&) {
             TTiffBuilder b;
             b.AddDirectory(
                 {b.Ascii(0x010F, "Canon"), b.Raw(0x0001, 0, 2, 0x3952), b.Short(0x0112, {1})});
             return std::vector<TBytes>{Segment(0xE1, ExifPayload(b.Build()))};
         }},
        {"two-exif-segments",
         [](const TBytes&) {
             TTiffBuilder first, second;
             first.AddDirectory({first.Ascii(0x010F, "Canon"), first.Short(0x0112, {1})});
             second.AddDirectory({second.Ascii(0x010E, "Strand am Abend")});
             return std::vector<TBytes>{Segment(0xE1, ExifPayload(first.Build())),
                                        Segment(0xE1, ExifPayload(second.Build()))};
         }},
        {"ifd1-with-two-user-comments",
         [](const TBytes& comment) {
             // The block keeps its layout around the maker note; the second comment is
             // shorter than the first and must not take the first one's place.
             TTiffBuilder b;
             b.AddDirectory({b.Ascii(0x010F, "Canon"), b.Short(0x0112, {1}), b.Pointer(0x8769, 2)});
             b.AddDirectory(
                 {b.Short(0x0103, {6}), b.Undefined(0x9286, comment),
                  b.Undefined(0x9286, {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'K', 'u', 'r', 'z'})});
             b.AddDirectory(
                 {b.Undefined(0x927C, {'M', 'a', 'k', 'e', 'r', 'N', 'o', 't', 'e', 0, 1, 2})});
             return std::vector<TBytes>{Segment(0xE1, ExifPayload(b.Build({0, 1})))};
         }},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string original = dir / (std::string(c.Name) + ".jpg");
        const std::string turned = dir / (std::string(c.Name) + "-turned.jpg");
        WriteFileBytes(original, MakeJPEG(c.Segments(comment)));
        fs::copy_file(original, turned);
        Turn(turned);
        auto warnings = Warnings({original, turned});
        const std::string originalName = fs::path(original).filename();
        const std::string turnedName = fs::path(turned).filename();
        EXPECT_EQ(Missing(warnings[turnedName], warnings[originalName]), std::set<std::string>{});
        auto tags = Tags({original, turned});
        EXPECT_EQ(tags[originalName], tags[turnedName]);
        EXPECT_FALSE(tags[originalName].empty());
    }
}

TEST(ExifDataInterop, RewrittenCorpusFilesGainNoWarningAndKeepTheirTags) {
    QUILLET_REQUIRE_CORPUS();
    QUILLET_REQUIRE_TOOL("exiftool");
    TTempDir dir;
    std::vector<std::string> originals, copies;
    std::set<std::string> withoutMainDirectory;
    for (const auto& entry : fs::directory_iterator(CorpusDir() / "jpeg")) {
        const std::string name = entry.path().filename().string();
        const std::string copy = dir / name;
        try {
            TExifData data;
            data.LoadFromJPEG(entry.path().string());
            if (data.Sections(TExifSectionKind::skMain).Count() == 0)
                withoutMainDirectory.insert(name);
        } catch (const Quillet::Exception&) {
        }
        fs::copy_file(entry.path(), copy);
        fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);
        try {
            Turn(copy);
        } catch (const Quillet::Exception&) {
            continue; // damaged beyond loading: nothing was written
        }
        originals.push_back(entry.path().string());
        copies.push_back(copy);
    }
    ASSERT_FALSE(copies.empty()) << "no corpus file was rewritten";
    const auto before = Warnings(originals);
    const auto after = Warnings(copies);
    int clean = 0;
    for (const auto& [name, warnings] : before) {
        SCOPED_TRACE(name);
        const auto found = after.find(name);
        ASSERT_NE(found, after.end());
        auto newWarnings = Missing(found->second, warnings);
        if (newWarnings.empty()) ++clean;
        // A new main directory holds only what was set; the tags the EXIF standard asks for
        // in it are not made up.
        if (withoutMainDirectory.count(name))
            std::erase_if(newWarnings, [](const std::string& warning) {
                return warning.find("Missing required JPEG IFD0 tag") != std::string::npos;
            });
        for (const auto& warning : newWarnings)
            ADD_FAILURE() << "new warning " << warning;
    }
    std::printf("interop: %d of %zu rewritten files gained no exiftool warning (%zu had no main "
                "directory before)\n",
                clean, before.size(), withoutMainDirectory.size());
}

// Tag 0x0000 (GPSVersionID in the GPS directory) is a tag like any other. A save that keeps
// the loaded block (for a maker note, or for bytes no directory accounts for) once took a
// directory's own range for the old place of such a tag's value and wrote the value over the
// directory's entry count: every tag of that directory was lost, and the edit succeeded.
TEST(ExifDataInterop, TagZeroKeepsItsValueAndItsDirectory) {
    QUILLET_REQUIRE_TOOL("exiftool");
    enum class TWhere { Main, Exif, GPS };
    struct TCase {
        const char* Name;
        TWhere Where;
        bool OutOfLine;
        bool MakerNote; // else bytes that no directory accounts for keep the block
    };
    const TCase cases[] = {
        {"IFD0, inline, maker note", TWhere::Main, false, true},
        {"IFD0, out of line, maker note", TWhere::Main, true, true},
        {"IFD0, out of line, foreign bytes", TWhere::Main, true, false},
        {"Exif, inline, foreign bytes", TWhere::Exif, false, false},
        {"Exif, out of line, maker note", TWhere::Exif, true, true},
        {"Exif, out of line, foreign bytes", TWhere::Exif, true, false},
        {"GPS, inline, maker note", TWhere::GPS, false, true},
        {"GPS, out of line, maker note", TWhere::GPS, true, true},
        {"GPS, out of line, foreign bytes", TWhere::GPS, true, false},
    };
    TTempDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTiffBuilder b;
        const TTestEntry zero =
            c.OutOfLine ? b.Byte(0x0000, {2, 3, 0, 0, 9, 9, 9, 9}) : b.Byte(0x0000, {2, 3, 0, 0});
        std::vector<TTestEntry> main = {b.Ascii(0x010F, "Testkamera"), b.Ascii(0x0110, "Modell X"),
                                        b.Short(0x0112, {1}), b.Pointer(0x8769, 1),
                                        b.Pointer(0x8825, 2)};
        std::vector<TTestEntry> exif = {b.Ascii(0x9003, "2024:07:14 10:21:37"),
                                        b.Rational(0x920A, {{50, 1}})};
        std::vector<TTestEntry> gps = {b.Ascii(0x0001, "N"),
                                       b.Rational(0x0002, {{51, 1}, {33, 1}, {4488, 100}})};
        if (c.MakerNote) exif.push_back(b.Undefined(0x927C, TBytes(40, 0x5A)));
        std::vector<TTestEntry>& target = c.Where == TWhere::Main   ? main
                                          : c.Where == TWhere::Exif ? exif
                                                                    : gps;
        target.insert(target.begin(), zero);
        b.AddDirectory(main);
        b.AddDirectory(exif);
        b.AddDirectory(gps);
        TBytes tiff = b.Build();
        if (!c.MakerNote) tiff.insert(tiff.end(), 24, 0x77);

        const std::string name = std::string("case") + char('a' + (&c - cases));
        const std::string original = dir / (name + "-original.jpg");
        const std::string turned = dir / (name + "-turned.jpg");
        WriteFileBytes(original, MakeJPEG({Segment(0xE1, ExifPayload(tiff))}));
        fs::copy_file(original, turned);
        Turn(turned);
        auto tags = Tags({original, turned});
        const std::string prefix = name + "-";
        EXPECT_EQ(tags[prefix + "original.jpg"], tags[prefix + "turned.jpg"]);
        EXPECT_GE(tags[prefix + "turned.jpg"].size(), 6u);
        auto warnings = Warnings({original, turned});
        EXPECT_EQ(Missing(warnings[prefix + "turned.jpg"], warnings[prefix + "original.jpg"]),
                  std::set<std::string>{});
    }
}

// Photos whose edit destroyed a directory that way: tag 0x0000 over the GPS directory, and
// over IFD0. exiftool reads every tag of the turned copy as of the original.
TEST(ExifDataInterop, FoundDirectoryLossesStayMended) {
    QUILLET_REQUIRE_TOOL("exiftool");
    TTempDir dir;
    for (const char* name : {"edit-tag0-over-gps-directory", "edit-tag0-over-ifd0"}) {
        SCOPED_TRACE(name);
        const std::string original = dir / (std::string(name) + "-original.jpg");
        const std::string turned = dir / (std::string(name) + "-turned.jpg");
        fs::copy_file(fs::path(QUILLET_SOURCE_DIR) / "tests/regress/exifdata" /
                          (std::string(name) + ".jpg"),
                      original);
        fs::copy_file(original, turned);
        fs::permissions(turned, fs::perms::owner_write, fs::perm_options::add);
        Turn(turned);
        auto tags = Tags({original, turned});
        const auto& before = tags[std::string(name) + "-original.jpg"];
        EXPECT_GE(before.size(), 2u);
        EXPECT_EQ(before, tags[std::string(name) + "-turned.jpg"]);
        auto warnings = Warnings({original, turned});
        EXPECT_EQ(Missing(warnings[std::string(name) + "-turned.jpg"],
                          warnings[std::string(name) + "-original.jpg"]),
                  std::set<std::string>{});
    }
}
