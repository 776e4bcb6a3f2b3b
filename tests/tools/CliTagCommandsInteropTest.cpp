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
                   "Kommentar: \n");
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
        {"settime " + text + " '2024-05-06 07:08:09'", 1, "JPEG header is not valid"},
        {"settime " + text + " gestern", 2, "Sinnlose Zeit eingegeben!"},
        {"settime " + png + " '1975-01-01 10:00:00'", 1,
         " Leider konnte das neue Datum nicht in die Datei übernommen werden,\n"},
        {"comment " + png + " Text", 1,
         "Leider ist es bei diesem Dateityp unmöglich Kommentare zu speichern."},
        {"comment " + text, 1, "JPEG header is not valid"},
        {"rotate " + png, 1, "Funktioniert nur für jpg-Bilder!"},
        {"rotate " + text + " zwei", 2, "N must be a whole number"},
        {"report " + text, 1, "JPEG header is not valid"},
        {"settime " + text, 2, "expected FILE and TIME"},
        {"report", 2, "expected FILE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunCommand(CliCommand(c.Args) + " 2>&1 >/dev/null", &err), c.Status) << c.Args;
        EXPECT_NE(err.find(c.Message), std::string::npos) << c.Args << "\n" << err;
    }
    EXPECT_EQ(ReadFileBytes(dir / "text.jpg"), (std::vector<uint8_t>{'h', 'a', 'l', 'l', 'o'}));
    for (const char* command : {"settime", "comment", "rotate", "report"}) {
        std::string out;
        EXPECT_EQ(RunCommand(CliCommand(std::string(command) + " --help"), &out), 0);
        EXPECT_NE(out.find(std::string("Usage: quillet-cli ") + command), std::string::npos);
    }
}

} // namespace
