// quillet-cli list and rename as a script sees them: output, exit status, stderr, and a
// dry run that touches nothing.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using QuilletTest::FolderNames;
using QuilletTest::ReadFileBytes;
using QuilletTest::RunCli;
using QuilletTest::RunCommand;
using QuilletTest::ShellQuote;
using QuilletTest::TTempDir;
namespace fs = std::filesystem;

namespace {

class CliFolder : public testing::Test {
protected:
    void SetUp() override { fs::create_directory(Folder()); }
    std::string Folder() const { return Dir / "Bilder"; }
    // Runs quillet-cli with the journal kept in the test's folder.
    int Cli(const std::string& args, std::string* out = nullptr, std::string* err = nullptr) {
        return RunCli(args, out, err, "XDG_STATE_HOME=" + ShellQuote(Dir / "state"));
    }
    void Write(const std::string& name, const std::string& content) {
        QuilletTest::WriteFileBytes(Folder() + "/" + name, {content.begin(), content.end()});
    }
    std::string Read(const std::string& name) {
        const auto bytes = ReadFileBytes(Folder() + "/" + name);
        return {bytes.begin(), bytes.end()};
    }
    TTempDir Dir;
};

// Pictures without EXIF data take their file time, in even seconds.
TEST_F(CliFolder, ListShowsPicturesAsTheWindowReadsThem) {
    Write("b.jpg", "kein EXIF");
    Write("a.PNG", "kein echtes Bild");
    ASSERT_EQ(RunCommand("cd " + ShellQuote(Folder()) +
                         " && touch -d '2021-03-04 05:06:07' a.PNG && "
                         "touch -d '2019-07-14 10:20:31' b.jpg"),
              0);
    Write(".versteckt.jpg", "");
    Write("notiz.txt", "");
    fs::create_directory(Folder() + "/ordner.jpg");

    std::string out, err;
    EXPECT_EQ(Cli("list --sort name " + ShellQuote(Folder()), &out, &err), 0);
    EXPECT_EQ(out, "a.PNG\t2021-03-04 05:06:06\t0\n"
                   "b.jpg\t2019-07-14 10:20:30\t0\n");
    EXPECT_EQ(err, "");
    EXPECT_EQ(Cli("list --sort time --json " + ShellQuote(Folder()), &out), 0);
    EXPECT_EQ(out, "[\n"
                   "  {\"name\": \"b.jpg\", \"captureTime\": \"2019-07-14 10:20:30\", "
                   "\"turnCode\": 0, \"orientation\": 0, "
                   "\"companions\": []},\n"
                   "  {\"name\": \"a.PNG\", \"captureTime\": \"2021-03-04 05:06:06\", "
                   "\"turnCode\": 0, \"orientation\": 0, "
                   "\"companions\": []}\n"
                   "]\n");
}

TEST_F(CliFolder, ListUsageAndErrors) {
    std::string out;
    EXPECT_EQ(Cli("list"), 2);
    EXPECT_EQ(Cli("list --sort size " + ShellQuote(Folder())), 2);
    EXPECT_EQ(Cli("list --frei " + ShellQuote(Folder())), 2);
    EXPECT_EQ(Cli("list " + ShellQuote(Folder() + "/fehlt")), 1);
    EXPECT_EQ(Cli("list --json " + ShellQuote(Folder()), &out), 0);
    EXPECT_EQ(out, "[]\n");
    EXPECT_EQ(Cli("list --help", &out), 0);
    EXPECT_NE(out.find("Aufruf: quillet-cli list"), std::string::npos);
    EXPECT_EQ(Cli("rename --help", &out), 0);
    EXPECT_NE(out.find("Aufruf: quillet-cli rename"), std::string::npos);
}

TEST_F(CliFolder, RenameSwapsNumberedNames) {
    Write("Bild 2.jpg", "zwei");
    Write("Bild 1.jpg", "eins");
    Write("c.PNG", "c");
    std::string out, err;

    EXPECT_EQ(
        Cli("rename --pattern 'Bild 001' --sort name --dry-run " + ShellQuote(Folder()), &out), 0);
    EXPECT_EQ(out, "Bild 1.jpg\tBild 001.jpg\nBild 2.jpg\tBild 002.jpg\nc.PNG\tBild 003.PNG\n");
    EXPECT_EQ(FolderNames(Folder()),
              (std::vector<std::string>{"Bild 1.jpg", "Bild 2.jpg", "c.PNG"}));
    EXPECT_EQ(Read("Bild 1.jpg"), "eins");

    // By time, newest last: "c.PNG" first, then the two in reverse.
    ASSERT_EQ(RunCommand("cd " + ShellQuote(Folder()) +
                         " && touch -d '2020-01-01 10:00:00' c.PNG && "
                         "touch -d '2020-01-01 11:00:00' 'Bild 2.jpg' && touch -d '2020-01-01 "
                         "12:00:00' 'Bild 1.jpg'"),
              0);
    EXPECT_EQ(Cli("rename --pattern ' Bild 1 ' --sort time " + ShellQuote(Folder()), &out, &err),
              0);
    EXPECT_EQ(out, "c.PNG\tBild 1.PNG\nBild 2.jpg\tBild 2.jpg\nBild 1.jpg\tBild 3.jpg\n");
    EXPECT_EQ(err, "");
    EXPECT_EQ(FolderNames(Folder()),
              (std::vector<std::string>{"Bild 1.PNG", "Bild 2.jpg", "Bild 3.jpg"}));
    EXPECT_EQ(Read("Bild 1.PNG"), "c");
    EXPECT_EQ(Read("Bild 2.jpg"), "zwei");
    EXPECT_EQ(Read("Bild 3.jpg"), "eins");
}

// A burst taken in one second keeps the camera's numbers in order, created in any order.
TEST_F(CliFolder, EqualCaptureTimesAreNumberedInNameOrder) {
    for (const char* name : {"DSC_0003.jpg", "DSC_0001.jpg", "DSC_0002.jpg", "DSC_0000.jpg"})
        Write(name, name);
    ASSERT_EQ(RunCommand("cd " + ShellQuote(Folder()) +
                         " && touch -d '2024-07-14 10:21:36' DSC_0001.jpg DSC_0002.jpg "
                         "DSC_0003.jpg && touch -d '2024-07-14 10:21:38' DSC_0000.jpg"),
              0);
    std::string out;
    EXPECT_EQ(Cli("rename --pattern 'Urlaub 01' --sort time " + ShellQuote(Folder()), &out), 0);
    EXPECT_EQ(out, "DSC_0001.jpg\tUrlaub 01.jpg\nDSC_0002.jpg\tUrlaub 02.jpg\n"
                   "DSC_0003.jpg\tUrlaub 03.jpg\nDSC_0000.jpg\tUrlaub 04.jpg\n");
    EXPECT_EQ(Read("Urlaub 01.jpg"), "DSC_0001.jpg");
    EXPECT_EQ(Read("Urlaub 03.jpg"), "DSC_0003.jpg");
}

TEST_F(CliFolder, RenameReportsFilesThatKeptTheirNames) {
    Write("a.jpg", "a");
    Write("b.jpg", "b");
    fs::create_directory(Folder() + "/x1.jpg");
    std::string out, err;
    EXPECT_EQ(Cli("rename --pattern x0 --sort name " + ShellQuote(Folder()), &out, &err), 1);
    EXPECT_EQ(out, "a.jpg\tx0.jpg\n");
    EXPECT_EQ(err,
              "Diese Datei konnte nicht umbenannt werden:\nb.jpg: Die Datei existiert bereits\n");
    EXPECT_EQ(Read("x0.jpg"), "a");
    EXPECT_EQ(Read("b.jpg"), "b");
}

// The command line's own words: the window's name of its field means nothing in a shell.
TEST_F(CliFolder, RenamePatternErrorsNameThePattern) {
    Write("a.jpg", "a");
    const struct {
        const char* Pattern;
        const char* Message;
    } cases[] = {
        {"Urlaub", "quillet-cli rename: das MUSTER enthält keine Zahl: 'Urlaub'\n"},
        {"Bild 2147483648", "quillet-cli rename: '2147483648' ist kein gültiger Integerwert\n"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(Cli("rename --pattern " + ShellQuote(c.Pattern) + " " + ShellQuote(Folder()),
                      nullptr, &err),
                  2);
        EXPECT_EQ(err.substr(0, err.find('\n') + 1), c.Message);
    }
    EXPECT_EQ(Cli("rename " + ShellQuote(Folder())), 2);
    EXPECT_EQ(Cli("rename --pattern x1 --undo " + ShellQuote(Folder())), 2);
    EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{"a.jpg"});
}

} // namespace
