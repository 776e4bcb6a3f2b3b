#include "TagFixtures.h"
#include "core/CommentEdit.h"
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

TEST(QuarterTurnTable, TurnCodesToOrientation) {
    EXPECT_EQ(TurnCodeToOrientation(0), 1);
    EXPECT_EQ(TurnCodeToOrientation(1), 6);
    EXPECT_EQ(TurnCodeToOrientation(2), 3);
    EXPECT_EQ(TurnCodeToOrientation(3), 8);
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

TEST_F(QuarterTurn, MirroredOrientationsTurnFromUpright) {
    for (const char* mirrored : {"2", "4", "5", "7"}) {
        const std::string path = Dir / (std::string(mirrored) + ".jpg");
        MakePlainJPEG(path);
        ASSERT_EQ(RunCommand("exiftool -q -overwrite_original -Orientation#=" +
                             std::string(mirrored) + " " + ShellQuote(path)),
                  0);
        EXPECT_EQ(TurnJPEGFile(path, 1), 1);
        EXPECT_EQ(ExiftoolValue(path, "Orientation", true), "6") << mirrored;
    }
}

TEST_F(QuarterTurn, FailedLoadLeavesFileAlone) {
    const std::string path = Dir / "kaputt.jpg";
    WriteFileBytes(path, {'G', 'I', 'F', '8', '9', 'a'});
    EXPECT_THROW_MSG(WriteTurnCode(path, 1), Vexa::Exif::EInvalidJPEGHeader,
                     "JPEG header is not valid");
    EXPECT_EQ(ReadFileBytes(path), (std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a'}));
}

} // namespace
