// One picture's capture time asked through every door: quillet-cli's list, report and check,
// a new time set and listed again, and the window's list before and after F5; for every
// kind the list shows. Each door must give the time the picture's own metadata gives, else
// its name's date, else its file time, and say where a time came from that is not its own.

#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/UQuillet.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <sstream>
#include <vector>

using namespace QuilletTest;

namespace {

// The CLI runs in UTC; the window reads file times in the same zone while the test runs.
class TUtcZone {
public:
    TUtcZone() {
        if (const char* zone = std::getenv("TZ")) FOld = zone;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~TUtcZone() {
        if (FOld)
            setenv("TZ", FOld->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> FOld;
};

enum class TSource { Metadata, Name, FileTime };

struct TDoorCase {
    const char* Name;   // the file, alone in a folder of its own
    const char* Build;  // ImageMagick's arguments, then exiftool's ("" for none)
    const char* Tags;   // exiftool's arguments, "" for none
    const char* Corpus; // instead of Build: a file of the corpus (its truth as Time)
    const char* Time;   // what every door must give, "YYYY-MM-DD HH:MM:SS"
    TSource Source;
    // What settime says when it must refuse the file, empty when it writes the new time.
    const char* Refusal;
};

const char* const NewTime = "2024-07-14 10:21:36";

// "2021-07-14 09:05:03" as the German window shows it: "14.07.2021 09:05:03", midnight
// as the date alone.
std::string GermanTime(const std::string& iso) {
    const std::string time = iso.substr(11);
    return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4) +
           (time == "00:00:00" ? "" : " " + time);
}

std::string Suffix(TSource source) {
    return source == TSource::Name       ? " (aus dem Namen)"
           : source == TSource::FileTime ? " (Dateizeit)"
                                         : "";
}

// The time column of the CLI's list of a folder, by name.
std::map<std::string, std::string> ListedTimes(const std::string& folder) {
    std::string out, err;
    EXPECT_EQ(RunCli("list " + ShellQuote(folder), &out, &err), 0) << err;
    std::map<std::string, std::string> times;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (const size_t tab = line.find('\t'); tab != std::string::npos)
            times[line.substr(0, tab)] = line.substr(tab + 1, 19);
    return times;
}

// The report's capture line, without the zone that may follow a metadata time.
std::string ReportedLine(const std::string& file) {
    std::string out, err;
    EXPECT_EQ(RunCli("report " + ShellQuote(file), &out, &err), 0) << err;
    const size_t start = out.find("Aufnahmedatum: ");
    if (start == std::string::npos) return "(no capture line: " + out + ")";
    std::string line = out.substr(start, out.find('\n', start) - start);
    if (const size_t zone = line.find(" (UTC"); zone != std::string::npos) line.resize(zone);
    return line;
}

// The capture time the window's status bar shows for the picture of this name.
std::string WindowStatus(Quillet::TForm1& form, const std::string& name) {
    const QStringList names = EntryTexts(form);
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].toStdString() != name) continue;
        form.PictureList->scrollTo(form.PictureList->model()->index(i, 0));
        QTest::mouseClick(form.PictureList->viewport(), Qt::LeftButton, {}, EntryPoint(form, i));
        return form.StatusPanelText(1).toStdString();
    }
    return "(not listed)";
}

TEST(CaptureTimeDoors, EveryDoorGivesOnePicturesTimeForEveryKind) {
    QUILLET_REQUIRE_TOOL("exiftool");
    QUILLET_REQUIRE_TOOL("convert");
    const TUtcZone utc;
    // Without the corpus only the built cases run.
    const fs::path corpus = CorpusDir().empty() ? fs::path() : CorpusDir() / "formats/files";
    const TDoorCase cases[] = {
        {"Kamera.jpg", "-size 16x12 xc:red", "'-DateTimeOriginal=2021:07:14 09:05:03'", nullptr,
         "2021-07-14 09:05:03", TSource::Metadata, ""},
        // A copy dated only by IFD0 DateTime, or only by its XMP packet.
        {"Bearbeitet.jpg", "-size 16x12 xc:red", "'-ModifyDate=2019:03:03 10:11:12'", nullptr,
         "2019-03-03 10:11:12", TSource::Metadata, ""},
        {"Exportiert.jpg", "-size 16x12 xc:red", "'-XMP-exif:DateTimeOriginal=2018:05:06 07:08:09'",
         nullptr, "2018-05-06 07:08:09", TSource::Metadata, ""},
        {"Lightroom.jpg", "-size 16x12 xc:red", "'-XMP-xmp:CreateDate=2017:05:06 07:08:09+02:00'",
         nullptr, "2017-05-06 07:08:09", TSource::Metadata, ""},
        // Without EXIF data: the name's date, else the file time.
        {"IMG-20170102-WA0003.jpg", "-size 16x12 xc:red", "", nullptr, "2017-01-02 00:00:00",
         TSource::Name, ""},
        {"Strand.jpg", "-size 16x12 xc:red", "", nullptr, "2016-01-02 03:04:06", TSource::FileTime,
         ""},
        {"Karte.png", "-size 16x12 xc:red", "'-DateTimeOriginal=2012:03:04 05:06:07'", nullptr,
         "2012-03-04 05:06:07", TSource::Metadata,
         "Die Aufnahmezeit lässt sich nur bei jpg-Bildern ändern. Dieses PNG-Bild trägt seine "
         "Aufnahmezeit in seinen Metadaten, die nur gelesen werden."},
        // Exported copies dated by their XMP packet alone, where each kind keeps it.
        {"Export.png", "-size 16x12 xc:red", "'-XMP-exif:DateTimeOriginal=2013:04:05 06:07:08'",
         nullptr, "2013-04-05 06:07:08", TSource::Metadata,
         "Die Aufnahmezeit lässt sich nur bei jpg-Bildern ändern. Dieses PNG-Bild trägt seine "
         "Aufnahmezeit in seinen Metadaten, die nur gelesen werden."},
        {"Export.webp", "-size 16x12 xc:red", "'-XMP-xmp:CreateDate=2013:04:05 06:07:09'", nullptr,
         "2013-04-05 06:07:09", TSource::Metadata, "WebP-Bilder werden nur gelesen."},
        {"Export.tif", "-size 16x12 xc:red", "'-XMP-exif:DateTimeOriginal=2013:04:05 06:07:10'",
         nullptr, "2013-04-05 06:07:10", TSource::Metadata, "TIFF-Bilder werden nur gelesen."},
        {"Plan.png", "-size 16x12 xc:red", "", nullptr, "2016-01-02 03:04:06", TSource::FileTime,
         ""},
        {"Screenshot 2015-08-09 at 10.11.12.gif", "-size 16x12 xc:red", "", nullptr,
         "2015-08-09 10:11:12", TSource::Name,
         "Die Aufnahmezeit lässt sich nur bei jpg-Bildern ändern. Dieses GIF-Bild hat seine "
         "Aufnahmezeit aus seinem Namen; eine neue Dateizeit änderte sie nicht."},
        {"Skizze.bmp", "-size 16x12 xc:red", "", nullptr, "2016-01-02 03:04:06", TSource::FileTime,
         ""},
        {"Alt.pcx", "-size 16x12 xc:red", "", nullptr, "2016-01-02 03:04:06", TSource::FileTime,
         ""},
        {"Scan.tif", "-size 16x12 xc:red", "'-DateTimeOriginal=2011:02:03 04:05:06'", nullptr,
         "2011-02-03 04:05:06", TSource::Metadata, "TIFF-Bilder werden nur gelesen."},
        {"Netz.webp", "-size 16x12 xc:red", "'-DateTimeOriginal=2010:01:02 03:04:05'", nullptr,
         "2010-01-02 03:04:05", TSource::Metadata, "WebP-Bilder werden nur gelesen."},
        {"Ohne.webp", "-size 16x12 xc:red", "", nullptr, "2016-01-02 03:04:06", TSource::FileTime,
         "WebP-Bilder werden nur gelesen."},
        // Real files, with the times exiftool reads in them; the AVIF has IFD0 DateTime alone.
        {"Handy.avif", nullptr, nullptr, "Exiv2-exiv2__avif_exif_xmp.avif", "2021-02-13 21:19:50",
         TSource::Metadata, "AVIF-Bilder werden nur gelesen."},
        {"Stein.heic", nullptr, nullptr, "Exiv2-exiv2__Stonehenge.heic", "2015-07-16 15:38:54",
         TSource::Metadata, "HEIF-Bilder werden nur gelesen."},
        {"EOS.cr3", nullptr, nullptr, "exiftool-exiftool__CanonRaw.cr3", "2018-02-21 12:08:56",
         TSource::Metadata, "RAW-Bilder werden nur gelesen."},
        {"Kamera.tif", nullptr, nullptr, "MikeKovarik-exifr__001.tif", "2017-11-07 18:56:07",
         TSource::Metadata, "TIFF-Bilder werden nur gelesen."},
        {"Blume.webp", nullptr, nullptr, "python-pillow-Pillow__flower.webp", "2003-12-14 12:01:44",
         TSource::Metadata, "WebP-Bilder werden nur gelesen."},
        {"Reagan.png", nullptr, nullptr, "Exiv2-exiv2__exiv2-bug922.png", "2006-02-04 16:09:30",
         TSource::Metadata,
         "Die Aufnahmezeit lässt sich nur bei jpg-Bildern ändern. Dieses PNG-Bild trägt seine "
         "Aufnahmezeit in seinen Metadaten, die nur gelesen werden."},
    };
    TTempDir dir;
    const std::string folder = dir / "Bilder";
    fs::create_directory(folder);
    std::vector<const TDoorCase*> present;
    std::string files;
    for (const TDoorCase& c : cases) {
        if (c.Corpus && !fs::exists(corpus / c.Corpus)) continue;
        const std::string file = folder + "/" + c.Name;
        if (c.Corpus) {
            fs::copy_file(corpus / c.Corpus, file);
        } else {
            MakePicture(c.Build, file);
            if (*c.Tags) {
                ASSERT_EQ(RunCommand("exiftool -q -overwrite_original " + std::string(c.Tags) +
                                     " " + ShellQuote(file)),
                          0);
            }
        }
        ASSERT_EQ(RunCommand("TZ=UTC touch -d '2016-01-02 03:04:06' " + ShellQuote(file)), 0);
        present.push_back(&c);
        files += ShellQuote(file) + " ";
    }
    const auto shownInWindow = [](const std::string& time, TSource source) {
        return "Aufnahmezeit: " + GermanTime(time) + Suffix(source);
    };

    const auto listed = ListedTimes(folder);
    std::string checked, err;
    RunCli("check --json " + ShellQuote(folder), &checked, &err);
    auto form = OpenWindow(dir, folder);
    for (const TDoorCase* c : present) {
        SCOPED_TRACE(c->Name);
        EXPECT_EQ(listed.count(c->Name) ? listed.at(c->Name) : "(not listed)", c->Time);
        EXPECT_EQ(ReportedLine(folder + "/" + c->Name),
                  "Aufnahmedatum: " + GermanTime(c->Time) + Suffix(c->Source));
        const std::string undated =
            "{\"name\": \"" + std::string(c->Name) + "\", \"reason\": \"noCaptureTime\"";
        EXPECT_EQ(checked.find(undated) != std::string::npos, c->Source == TSource::FileTime)
            << checked;
        EXPECT_EQ(WindowStatus(*form, c->Name), shownInWindow(c->Time, c->Source));
        // The window refuses what the CLI refuses, before it asks for a time.
        if (*c->Refusal && c->Source != TSource::Name) {
            auto box = AnswerNextDialog("OK");
            form->Aufnahmezeit1->trigger();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !box->Text.isEmpty(); }, 20000));
            EXPECT_NE(box->Text.toStdString().find(c->Refusal), std::string::npos)
                << box->Text.toStdString();
        }
    }

    // A new time for them all: written where the kind takes it, else refused by name.
    std::map<std::string, std::vector<uint8_t>> before;
    for (const TDoorCase* c : present)
        before[c->Name] = ReadFileBytes(folder + "/" + c->Name);
    std::string out;
    EXPECT_EQ(RunCli("settime " + files + "'" + NewTime + "'", &out, &err), 1);
    const auto relisted = ListedTimes(folder);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->PictureList, Qt::Key_F5);
    WaitForScan(*form);
    for (const TDoorCase* c : present) {
        SCOPED_TRACE(c->Name);
        const bool refused = *c->Refusal != '\0';
        const std::string file = folder + "/" + c->Name;
        const size_t said = err.find(file + ": ");
        EXPECT_EQ(said != std::string::npos, refused) << err;
        if (refused) {
            const std::string line = err.substr(said, err.find('\n', said) - said);
            EXPECT_NE(line.find(c->Refusal), std::string::npos) << line;
            EXPECT_EQ(ReadFileBytes(file), before[c->Name]);
        }
        const std::string now = refused ? c->Time : NewTime;
        EXPECT_EQ(relisted.count(c->Name) ? relisted.at(c->Name) : "(not listed)", now);
        // A JPEG takes the new time into its metadata; the kinds without metadata as their
        // file time, which stays what it is.
        const bool fileTimeOnly =
            c->Source == TSource::FileTime && !std::string_view(c->Name).ends_with(".jpg");
        EXPECT_EQ(WindowStatus(*form, c->Name),
                  shownInWindow(now, refused || fileTimeOnly ? c->Source : TSource::Metadata));
    }
}

} // namespace
