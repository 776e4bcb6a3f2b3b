// quillet-cli get on a picture whose tags exiftool wrote: the typed view of each property.

#include "TestSupport.h"

#include <gtest/gtest.h>

using QuilletTest::CliCommand;
using QuilletTest::RunCommand;
using QuilletTest::ShellQuote;

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(CliGetInterop, ShowsWhatExiftoolWrote) {
    QUILLET_REQUIRE_TOOL("exiftool");
    QUILLET_REQUIRE_TOOL("convert");
    QuilletTest::TTempDir dir;
    const std::string file = dir / "bild.jpg";
    ASSERT_EQ(RunCommand("convert -size 8x8 xc:gray " + ShellQuote(file)), 0);
    ASSERT_EQ(
        RunCommand("exiftool -q -overwrite_original -DateTimeOriginal='2016:03:05 14:07:09' "
                   "-SubSecTimeOriginal=05 -ModifyDate='2016:03:06 10:00:00' -Orientation#=6 "
                   "-Make='Quillet Test' -Model=Kamera -FNumber=2.8 -ExposureTime=0.005 "
                   "-GPSLatitude=48.5 -GPSLatitudeRef=S -GPSLongitude=11.5 -GPSLongitudeRef=E "
                   "-GPSAltitudeRef#=1 -GPSDateStamp=2016:03:05 -GPSTimeStamp=13:07:09 "
                   "-XPComment='Grüße' -EXIF:Flash#=25 -ISO=200 -ExifVersion=0230 "
                   "-XResolution=300 -YResolution=300 -ResolutionUnit#=2 " +
                   ShellQuote(file)),
        0);

    std::string out;
    ASSERT_EQ(RunCommand(CliCommand("get --json " + ShellQuote(file)), &out), 0);
    for (const char* expected : {
             "\"DateTime\": \"2016-03-06T10:00:00\"",
             "\"DateTimeOriginal\": \"2016-03-05T14:07:09.050\"",
             "\"DateTimeDigitized\": null",
             "\"GPSDateTimeUTC\": \"2016-03-05T13:07:09\"",
             "\"Orientation\": 6",
             "\"CameraMake\": \"Quillet Test\"",
             "\"CameraModel\": \"Kamera\"",
             "\"Comments\": \"Grüße\"",
             "\"ExposureTime\": {\"text\": \"1/200\", \"value\": 0.005}",
             "\"FNumber\": {\"text\": \"14/5\", \"value\": 2.8}",
             "\"FocalLength\": null",
             "\"Resolution\": {\"X\": {\"text\": \"300\", \"value\": 300}, \"Y\": {\"text\": "
             "\"300\", \"value\": 300}, "
             "\"Units\": 2}",
             "\"AsString\": \"48,30,0S\"",
             "\"AsString\": \"11,30,0E\"",
             "\"GPSAltitudeRef\": \"alBelowSeaLevel\"",
             "\"Flash\": {\"Word\": 25, \"Fired\": true, \"Mode\": \"efAuto\", \"Present\": true, "
             "\"RedEyeReduction\": false, \"StrobeLight\": \"esNoDetectionFunction\", \"Energy\": "
             "null}",
             "\"ISOSpeedRatings\": \"200\"",
             "\"ExifVersion\": \"2.30\"",
         })
        EXPECT_TRUE(Contains(out, expected)) << expected << "\nin\n" << out;

    ASSERT_EQ(RunCommand(CliCommand("get " + ShellQuote(file)), &out), 0);
    EXPECT_TRUE(Contains(out, "  DateTimeOriginal: 2016-03-05T14:07:09.050\n")) << out;
    EXPECT_TRUE(Contains(
        out, "  GPSLatitude: AsString=48,30,0S Degrees=48 Minutes=30 Seconds=0 Direction=S\n"))
        << out;
}

TEST(CliGetInterop, FailuresAndUsage) {
    QuilletTest::TTempDir dir;
    QuilletTest::WriteFileBytes(dir / "text.jpg", {'h', 'a', 'l', 'l', 'o'});
    std::string out;
    EXPECT_EQ(
        RunCommand(CliCommand("get --json " + ShellQuote(dir / "text.jpg") + " 2>/dev/null"), &out),
        1);
    EXPECT_TRUE(Contains(out, "\"error\": \"Die Datei ist kein gültiges JPEG-Bild\"")) << out;
    EXPECT_EQ(RunCommand(CliCommand("get 2>/dev/null")), 2);
    EXPECT_EQ(RunCommand(CliCommand("get --bogus x.jpg 2>/dev/null")), 2);
    EXPECT_EQ(RunCommand(CliCommand("get --help"), &out), 0);
    EXPECT_TRUE(Contains(out, "Aufruf: quillet-cli get [--json] DATEI...")) << out;
}

} // namespace
