// quillet-cli settime with zones, --sync, --zone and --from-name, and check: every tag
// written is read back with exiftool.

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace QuilletTest;

namespace {

class CliCaptureTimes : public testing::Test {
protected:
    void SetUp() override {
        QUILLET_REQUIRE_TOOL("exiftool");
        QUILLET_REQUIRE_TOOL("convert");
    }
    // A small photo with the tags exiftool is given ("-Make=Canon ...").
    std::string Photo(const std::string& name, const std::string& tags) {
        const std::string path = Dir / name;
        EXPECT_EQ(RunCommand("convert -size 32x24 gradient:red-blue " + ShellQuote(path)), 0);
        if (!tags.empty()) {
            EXPECT_EQ(
                RunCommand("exiftool -q -overwrite_original " + tags + " " + ShellQuote(path)), 0);
        }
        return path;
    }
    // Runs the command; returns its exit status, fills out and err.
    int Run(const std::string& args, std::string& out, std::string& err) {
        return RunCli(args, &out, &err);
    }
    // exiftool's values of the tags, one "Tag: value" line each.
    std::string Tags(const std::string& path, const std::string& tags) {
        std::string out;
        RunCommand("TZ=UTC exiftool -s -s " + tags + " " + ShellQuote(path) + " 2>&1", &out);
        return out;
    }
    TTempDir Dir;
};

TEST_F(CliCaptureTimes, TimeWithZoneWritesTheZoneTagsAndTheXMPDates) {
    const std::string photo = Photo("a.jpg", "'-XMP-exif:DateTimeOriginal=2000:01:01 00:00:00' "
                                             "'-XMP-tiff:DateTime=2000:01:01 00:00:00'");
    std::string out, err;
    ASSERT_EQ(Run("settime " + ShellQuote(photo) + " '2024-07-14 10:21:37+02:00'", out, err), 0)
        << err;
    EXPECT_EQ(Tags(photo, "-EXIF:DateTimeOriginal -EXIF:ModifyDate -EXIF:OffsetTime "
                          "-EXIF:OffsetTimeOriginal -EXIF:OffsetTimeDigitized "
                          "-XMP-exif:DateTimeOriginal -XMP-tiff:DateTime"),
              "DateTimeOriginal: 2024:07:14 10:21:37\n"
              "ModifyDate: 2024:07:14 10:21:37\n"
              "OffsetTime: +02:00\n"
              "OffsetTimeOriginal: +02:00\n"
              "DateTimeOriginal: 2024:07:14 10:21:37.000+02:00\n"
              "DateTime: 2024:07:14 10:21:37.000+02:00\n");

    // A time without a zone and a shift leave the zone tags as they are.
    ASSERT_EQ(Run("settime " + ShellQuote(photo) + " '15.07.2024 08:00:00'", out, err), 0) << err;
    ASSERT_EQ(Run("settime --shift +1:00:00 " + ShellQuote(photo), out, err), 0) << err;
    EXPECT_EQ(Tags(photo, "-EXIF:DateTimeOriginal -EXIF:OffsetTimeOriginal"),
              "DateTimeOriginal: 2024:07:15 09:00:00\nOffsetTimeOriginal: +02:00\n");

    ASSERT_EQ(Run("get --json " + ShellQuote(photo), out, err), 0);
    EXPECT_NE(out.find("\"OffsetTimeOriginal\": \"+02:00\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"OffsetTimeDigitized\": null"), std::string::npos) << out;
    ASSERT_EQ(Run("report " + ShellQuote(photo), out, err), 0);
    EXPECT_NE(out.find("Aufnahmedatum: 15.07.2024 09:00:00 (UTC+02:00)\n"), std::string::npos)
        << out;
}

TEST_F(CliCaptureTimes, ZoneSetsTheZoneOfEachTimeAndMovesNone) {
    const std::string both =
        Photo("both.jpg", "'-DateTimeOriginal=2024:07:14 10:21:37' "
                          "'-CreateDate=2024:07:14 10:21:37' '-OffsetTimeOriginal=+01:00'");
    const std::string none = Photo("none.jpg", "");
    const auto bothBefore = ReadFileBytes(both), noneBefore = ReadFileBytes(none);
    std::string out, err;
    EXPECT_EQ(Run("settime --dry-run --zone +09:00 " + ShellQuote(both), out, err), 0) << err;
    EXPECT_EQ(out, both + ": +09:00\n");
    EXPECT_EQ(ReadFileBytes(both), bothBefore);

    EXPECT_EQ(Run("settime --zone +09:00 " + ShellQuote(both) + " " + ShellQuote(none), out, err),
              1);
    EXPECT_EQ(err, none + ": keine EXIF-Aufnahmezeit; keine Zone gesetzt\n");
    EXPECT_EQ(ReadFileBytes(none), noneBefore);
    EXPECT_EQ(Tags(both, "-EXIF:DateTimeOriginal -EXIF:CreateDate -EXIF:OffsetTime "
                         "-EXIF:OffsetTimeOriginal -EXIF:OffsetTimeDigitized"),
              "DateTimeOriginal: 2024:07:14 10:21:37\n"
              "CreateDate: 2024:07:14 10:21:37\n"
              "OffsetTimeOriginal: +09:00\n"
              "OffsetTimeDigitized: +09:00\n");
    for (const char* bad : {"+9:00", "+15:00", "09:00"})
        EXPECT_EQ(Run(std::string("settime --zone ") + bad + " " + ShellQuote(both), out, err), 2)
            << bad;
}

// A trip with a phone that was right and a camera an hour and a half behind; a second body
// of the same model with its own serial number keeps its times.
TEST_F(CliCaptureTimes, SyncMovesTheSameMomentsCameraOntoTheReferenceClock) {
    const auto shot = [&](const char* name, const char* make, const char* model, const char* serial,
                          const char* time) {
        return Photo(name, std::string("-Make='") + make + "' -Model='" + model + "' " +
                               (*serial ? std::string("-EXIF:SerialNumber=") + serial + " " : "") +
                               "'-DateTimeOriginal=" + time + "' '-ModifyDate=" + time + "'");
    };
    const std::string phone1 = shot("p1.jpg", "Google", "Pixel 8", "", "2024:07:14 12:00:00");
    const std::string phone2 = shot("p2.jpg", "Google", "Pixel 8", "", "2024:07:14 13:00:00");
    const std::string camera1 = shot("c1.jpg", "Canon", "EOS R6", "111", "2024:07:14 10:30:00");
    const std::string camera2 = shot("c2.jpg", "Canon", "EOS R6", "111", "2024:07:14 23:00:00");
    const std::string other = shot("d1.jpg", "Canon", "EOS R6", "222", "2024:07:14 10:30:00");
    const std::string files = ShellQuote(phone1) + " " + ShellQuote(phone2) + " " +
                              ShellQuote(camera1) + " " + ShellQuote(camera2) + " " +
                              ShellQuote(other);
    const auto before = [&] {
        std::vector<std::vector<uint8_t>> bytes;
        for (const auto& file : {phone1, phone2, camera1, camera2, other})
            bytes.push_back(ReadFileBytes(file));
        return bytes;
    }();
    std::string out, err;
    ASSERT_EQ(Run("settime --dry-run --sync " + ShellQuote(phone1) + " " + ShellQuote(camera1) +
                      " " + files,
                  out, err),
              0)
        << err;
    EXPECT_EQ(out, "Canon EOS R6: +1:30:00\n" + phone1 + ": andere Kamera; übersprungen\n" +
                       phone2 + ": andere Kamera; übersprungen\n" + camera1 +
                       ": 2024-07-14 10:30:00 -> 2024-07-14 12:00:00\n" + camera2 +
                       ": 2024-07-14 23:00:00 -> 2024-07-15 00:30:00\n" + other +
                       ": andere Kamera; übersprungen\n");
    EXPECT_EQ(ReadFileBytes(camera1), before[2]);

    ASSERT_EQ(Run("settime --sync " + ShellQuote(phone1) + " " + ShellQuote(camera1) + " " + files,
                  out, err),
              0)
        << err;
    EXPECT_EQ(Tags(camera1, "-DateTimeOriginal -ModifyDate"),
              "DateTimeOriginal: 2024:07:14 12:00:00\nModifyDate: 2024:07:14 12:00:00\n");
    EXPECT_EQ(Tags(camera2, "-DateTimeOriginal -ModifyDate"),
              "DateTimeOriginal: 2024:07:15 00:30:00\nModifyDate: 2024:07:15 00:30:00\n");
    EXPECT_EQ(ReadFileBytes(phone1), before[0]);
    EXPECT_EQ(ReadFileBytes(phone2), before[1]);
    EXPECT_EQ(ReadFileBytes(other), before[4]);

    const std::string unknown = Photo("x.jpg", "'-DateTimeOriginal=2024:07:14 10:00:00'");
    EXPECT_EQ(Run("settime --sync " + ShellQuote(phone1) + " " + ShellQuote(unknown) + " " + files,
                  out, err),
              1);
    EXPECT_EQ(err, unknown +
                       ": nennt keine Kamera (EXIF Make und Model fehlen); keine Verschiebung "
                       "bestimmbar\n");
}

TEST_F(CliCaptureTimes, FromNameDatesPicturesWithoutExifTime) {
    const std::string named = Photo("IMG_20240714_102137.jpg", "");
    const std::string whatsapp = Photo("IMG-20240716-WA0003.jpg", "");
    const std::string dated = Photo("IMG_20240801_090000.jpg", "'-DateTimeOriginal=2024:08:02 "
                                                               "09:00:00'");
    const std::string plain = Photo("Strand.jpg", "");
    const auto datedBefore = ReadFileBytes(dated), plainBefore = ReadFileBytes(plain);
    const std::string files = ShellQuote(named) + " " + ShellQuote(whatsapp) + " " +
                              ShellQuote(dated) + " " + ShellQuote(plain);
    std::string out, err;
    EXPECT_EQ(Run("settime --dry-run --from-name " + files, out, err), 1);
    EXPECT_EQ(out, named + ": 2024-07-14 10:21:37\n" + whatsapp + ": 2024-07-16 00:00:00\n");
    EXPECT_EQ(Tags(named, "-DateTimeOriginal"), "");

    EXPECT_EQ(Run("settime --from-name " + files, out, err), 1);
    EXPECT_EQ(err, dated + ": hat eine EXIF-Aufnahmezeit; nicht geändert\n" + plain +
                       ": kein Datum im Namen; nicht geändert\n");
    EXPECT_EQ(Tags(named, "-DateTimeOriginal -ModifyDate"),
              "DateTimeOriginal: 2024:07:14 10:21:37\nModifyDate: 2024:07:14 10:21:37\n");
    EXPECT_EQ(Tags(whatsapp, "-DateTimeOriginal"), "DateTimeOriginal: 2024:07:16 00:00:00\n");
    EXPECT_EQ(Tags(named, "-FileModifyDate"), "FileModifyDate: 2024:07:14 10:21:36+00:00\n");
    EXPECT_EQ(ReadFileBytes(dated), datedBefore);
    EXPECT_EQ(ReadFileBytes(plain), plainBefore);
}

// A family's shared folder: the user may write the file but does not own it, so the system
// refuses the file time. The message names that cause; the EXIF time is still written.
TEST_F(CliCaptureTimes, SettimeOnAnotherUsersFileNamesTheOwnerAsTheCause) {
    if (geteuid() != 0 || !HaveTool("setpriv"))
        GTEST_SKIP() << "another user is needed (root and setpriv): skipped";
    ASSERT_EQ(chmod(Dir.Path().c_str(), 0755), 0);
    fs::create_directory(Dir / "Familie");
    ASSERT_EQ(chmod((Dir / "Familie").c_str(), 0777), 0);
    const std::string photo = Photo("Familie/a.jpg", "'-DateTimeOriginal=2020:01:01 12:00:00'");
    const std::string png = Dir / "Familie/b.png";
    ASSERT_EQ(RunCommand("convert -size 8x8 xc:red " + ShellQuote(png)), 0);
    for (const std::string& file : {photo, png}) {
        ASSERT_EQ(chmod(file.c_str(), 0666), 0);
        ASSERT_EQ(RunCommand("TZ=UTC touch -d '2020-01-01 12:00:00' " + ShellQuote(file)), 0);
        std::string out;
        EXPECT_EQ(
            RunCommand("setpriv --reuid=nobody --regid=nogroup --clear-groups env "
                       "ASAN_OPTIONS=detect_leaks=0 " +
                           CliCommand("settime " + ShellQuote(file) + " '2024-07-14 10:21:37'") +
                           " 2>&1",
                       &out),
            1);
        EXPECT_EQ(out, file + ":  Leider konnte das neue Datum nicht als Dateizeit übernommen "
                              "werden,\n da die Datei einem anderen Benutzer gehört: nur ihr "
                              "Besitzer darf die Dateizeit ändern.\n");
    }
    EXPECT_EQ(Tags(photo, "-DateTimeOriginal"), "DateTimeOriginal: 2024:07:14 10:21:37\n");
    EXPECT_EQ(Tags(png, "-FileModifyDate"), "FileModifyDate: 2020:01:01 12:00:00+00:00\n");
}

// One planted fault of each kind; none of the clean pictures may be listed.
TEST_F(CliCaptureTimes, CheckListsEachDoubtfulPictureWithItsReason) {
    fs::create_directory(Dir / "Reise");
    const auto in = [&](const char* name) { return std::string("Reise/") + name; };
    const std::string canon = "-Make=Canon -Model='EOS R6' -EXIF:SerialNumber=111 ";
    // A clean series, with one picture out of its place in the middle.
    Photo(in("IMG_0001.jpg"), canon + "'-DateTimeOriginal=2024:07:14 10:00:00'");
    Photo(in("IMG_0002.jpg"), canon + "'-DateTimeOriginal=2024:07:14 10:05:00'");
    Photo(in("IMG_0003.jpg"), canon + "'-DateTimeOriginal=2024:07:13 09:00:00'");
    Photo(in("IMG_0004.jpg"), canon + "'-DateTimeOriginal=2024:07:14 10:15:00'");
    Photo(in("IMG_0005.jpg"), canon + "'-DateTimeOriginal=2024:07:14 10:20:00'");
    // Clean: a phone picture whose name agrees; an XMP time in another zone, same moment; a
    // messenger copy dated by its name.
    Photo(in("PXL_20240714_120000123.jpg"),
          "-Make=Google -Model='Pixel 8' '-DateTimeOriginal=2024:07:14 12:00:00'");
    Photo(in("zone.jpg"), "'-DateTimeOriginal=2024:07:14 12:00:00' -OffsetTimeOriginal=+02:00 "
                          "'-XMP-exif:DateTimeOriginal=2024:07:14 11:00:00+01:00'");
    Photo(in("IMG-20240716-WA0003.jpg"), "");
    // One fault each.
    Photo(in("ohne.jpg"), "");
    Photo(in("IMG_20240720_101010.jpg"), "'-DateTimeOriginal=2024:07:14 10:10:10'");
    Photo(in("xmp.jpg"), "'-DateTimeOriginal=2024:07:14 12:00:00' "
                         "'-XMP-exif:DateTimeOriginal=2024:07:14 12:05:00'");
    Photo(in("zukunft.jpg"), "'-DateTimeOriginal=2099:01:01 00:00:00'");
    Photo(in("alt.jpg"), "'-DateTimeOriginal=1985:06:01 12:00:00'");
    std::string out, err;
    EXPECT_EQ(Run("check --json " + ShellQuote(Dir / "Reise"), out, err), 1) << err;
    // The reasons in the list's order; the texts are checked on the text form below.
    std::string reasons;
    for (size_t at = out.find("\"name\": "); at != std::string::npos;
         at = out.find("\"name\": ", at + 1)) {
        const size_t nameEnd = out.find('"', at + 9);
        const size_t reason = out.find("\"reason\": \"", at) + 11;
        reasons += out.substr(at + 9, nameEnd - at - 9) + " " +
                   out.substr(reason, out.find('"', reason) - reason) + "\n";
    }
    EXPECT_EQ(reasons, "alt.jpg implausibleTime\n"
                       "IMG_0003.jpg outOfSeries\n"
                       "IMG_20240720_101010.jpg nameOtherDay\n"
                       "ohne.jpg noCaptureTime\n"
                       "xmp.jpg xmpDisagrees\n"
                       "zukunft.jpg implausibleTime\n");
    EXPECT_EQ(Run("check " + ShellQuote(Dir / "Reise"), out, err), 1);
    EXPECT_NE(out.find("IMG_20240720_101010.jpg\tnameOtherDay\tdas Datum im Namen (20.07.2024) ist "
                       "ein anderer "
                       "Tag als die EXIF-Aufnahmezeit (14.07.2024 10:10:10)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(
        out.find(
            "xmp.jpg\txmpDisagrees\tdie XMP-Aufnahmezeit (14.07.2024 12:05:00) weicht um mehr als "
            "eine Minute von der EXIF-Aufnahmezeit (14.07.2024 12:00:00) ab\n"),
        std::string::npos)
        << out;
    EXPECT_NE(
        out.find(
            "ohne.jpg\tnoCaptureTime\tkeine Aufnahmezeit (weder in den Metadaten noch im Namen)\n"),
        std::string::npos)
        << out;

    fs::create_directory(Dir / "sauber");
    Photo("sauber/IMG_0001.jpg", canon + "'-DateTimeOriginal=2024:07:14 10:00:00'");
    EXPECT_EQ(Run("check --json " + ShellQuote(Dir / "sauber"), out, err), 0) << err;
    EXPECT_EQ(out, "[]\n");
}

// An edit that a picture's kind cannot take fails that file, naming the kind and the cause,
// in a dry run as in the real run, and leaves the file as it was.
TEST_F(CliCaptureTimes, EditsAKindCannotTakeAreRefusedWithTheKindNamed) {
    const std::string tiff = Photo("Scan.tif", "'-DateTimeOriginal=2024:07:14 10:21:37'");
    const std::string webp = Photo("IMG_20240714_102137.webp", "");
    const std::string png = Photo("Karte.png", "'-DateTimeOriginal=2024:07:14 10:21:37'");
    const std::string readOnly = "Die Aufnahmezeit lässt sich nur bei jpg-Bildern ändern. ";
    const std::string tiffRead = readOnly + "TIFF-Bilder werden nur gelesen.";
    const std::string webpRead = readOnly + "WebP-Bilder werden nur gelesen.";
    const std::string pngOwn = readOnly + "Dieses PNG-Bild trägt seine Aufnahmezeit in seinen "
                                          "Metadaten, die nur gelesen werden.";
    const struct {
        std::string Before, File, After, Message;
    } cases[] = {
        {"settime --shift +1:00:00 ", tiff, "", tiffRead},
        {"settime --zone +02:00 ", tiff, "", tiffRead},
        {"settime --dry-run --zone +02:00 ", tiff, "", tiffRead},
        {"settime ", tiff, " '2024-07-15 08:00:00'", tiffRead},
        {"settime --dry-run --from-name ", webp, "", webpRead},
        {"settime --from-name ", webp, "", webpRead},
        {"settime ", png, " '2024-07-15 08:00:00'", pngOwn},
        {"settime --shift +1:00:00 ", png, "", pngOwn},
        {"comment --set Urlaub ", tiff, "",
         "Leider ist es bei diesem Dateityp unmöglich Kommentare zu speichern. TIFF-Bilder "
         "werden nur gelesen."},
    };
    for (const auto& c : cases) {
        const auto before = ReadFileBytes(c.File);
        std::string out, err;
        EXPECT_EQ(Run(c.Before + ShellQuote(c.File) + c.After, out, err), 1) << c.Before;
        EXPECT_EQ(out, "") << c.Before;
        EXPECT_EQ(err, c.File + ": " + c.Message + "\n") << c.Before;
        EXPECT_EQ(ReadFileBytes(c.File), before) << c.Before;
    }
    // The time the edits could not move is the one every reader finds.
    EXPECT_EQ(Tags(tiff, "-DateTimeOriginal"), "DateTimeOriginal: 2024:07:14 10:21:37\n");
}

// The check reads every kind as it reads a JPEG: the same picture is doubted alike.
TEST_F(CliCaptureTimes, CheckDoubtsTheSamePictureOfEveryKindAlike) {
    fs::create_directory(Dir / "Arten");
    for (const char* name : {"Arten/IMG_20240801_090000.jpg", "Arten/IMG_20240801_090000.tif",
                             "Arten/IMG_20240801_090000.webp"})
        Photo(name, "'-DateTimeOriginal=2024:08:02 09:00:00'");
    // Dated by IFD0 DateTime alone: dated, not doubted.
    Photo("Arten/Bearbeitet.tif", "'-ModifyDate=2019:03:03 10:11:12'");
    Photo("Arten/Bearbeitet.jpg", "'-ModifyDate=2019:03:03 10:11:12'");
    std::string out, err;
    EXPECT_EQ(Run("check " + ShellQuote(Dir / "Arten"), out, err), 1) << err;
    const std::string otherDay =
        "\tnameOtherDay\tdas Datum im Namen (01.08.2024) ist ein anderer Tag als die "
        "EXIF-Aufnahmezeit (02.08.2024 09:00:00)\n";
    EXPECT_EQ(out, "IMG_20240801_090000.jpg" + otherDay + "IMG_20240801_090000.tif" + otherDay +
                       "IMG_20240801_090000.webp" + otherDay);
}

} // namespace
