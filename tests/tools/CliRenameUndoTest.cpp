// quillet-cli rename --undo of a completed numbering, run as a new process.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace QuilletTest;
namespace fs = std::filesystem;

namespace {

class CliRenameUndo : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(Folder());
        for (const char* name : {"d.jpg", "c.jpg", "b.png", "a.jpg"})
            Write(name, std::string("Inhalt von ") + name);
    }
    std::string Folder() const { return Dir / "Bilder"; }
    int Cli(const std::string& args, std::string* out = nullptr, std::string* err = nullptr) {
        return RunCli(args, out, err, "XDG_STATE_HOME=" + ShellQuote(Dir / "state"));
    }
    void Write(const std::string& name, const std::string& content) {
        WriteFileBytes(Folder() + "/" + name, {content.begin(), content.end()});
    }
    std::string Read(const std::string& name) {
        const auto bytes = ReadFileBytes(Folder() + "/" + name);
        return {bytes.begin(), bytes.end()};
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Folder()))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    void Number() {
        ASSERT_EQ(Cli("rename --sort name --pattern 'Urlaub 01' " + ShellQuote(Folder()), nullptr),
                  0);
        ASSERT_EQ(Names(), (std::vector<std::string>{"Urlaub 01.jpg", "Urlaub 02.png",
                                                     "Urlaub 03.jpg", "Urlaub 04.jpg"}));
    }
    TTempDir Dir;
};

TEST_F(CliRenameUndo, GivesEveryFileItsOldNameOnce) {
    Number();
    std::string out, err;
    EXPECT_EQ(Cli("rename --undo " + ShellQuote(Folder()), &out, &err), 0);
    EXPECT_EQ(out, "Urlaub 01.jpg\ta.jpg\nUrlaub 02.png\tb.png\nUrlaub 03.jpg\tc.jpg\n"
                   "Urlaub 04.jpg\td.jpg\n");
    EXPECT_EQ(err, "");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.jpg", "b.png", "c.jpg", "d.jpg"}));
    EXPECT_EQ(Read("c.jpg"), "Inhalt von c.jpg");
    // Undone once: a second undo finds nothing and touches nothing.
    EXPECT_EQ(Cli("rename --undo " + ShellQuote(Folder()), &out, &err), 0);
    EXPECT_EQ(err, "quillet-cli rename: keine Umbenennung in " + Folder() + " zurückzunehmen\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.jpg", "b.png", "c.jpg", "d.jpg"}));
}

// A file touched, replaced, deleted since, or one whose old name is taken again, keeps its
// name and is named; the rest go back.
TEST_F(CliRenameUndo, LeavesChangedFilesAloneAndNamesThem) {
    Number();
    ASSERT_EQ(RunCommand("cd " + ShellQuote(Folder()) +
                         " && touch -d '2020-01-01 12:00:00' 'Urlaub 01.jpg'"),
              0);
    Write("Urlaub 02.png", "ein anderes Bild");
    fs::remove(Folder() + "/Urlaub 03.jpg");
    Write("d.jpg", "neu angelegt");
    std::string out, err;
    EXPECT_EQ(Cli("rename --undo " + ShellQuote(Folder()), &out, &err), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "Diese Dateien wurden seit dem Umbenennen verändert, verschoben oder gelöscht "
                   "und behalten ihren Namen:\nUrlaub 01.jpg\nUrlaub 02.png\nUrlaub 03.jpg\n"
                   "Urlaub 04.jpg\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Urlaub 01.jpg", "Urlaub 02.png", "Urlaub 04.jpg",
                                                 "d.jpg"}));
    EXPECT_EQ(Read("d.jpg"), "neu angelegt");
    EXPECT_EQ(Read("Urlaub 04.jpg"), "Inhalt von d.jpg");
}

TEST_F(CliRenameUndo, UndoesTheLatestOfTwoNumberings) {
    Number();
    ASSERT_EQ(Cli("rename --sort name --pattern 'Bild 7' " + ShellQuote(Folder())), 0);
    EXPECT_EQ(Cli("rename --undo " + ShellQuote(Folder())), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Urlaub 01.jpg", "Urlaub 02.png", "Urlaub 03.jpg",
                                                 "Urlaub 04.jpg"}));
    EXPECT_EQ(Read("Urlaub 02.png"), "Inhalt von b.png");
}

} // namespace
