#include "core/PropertiesReport.h"
#include "TagFixtures.h"
#include "exif/Exif.h"
#include "platform/DateTime.h"
#include "platform/TextConv.h"

#include <gtest/gtest.h>

using namespace Quillet;
using namespace Vexa::Exif;
using namespace QuilletTest;

namespace {

const QLocale German(QLocale::German, QLocale::Germany);

class PropertiesReport : public testing::Test {
protected:
    TDecimalSeparator Comma{','};
    TTempDir Dir;
};

// A camera JPEG whose tags hold the raw fractions of the cases, written tag by tag.
std::string MakeCameraJPEG(const TTempDir& dir, TFractionValue exposure) {
    const std::string path = dir / "camera.jpg";
    MakePlainJPEG(path);
    TExifData exif;
    exif.LoadFromJPEG(path);
    TExifSection& main = exif.Sections(TExifSectionKind::skMain);
    TExifSection& details = exif.Sections(TExifSectionKind::skExif);
    main.SetStringValue(0x010F, "Canon");
    main.SetStringValue(0x0110, "Canon EOS 5D");
    main.SetFractionValue(0x011A, 0, {480, 2});
    main.SetFractionValue(0x011B, 0, {72, 1});
    main.SetStringValue(0x0132, "2021:07:14 09:05:03");
    details.SetFractionValue(0x920A, 0, {50, 1});
    details.SetFractionValue(0xA404, 0, {3, 2});
    details.SetFractionValue(0x829D, 0, {28, 10});
    details.SetFractionValue(0x829A, 0, exposure);
    details.SetFractionValue(0x9206, 0, {5, 2});
    details.SetLongWordValue(0xA002, 0, 4000);
    details.SetLongWordValue(0xA003, 0, 3000);
    exif.SetComments(u"Strand bei Föhr");
    exif.SaveToJPEG(path, true);
    return path;
}

TEST_F(PropertiesReport, CameraJPEGLineByLine) {
    const std::string path = MakeCameraJPEG(Dir, {1, 125});
    EXPECT_EQ(PictureReport(path, German),
              "Hersteller: Canon\r\n"
              "Kameramodell: Canon EOS 5D\r\n"
              "Brennweite: 50 mm\r\n"
              "Digitalzoom: 1,5\r\n"
              "Blendenzahl: 2,8\r\n"
              "Verschlusszeit: 1/125 s\r\n"
              "Abstand: 2,5 m\r\n"
              "\r\n"
              "Abmessungen: 16 x 16\r\n" // a save writes the picture's own size
              "horizontale Auflösung: 480 dpi\r\n"
              "vertikale Auflösung: 72 dpi\r\n"
              "\r\n"
              "Position: –\r\n"
              "Aufnahmedatum: 14.07.2021 09:05:03\r\n"
              "Digitalisierungsdatum: –\r\n"
              "\r\n"
              "Kommentar: Strand bei Föhr\r\n");
}

// The capture date is DateTimeOriginal; DateTime, the time of the last change, stands in
// only where a camera wrote no capture time (the test above).
TEST_F(PropertiesReport, CaptureDateIsDateTimeOriginal) {
    const std::string path = MakeCameraJPEG(Dir, {1, 125});
    TExifData exif;
    exif.LoadFromJPEG(path);
    exif.Sections(TExifSectionKind::skExif).SetStringValue(0x9003, "2019:08:01 12:30:15");
    exif.SaveToJPEG(path, true);
    const std::string report = PictureReport(path, German);
    EXPECT_NE(report.find("\r\nAufnahmedatum: 01.08.2019 12:30:15\r\n"), std::string::npos)
        << report;
}

TEST_F(PropertiesReport, ShutterLineForLongAndMissingExposures) {
    const struct {
        TFractionValue Exposure;
        const char* Line;
    } cases[] = {
        {{2, 1}, "Verschlusszeit: 1/0,5 s\r\n"},
        {{0, 1}, "Verschlusszeit: –\r\n"},
        {{1, 0}, "Verschlusszeit: –\r\n"},
    };
    for (const auto& c : cases) {
        const std::string report = PictureReport(MakeCameraJPEG(Dir, c.Exposure), German);
        EXPECT_NE(report.find(c.Line), std::string::npos) << c.Line << "\n" << report;
    }
}

// Tags the picture does not have show as a dash, never as 0, day 0 of the calendar or an
// empty text; the
// size comes from the JPEG frame when the EXIF data lacks it; a position reads as degrees,
// minutes and seconds.
TEST_F(PropertiesReport, LinesOfTagsThePictureLacks) {
    using TSetUp = void (*)(TExifData&);
    const struct {
        const char* Name;
        TSetUp SetUp;
        std::vector<std::string> Lines;
    } cases[] = {
        {"only the make",
         [](TExifData&) {},
         {"Kameramodell: –", "Brennweite: –", "Digitalzoom: –", "Blendenzahl: –",
          "Verschlusszeit: –", "Abstand: –", "Abmessungen: 16 x 16", "Position: –",
          "Digitalisierungsdatum: –", "Kommentar: –"}},
        {"position in whole seconds",
         [](TExifData& exif) {
             TExifSection& gps = exif.Sections(TExifSectionKind::skGPS);
             gps.SetStringValue(0x0001, "N");
             gps.SetFractionValue(0x0002, 0, {51, 1});
             gps.SetFractionValue(0x0002, 1, {33, 1});
             gps.SetFractionValue(0x0002, 2, {448764, 10000});
             gps.SetStringValue(0x0003, "E");
             gps.SetFractionValue(0x0004, 0, {7, 1});
             gps.SetFractionValue(0x0004, 1, {12, 1});
             gps.SetFractionValue(0x0004, 2, {30, 1});
         },
         {"Position: 51° 33′ 44,88″ N, 7° 12′ 30,00″ E"}},
        {"position with fractions of a degree and of a minute, and a carry",
         [](TExifData& exif) {
             TExifSection& gps = exif.Sections(TExifSectionKind::skGPS);
             gps.SetStringValue(0x0001, "S");
             gps.SetFractionValue(0x0002, 0, {10, 1});
             gps.SetFractionValue(0x0002, 1, {59, 1});
             gps.SetFractionValue(0x0002, 2, {59999, 1000});
             gps.SetStringValue(0x0003, "W");
             gps.SetFractionValue(0x0004, 0, {485, 10});
             gps.SetFractionValue(0x0004, 1, {85, 10});
             gps.SetFractionValue(0x0004, 2, {0, 1});
         },
         {"Position: 11° 0′ 0,00″ S, 48° 38′ 30,00″ W"}},
        {"latitude without longitude",
         [](TExifData& exif) {
             TExifSection& gps = exif.Sections(TExifSectionKind::skGPS);
             gps.SetFractionValue(0x0002, 0, {51, 1});
             gps.SetFractionValue(0x0002, 1, {33, 1});
             gps.SetFractionValue(0x0002, 2, {0, 1});
         },
         {"Position: –"}},
    };
    int index = 0;
    for (const auto& c : cases) {
        // A JPEG with IFD0 alone: no Exif directory, so no pixel size either.
        const std::string path = Dir / ("lacking" + std::to_string(index++) + ".jpg");
        MakePlainJPEG(path);
        TExifData exif;
        exif.LoadFromJPEG(path);
        exif.Sections(TExifSectionKind::skMain).SetStringValue(0x010F, "Canon");
        c.SetUp(exif);
        exif.SaveToJPEG(path, true);
        const std::string report = PictureReport(path, German);
        for (const std::string& line : c.Lines)
            EXPECT_NE(report.find("\r\n" + line + "\r\n"), std::string::npos)
                << c.Name << ": " << line << "\n"
                << report;
    }
}

// A picture without a capture time of its own says where the date it shows came from.
TEST_F(PropertiesReport, JPEGWithoutExifIsItsPathAndTheDateTheListGivesIt) {
    const std::string path = Dir / "plain.jpg";
    MakePlainJPEG(path);
    SetLocalFileTime(path, 2020, 6, 5, 7, 8, 9);
    EXPECT_EQ(PictureReport(path, German),
              path + "\r\n\r\nAufnahmedatum: 05.06.2020 07:08:08 (Dateizeit)");
    const std::string named = Dir / "IMG_20190303_101112.jpg";
    MakePlainJPEG(named);
    EXPECT_EQ(PictureReport(named, German),
              named + "\r\n\r\nAufnahmedatum: 03.03.2019 10:11:12 (aus dem Namen)");
}

TEST_F(PropertiesReport, OtherKindsShowTheListsCaptureTimeWithItsSource) {
    const TDateTime leapDay = EncodeDateTime(2020, 2, 29, 18, 30, 0, 0);
    const struct {
        TTimeSource Source;
        const char* Line;
    } cases[] = {
        {TTimeSource::tsMetadata, "Aufnahmedatum: 29.02.2020 18:30:00"},
        {TTimeSource::tsName, "Aufnahmedatum: 29.02.2020 18:30:00 (aus dem Namen)"},
        {TTimeSource::tsFileTime, "Aufnahmedatum: 29.02.2020 18:30:00 (Dateizeit)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureReport(Dir / "bild.png", {leapDay, c.Source}, German),
                  std::string("Leider sind von diesem Dateityp nur wenig Informationen zu "
                              "bekommen:\r\n\r\n") +
                      c.Line);
}

TEST_F(PropertiesReport, UnreadableJPEGRaisesTheEnginesError) {
    const std::string path = Dir / "broken.jpg";
    WriteFileBytes(path, {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'});
    EXPECT_THROW_MSG(PictureReport(path, German), EInvalidJPEGHeader, "JPEG header is not valid");
}

} // namespace
