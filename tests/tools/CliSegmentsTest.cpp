// quillet-cli as a script sees it: output, exit status, messages on stderr.

#include "TestSupport.h"

#include <gtest/gtest.h>

using QuilletTest::CliCommand;
using QuilletTest::RunCommand;
using QuilletTest::ShellQuote;

namespace {

TEST(CliSegments, ListsSegmentsAndReportsFailuresPerFile) {
    QuilletTest::TTempDir dir;
    // SOI, an Exif APP1, a COM, SOS and two bytes of picture data.
    QuilletTest::WriteFileBytes(dir / "good.jpg",
                                {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x08, 'E',  'x',  'i',  'f',  0,   0,
                                 0xFF, 0xFE, 0x00, 0x03, 'x',  0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34});
    QuilletTest::WriteFileBytes(dir / "cut.jpg", {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x40, 'E'});
    QuilletTest::WriteFileBytes(dir / "text.jpg", {'h', 'a', 'l', 'l', 'o'});

    std::string out;
    EXPECT_EQ(RunCommand(CliCommand("segments " + ShellQuote(dir / "good.jpg")), &out), 0);
    EXPECT_EQ(out, dir / "good.jpg" + ":\n"
                                      "           0  SOI   2\n"
                                      "           2  APP1  10 Exif\n"
                                      "          12  COM   5\n"
                                      "          17  SOS   4\n");

    const std::string all = "segments " + ShellQuote(dir / "cut.jpg") + " " +
                            ShellQuote(dir / "good.jpg") + " " + ShellQuote(dir / "text.jpg");
    std::string errors;
    EXPECT_EQ(RunCommand(CliCommand(all) + " 2>&1 >/dev/null", &errors), 1);
    EXPECT_EQ(errors, dir / "cut.jpg" + ": Die Datei endet, bevor das Bild zu Ende ist\n" +
                          dir / "text.jpg" + ": Die Datei ist kein gültiges JPEG-Bild\n");

    EXPECT_EQ(
        RunCommand(CliCommand("segments " + ShellQuote(dir / "missing.jpg")) + " 2>/dev/null"), 1);
}

// A damaged JPEG's error in words a user understands; --verbose adds the engine's message
// and where the data ran out.
TEST(CliSegments, ReadErrorsInWordsWithTheDetailOnRequest) {
    QuilletTest::TTempDir dir;
    QuilletTest::WriteFileBytes(dir / "cut.jpg", QuilletTest::CutCameraJPEG());
    QuilletTest::WriteFileBytes(dir / "exif.jpg", QuilletTest::DamagedExifCameraJPEG());
    const struct {
        const char* Command;
        const char* File;
        std::string Error;
    } cases[] = {
        {"segments", "cut.jpg", "Die Datei endet, bevor das Bild zu Ende ist"},
        {"segments --verbose", "cut.jpg",
         "Die Datei endet, bevor das Bild zu Ende ist [Stream-Lesefehler: Segment ab Byte 20]"},
        {"tags", "cut.jpg", "Die Datei endet, bevor das Bild zu Ende ist"},
        {"tags", "exif.jpg", "Die EXIF-Daten sind beschädigt"},
        // The segment holds 12 bytes, and the TIFF header's directory offset needs 14.
        {"tags --verbose", "exif.jpg",
         "Die EXIF-Daten sind beschädigt [Stream-Lesefehler: Byte 12 der EXIF-Daten]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Command) + " " + c.File);
        std::string errors;
        EXPECT_EQ(RunCommand(CliCommand(std::string(c.Command) + " " + ShellQuote(dir / c.File)) +
                                 " 2>&1 >/dev/null",
                             &errors),
                  1);
        EXPECT_EQ(errors, dir / c.File + ": " + c.Error + "\n");
    }
}

TEST(CliSegments, UsageAndHelp) {
    std::string out;
    EXPECT_EQ(RunCommand(CliCommand("segments 2>/dev/null")), 2);
    EXPECT_EQ(RunCommand(CliCommand("no-such-command 2>/dev/null")), 2);
    EXPECT_EQ(RunCommand(CliCommand("2>/dev/null")), 2);
    EXPECT_EQ(RunCommand(CliCommand("--help"), &out), 0);
    EXPECT_NE(out.find("segments"), std::string::npos);
    EXPECT_EQ(RunCommand(CliCommand("segments --help"), &out), 0);
    EXPECT_NE(out.find("Aufruf: quillet-cli segments DATEI..."), std::string::npos);
    EXPECT_EQ(RunCommand(CliCommand("--version"), &out), 0);
    EXPECT_EQ(out, "quillet-cli 0.1\n");
}

} // namespace
