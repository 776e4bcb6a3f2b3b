// The typed properties of the EXIF data: what they read from the tags, what they write,
// and the values they refuse.

#include "TestSupport.h"
#include "exif/Exif.h"
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Vexa::Exif;
using Quillet::EncodeDateTime;
using Quillet::TDateTime;
using TD = TTiffDataType;
using SK = TExifSectionKind;

namespace {

using TBytes = std::vector<uint8_t>;

TBytes DataOf(const TExifTag* tag) {
    return tag ? TBytes(tag->Data(), tag->Data() + tag->DataSize()) : TBytes{};
}

TBytes Utf16Bytes(std::u16string_view text, bool withZero) {
    TBytes bytes;
    for (char16_t c : text) {
        bytes.push_back(uint8_t(c & 0xFF));
        bytes.push_back(uint8_t(c >> 8));
    }
    if (withZero) bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

TBytes Concat(std::string_view prefix, const TBytes& rest) {
    TBytes bytes(prefix.begin(), prefix.end());
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

void PutBytes(TExifSection& section, uint16_t id, TD type, const TBytes& bytes) {
    section.AddOrUpdate(id, type, int32_t(bytes.size()), bytes.data());
}

void PutShort(TExifSection& section, uint16_t id, uint16_t value, TD type = TD::tdShort) {
    section.AddOrUpdate(id, type, 1, &value);
}

void PutRationals(TExifSection& section, uint16_t id, std::vector<TFractionValue> values) {
    section.AddOrUpdate(id, TD::tdRational, int32_t(values.size()), values.data());
}

// The same instant to within half a millisecond.
constexpr double HalfMilliSecond = 0.5 / Quillet::MSecsPerDay;

class ExifProperties : public ::testing::Test {
protected:
    TExifData Data;
    TExifSection& Main = Data.Sections(SK::skMain);
    TExifSection& Exif = Data.Sections(SK::skExif);
    TExifSection& GPS = Data.Sections(SK::skGPS);
    TExifSection& Thumbnail = Data.Sections(SK::skThumbnail);
};

// -------------------------------------------------------------------------------------
// Date-times

TEST_F(ExifProperties, DateTimeTextsAcceptedAndRefused) {
    struct {
        const char* Text;
        TDateTime Expected;
    } cases[] = {
        {"2016:01:01 10:00:00", EncodeDateTime(2016, 1, 1, 10, 0, 0, 0)},
        // Only the separators of the date are checked.
        {"2016:01:01-10.00.00", EncodeDateTime(2016, 1, 1, 10, 0, 0, 0)},
        {"2016:02:29 23:59:59", EncodeDateTime(2016, 2, 29, 23, 59, 59, 0)},
        {"1850:03:03 00:00:00", EncodeDateTime(1850, 3, 3, 0, 0, 0, 0)},
        {"2016:13:01 10:00:00", 0},
        {"2016-01-01 10:00:00", 0},
        {"2015:02:29 10:00:00", 0},
        {"2016:01:01 24:00:00", 0},
        {"2016:01:01 10:60:00", 0},
        {"2016:01:01 10:00:0", 0},
        {"2016:01:01 10:00:000", 0},
        {"    :  :     :  :  ", 0},
        {"0000:00:00 00:00:00", 0},
    };
    for (const auto& c : cases) {
        Exif.SetStringValue(TagIDs::DateTimeOriginal, c.Text);
        EXPECT_EQ(Data.DateTimeOriginal(), c.Expected) << c.Text;
    }
    // The text ends at the first zero, wherever the count ends.
    PutBytes(Exif, TagIDs::DateTimeOriginal, TD::tdAscii, Concat("2016:01:01 10:00:00", {}));
    EXPECT_EQ(Data.DateTimeOriginal(), EncodeDateTime(2016, 1, 1, 10, 0, 0, 0));
    PutBytes(Exif, TagIDs::DateTimeOriginal, TD::tdAscii, Concat("2016:01:01 10:00:00", {0, 0}));
    EXPECT_EQ(Data.DateTimeOriginal(), EncodeDateTime(2016, 1, 1, 10, 0, 0, 0));
    // A date-time of another type, or none, reads as 0.
    PutBytes(Exif, TagIDs::DateTimeOriginal, TD::tdUndefined, Concat("2016:01:01 10:00:00", {0}));
    EXPECT_EQ(Data.DateTimeOriginal(), 0);
    Exif.Remove(TagIDs::DateTimeOriginal);
    EXPECT_EQ(Data.DateTimeOriginal(), 0);
}

TEST_F(ExifProperties, SubSecondsArePaddedToMilliseconds) {
    struct {
        const char* SubSeconds;
        int Milliseconds;
    } cases[] = {{"5", 500},      {"37", 370}, {"045", 45}, {"1234", 123},
                 {"123456", 123}, {"", 0},     {"ab", 0}};
    Exif.SetStringValue(TagIDs::DateTimeDigitized, "2016:03:05 14:07:09");
    for (const auto& c : cases) {
        PutBytes(Exif, TagIDs::SubsecTimeDigitized, TD::tdAscii, Concat(c.SubSeconds, {0}));
        EXPECT_NEAR(Data.DateTimeDigitized(), EncodeDateTime(2016, 3, 5, 14, 7, 9, c.Milliseconds),
                    HalfMilliSecond)
            << c.SubSeconds;
    }
    // The sub-seconds of DateTime live in the Exif directory too.
    Main.SetStringValue(TagIDs::DateTime, "2016:03:05 14:07:09");
    Exif.SetStringValue(TagIDs::SubsecTime, "25");
    EXPECT_NEAR(Data.DateTime(), EncodeDateTime(2016, 3, 5, 14, 7, 9, 250), HalfMilliSecond);
    // Without a valid date-time the sub-seconds count for nothing.
    Main.SetStringValue(TagIDs::DateTime, "2016:03:05");
    EXPECT_EQ(Data.DateTime(), 0);
}

TEST_F(ExifProperties, WritingDateTimes) {
    const TDateTime value = EncodeDateTime(2016, 3, 5, 14, 7, 9, 50);
    Data.SetDateTime(value);
    EXPECT_EQ(Main.GetStringValue(TagIDs::DateTime), "2016:03:05 14:07:09");
    EXPECT_EQ(Exif.Find(TagIDs::SubsecTime), nullptr);

    Exif.SetStringValue(TagIDs::SubsecTimeOriginal, "9");
    Data.SetDateTimeOriginal(value);
    EXPECT_EQ(Exif.GetStringValue(TagIDs::DateTimeOriginal), "2016:03:05 14:07:09");
    EXPECT_EQ(Exif.GetStringValue(TagIDs::SubsecTimeOriginal), "050");
    EXPECT_NEAR(Data.DateTimeOriginal(), value, HalfMilliSecond);
    // A tag that already gives the milliseconds keeps its finer digits.
    Exif.SetStringValue(TagIDs::SubsecTimeOriginal, "050321");
    Data.SetDateTimeOriginal(EncodeDateTime(2016, 3, 6, 14, 7, 9, 50));
    EXPECT_EQ(Exif.GetStringValue(TagIDs::DateTimeOriginal), "2016:03:06 14:07:09");
    EXPECT_EQ(Exif.GetStringValue(TagIDs::SubsecTimeOriginal), "050321");

    Data.SetAlwaysWritePreciseTimes(true);
    Data.SetDateTimeDigitized(EncodeDateTime(2016, 3, 5, 14, 7, 9, 7));
    const TExifTag* subSeconds = Exif.Find(TagIDs::SubsecTimeDigitized);
    ASSERT_NE(subSeconds, nullptr);
    EXPECT_EQ(subSeconds->DataType(), TD::tdAscii);
    EXPECT_EQ(DataOf(subSeconds), (TBytes{'0', '0', '7', 0}));

    // No date is refused, also none before 1899.
    Data.SetDateTime(EncodeDateTime(1975, 1, 1, 0, 0, 0, 0));
    EXPECT_EQ(Main.GetStringValue(TagIDs::DateTime), "1975:01:01 00:00:00");
    Data.SetDateTime(EncodeDateTime(1850, 3, 3, 0, 0, 0, 0));
    EXPECT_EQ(Main.GetStringValue(TagIDs::DateTime), "1850:03:03 00:00:00");
    EXPECT_EQ(Data.DateTime(), EncodeDateTime(1850, 3, 3, 0, 0, 0, 0));

    Data.SetDateTimeOriginal(0);
    EXPECT_EQ(Exif.Find(TagIDs::DateTimeOriginal), nullptr);
    EXPECT_EQ(Exif.Find(TagIDs::SubsecTimeOriginal), nullptr);
}

TEST(ExifDateTimeTexts, OneValueFormattedForSeveralTags) {
    const TDateTime first = EncodeDateTime(2016, 3, 5, 14, 7, 9, 50);
    const TExifDateTimeTexts& texts = ExifDateTimeTexts(first);
    EXPECT_EQ(texts.DateTime, "2016:03:05 14:07:09");
    EXPECT_EQ(texts.MilliSeconds, "050");
    EXPECT_EQ(ExifDateTimeTexts(EncodeDateTime(2001, 12, 31, 23, 59, 58, 999)).DateTime,
              "2001:12:31 23:59:58");
    EXPECT_EQ(ExifDateTimeTexts(first).MilliSeconds, "050");
}

TEST_F(ExifProperties, GPSDateTimeUTC) {
    GPS.SetStringValue(TagIDs::GPS::DateStamp, "2015:07:01");
    PutRationals(GPS, TagIDs::GPS::TimeStamp, {{13, 1}, {5, 1}, {59, 2}});
    EXPECT_EQ(Data.GPSDateTimeUTC(), EncodeDateTime(2015, 7, 1, 13, 5, 29, 0));

    // Without a date stamp the date comes from DateTime, then from DateTimeOriginal.
    GPS.Remove(TagIDs::GPS::DateStamp);
    Exif.SetStringValue(TagIDs::DateTimeOriginal, "2014:02:03 08:00:00");
    EXPECT_EQ(Data.GPSDateTimeUTC(), EncodeDateTime(2014, 2, 3, 13, 5, 29, 0));
    Main.SetStringValue(TagIDs::DateTime, "2013:04:05 23:00:00");
    EXPECT_EQ(Data.GPSDateTimeUTC(), EncodeDateTime(2013, 4, 5, 13, 5, 29, 0));

    // A time that is missing or out of range leaves the date alone.
    GPS.SetStringValue(TagIDs::GPS::DateStamp, "2015:07:01");
    PutRationals(GPS, TagIDs::GPS::TimeStamp, {{24, 1}, {0, 1}, {0, 1}});
    EXPECT_EQ(Data.GPSDateTimeUTC(), EncodeDateTime(2015, 7, 1, 0, 0, 0, 0));
    PutRationals(GPS, TagIDs::GPS::TimeStamp, {{13, 1}, {5, 1}});
    EXPECT_EQ(Data.GPSDateTimeUTC(), EncodeDateTime(2015, 7, 1, 0, 0, 0, 0));
    GPS.SetStringValue(TagIDs::GPS::DateStamp, "2015:7:1");
    Main.Remove(TagIDs::DateTime);
    Exif.Remove(TagIDs::DateTimeOriginal);
    EXPECT_EQ(Data.GPSDateTimeUTC(), 0);

    Data.SetGPSDateTimeUTC(EncodeDateTime(2016, 3, 5, 14, 7, 9, 50));
    EXPECT_EQ(GPS.GetStringValue(TagIDs::GPS::DateStamp), "2016:03:05");
    const TExifTag* time = GPS.Find(TagIDs::GPS::TimeStamp);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->DataType(), TD::tdRational);
    EXPECT_EQ(time->ElementCount(), 3);
    EXPECT_EQ(GPS.GetFractionValue(TagIDs::GPS::TimeStamp, 2), (TFractionValue{9, 1}));
    EXPECT_EQ(Data.GPSDateTimeUTC(), EncodeDateTime(2016, 3, 5, 14, 7, 9, 0));

    int changes = 0;
    Data.OnChange = [&](TCustomExifData&) { ++changes; };
    Data.SetGPSDateTimeUTC(0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(GPS.Count(), 0);
}

// -------------------------------------------------------------------------------------
// Texts

TEST_F(ExifProperties, AsciiTextPropertiesAndEnforceASCII) {
    struct {
        const char* Name;
        std::function<std::string()> Get;
        std::function<void(const std::string&)> Set;
        SK Kind;
        uint16_t ID;
    } cases[] = {
        {"CameraMake", [&] { return Data.CameraMake(); }, [&](auto& v) { Data.SetCameraMake(v); },
         SK::skMain, 0x010F},
        {"CameraModel", [&] { return Data.CameraModel(); },
         [&](auto& v) { Data.SetCameraModel(v); }, SK::skMain, 0x0110},
        {"Copyright", [&] { return Data.Copyright(); }, [&](auto& v) { Data.SetCopyright(v); },
         SK::skMain, 0x8298},
        {"ImageDescription", [&] { return Data.ImageDescription(); },
         [&](auto& v) { Data.SetImageDescription(v); }, SK::skMain, 0x010E},
        {"Software", [&] { return Data.Software(); }, [&](auto& v) { Data.SetSoftware(v); },
         SK::skMain, 0x0131},
        {"ImageUniqueID", [&] { return Data.ImageUniqueID(); },
         [&](auto& v) { Data.SetImageUniqueID(v); }, SK::skExif, 0xA420},
        {"RelatedSoundFile", [&] { return Data.RelatedSoundFile(); },
         [&](auto& v) { Data.SetRelatedSoundFile(v); }, SK::skExif, 0xA004},
        {"SpectralSensitivity", [&] { return Data.SpectralSensitivity(); },
         [&](auto& v) { Data.SetSpectralSensitivity(v); }, SK::skExif, 0x8824},
        {"SubsecTime", [&] { return Data.SubsecTime(); }, [&](auto& v) { Data.SetSubsecTime(v); },
         SK::skExif, 0x9290},
        {"SubsecTimeOriginal", [&] { return Data.SubsecTimeOriginal(); },
         [&](auto& v) { Data.SetSubsecTimeOriginal(v); }, SK::skExif, 0x9291},
        {"SubsecTimeDigitized", [&] { return Data.SubsecTimeDigitized(); },
         [&](auto& v) { Data.SetSubsecTimeDigitized(v); }, SK::skExif, 0x9292},
        {"InteropTypeName", [&] { return Data.InteropTypeName(); },
         [&](auto& v) { Data.SetInteropTypeName(v); }, SK::skInterop, 0x0001},
        {"GPSSatellites", [&] { return Data.GPSSatellites(); },
         [&](auto& v) { Data.SetGPSSatellites(v); }, SK::skGPS, 0x0008},
        {"GPSMapDatum", [&] { return Data.GPSMapDatum(); },
         [&](auto& v) { Data.SetGPSMapDatum(v); }, SK::skGPS, 0x0012},
        {"GPSDateStamp", [&] { return Data.GPSDateStamp(); },
         [&](auto& v) { Data.SetGPSDateStamp(v); }, SK::skGPS, 0x001D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TExifSection& section = Data.Sections(c.Kind);
        EXPECT_EQ(c.Get(), "");
        c.Set("Nikon");
        const TExifTag* tag = section.Find(c.ID);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->DataType(), TD::tdAscii);
        EXPECT_EQ(DataOf(tag), (TBytes{'N', 'i', 'k', 'o', 'n', 0}));
        EXPECT_EQ(c.Get(), "Nikon");

        Data.SetEnforceASCII(true);
        EXPECT_THROW_MSG(c.Set("K\xC3\xBChe"), ENotOnlyASCIIError,
                         "Tag may contain only ASCII string data");
        EXPECT_EQ(c.Get(), "Nikon");
        Data.SetEnforceASCII(false);
        c.Set("K\xC3\xBChe");
        EXPECT_EQ(c.Get(), "K\xC3\xBChe");
        Data.SetEnforceASCII(true);

        // A text without its terminating zero is whole; data behind a zero is no text.
        PutBytes(section, c.ID, TD::tdAscii, {'B', 'U', 'S', 'H'});
        EXPECT_EQ(c.Get(), "BUSH");
        PutBytes(section, c.ID, TD::tdAscii, {'H', 'T', 'C', 0, 0, 'H', 1});
        EXPECT_EQ(c.Get(), "HTC");

        c.Set("");
        EXPECT_EQ(section.Find(c.ID), nullptr);
        // A tag of another type is no text.
        PutBytes(section, c.ID, TD::tdUndefined, {'a', 'b', 0});
        EXPECT_EQ(c.Get(), "");
        section.Remove(c.ID);
    }
}

TEST_F(ExifProperties, WideTextProperties) {
    struct {
        const char* Name;
        std::function<std::u16string()> Get;
        std::function<void(const std::u16string&)> Set;
        uint16_t ID;
    } cases[] = {
        {"Title", [&] { return Data.Title(); }, [&](auto& v) { Data.SetTitle(v); }, 0x9C9B},
        {"Keywords", [&] { return Data.Keywords(); }, [&](auto& v) { Data.SetKeywords(v); },
         0x9C9E},
        {"Subject", [&] { return Data.Subject(); }, [&](auto& v) { Data.SetSubject(v); }, 0x9C9F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Set(u"Küste");
        const TExifTag* tag = Main.Find(c.ID);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->DataType(), TD::tdByte);
        EXPECT_EQ(DataOf(tag), Utf16Bytes(u"Küste", true));
        EXPECT_EQ(c.Get(), u"Küste");
        // One element is too few for a text.
        PutBytes(Main, c.ID, TD::tdByte, {'x'});
        EXPECT_EQ(c.Get(), u"");
        c.Set(u"");
        EXPECT_EQ(Main.Find(c.ID), nullptr);
    }
}

TEST_F(ExifProperties, CommentsRead) {
    const TBytes unicodeWelt = Concat(std::string_view("UNICODE\0", 8), Utf16Bytes(u"Welt", false));
    struct {
        const char* Name;
        TD Type;
        TBytes UserComment;
        std::u16string Expected;
    } cases[] = {
        {"unicode", TD::tdUndefined, unicodeWelt, u"Welt"},
        {"unicode as BYTE", TD::tdByte, unicodeWelt, u"Welt"},
        {"unicode padded", TD::tdUndefined,
         Concat(std::string_view("UNICODE\0", 8), Utf16Bytes(u"Welt  ", true)), u"Welt"},
        {"ascii with blanks", TD::tdUndefined,
         Concat(std::string_view("ASCII\0\0\0Welt   ", 15), {}), u"Welt"},
        {"ascii Windows-1252", TD::tdUndefined,
         Concat(std::string_view("ASCII\0\0\0K\xFCste", 13), {}), u"Küste"},
        {"ascii with data behind a zero", TD::tdUndefined,
         Concat(std::string_view("ASCII\0\0\0\n\0\0\0JKJK", 16), {}), u""},
        {"nine bytes", TD::tdUndefined, Concat(std::string_view("ASCII\0\0\0W", 9), {}), u""},
        {"ASCII type", TD::tdAscii, Concat(std::string_view("ASCII\0\0\0Welt", 12), {0}), u""},
        {"JIS code", TD::tdUndefined, Concat(std::string_view("JIS\0\0\0\0\0Welt", 12), {}), u""},
        {"undefined code", TD::tdUndefined,
         Concat(std::string_view("\0\0\0\0\0\0\0\0Welt", 12), {}), u""},
    };
    for (const auto& c : cases) {
        PutBytes(Exif, TagIDs::Exif::UserComment, c.Type, c.UserComment);
        EXPECT_EQ(Data.Comments(), c.Expected) << c.Name;
    }
    // The Windows comment comes first.
    PutBytes(Exif, TagIDs::Exif::UserComment, TD::tdUndefined, unicodeWelt);
    PutBytes(Main, TagIDs::XPComment, TD::tdByte, Utf16Bytes(u"Hallo", true));
    EXPECT_EQ(Data.Comments(), u"Hallo");
}

TEST_F(ExifProperties, CommentsWrite) {
    Data.SetComments(u"Welt");
    EXPECT_EQ(DataOf(Main.Find(TagIDs::XPComment)), Utf16Bytes(u"Welt", true));
    EXPECT_EQ(Main.Find(TagIDs::XPComment)->ElementCount(), 10);
    EXPECT_EQ(Exif.Find(TagIDs::Exif::UserComment), nullptr);

    PutBytes(Exif, TagIDs::Exif::UserComment, TD::tdUndefined,
             Concat(std::string_view("ASCII\0\0\0old", 11), {}));
    Data.SetComments(u"Welt");
    const TExifTag* userComment = Exif.Find(TagIDs::Exif::UserComment);
    ASSERT_NE(userComment, nullptr);
    EXPECT_EQ(userComment->DataType(), TD::tdUndefined);
    EXPECT_EQ(DataOf(userComment),
              (TBytes{'U', 'N', 'I', 'C', 'O', 'D', 'E', 0, 'W', 0, 'e', 0, 'l', 0, 't', 0}));

    // A big-endian block gets its Unicode text in big-endian order.
    Data.SetByteOrder(TByteOrder::boBigEndian);
    Data.SetComments(u"Welt");
    EXPECT_EQ(DataOf(Exif.Find(TagIDs::Exif::UserComment)),
              (TBytes{'U', 'N', 'I', 'C', 'O', 'D', 'E', 0, 0, 'W', 0, 'e', 0, 'l', 0, 't'}));

    Data.SetComments(u"");
    EXPECT_EQ(Main.Find(TagIDs::XPComment), nullptr);
    EXPECT_EQ(Exif.Find(TagIDs::Exif::UserComment), nullptr);
}

TEST_F(ExifProperties, UnicodeCommentsInEitherByteOrder) {
    const std::string_view code("UNICODE\0", 8);
    struct {
        TByteOrder Block;
        TBytes Text;
        std::u16string Expected;
    } cases[] = {
        {TByteOrder::boLittleEndian, {'W', 0, 0xFC, 0}, u"Wü"},
        {TByteOrder::boBigEndian, {0, 'W', 0, 0xFC}, u"Wü"},
        // Little-endian text in a big-endian block, as some writers leave it.
        {TByteOrder::boBigEndian, {'W', 0, 0xFC, 0}, u"Wü"},
        {TByteOrder::boLittleEndian, {0, 'W', 0, 0xFC}, u"Wü"},
        // Without Latin letters the block's order counts.
        {TByteOrder::boBigEndian, {0x4E, 0x2D, 0x65, 0x87}, u"\u4E2D\u6587"},
        {TByteOrder::boLittleEndian, {0x2D, 0x4E, 0x87, 0x65}, u"\u4E2D\u6587"},
    };
    for (const auto& c : cases) {
        Data.SetByteOrder(c.Block);
        PutBytes(Exif, TagIDs::Exif::UserComment, TD::tdUndefined, Concat(code, c.Text));
        EXPECT_EQ(Data.Comments(), c.Expected);
    }
}

TEST_F(ExifProperties, AuthorKeepsNonASCIITextOutOfTheArtistTag) {
    // Reading: the wide tag first, else Artist.
    Main.SetStringValue(TagIDs::Main::Artist, "Miller");
    EXPECT_EQ(Data.Author(), u"Miller");
    PutBytes(Main, TagIDs::XPAuthor, TD::tdByte, Utf16Bytes(u"Müller", true));
    EXPECT_EQ(Data.Author(), u"Müller");
    Main.Remove(TagIDs::XPAuthor);

    Data.SetAuthor(u"Miller");
    EXPECT_EQ(DataOf(Main.Find(TagIDs::Main::Artist)), (TBytes{'M', 'i', 'l', 'l', 'e', 'r', 0}));
    EXPECT_EQ(Main.Find(TagIDs::XPAuthor), nullptr);

    Data.SetAuthor(u"Müller");
    EXPECT_EQ(Main.Find(TagIDs::Main::Artist), nullptr);
    EXPECT_EQ(DataOf(Main.Find(TagIDs::XPAuthor)), Utf16Bytes(u"Müller", true));

    // ASCII text without an Artist tag goes into the wide tag; with both, both change.
    Data.SetAuthor(u"Smith");
    EXPECT_EQ(Main.Find(TagIDs::Main::Artist), nullptr);
    EXPECT_EQ(DataOf(Main.Find(TagIDs::XPAuthor)), Utf16Bytes(u"Smith", true));
    Main.SetStringValue(TagIDs::Main::Artist, "x");
    Data.SetAuthor(u"Jones");
    EXPECT_EQ(Main.GetStringValue(TagIDs::Main::Artist), "Jones");
    EXPECT_EQ(DataOf(Main.Find(TagIDs::XPAuthor)), Utf16Bytes(u"Jones", true));

    Data.SetAuthor(u"");
    EXPECT_EQ(Main.Find(TagIDs::Main::Artist), nullptr);
    EXPECT_EQ(Main.Find(TagIDs::XPAuthor), nullptr);
}

// -------------------------------------------------------------------------------------
// Enumerations

TEST_F(ExifProperties, OrientationReadsNumbersInRange) {
    struct {
        TD Type;
        uint16_t Stored;
        bool EnsureInRange;
        TTiffOrientation Expected;
    } cases[] = {
        {TD::tdShort, 6, true, TTiffOrientation::toRightTop},
        {TD::tdShort, 8, true, TTiffOrientation::toLeftBottom},
        {TD::tdShort, 9, true, TTiffOrientation::toUndefined},
        {TD::tdShort, 9, false, static_cast<TTiffOrientation>(9)},
        {TD::tdSShort, 3, true, TTiffOrientation::toBottomRight},
        {TD::tdLong, 3, true, TTiffOrientation::toUndefined},
    };
    for (const auto& c : cases) {
        Data.SetEnsureEnumsInRange(c.EnsureInRange);
        const uint32_t wide = c.Stored;
        Main.AddOrUpdate(TagIDs::Orientation, c.Type, 1,
                         c.Type == TD::tdLong ? static_cast<const void*>(&wide) : &c.Stored);
        EXPECT_EQ(Data.Orientation(), c.Expected) << c.Stored;
        Thumbnail.AddOrUpdate(TagIDs::Orientation, c.Type, 1,
                              c.Type == TD::tdLong ? static_cast<const void*>(&wide) : &c.Stored);
        EXPECT_EQ(Data.ThumbnailOrientation(), c.Expected) << c.Stored;
    }
    PutBytes(Main, TagIDs::Orientation, TD::tdByte, {6});
    EXPECT_EQ(Data.Orientation(), TTiffOrientation::toRightTop);
    Main.Remove(TagIDs::Orientation);
    EXPECT_EQ(Data.Orientation(), TTiffOrientation::toUndefined);
}

TEST_F(ExifProperties, OrientationWrites) {
    // Another type becomes SHORT.
    PutBytes(Main, TagIDs::Orientation, TD::tdByte, {1});
    Data.SetOrientation(TTiffOrientation::toLeftTop);
    EXPECT_EQ(Main.Find(TagIDs::Orientation)->DataType(), TD::tdShort);
    EXPECT_EQ(DataOf(Main.Find(TagIDs::Orientation)), (TBytes{5, 0}));
    Data.SetThumbnailOrientation(TTiffOrientation::toRightBottom);
    EXPECT_EQ(DataOf(Thumbnail.Find(TagIDs::Orientation)), (TBytes{7, 0}));

    // The same value again is no change.
    int changes = 0;
    Data.OnChange = [&](TCustomExifData&) { ++changes; };
    Data.SetOrientation(TTiffOrientation::toLeftTop);
    EXPECT_EQ(changes, 0);

    Data.SetOrientation(TTiffOrientation::toUndefined);
    EXPECT_EQ(Main.Find(TagIDs::Orientation), nullptr);
    EXPECT_NE(Thumbnail.Find(TagIDs::Orientation), nullptr);
}

TEST_F(ExifProperties, SmallEnumerationsAndTheirRanges) {
    // UserRating: SHORT in the main directory, 0 to 5.
    PutShort(Main, TagIDs::Main::Rating, 3);
    EXPECT_EQ(Data.UserRating(), TWindowsStarRating::urThreeStars);
    PutShort(Main, TagIDs::Main::Rating, 6);
    EXPECT_EQ(Data.UserRating(), TWindowsStarRating::urUndefined);
    Data.SetEnsureEnumsInRange(false);
    EXPECT_EQ(static_cast<int>(Data.UserRating()), 6);
    Data.SetEnsureEnumsInRange(true);
    Data.SetUserRating(TWindowsStarRating::urFiveStars);
    EXPECT_EQ(DataOf(Main.Find(TagIDs::Main::Rating)), (TBytes{5, 0}));
    Data.SetUserRating(TWindowsStarRating::urUndefined);
    EXPECT_EQ(Main.Find(TagIDs::Main::Rating), nullptr);

    // FileSource and SceneType: one byte in the Exif directory.
    struct {
        uint8_t Stored;
        TExifFileSource Source;
        TExifSceneType Scene;
    } cases[] = {{0, TExifFileSource::fsUnknown, TExifSceneType::esUnknown},
                 {1, TExifFileSource::fsFilmScanner, TExifSceneType::esDirectlyPhotographed},
                 {2, TExifFileSource::fsReflectionPrintScanner, TExifSceneType::esUnknown},
                 {3, TExifFileSource::fsDigitalCamera, TExifSceneType::esUnknown},
                 {4, TExifFileSource::fsUnknown, TExifSceneType::esUnknown}};
    for (const auto& c : cases) {
        PutBytes(Exif, TagIDs::Exif::FileSource, TD::tdUndefined, {c.Stored});
        PutBytes(Exif, TagIDs::Exif::SceneType, TD::tdUndefined, {c.Stored});
        EXPECT_EQ(Data.FileSource(), c.Source) << int(c.Stored);
        EXPECT_EQ(Data.SceneType(), c.Scene) << int(c.Stored);
    }
    // A new tag has one byte; an existing one keeps its count.
    Exif.Remove(TagIDs::Exif::FileSource);
    Data.SetFileSource(TExifFileSource::fsDigitalCamera);
    EXPECT_EQ(Exif.Find(TagIDs::Exif::FileSource)->DataType(), TD::tdUndefined);
    EXPECT_EQ(DataOf(Exif.Find(TagIDs::Exif::FileSource)), (TBytes{3}));
    PutBytes(Exif, TagIDs::Exif::SceneType, TD::tdByte, {0, 9});
    Data.SetSceneType(TExifSceneType::esDirectlyPhotographed);
    EXPECT_EQ(Exif.Find(TagIDs::Exif::SceneType)->DataType(), TD::tdUndefined);
    EXPECT_EQ(DataOf(Exif.Find(TagIDs::Exif::SceneType)), (TBytes{1, 9}));
    Data.SetFileSource(TExifFileSource::fsUnknown);
    Data.SetSceneType(TExifSceneType::esUnknown);
    EXPECT_EQ(Exif.Count(), 0);

    // GPSAltitudeRef: 0 above, 1 below sea level.
    EXPECT_EQ(Data.GPSAltitudeRef(), TGPSAltitudeRef::alTagMissing);
    PutBytes(GPS, TagIDs::GPS::AltitudeRef, TD::tdByte, {0});
    EXPECT_EQ(Data.GPSAltitudeRef(), TGPSAltitudeRef::alAboveSeaLevel);
    PutBytes(GPS, TagIDs::GPS::AltitudeRef, TD::tdByte, {1});
    EXPECT_EQ(Data.GPSAltitudeRef(), TGPSAltitudeRef::alBelowSeaLevel);
    PutBytes(GPS, TagIDs::GPS::AltitudeRef, TD::tdByte, {2});
    EXPECT_EQ(Data.GPSAltitudeRef(), TGPSAltitudeRef::alTagMissing);
    Data.SetGPSAltitudeRef(TGPSAltitudeRef::alAboveSeaLevel);
    EXPECT_EQ(DataOf(GPS.Find(TagIDs::GPS::AltitudeRef)), (TBytes{0}));
    Data.SetGPSAltitudeRef(TGPSAltitudeRef::alTagMissing);
    EXPECT_EQ(GPS.Find(TagIDs::GPS::AltitudeRef), nullptr);
}

TEST_F(ExifProperties, GPSReferenceLetters) {
    struct {
        const char* Name;
        uint16_t ID;
        std::function<int()> Get;
        std::function<void(int)> Set;
        std::string Letters;
    } cases[] = {
        {"GPSStatus", 0x09, [&] { return int(Data.GPSStatus()); },
         [&](int m) { Data.SetGPSStatus(TGPSStatus(m)); }, "AV"},
        {"GPSMeasureMode", 0x0A, [&] { return int(Data.GPSMeasureMode()); },
         [&](int m) { Data.SetGPSMeasureMode(TGPSMeasureMode(m)); }, "23"},
        {"GPSSpeedRef", 0x0C, [&] { return int(Data.GPSSpeedRef()); },
         [&](int m) { Data.SetGPSSpeedRef(TGPSSpeedRef(m)); }, "KMN"},
        {"GPSTrackRef", 0x0E, [&] { return int(Data.GPSTrackRef()); },
         [&](int m) { Data.SetGPSTrackRef(TGPSDirectionRef(m)); }, "TM"},
        {"GPSImgDirectionRef", 0x10, [&] { return int(Data.GPSImgDirectionRef()); },
         [&](int m) { Data.SetGPSImgDirectionRef(TGPSDirectionRef(m)); }, "TM"},
        {"GPSDestBearingRef", 0x17, [&] { return int(Data.GPSDestBearingRef()); },
         [&](int m) { Data.SetGPSDestBearingRef(TGPSDirectionRef(m)); }, "TM"},
        {"GPSDestDistanceRef", 0x19, [&] { return int(Data.GPSDestDistanceRef()); },
         [&](int m) { Data.SetGPSDestDistanceRef(TGPSDistanceRef(m)); }, "KMN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Get(), 0);
        for (size_t i = 0; i < c.Letters.size(); ++i) {
            GPS.SetStringValue(c.ID, std::string(1, c.Letters[i]) + "xyz");
            EXPECT_EQ(c.Get(), int(i) + 1);
            c.Set(0);
            EXPECT_EQ(GPS.Find(c.ID), nullptr);
            c.Set(int(i) + 1);
            EXPECT_EQ(GPS.GetStringValue(c.ID), std::string(1, c.Letters[i]));
        }
        GPS.SetStringValue(c.ID, "X");
        EXPECT_EQ(c.Get(), 0);
        GPS.Remove(c.ID);
    }
    // Lower case counts.
    GPS.SetStringValue(TagIDs::GPS::SpeedRef, "n");
    EXPECT_EQ(Data.GPSSpeedRef(), TGPSSpeedRef::srKnots);
}

// -------------------------------------------------------------------------------------
// Numbers

TEST_F(ExifProperties, FractionPropertiesReadElementZero) {
    PutRationals(Exif, TagIDs::Exif::ExposureTime, {{1, 200}, {7, 3}});
    PutRationals(Exif, TagIDs::Exif::FNumber, {{28, 10}});
    PutRationals(Exif, TagIDs::Exif::FocalLength, {{50, 1}});
    const TFractionValue negative{0xFFFFFFFF, 1};
    Exif.AddOrUpdate(TagIDs::Exif::SubjectDistance, TD::tdSRational, 1, &negative);
    PutShort(Exif, TagIDs::Exif::DigitalZoomRatio, 2);
    EXPECT_EQ(Data.ExposureTime(), (TFractionValue{1, 200}));
    EXPECT_EQ(Data.FNumber(), (TFractionValue{28, 10}));
    EXPECT_EQ(Data.FocalLength(), (TFractionValue{50, 1}));
    EXPECT_EQ(Data.SubjectDistance(), negative);
    EXPECT_TRUE(Data.DigitalZoomRatio().MissingOrInvalid());
    EXPECT_DOUBLE_EQ(Data.FNumber().Quotient(), 2.8);
}

TEST(ExifFractionText, TextFormAndParsing) {
    struct {
        TFractionValue Value;
        const char* Text;
    } forms[] = {{{0, 0}, ""},        {{5, 0}, ""},  {{72, 1}, "72"},
                 {{1, 200}, "1/200"}, {{0, 1}, "0"}, {{3000000000u, 7}, "3000000000/7"}};
    for (const auto& c : forms)
        EXPECT_EQ(FractionToString(c.Value), c.Text);

    struct {
        const char* Text;
        TFractionValue Expected;
    } parses[] = {{"1/200", {1, 200}},    {"72", {72, 1}},  {"4294967295/1", {4294967295u, 1}},
                  {"4294967296", {0, 0}}, {"-1/2", {0, 0}}, {"1/", {0, 0}},
                  {"", {0, 0}},           {" 1/2", {0, 0}}, {"1.5", {0, 0}},
                  {"1/2/3", {0, 0}}};
    for (const auto& c : parses)
        EXPECT_EQ(StringToFraction(c.Text), c.Expected) << c.Text;
}

} // namespace
