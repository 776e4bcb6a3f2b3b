#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "platform/Streams.h"
#include "platform/TextConv.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Quillet;

namespace {

struct TDateCase {
    int Year, Month, Day, Hour, Minute, Second, MilliSecond;
    double Value;
};

class DateTimeTest : public ::testing::TestWithParam<TDateCase> {};

TEST_P(DateTimeTest, EncodesAndDecodes) {
    const auto& c = GetParam();
    const TDateTime value =
        EncodeDateTime(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second, c.MilliSecond);
    EXPECT_NEAR(value, c.Value, 1e-9);
    TDateParts d;
    TTimeParts t;
    DecodeDateTime(c.Value, d, t);
    EXPECT_EQ(d.Year, c.Year);
    EXPECT_EQ(d.Month, c.Month);
    EXPECT_EQ(d.Day, c.Day);
    EXPECT_EQ(t.Hour, c.Hour);
    EXPECT_EQ(t.Minute, c.Minute);
    EXPECT_EQ(t.Second, c.Second);
    EXPECT_EQ(t.MilliSecond, c.MilliSecond);
}

// Day counts from 1899-12-30; below zero the fraction's magnitude is the time of day.
INSTANTIATE_TEST_SUITE_P(Values, DateTimeTest,
                         ::testing::Values(TDateCase{1899, 12, 30, 0, 0, 0, 0, 0.0},
                                           TDateCase{1900, 1, 1, 0, 0, 0, 0, 2.0},
                                           TDateCase{2000, 1, 1, 12, 0, 0, 0, 36526.5},
                                           TDateCase{1899, 12, 29, 6, 0, 0, 0, -1.25},
                                           TDateCase{1800, 1, 1, 0, 0, 0, 0, -36522.0},
                                           TDateCase{2024, 2, 29, 23, 59, 59, 999,
                                                     45351.999999988426},
                                           TDateCase{9999, 12, 31, 0, 0, 0, 0, 2958465.0}));

TEST(DateTime, RefusesDatesThatDoNotExist) {
    TDateTime value;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, value));
    EXPECT_FALSE(TryEncodeDate(2023, 13, 1, value));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, value));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, value));
    EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, value));
    EXPECT_THROW_MSG(EncodeDate(2023, 2, 30), EConvertError,
                     "Ungültiges Argument für Datumskodierung");
}

TEST(DateTime, LocalTimeRoundTrip) {
    const TDateTime value = EncodeDateTime(2016, 7, 14, 10, 30, 42, 0);
    time_t seconds;
    ASSERT_TRUE(LocalDateTimeToUnix(value, seconds));
    EXPECT_NEAR(UnixToLocalDateTime(seconds), value, 1e-9);
}

TEST(FormatSettings, FloatTextFollowsTheDecimalSeparator) {
    FormatSettings().DecimalSeparator = ',';
    EXPECT_EQ(FloatToStr(2.8), "2,8");
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0,3");
    double value;
    EXPECT_TRUE(TryStrToFloat(" 2,5 ", value));
    EXPECT_EQ(value, 2.5);
    EXPECT_FALSE(TryStrToFloat("2.5", value));
    FormatSettings().DecimalSeparator = '.';
    EXPECT_EQ(FloatToStr(480), "480");
    EXPECT_EQ(FloatToStr(-0.008), "-0.008");
    EXPECT_EQ(FloatToStr(1e20), "1E20");
    EXPECT_EQ(FloatToStr(1.5e-7), "1.5E-7");
}

TEST(FormatSettings, IntegerText) {
    struct {
        const char* Text;
        bool Ok;
        int Value;
    } cases[] = {{"42", true, 42},         {" -7 ", true, -7}, {"+3", true, 3},
                 {"$1F", true, 31},        {"0x10", true, 16}, {"2147483647", true, 2147483647},
                 {"2147483648", false, 0}, {"", false, 0},     {"12a", false, 0},
                 {"1 2", false, 0},        {"-", false, 0}};
    for (const auto& c : cases) {
        int value = 0;
        EXPECT_EQ(TryStrToInt(c.Text, value), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(value, c.Value) << c.Text;
        }
    }
    EXPECT_THROW_MSG(StrToInt("abc"), EConvertError, "'abc' ist kein gültiger Integerwert");
}

TEST(TextConv, ConvertsBetweenForms) {
    EXPECT_EQ(Utf8ToUtf16("Grüße €"), u"Grüße €");
    EXPECT_EQ(Utf16ToUtf8(u"Grüße \U0001F600"), "Grüße \xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf8ToUtf16("a\xC3"), u"a\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD"); // overlong "/"
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));           // an encoded surrogate
    EXPECT_EQ(Windows1252ToUtf8("\x80\xE4\x9F"), "€äŸ");
    EXPECT_EQ(BytesToDisplayText("M\xFCller"), "Müller");
    EXPECT_EQ(BytesToDisplayText("Müller"), "Müller");
}

TEST(Streams, MemoryStreamReadsWritesAndSeeks) {
    TMemoryStream stream;
    stream.WriteBuffer("abcdef", 6);
    EXPECT_EQ(stream.Size(), 6);
    stream.SetPosition(2);
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 10), 4);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    EXPECT_EQ(stream.Read(buffer, 1), 0);
    stream.SetPosition(1);
    EXPECT_THROW_MSG(stream.ReadBuffer(buffer, 6), EReadError, "Stream-Lesefehler");
    stream.Seek(8, TSeekOrigin::soBeginning);
    stream.WriteBuffer("z", 1);
    EXPECT_EQ(stream.Size(), 9);
    EXPECT_EQ(stream.Bytes()[6], 0);
    EXPECT_EQ(stream.Seek(-2, TSeekOrigin::soEnd), 7);
    // Across the end: overwritten in part, appended in part.
    stream.WriteBuffer("pqr", 3);
    EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()),
              std::string("abcdef\0pqr", 10));

    TMemoryStream copy;
    copy.WriteBuffer("x", 1);
    EXPECT_EQ(copy.CopyFrom(stream, 0), 10);
    EXPECT_EQ(copy.Size(), 11);
}

TEST(Streams, FileStreamReportsTheFileOnFailure) {
    QuilletTest::TTempDir dir;
    const std::string name = dir / "a.bin";
    {
        TFileStream out(name, TFileMode::fmCreate);
        out.WriteBuffer("0123456789", 10);
    }
    TFileStream in(name, TFileMode::fmOpenRead);
    EXPECT_EQ(in.Size(), 10);
    in.SetPosition(7);
    char buffer[3];
    in.ReadBuffer(buffer, 3);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_THROW_MSG(in.ReadBuffer(buffer, 1), EReadError, "Stream-Lesefehler");
    EXPECT_THROW_MSG(TFileStream(dir / "missing.jpg", TFileMode::fmOpenRead), EFOpenError,
                     "Datei " + dir / "missing.jpg" +
                         " kann nicht geöffnet werden. Datei oder Ordner nicht gefunden");
}

// Reads through the blocks of a buffered file stream land on the same bytes as the file:
// inside one block, across block ends, backwards, larger than a block, and past the end.
TEST(Streams, BufferedFileStreamReadsWhatTheFileHolds) {
    QuilletTest::TTempDir dir;
    const std::string name = dir / "head.bin";
    std::vector<uint8_t> bytes(10000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 % 251);
    QuilletTest::WriteFileBytes(name, bytes);

    TBufferedFileStream stream(name, 1024);
    EXPECT_EQ(stream.Size(), 10000);
    struct TCase {
        int64_t Position, Count, Expected;
    };
    for (const TCase& c : std::initializer_list<TCase>{{0, 2, 2},
                                                       {2, 1000, 1000},
                                                       {1000, 100, 100},   // crosses a block end
                                                       {5, 20, 20},        // back before the block
                                                       {3000, 4000, 4000}, // larger than a block
                                                       {9990, 50, 10},
                                                       {10000, 1, 0},
                                                       {20000, 5, 0}}) {
        SCOPED_TRACE(c.Position);
        std::vector<uint8_t> buffer(static_cast<size_t>(c.Count));
        stream.SetPosition(c.Position);
        ASSERT_EQ(stream.Read(buffer.data(), c.Count), c.Expected);
        EXPECT_EQ(stream.Position(), c.Position + c.Expected);
        EXPECT_TRUE(
            std::equal(buffer.begin(), buffer.begin() + c.Expected, bytes.begin() + c.Position));
    }
    EXPECT_EQ(stream.Seek(-4, TSeekOrigin::soEnd), 9996);
    EXPECT_THROW(stream.Seek(-1, TSeekOrigin::soBeginning), EOSError);
    uint8_t buffer[8];
    stream.SetPosition(9996);
    EXPECT_THROW(stream.ReadBuffer(buffer, 8), EReadError);
    EXPECT_THROW(stream.WriteBuffer(buffer, 1), EWriteError);
    EXPECT_THROW(TBufferedFileStream(dir / "missing.jpg"), EFOpenError);
}

// With a small fetch after a seek, fetches grow while reads follow one another and start
// small again after a seek; whatever their size, every read gives the file's bytes.
TEST(Streams, BufferedFileStreamReadsAlikeInEveryFetchSize) {
    QuilletTest::TTempDir dir;
    const std::string name = dir / "long.bin";
    std::vector<uint8_t> bytes(300000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 13 % 251 + i / 65536);
    QuilletTest::WriteFileBytes(name, bytes);

    TBufferedFileStream stream(name, TBufferedFileStream::DefaultBlockSize, 4096);
    std::vector<uint8_t> read(bytes.size());
    for (int64_t at = 0; at < int64_t(bytes.size()); at += 3000)
        stream.ReadBuffer(read.data() + at, std::min<int64_t>(3000, int64_t(bytes.size()) - at));
    EXPECT_EQ(read, bytes);
    for (const int64_t at : {200000, 7, 150000, 299990}) {
        SCOPED_TRACE(at);
        stream.SetPosition(at);
        const uint8_t* peeked = stream.Peek(10);
        ASSERT_NE(peeked, nullptr);
        EXPECT_TRUE(std::equal(peeked, peeked + 10, bytes.begin() + at));
        stream.SetPosition(at - 5);
        uint8_t piece[5];
        stream.ReadBuffer(piece, 5);
        EXPECT_TRUE(std::equal(piece, piece + 5, bytes.begin() + at - 5));
    }
    stream.SetPosition(1000);
    const uint8_t* segment = stream.Peek(60000);
    ASSERT_NE(segment, nullptr);
    EXPECT_TRUE(std::equal(segment, segment + 60000, bytes.begin() + 1000));
}

} // namespace
