// quillet-cli settime --shift on copies of real photos, with exiftool reading the times.

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace QuilletTest;

namespace {

// A copy of a corpus photo whose three EXIF times are set by exiftool.
std::string DatedPhoto(const TTempDir& dir, const std::string& name, const std::string& original,
                       const std::string& modified, const std::string& digitized) {
    const std::string file = dir / name;
    std::filesystem::copy_file(CorpusDir() / "jpeg" / "MikeKovarik-exifr__canon-dslr.jpg", file);
    // The corpus is write-protected, and so would be its copies: a save refuses those.
    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(RunCommand("exiftool -q -overwrite_original '-DateTimeOriginal=" + original +
                         "' '-ModifyDate=" + modified + "' '-CreateDate=" + digitized +
                         "' '-XMP-exif:DateTimeOriginal=" + original + "' " + ShellQuote(file)),
              0);
    return file;
}

std::string Times(const std::string& file) {
    return Exiftool("-s3 -d '%Y:%m:%d %H:%M:%S' -EXIF:DateTimeOriginal -EXIF:ModifyDate "
                    "-EXIF:CreateDate -SubSecTimeOriginal -XMP-exif:DateTimeOriginal "
                    "-FileModifyDate " +
                    ShellQuote(file));
}

// Year, leap-day and midnight ends; each tag keeps its own distance to the others, the
// sub-second tag stays, the XMP copy follows, the file time becomes the new capture time
// (even seconds).
TEST(CliTimeShift, MovesEveryCaptureTimeAcrossCalendarEnds) {
    QUILLET_REQUIRE_CORPUS();
    QUILLET_REQUIRE_TOOL("exiftool");
    struct TCase {
        const char* Amount;
        const char* Original;
        const char* Modified;
        const char* Digitized;
        const char* Expected; // exiftool's lines, in the order Times asks for them
    } cases[] = {
        {"+1:00:00", "2023:12:31 23:30:15", "2024:01:05 10:00:00", "2023:12:31 23:30:15",
         "2024:01:01 00:30:15\n2024:01:05 11:00:00\n2024:01:01 00:30:15\n54\n"
         "2024:01:01 00:30:15\n2024:01:01 00:30:14\n"},
        {"+1:00:00:00", "2024:02:28 12:00:00", "2024:02:28 12:00:00", "2024:02:28 12:00:01",
         "2024:02:29 12:00:00\n2024:02:29 12:00:00\n2024:02:29 12:00:01\n54\n"
         "2024:02:29 12:00:00\n2024:02:29 12:00:00\n"},
        {"-0:20:00", "2024:03:01 00:10:00", "2024:03:01 00:10:00", "2024:03:01 00:10:00",
         "2024:02:29 23:50:00\n2024:02:29 23:50:00\n2024:02:29 23:50:00\n54\n"
         "2024:02:29 23:50:00\n2024:02:29 23:50:00\n"},
        {"-2:01:00:00", "2023:03:01 00:30:00", "2023:03:01 00:30:00", "2023:03:01 00:30:00",
         "2023:02:26 23:30:00\n2023:02:26 23:30:00\n2023:02:26 23:30:00\n54\n"
         "2023:02:26 23:30:00\n2023:02:26 23:30:00\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Amount);
        TTempDir dir;
        const std::string file = DatedPhoto(dir, "a.jpg", c.Original, c.Modified, c.Digitized);
        EXPECT_EQ(RunCommand(CliCommand("settime --shift " + ShellQuote(c.Amount) + " " +
                                        ShellQuote(file))),
                  0);
        EXPECT_EQ(Times(file), c.Expected);
        EXPECT_EQ(Exiftool("-q -validate -warning -a -s3 " + ShellQuote(file)),
                  Exiftool("-q -validate -warning -a -s3 " +
                           ShellQuote(CorpusDir() / "jpeg" / "MikeKovarik-exifr__canon-dslr.jpg")));
    }
}

// An undated photo among dated ones is named and left byte for byte; the others move.
TEST(CliTimeShift, UndatedPhotoIsNamedAndLeftAlone) {
    QUILLET_REQUIRE_CORPUS();
    QUILLET_REQUIRE_TOOL("exiftool");
    TTempDir dir;
    const std::string dated = DatedPhoto(dir, "a.jpg", "2024:07:01 08:00:00", "2024:07:01 08:00:00",
                                         "2024:07:01 08:00:00");
    const std::string undated = dir / "ohne.jpg";
    std::filesystem::copy_file(CorpusDir() / "jpeg" / "MikeKovarik-exifr__cookiezen.jpg", undated);
    std::filesystem::permissions(undated, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    const auto before = ReadFileBytes(undated);
    std::string err;
    EXPECT_EQ(RunCli("settime --shift -1:00:00 " + ShellQuote(undated) + " " + ShellQuote(dated),
                     nullptr, &err),
              1);
    EXPECT_EQ(err, undated + ": keine EXIF-Aufnahmezeit; nicht verschoben\n");
    EXPECT_EQ(ReadFileBytes(undated), before);
    EXPECT_EQ(Exiftool("-s3 -EXIF:DateTimeOriginal " + ShellQuote(dated)), "2024:07:01 07:00:00\n");
}

TEST(CliTimeShift, RefusesAmountsItCannotRead) {
    TTempDir dir;
    const std::string file = dir / "a.jpg";
    WriteFileBytes(file, {0xFF, 0xD8, 0xFF, 0xD9});
    for (const char* amount : {"1:60:00", "1:00", "eine Stunde", "+-1:00:00", "1:24:00:00",
                               "1::00:00", "1:00:00:00:00", ""}) {
        SCOPED_TRACE(amount);
        EXPECT_EQ(RunCommand(CliCommand("settime --shift " + ShellQuote(amount) + " " +
                                        ShellQuote(file) + " 2>/dev/null")),
                  2);
    }
    EXPECT_EQ(RunCommand(CliCommand("settime --shift 1:00:00 2>/dev/null")), 2);
}

TEST(CliTimeShift, AMissingFileIsNamedOnceWithItsReason) {
    TTempDir dir;
    const std::string missing = dir / "weg.jpg";
    std::string err;
    EXPECT_EQ(RunCli("settime --shift 1:00:00 " + ShellQuote(missing), nullptr, &err), 1);
    EXPECT_EQ(err, missing + ": Datei oder Ordner nicht gefunden\n");
}

} // namespace
