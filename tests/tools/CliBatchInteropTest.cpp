// settime, comment and rotate on several files in one call, checked with exiftool: a file
// that fails is named and the others are still changed.

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace QuilletTest;

namespace {

class CliBatch : public testing::Test {
protected:
    void SetUp() override {
        QUILLET_REQUIRE_TOOL("exiftool");
        QUILLET_REQUIRE_TOOL("convert");
        for (const char* name : {"a.jpg", "b.jpg"}) {
            ASSERT_EQ(RunCommand("convert -size 32x24 gradient:red-blue " + ShellQuote(Dir / name)),
                      0);
            ASSERT_EQ(RunCommand("exiftool -q -overwrite_original -Make=Canon "
                                 "'-DateTimeOriginal=2019:08:01 10:20:30' -Orientation#=1 " +
                                 ShellQuote(Dir / name)),
                      0);
        }
        WriteFileBytes(Dir / "kaputt.jpg", {'h', 'a', 'l', 'l', 'o'});
        Files = ShellQuote(Dir / "a.jpg") + " " + ShellQuote(Dir / "kaputt.jpg") + " " +
                ShellQuote(Dir / "b.jpg");
    }
    // Runs the command; returns its exit status, fills out and err.
    int Run(const std::string& args, std::string& out, std::string& err) {
        return RunCli(args, &out, &err);
    }
    std::string Both(const std::string& tag) {
        return Exiftool("-s3 -n " + tag + " " + ShellQuote(Dir / "a.jpg") + " " +
                        ShellQuote(Dir / "b.jpg"));
    }

    TTempDir Dir;
    std::string Files;
};

TEST_F(CliBatch, SettimeGivesEveryFileTheTimeAndNamesTheOneThatFailed) {
    std::string out, err;
    EXPECT_EQ(Run("settime " + Files + " '2021-02-03 04:05:06'", out, err), 1);
    EXPECT_EQ(err, Dir / "kaputt.jpg" + ": Die Datei ist kein gültiges JPEG-Bild\n");
    EXPECT_EQ(Both("-DateTimeOriginal"), "======== " + Dir / "a.jpg" +
                                             "\n2021:02:03 04:05:06\n======== " + Dir / "b.jpg" +
                                             "\n2021:02:03 04:05:06\n    2 image files read\n");
    EXPECT_EQ(ReadFileBytes(Dir / "kaputt.jpg"), (std::vector<uint8_t>{'h', 'a', 'l', 'l', 'o'}));

    // A time that makes no sense changes nothing; an option that does not exist neither.
    EXPECT_EQ(Run("settime " + ShellQuote(Dir / "a.jpg") + " gestern", out, err), 2);
    EXPECT_EQ(err, "gestern: Sinnlose Zeit eingegeben!\n");
    EXPECT_EQ(
        Run("settime --later " + ShellQuote(Dir / "a.jpg") + " '2021-02-03 04:05:06'", out, err),
        2);
    EXPECT_EQ(Exiftool("-s3 -DateTimeOriginal " + ShellQuote(Dir / "a.jpg")),
              "2021:02:03 04:05:06\n");
}

TEST_F(CliBatch, CommentSetAndRotateTurnsGoOnPastAFailure) {
    std::string out, err;
    EXPECT_EQ(Run("comment --set 'Am Strand' " + Files, out, err), 1);
    EXPECT_EQ(err, Dir / "kaputt.jpg" + ": Die Datei ist kein gültiges JPEG-Bild\n");
    EXPECT_EQ(
        Exiftool("-s3 -XPComment " + ShellQuote(Dir / "a.jpg") + " " + ShellQuote(Dir / "b.jpg")),
        "======== " + Dir / "a.jpg" + "\nAm Strand\n======== " + Dir / "b.jpg" +
            "\nAm Strand\n    2 image files read\n");

    EXPECT_EQ(Run("rotate --turns 3 " + Files, out, err), 1);
    EXPECT_EQ(out, Dir / "a.jpg" + "\t8\n" + Dir / "b.jpg" + "\t8\n");
    EXPECT_EQ(err, Dir / "kaputt.jpg" + ": Die Datei ist kein gültiges JPEG-Bild\n");
    EXPECT_EQ(Exiftool("-s3 -n -Orientation " + ShellQuote(Dir / "b.jpg")), "8\n");

    // All good: exit status 0; a picture that is no JPEG is named with the window's message.
    WriteFileBytes(Dir / "bild.png", {'x'});
    EXPECT_EQ(
        Run("rotate --turns -1 " + ShellQuote(Dir / "a.jpg") + " " + ShellQuote(Dir / "b.jpg"), out,
            err),
        0);
    EXPECT_EQ(out, Dir / "a.jpg" + "\t3\n" + Dir / "b.jpg" + "\t3\n");
    EXPECT_EQ(
        Run("comment --set '' " + ShellQuote(Dir / "bild.png") + " " + ShellQuote(Dir / "a.jpg"),
            out, err),
        1);
    EXPECT_EQ(err, Dir / "bild.png" +
                       ": Leider ist es bei diesem Dateityp unmöglich Kommentare zu speichern.\n");
    EXPECT_EQ(Exiftool("-s3 -XPComment " + ShellQuote(Dir / "a.jpg")), "");

    for (const std::string& usage :
         std::vector<std::string>{"comment --set Text", "rotate --turns 1",
                                  "rotate --turns x " + ShellQuote(Dir / "a.jpg")})
        EXPECT_EQ(Run(usage, out, err), 2) << usage;
}

} // namespace
