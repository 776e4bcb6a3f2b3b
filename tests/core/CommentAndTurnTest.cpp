#include "TagFixtures.h"
#include "core/CommentEdit.h"
#include "core/FolderScan.h"
#include "core/Preview.h"
#include "core/QuarterTurn.h"
#include "exif/ExifErrors.h"

#include <gtest/gtest.h>

using namespace Quillet;
using namespace QuilletTest;

namespace {

class CommentEdit : public testing::Test {
protected:
    TTempDir Dir;
};

TEST_F(CommentEdit, ReadWriteRemoveAndLineBreaks) {
    const std::string path = Dir / "a.jpg";
    MakePlainJPEG(path);
    EXPECT_EQ(ReadComment(path), "");
    WriteComment(path, ToStoredLineBreaks("Erste Zeile\nzweite Zeile – Ä"));
    EXPECT_EQ(ReadComment(path), "Erste Zeile\r\nzweite Zeile – Ä");
    EXPECT_EQ(ToEditLineBreaks(ReadComment(path)), "Erste Zeile\nzweite Zeile – Ä");
    EXPECT_EQ(ExiftoolValue(path, "XPComment", false), "Erste Zeile..zweite Zeile – Ä");
    WriteComment(path, "");
    EXPECT_EQ(ReadComment(path), "");
    EXPECT_EQ(ExiftoolValue(path, "XPComment", false), "");
}

TEST_F(CommentEdit, CommandOffersTheCommentAndWritesBackAlsoOnCancel) {
    const std::string path = Dir / "b.JPG";
    MakePlainJPEG(path);
    WriteComment(path, "alt");
    const auto picture = PictureData(path);
    std::vector<std::string> offered;
    const auto answer = [&offered](const char* typed, bool confirmed) {
        return [&offered, typed, confirmed](std::string& text) {
            offered.push_back(text);
            text = typed;
            return confirmed;
        };
    };
    EditComment(path, answer("verworfen", false));
    EXPECT_EQ(ExiftoolValue(path, "XPComment", false), "alt");
    EditComment(path, answer("neu", true));
    EXPECT_EQ(ExiftoolValue(path, "XPComment", false), "neu");
    EXPECT_EQ(offered, (std::vector<std::string>{"alt", "alt"}));
    EXPECT_EQ(PictureData(path), picture);

    const std::string broken = Dir / "kaputt.jpg";
    WriteFileBytes(broken, {'k', 'e', 'i', 'n'});
    bool asked = false;
    EXPECT_THROW(EditComment(broken, [&asked](std::string&) { return asked = true; }),
                 std::exception);
    EXPECT_FALSE(asked);
    EXPECT_EQ(ReadFileBytes(broken), (std::vector<uint8_t>{'k', 'e', 'i', 'n'}));
}

TEST(CommentLineBreaks, ConvertBothWays) {
    EXPECT_EQ(ToStoredLineBreaks("a\nb\r\nc\n"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(ToEditLineBreaks("a\r\nb\rc"), "a\nb\rc");
}

class QuarterTurn : public testing::Test {
protected:
    TTempDir Dir;
};

TEST(QuarterTurnTable, MirrorsStayThroughTurnsAndOtherValuesTurnAsUpright) {
    const struct {
        int From, Clockwise, CounterClockwise;
    } cases[] = {
        {1, 6, 8}, {6, 3, 1}, {3, 8, 6}, {8, 1, 3}, {2, 7, 5},
        {7, 4, 2}, {4, 5, 7}, {5, 2, 4}, {0, 6, 8}, {9, 6, 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TurnedOrientation(c.From, 1), c.Clockwise) << c.From;
        EXPECT_EQ(TurnedOrientation(c.From, -1), c.CounterClockwise) << c.From;
        EXPECT_EQ(TurnedOrientation(c.From, 5), c.Clockwise) << c.From;
    }
}

TEST_F(QuarterTurn, StepsFromNoExifRoundTripWithPictureDataUntouched) {
    const std::string path = Dir / "a.jpg";
    MakePlainJPEG(path);
    const auto picture = PictureData(path);
    const char* expected[] = {"6", "3", "8", "1", "6"};
    for (const char* orientation : expected) {
        TurnJPEGFile(path, 1);
        EXPECT_EQ(ExiftoolValue(path, "Orientation", true), orientation);
        EXPECT_EQ(PictureData(path), picture);
    }
}

// What ImageMagick shows of a file we turned is what it showed before, turned by as many
// quarter turns: for every orientation, the mirrored ones and one outside 1 to 8 included.
// Our preview of the turned file shows the same picture.
TEST_F(QuarterTurn, EveryOrientationTurnsAsImageMagickShowsIt) {
    QUILLET_REQUIRE_TOOL("convert");
    QUILLET_REQUIRE_TOOL("exiftool");
    // Four colours in blocks the JPEG grid keeps apart, in a picture wider than high: each of
    // the eight ways to show it looks different.
    const std::string original = Dir / "original.jpg";
    ASSERT_EQ(RunCommand("convert -size 32x16 xc:white -fill red -draw 'rectangle 0,0 15,7' "
                         "-fill blue -draw 'rectangle 16,0 31,7' -fill lime -draw "
                         "'rectangle 0,8 15,15' -sampling-factor 1x1 -quality 100 " +
                         ShellQuote(original)),
              0);
    const auto shownByImageMagick = [](const std::string& path, const std::string& turn) {
        std::string ppm;
        EXPECT_EQ(
            RunCommand("convert " + ShellQuote(path) + " -auto-orient " + turn + " ppm:-", &ppm),
            0);
        return ppm;
    };
    for (int orientation : {1, 2, 3, 4, 5, 6, 7, 8, 9}) {
        const std::string start = Dir / ("start" + std::to_string(orientation) + ".jpg");
        fs::copy_file(original, start, fs::copy_options::overwrite_existing);
        ASSERT_EQ(RunCommand("exiftool -q -overwrite_original -Orientation#=" +
                             std::to_string(orientation) + " " + ShellQuote(start)),
                  0);
        for (int turns : {1, 2, 3, 4, -1}) {
            const std::string what =
                std::to_string(orientation) + " turned " + std::to_string(turns);
            const std::string path = Dir / "turned.jpg";
            fs::copy_file(start, path, fs::copy_options::overwrite_existing);
            TurnJPEGFile(path, turns);
            const std::string expected =
                shownByImageMagick(start, "-rotate " + std::to_string(90 * turns));
            EXPECT_EQ(shownByImageMagick(path, ""), expected) << what;

            const QImage shown = QImage::fromData(reinterpret_cast<const uchar*>(expected.data()),
                                                  int(expected.size()), "PPM");
            const auto zusatz = ReadZusatz(path, 0, ReadCaptureInfo);
            const QImage preview = DecodePreview(path, PreviewView(*zusatz), {100, 100}).Image;
            ASSERT_EQ(preview.size(), shown.size()) << what;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    const QRgb a = preview.pixel(x, y), b = shown.pixel(x, y);
                    ASSERT_LE(
                        std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))}),
                        24)
                        << what << " at " << x << "," << y;
                }
        }
    }
}

TEST_F(QuarterTurn, FailedLoadLeavesFileAlone) {
    const std::string path = Dir / "kaputt.jpg";
    WriteFileBytes(path, {'G', 'I', 'F', '8', '9', 'a'});
    EXPECT_THROW_MSG(WriteOrientation(path, 6), Vexa::Exif::EInvalidJPEGHeader,
                     "JPEG header is not valid");
    EXPECT_EQ(ReadFileBytes(path), (std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a'}));
}

} // namespace
