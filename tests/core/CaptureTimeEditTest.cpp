#include "core/CaptureTimeEdit.h"
#include "TagFixtures.h"
#include "core/CaptureTimeText.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"

#include <QImage>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

using namespace Quillet;
using namespace QuilletTest;

namespace {

struct TTimeCase {
    const char* Text;
    int Year, Month, Day, Hour, Minute, Second;
};

TEST(CaptureTimeParse, AcceptsTheOfferedFormAndSensibleShortForms) {
    const TTimeCase cases[] = {
        {"14.07.2021 09:05:03", 2021, 7, 14, 9, 5, 3},
        {"  14.07.2021 09:05:03\t", 2021, 7, 14, 9, 5, 3},
        {"14.07.2021", 2021, 7, 14, 0, 0, 0},
        {"14.07.2021 09:05", 2021, 7, 14, 9, 5, 0},
        {"14.07.21 09:05:03", 2021, 7, 14, 9, 5, 3},
        {"14.07.75 09:05:03", 1975, 7, 14, 9, 5, 3},
        {"01.01.1975 00:00:01", 1975, 1, 1, 0, 0, 1},
        {"31.12.2107 23:59:59", 2107, 12, 31, 23, 59, 59},
        {"2021-07-14 09:05:03", 2021, 7, 14, 9, 5, 3},
        {"29.02.2024 12:00:00", 2024, 2, 29, 12, 0, 0},
        {"21.9.2014", 2014, 9, 21, 0, 0, 0},
        {"1.2.2014 7:05", 2014, 2, 1, 7, 5, 0},
        {"2021-07-14T09:05:03", 2021, 7, 14, 9, 5, 3},
        {"2021-07-14", 2021, 7, 14, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TDateTime value = -1;
        ASSERT_TRUE(TryParseCaptureTime(c.Text, value)) << c.Text;
        TDateParts d;
        TTimeParts t;
        DecodeDateTime(value, d, t);
        EXPECT_EQ((std::vector<int>{d.Year, d.Month, d.Day, t.Hour, t.Minute, t.Second}),
                  (std::vector<int>{c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second}))
            << c.Text;
    }
}

TEST(CaptureTimeParse, RefusesNonsense) {
    for (const char* text : {"", "   ", "gestern", "31.02.2021 10:00:00", "14.07.2021 25:00:00",
                             "14.07.2021 09:05:03 Uhr", "12:00:00"}) {
        TDateTime value;
        EXPECT_FALSE(TryParseCaptureTime(text, value)) << text;
    }
}

// The German window reads German dates whatever the system's locale: what it shows under
// any locale, German-speaking ones included, is read back.
TEST(CaptureTimeParse, GermanFormsUnderEveryLocale) {
    TDateTime value = 0;
    ASSERT_TRUE(TryParseCaptureTime("22.10.2008 17:30:00", value));
    EXPECT_EQ(value, EncodeDateTime(2008, 10, 22, 17, 30, 0, 0));
    std::vector<QLocale> systems = {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                    QLocale(QLocale::French, QLocale::France)};
    for (const QLocale& german :
         QLocale::matchingLocales(QLocale::German, QLocale::AnyScript, QLocale::AnyTerritory))
        systems.push_back(german);
    for (const QLocale& system : systems) {
        const QLocale locale = CaptureTimeLocale(system);
        for (const TDateTime shown :
             {EncodeDateTime(2024, 7, 14, 10, 21, 37, 0), EncodeDateTime(1999, 1, 2, 3, 4, 5, 0),
              EncodeDateTime(2026, 12, 15, 0, 0, 0, 0)}) {
            const QString text = CaptureTimeText(shown, locale);
            TDateTime read = 0;
            EXPECT_TRUE(TryParseCaptureTime(text.toStdString(), read) && read == shown)
                << system.name().toStdString() << ": " << text.toStdString();
        }
        EXPECT_EQ(CaptureTimeText(EncodeDateTime(2026, 12, 15, 0, 0, 0, 0), locale).toStdString(),
                  "15.12.2026")
            << system.name().toStdString();
    }
    EXPECT_EQ(CaptureTimeLocale(QLocale(QLocale::German, QLocale::Switzerland)).name(), "de_CH");
    EXPECT_EQ(CaptureTimeLocale(QLocale::c()).name(), "de_DE");
}

// A zone typed after the time, glued to it or after a blank; a zone where no time is, or
// one that no place on earth has, is no time.
TEST(CaptureTimeParse, ZoneAfterTheTime) {
    const struct {
        const char* Text;
        int ZoneMinutes;
    } zoned[] = {
        {"2024-07-14 10:21:37+02:00", 120},   {"2024-07-14T10:21:37-05:30", -330},
        {"14.07.2024 10:21:37 +02:00", 120},  {"14.07.2024 10:21 +14:00", 840},
        {"14.07.2024 10:21:37 -12:00", -720}, {"2024-07-14 10:21:37 +00:00", 0},
    };
    for (const auto& c : zoned) {
        TTypedCaptureTime typed;
        ASSERT_TRUE(TryParseCaptureTime(c.Text, typed)) << c.Text;
        EXPECT_EQ(typed.ZoneMinutes, std::optional<int>(c.ZoneMinutes)) << c.Text;
        TDateParts d;
        TTimeParts t;
        DecodeDateTime(typed.Value, d, t);
        EXPECT_EQ((std::vector<int>{d.Year, d.Month, d.Day, t.Hour, t.Minute}),
                  (std::vector<int>{2024, 7, 14, 10, 21}))
            << c.Text;
        TDateTime plain;
        EXPECT_FALSE(TryParseCaptureTime(c.Text, plain)) << c.Text << " has a zone";
    }
    TTypedCaptureTime typed;
    ASSERT_TRUE(TryParseCaptureTime("14.07.2024 10:21:37", typed));
    EXPECT_FALSE(typed.ZoneMinutes);
    for (const char* text : {"2024-07-14+02:00", "14.07.2024 +02:00", "2024-07-14 10:21:37+15:00",
                             "2024-07-14 10:21:37-12:30", "2024-07-14 10:21:37+2:00",
                             "2024-07-14 10:21:37+02:60", "2024-07-14 10:21:37 UTC+02:00"})
        EXPECT_FALSE(TryParseCaptureTime(text, typed)) << text;
    EXPECT_EQ(ZoneOffsetText(120), "+02:00");
    EXPECT_EQ(ZoneOffsetText(-330), "-05:30");
    EXPECT_EQ(ZoneOffsetText(0), "+00:00");
}

// The form read without a locale takes exactly what Qt's "yyyy-MM-dd" and "HH:mm[:ss]"
// take, and it means the same as the German parse of the same text.
TEST(CaptureTimeParse, IsoFormWithoutLocale) {
    const TTimeCase accepted[] = {
        {"2021-07-14 09:05:03", 2021, 7, 14, 9, 5, 3},
        {"2021-07-14T09:05:03", 2021, 7, 14, 9, 5, 3},
        {"\t2021-07-14   09:05\r\n", 2021, 7, 14, 9, 5, 0},
        {"2021-07-14", 2021, 7, 14, 0, 0, 0},
        {"2024-02-29 23:59:59", 2024, 2, 29, 23, 59, 59},
        {"0001-01-01 00:00:00", 1, 1, 1, 0, 0, 0},
    };
    for (const auto& c : accepted) {
        TDateTime iso = -1, german = -2;
        ASSERT_TRUE(TryParseIsoCaptureTime(c.Text, iso)) << c.Text;
        ASSERT_TRUE(TryParseCaptureTime(c.Text, german)) << c.Text;
        EXPECT_EQ(iso, german) << c.Text;
        EXPECT_EQ(iso, EncodeDateTime(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second, 0))
            << c.Text;
    }
    for (const char* text :
         {"", "2021-7-14", "2021-07-4", "21-07-14", "20210-07-14", "+2021-07-14", "2021-02-29",
          "2021-07-14 9:05", "2021-07-14 09:5:03", "2021-07-14 24:00:00", "2021-07-14 23:59:60",
          "2021-07-14 09:05:03 Uhr", "2021/07/14", "14.07.2021 09:05:03", "0000-01-01",
          "2021-07-14\xC2\xA0"
          "09:05"}) {
        TDateTime value;
        EXPECT_FALSE(TryParseIsoCaptureTime(text, value)) << text;
    }
    // Where a locale is at hand, any blank parts date and time.
    TDateTime value = 0;
    ASSERT_TRUE(TryParseCaptureTime("2021-07-14\xC2\xA0"
                                    "09:05",
                                    value));
    EXPECT_EQ(value, EncodeDateTime(2021, 7, 14, 9, 5, 0, 0));
}

TEST(CaptureTimeParse, TrimsBlanksAndControlCharacters) {
    EXPECT_EQ(TrimCaptureTimeText(QStringLiteral("\t 14.07.2021 09:05 \r\n")),
              QStringLiteral("14.07.2021 09:05"));
}

// The local time of a file's modification time as text.
std::string LocalModificationTime(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    tm local{};
    localtime_r(&info.st_mtim.tv_sec, &local);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

class CaptureTimeApply : public testing::Test {
protected:
    TTempDir Dir;
};

TEST_F(CaptureTimeApply, JPEGTakesExifDatesAndFileTimeInEvenSeconds) {
    for (const char* name : {"a.jpg", "B.JPG", "c.jpeg"}) {
        const std::string path = Dir / name;
        MakePlainJPEG(path);
        const auto picture = PictureData(path);
        ASSERT_EQ(ApplyCaptureTime(path, EncodeDateTime(2021, 7, 14, 9, 5, 3, 0)),
                  TFileTimeResult::ftSet)
            << name;
        EXPECT_EQ(ExiftoolValue(path, "DateTimeOriginal", false), "2021:07:14 09:05:03") << name;
        EXPECT_EQ(ExiftoolValue(path, "ModifyDate", false), "2021:07:14 09:05:03") << name;
        EXPECT_EQ(ExiftoolValue(path, "CreateDate", false), "") << name;
        EXPECT_EQ(LocalModificationTime(path), "2021-07-14 09:05:02") << name;
        EXPECT_EQ(PictureData(path), picture) << name;
    }
}

TEST_F(CaptureTimeApply, OtherKindsTakeOnlyTheFileTime) {
    const std::string path = Dir / "bild.png";
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(path), "PNG"));
    const auto before = ReadFileBytes(path);
    ASSERT_EQ(ApplyCaptureTime(path, EncodeDateTime(2000, 1, 1, 0, 0, 0, 0)),
              TFileTimeResult::ftSet);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(LocalModificationTime(path), "2000-01-01 00:00:00");
}

// Scanned family photos are dated before 1980 all the time: the file system says which times
// it holds, not the range of a FAT card.
TEST_F(CaptureTimeApply, TimesBeyondTheRangeOfACardAreTakenWhereTheFileSystemHoldsThem) {
    const std::string path = Dir / "alt.jpg";
    MakePlainJPEG(path);
    EXPECT_EQ(ApplyCaptureTime(path, EncodeDateTime(1975, 6, 1, 12, 0, 1, 0)),
              TFileTimeResult::ftSet);
    EXPECT_EQ(ExiftoolValue(path, "DateTimeOriginal", false), "1975:06:01 12:00:01");
    EXPECT_EQ(LocalModificationTime(path), "1975-06-01 12:00:00");
    EXPECT_EQ(SetFileModificationTime(path, EncodeDateTime(2108, 1, 1, 0, 0, 0, 0)),
              TFileTimeResult::ftSet);
    EXPECT_EQ(LocalModificationTime(path), "2108-01-01 00:00:00");
}

// In Germany 02:00 to 03:00 of 28 March 2021 does not exist. The EXIF data gets the time as
// typed, the file the next instant that exists: 03:00 CEST, 01:00 UTC.
TEST_F(CaptureTimeApply, TimeThatDaylightSavingSkipsIsAccepted) {
    const char* savedZone = std::getenv("TZ");
    const std::string saved = savedZone ? savedZone : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    TDateTime value = 0;
    ASSERT_TRUE(TryParseCaptureTime("28.03.2021 02:30:00", value));
    EXPECT_EQ(value, EncodeDateTime(2021, 3, 28, 2, 30, 0, 0));
    const std::string path = Dir / "sommerzeit.jpg";
    MakePlainJPEG(path);
    EXPECT_EQ(ApplyCaptureTime(path, value), TFileTimeResult::ftSet);
    EXPECT_EQ(ExiftoolValue(path, "DateTimeOriginal", false), "2021:03:28 02:30:00");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1616893200);
    if (savedZone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(CaptureTimeApply, UnreadableJPEGChangesNothing) {
    const std::string path = Dir / "kaputt.jpg";
    WriteFileBytes(path, {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x02});
    const auto before = ReadFileBytes(path);
    const std::string oldTime = LocalModificationTime(path);
    EXPECT_THROW_MSG(ApplyCaptureTime(path, EncodeDateTime(2021, 7, 14, 9, 5, 3, 0)), EReadError,
                     "Stream-Lesefehler");
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_THROW_MSG(ApplyCaptureTime(Dir / "fehlt.png", EncodeDateTime(2021, 7, 14, 0, 0, 0, 0)),
                     EOSError, Dir / "fehlt.png" + ": No such file or directory");
}

} // namespace
