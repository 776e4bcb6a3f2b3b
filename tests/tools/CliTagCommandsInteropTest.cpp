// quillet-cli settime, comment, rotate and report, checked with exiftool.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <sstream>

using namespace QuilletTest;

namespace {

// What exiftool -validate warns about, one entry per warning.
std::set<std::string> Warnings(const std::string& file) {
    std::istringstream lines(Exiftool("-validate -warning -a -s3 " + ShellQuote(file)));
    std::set<std::string> warnings;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) warnings.insert(line);
    return warnings;
}

// A JPEG with the tags a camera writes, made by ImageMagick and exiftool.
std::string MakeCameraJPEG(const TTempDir& dir, const std::string& name) {
    const std::string file = dir / name;
    EXPECT_EQ(RunCommand("convert -size 32x24 gradient:red-blue -strip " + ShellQuote(file)), 0);
    EXPECT_EQ(RunCommand("exiftool -q -overwrite_original -Make=Canon '-Model=Canon EOS 5D' "
                         "-XResolution=72 -YResolution=72 -ResolutionUnit=inches "
                         "-YCbCrPositioning=Centered -ExifVersion=0232 -FNumber=2.8 "
                         "-ExposureTime=1/125 '-DateTimeOriginal=2019:08:01 10:20:30' "
                         "-FlashpixVersion=0100 -ColorSpace=sRGB -ExifImageWidth=32 "
                         "-ExifImageHeight=24 " +
                             ShellQuote(file),
                         nullptr),
              0);
    return file;
}

TEST(CliTagCommands, SettimeCommentRotateAsExiftoolReadsThem) {
    QUILLET_REQUIRE_TOOL("exiftool");
    TTempDir dir;
    const std::string file = MakeCameraJPEG(dir, "foto.jpg");
    const auto warningsBefore = Warnings(file);

    ASSERT_EQ(RunCommand(CliCommand("settime " + ShellQuote(file) + " '2024-05-06 07:08:09'")), 0);
    EXPECT_EQ(Exiftool("-s3 -d '%Y-%m-%d %H:%M:%S' -FileModifyDate -api TimeZone=UTC " +
                       ShellQuote(file)),
              "2024-05-06 07:08:08\n");
    ASSERT_EQ(RunCommand(CliCommand("comment " + ShellQuote(file) + " 'Am Strand'")), 0);
    std::string out;
    ASSERT_EQ(RunCommand(CliCommand("rotate " + ShellQuote(file) + " 3"), &out), 0);
    EXPECT_EQ(out, "8\n");
    EXPECT_EQ(Exiftool("-s3 -n -DateTimeOriginal -ModifyDate -XPComment -Orientation "
                       " -FNumber -Make " +
                       ShellQuote(file)),
              "2024:05:06 07:08:09\n2024:05:06 07:08:09\nAm Strand\n8\n2.8\nCanon\n");
    EXPECT_EQ(Warnings(file), warningsBefore);

    ASSERT_EQ(RunCommand(CliCommand("comment " + ShellQuote(file)), &out), 0);
    EXPECT_EQ(out, "Am Strand\n");
    ASSERT_EQ(RunCommand(CliCommand("comment " + ShellQuote(file) + " ''")), 0);
    EXPECT_EQ(Exiftool("-s3 -UserComment -XPComment " + ShellQuote(file)), "");
    ASSERT_EQ(RunCommand(CliCommand("rotate " + ShellQuote(file) + " -2"), &out), 0);
    EXPECT_EQ(out, "6\n");
}

// A mirrored photo keeps its mirror through turns; the list names its turns after the
// mirror, and its orientation in --json.
TEST(CliTagCommands, RotateKeepsAMirrorAndListShowsIt) {
    QUILLET_REQUIRE_TOOL("exiftool");
    TTempDir dir;
    const std::string file = MakeCameraJPEG(dir, "foto.jpg");
    ASSERT_EQ(RunCommand("exiftool -q -overwrite_original -Orientation#=2 " + ShellQuote(file)), 0);
    std::string out;
    ASSERT_EQ(RunCommand(CliCommand("rotate " + ShellQuote(file)), &out), 0);
    EXPECT_EQ(out, "7\n");
    EXPECT_EQ(Exiftool("-s3 -n -Orientation " + ShellQuote(file)), "7\n");
    ASSERT_EQ(RunCommand(CliCommand("list " + ShellQuote(dir.Path().string())), &out), 0);
    EXPECT_EQ(out, "foto.jpg\t2019-08-01 10:20:30\t1\n");
    ASSERT_EQ(RunCommand(CliCommand("list --json " + ShellQuote(dir.Path().string())), &out), 0);
    EXPECT_NE(out.find("\"turnCode\": 1, \"orientation\": 7,"), std::string::npos) << out;
    ASSERT_EQ(RunCommand(CliCommand("rotate --turns -2 " + ShellQuote(file)), &out), 0);
    EXPECT_EQ(out, "5\n");
    EXPECT_EQ(Exiftool("-s3 -n -Orientation " + ShellQuote(file)), "5\n");
}

TEST(CliTagCommands, ReportOfACameraJPEGAndOfAPNG) {
    QUILLET_REQUIRE_TOOL("exiftool");
    TTempDir dir;
    const std::string file = MakeCameraJPEG(dir, "foto.jpg");
    std::string out;
    ASSERT_EQ(RunCommand(CliCommand("report " + ShellQuote(file)), &out), 0);
    EXPECT_EQ(out, "Hersteller: Canon\nKameramodell: Canon EOS 5D\nBrennweite: –\n"
                   "Digitalzoom: –\nBlendenzahl: 2.8\nVerschlusszeit: 1/125 s\n"
                   "Abstand: –\n\nAbmessungen: 32 x 24\nhorizontale Auflösung: 72 dpi\n"
                   "vertikale Auflösung: 72 dpi\n\nPosition: –\n"
                   "Aufnahmedatum: 01.08.2019 10:20:30\nDigitalisierungsdatum: –\n\n"
                   "Kommentar: –\n");
    const std::string png = dir / "bild.png";
    ASSERT_EQ(RunCommand("convert -size 4x4 xc:red " + ShellQuote(png)), 0);
    ASSERT_EQ(RunCommand("touch -d '2020-02-29 18:30:00 UTC' " + ShellQuote(png)), 0);
    ASSERT_EQ(RunCommand(CliCommand("report " + ShellQuote(png)), &out), 0);
    EXPECT_EQ(out, "Leider sind von diesem Dateityp nur wenig Informationen zu bekommen:\n\n"
                   "Aufnahmedatum: 29.02.2020 18:30:00 (Dateizeit)\n");
}

TEST(CliTagCommands, FailuresExitCodesAndMessages) {
    TTempDir dir;
    WriteFileBytes(dir / "text.jpg", {'h', 'a', 'l', 'l', 'o'});
    WriteFileBytes(dir / "bild.png", {'x'});
    const std::string text = ShellQuote(dir / "text.jpg");
    const std::string png = ShellQuote(dir / "bild.png");
    std::string err;
    const struct {
        std::string Args;
        int Status;
        std::string Message;
    } cases[] = {
        {"settime " + text + " '2024-05-06 07:08:09'", 1, "Die Datei ist kein gültiges JPEG-Bild"},
        {"settime " + text + " gestern", 2, "Sinnlose Zeit eingegeben!"},
        {"comment " + png + " Text", 1,
         "Leider ist es bei diesem Dateityp unmöglich Kommentare zu speichern."},
        {"comment " + text, 1, "Die Datei ist kein gültiges JPEG-Bild"},
        {"rotate " + png, 1, "Funktioniert nur für jpg-Bilder!"},
        {"rotate " + text + " zwei", 2, "N muss eine ganze Zahl sein"},
        {"report " + text, 1, "Die Datei ist kein gültiges JPEG-Bild"},
        {"settime " + text, 2, "erwartet: DATEI... ZEIT"},
        {"report", 2, "genau eine DATEI erwartet"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunCommand(CliCommand(c.Args) + " 2>&1 >/dev/null", &err), c.Status) << c.Args;
        EXPECT_NE(err.find(c.Message), std::string::npos) << c.Args << "\n" << err;
    }
    EXPECT_EQ(ReadFileBytes(dir / "text.jpg"), (std::vector<uint8_t>{'h', 'a', 'l', 'l', 'o'}));
    for (const char* command : {"settime", "comment", "rotate", "report"}) {
        std::string out;
        EXPECT_EQ(RunCommand(CliCommand(std::string(command) + " --help"), &out), 0);
        EXPECT_NE(out.find(std::string("Aufruf: quillet-cli ") + command), std::string::npos);
    }
}

// Photos whose EXIF block cannot be read whole: an edit would write a block without what it
// could not read. Every edit is refused with the directory and the error, exits 1 and leaves
// the file as it was, its time included, as exiftool refuses it; the intact photo they were
// made from takes the same edits with every tag kept.
TEST(CliTagCommands, DamagedExifBlocksAreRefusedAndLeftAsTheyWere) {
    QUILLET_REQUIRE_TOOL("exiftool");
    const fs::path regress = fs::path(QUILLET_SOURCE_DIR) / "tests/regress/exifdata";
    const struct {
        const char* Name;
        const char* Reason;
    } damaged[] = {{"damaged-ifd0-offset.jpg", "(IFD0 leBadOffset)"},
                   {"damaged-value-offset.jpg", "(IFD0 leBadDataOffset)"},
                   {"damaged-exif-count.jpg", "(ExifIFD leBadTagCount)"}};
    const std::string edits[] = {
        "settime FILE '2024-05-06 07:08:09'", "settime --shift +1:00:00 FILE",
        "settime --zone +02:00 --dry-run FILE", "comment --set Neu FILE", "rotate FILE"};
    TTempDir dir;
    for (const auto& d : damaged) {
        const std::string file = dir / d.Name;
        fs::copy_file(regress / d.Name, file);
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        const auto bytes = ReadFileBytes(file);
        struct stat before {};
        ASSERT_EQ(stat(file.c_str(), &before), 0);
        for (std::string edit : edits) {
            edit.replace(edit.find("FILE"), 4, ShellQuote(file));
            std::string out, err;
            EXPECT_EQ(RunCli(edit, &out, &err), 1) << edit;
            EXPECT_NE(err.find(file), std::string::npos) << edit << "\n" << err;
            EXPECT_NE(err.find(d.Reason), std::string::npos) << edit << "\n" << err;
        }
        EXPECT_EQ(ReadFileBytes(file), bytes) << d.Name;
        struct stat after {};
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << d.Name;
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << d.Name;
    }

    const std::string intact = dir / "intact.jpg";
    fs::copy_file(fs::path(QUILLET_SOURCE_DIR) / "tests/fixtures/exif-canon-thumbnail.jpg", intact);
    fs::permissions(intact, fs::perms::owner_write, fs::perm_options::add);
    for (std::string edit : edits) {
        edit.replace(edit.find("FILE"), 4, ShellQuote(intact));
        EXPECT_EQ(RunCli(edit), 0) << edit;
    }
    EXPECT_EQ(Exiftool("-s3 -Make -Model -Artist -DateTimeOriginal -UserComment -XPComment "
                       "-Orientation# -ThumbnailLength " +
                       ShellQuote(intact)),
              "Canon\nCanon EOS R6\nAnna\n2024:05:06 08:08:09\nNeu\nNeu\n6\n286\n");
}

} // namespace
