// Numbered renaming: names from patterns, the two passes of moves, what is reported when a
// move fails, and the journal that lets an interrupted renaming be finished or undone.

#include "core/Renaming.h"
#include "core/RenameJournal.h"
#include "platform/Exception.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace Quillet;
using QuilletTest::FolderNames;
using QuilletTest::ReadFileBytes;
using QuilletTest::TTempDir;
using QuilletTest::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Names of a whole series from a pattern, for entries with the given names.
std::vector<std::string> FinalNames(const std::string& pattern,
                                    const std::vector<std::string>& names) {
    std::vector<std::string> result;
    for (const auto& step : PlanNumberedRenaming(ParseNumberPattern(pattern), names))
        result.push_back(step.FinalName);
    return result;
}

TEST(NumberedNames, Patterns) {
    const std::vector<std::string> three = {"x.jpg", "y.JPG", "z.png"};
    const struct {
        const char* Pattern;
        std::vector<std::string> Names;
        std::vector<std::string> Expected;
    } cases[] = {
        {"Bild 001", three, {"Bild 001.jpg", "Bild 002.JPG", "Bild 003.png"}},
        {"Foto 099", three, {"Foto 099.jpg", "Foto 100.JPG", "Foto 101.png"}},
        {"2016-07 Urlaub",
         three,
         {"2016-07 Urlaub.jpg", "2016-08 Urlaub.JPG", "2016-09 Urlaub.png"}},
        {"00000000000000000001", {"a.jpg"}, {"000000000000000001.jpg"}},
        {"9", {"a", "b.c.jpeg"}, {"9", "10.jpeg"}},
        {"2147483647", {"a.jpg", "b.jpg"}, {"2147483647.jpg", "2147483648.jpg"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FinalNames(c.Pattern, c.Names), c.Expected) << c.Pattern;

    std::vector<std::string> twelve(12, "p.jpg");
    const auto names = FinalNames("Bild 1", twelve);
    EXPECT_EQ(names[0], "Bild 1.jpg");
    EXPECT_EQ(names[8], "Bild 9.jpg");
    EXPECT_EQ(names[9], "Bild 10.jpg");
    EXPECT_EQ(names[11], "Bild 12.jpg");

    const auto plan = PlanNumberedRenaming(ParseNumberPattern("Bild 001"), {"Bild 002.jpg"});
    EXPECT_EQ(plan[0].TemporaryName, "Bild $%001.jpg");
}

TEST(NumberedNames, PatternIsTrimmedAndMustHoldANumber) {
    EXPECT_EQ(TrimPattern(" \t Urlaub 01 \r\n"), "Urlaub 01");
    EXPECT_EQ(TrimPattern("   "), "");
    EXPECT_EQ(TrimPattern("Straße 1 "), "Straße 1");

    const struct {
        const char* Pattern;
        const char* Message;
    } errors[] = {
        {"Urlaub", " Das \"neue Bildernamen\"-Feld enthält keine Zahl - bitte ändern! "},
        {"", " Das \"neue Bildernamen\"-Feld enthält keine Zahl - bitte ändern! "},
        {"Bild ①", " Das \"neue Bildernamen\"-Feld enthält keine Zahl - bitte ändern! "},
        {"Bild 2147483648", "'2147483648' ist kein gültiger Integerwert"},
        {"99999999999999999999 x", "'99999999999999999999' ist kein gültiger Integerwert"},
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(e.Pattern);
        EXPECT_THROW_MSG(ParseNumberPattern(e.Pattern), EConvertError, e.Message);
    }
}

class RenamingTest : public testing::Test {
protected:
    void SetUp() override { fs::create_directory(Folder()); }
    std::string Folder() const { return Dir / "Bilder" + "/"; }
    std::string Journals() const { return Dir / "state"; }
    void Write(const std::string& name, const std::string& content) {
        WriteFileBytes(Folder() + name, Bytes(content));
    }
    std::string Read(const std::string& name) {
        const auto bytes = ReadFileBytes(Folder() + name);
        return {bytes.begin(), bytes.end()};
    }
    TRenameResult Rename(const std::string& pattern, const std::vector<std::string>& names) {
        return RunRenaming(Folder(), PlanNumberedRenaming(ParseNumberPattern(pattern), names),
                           Journals());
    }
    TTempDir Dir;
};

TEST_F(RenamingTest, SwapsNumberedNamesWithoutCollision) {
    Write("Bild 002.jpg", "zwei");
    Write("Bild 001.jpg", "eins");
    Write("Strand.PNG", "strand");
    const auto result = Rename("Bild 001", {"Bild 002.jpg", "Bild 001.jpg", "Strand.PNG"});
    EXPECT_EQ(result.Names,
              (std::vector<std::string>{"Bild 001.jpg", "Bild 002.jpg", "Bild 003.PNG"}));
    EXPECT_TRUE(result.KeptNames.empty());
    EXPECT_EQ(Read("Bild 001.jpg"), "zwei");
    EXPECT_EQ(Read("Bild 002.jpg"), "eins");
    EXPECT_EQ(Read("Bild 003.PNG"), "strand");
    EXPECT_EQ(FolderNames(Folder()),
              (std::vector<std::string>{"Bild 001.jpg", "Bild 002.jpg", "Bild 003.PNG"}));
    // The journal is gone once the renaming is done; only the record of it stays.
    for (const auto& entry : fs::directory_iterator(Journals()))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}

TEST_F(RenamingTest, NamesAlreadyInTheSeriesStay) {
    Write("Bild 1.jpg", "1");
    Write("Bild 2.jpg", "2");
    const auto result = Rename("Bild 1", {"Bild 1.jpg", "Bild 2.jpg"});
    EXPECT_EQ(result.Names, (std::vector<std::string>{"Bild 1.jpg", "Bild 2.jpg"}));
    EXPECT_TRUE(result.KeptNames.empty());
    EXPECT_EQ(Read("Bild 1.jpg"), "1");
    EXPECT_EQ(Read("Bild 2.jpg"), "2");
}

// A hidden file that holds a final name, a file removed behind the program's back, and a
// pattern that would leave the folder: every entry ends under the name its file really has.
TEST_F(RenamingTest, FailedMovesKeepNamesAndAreReported) {
    Write("a.jpg", "a");
    Write("b.jpg", "b");
    Write("c.jpg", "c");
    Write(".versteckt", "hidden");
    fs::create_symlink(".versteckt", Folder() + "Bild 2.jpg");
    const auto result = Rename("Bild 1", {"a.jpg", "b.jpg", "weg.jpg", "c.jpg"});
    EXPECT_EQ(result.Names,
              (std::vector<std::string>{"Bild 1.jpg", "b.jpg", "weg.jpg", "Bild 4.jpg"}));
    EXPECT_EQ(result.KeptNames, (std::vector<std::string>{"b.jpg", "weg.jpg"}));
    EXPECT_EQ(Read("b.jpg"), "b");
    EXPECT_EQ(Read(".versteckt"), "hidden");
    EXPECT_EQ(FolderNames(Folder()),
              (std::vector<std::string>{".versteckt", "Bild 1.jpg", "Bild 2.jpg", "Bild 4.jpg",
                                        "b.jpg"}));
    EXPECT_EQ(result.KeptErrors, (std::vector<int>{EEXIST, ENOENT}));
    EXPECT_EQ(KeptNamesMessage(result),
              "Diese Dateien konnten nicht umbenannt werden:\n\rb.jpg: "
              "Die Datei existiert bereits\n\rweg.jpg: Datei oder Ordner nicht gefunden");

    const auto outside = Rename("../Bild 1", {"Bild 1.jpg"});
    EXPECT_EQ(outside.KeptNames, (std::vector<std::string>{"Bild 1.jpg"}));
    EXPECT_EQ(Read("Bild 1.jpg"), "a");
}

// A hidden file is never listed, but may hold a name of the series.
TEST_F(RenamingTest, HiddenFileHoldingAFinalNameIsNeverReplaced) {
    Write("a.jpg", "a");
    Write("b.jpg", "b");
    Write(".x2.jpg", "versteckt");
    const auto result = Rename(".x1", {"a.jpg", "b.jpg"});
    EXPECT_EQ(result.Names, (std::vector<std::string>{".x1.jpg", "b.jpg"}));
    EXPECT_EQ(result.KeptNames, std::vector<std::string>{"b.jpg"});
    EXPECT_EQ(Read(".x2.jpg"), "versteckt");
    EXPECT_EQ(Read("b.jpg"), "b");
}

// A final name taken by a file outside the list after the first pass began: that file
// goes back to its old name.
TEST_F(RenamingTest, SecondPassFailureMovesTheFileBack) {
    Write("a.jpg", "a");
    Write("Ziel 1.jpg", "fremd");
    const auto result = Rename("Ziel 1", {"a.jpg"});
    EXPECT_EQ(result.Names, std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(result.KeptNames, std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(Read("a.jpg"), "a");
    EXPECT_EQ(Read("Ziel 1.jpg"), "fremd");
}

// Entries of other kinds holding new names: the file goes back to its old name, and the
// reason is told. When its old name is taken too, it stays under its temporary name and the
// journal stays, so that finishing the renaming later still reaches it.
TEST_F(RenamingTest, NoFileIsStrandedUnderItsTemporaryName) {
    Write("a.jpg", "a");
    Write("b.jpg", "b");
    fs::create_directory(Folder() + "Bild 2.jpg");
    auto result = Rename("Bild 1", {"a.jpg", "b.jpg"});
    EXPECT_EQ(result.Names, (std::vector<std::string>{"Bild 1.jpg", "b.jpg"}));
    EXPECT_EQ(result.KeptErrors, std::vector<int>{EEXIST});
    EXPECT_FALSE(FindPendingRenaming(Journals(), Folder()));

    Write("c.jpg", "c");
    const auto plan = PlanNumberedRenaming(ParseNumberPattern("Bild 5"), {"c.jpg"});
    // Between the passes, another program takes both the old and the new name.
    result = RunRenaming(Folder(), plan, Journals(), [&](int done, int total) {
        if (done != total / 2) return;
        Write("c.jpg", "fremd");
        fs::create_directory(Folder() + "Bild 5.jpg");
    });
    EXPECT_EQ(result.Names, std::vector<std::string>{"Bild $%5.jpg"});
    EXPECT_EQ(KeptNamesMessage(result), "Diese Datei konnte nicht umbenannt werden:\n\rBild "
                                        "$%5.jpg: Die Datei existiert bereits");
    const auto pending = FindPendingRenaming(Journals(), Folder());
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->AtTemporaryNames, 1);
    // Finishing still fails while the folder is in the way, and keeps the journal.
    EXPECT_EQ(FinishPendingRenaming(*pending).KeptNames, std::vector<std::string>{"Bild $%5.jpg"});
    ASSERT_TRUE(FindPendingRenaming(Journals(), Folder()));
    fs::remove(Folder() + "Bild 5.jpg");
    EXPECT_TRUE(
        FinishPendingRenaming(*FindPendingRenaming(Journals(), Folder())).KeptNames.empty());
    EXPECT_EQ(Read("Bild 5.jpg"), "c");
    EXPECT_EQ(Read("c.jpg"), "fremd");
    EXPECT_FALSE(FindPendingRenaming(Journals(), Folder()));
}

TEST_F(RenamingTest, ExtensionCasesChangeWithoutReplacing) {
    for (const auto& [name, content] : std::map<std::string, std::string>{
             {"a.JPG", "a"}, {"b.jpg", "b"}, {"b.JPG", "B"}, {"c.Png", "c"}, {"d", "d"}})
        Write(name, content);
    const auto result = ChangeExtensionCases(Folder(), {"a.JPG", "b.jpg", "c.Png", "d"}, true);
    EXPECT_EQ(result.Names, (std::vector<std::string>{"a.JPG", "b.jpg", "c.PNG", "d"}));
    EXPECT_EQ(result.KeptNames, std::vector<std::string>{"b.jpg"});
    EXPECT_EQ(result.KeptErrors, std::vector<int>{EEXIST});
    EXPECT_EQ(Read("b.JPG"), "B");
    EXPECT_EQ(FolderNames(Folder()),
              (std::vector<std::string>{"a.JPG", "b.JPG", "b.jpg", "c.PNG", "d"}));
}

// A numbering never writes over the journal of one that was interrupted.
TEST_F(RenamingTest, PendingRenamingMustBeSettledFirst) {
    Write("a.jpg", "a");
    Write("b.jpg", "b");
    const auto plan = PlanNumberedRenaming(ParseNumberPattern("Bild 1"), {"a.jpg"});
    WriteRenameJournal(JournalFileFor(Journals(), Folder()), Folder(), plan);
    fs::rename(Folder() + "a.jpg", Folder() + "Bild $%1.jpg");
    const auto journal = ReadFileBytes(JournalFileFor(Journals(), Folder()));
    try {
        Rename("Foto 1", {"b.jpg"});
        ADD_FAILURE() << "a pending renaming was overwritten";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Ein unterbrochenes Umbenennen in diesem Ordner muss erst zu Ende "
                               "geführt oder rückgängig gemacht werden; kein Bild wurde "
                               "umbenannt.");
    }
    EXPECT_EQ(ReadFileBytes(JournalFileFor(Journals(), Folder())), journal);
    EXPECT_EQ(FolderNames(Folder()), (std::vector<std::string>{"Bild $%1.jpg", "b.jpg"}));
}

// A card mounted read-only: one clear error before anything is written, also no journal.
TEST_F(RenamingTest, ReadOnlyCardGivesOneClearError) {
    const std::string card = Dir / "karte";
    fs::create_directory(card);
    if (QuilletTest::RunCommand("mount -t tmpfs -o size=1m tmpfs " + QuilletTest::ShellQuote(card) +
                                " 2>/dev/null") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: skipped";
    WriteFileBytes(card + "/a.jpg", Bytes("a"));
    const bool readOnly =
        QuilletTest::RunCommand("mount -o remount,ro " + QuilletTest::ShellQuote(card)) == 0;
    if (readOnly) {
        const std::string folder = card + "/";
        for (const bool numbering : {true, false}) {
            try {
                if (numbering)
                    RunRenaming(folder,
                                PlanNumberedRenaming(ParseNumberPattern("Bild 1"), {"a.jpg"}),
                                Journals());
                else
                    ChangeExtensionCases(folder, {"a.jpg"}, true);
                ADD_FAILURE() << "no error on a read-only card";
            } catch (const EOSError& e) {
                EXPECT_EQ(std::string(e.what()), folder + ": Read-only file system");
            }
        }
        EXPECT_EQ(FolderNames(card), std::vector<std::string>{"a.jpg"});
        EXPECT_TRUE(!fs::exists(Journals()) || fs::is_empty(Journals()));
    }
    QuilletTest::RunCommand("umount " + QuilletTest::ShellQuote(card));
    if (!readOnly) GTEST_SKIP() << "cannot remount read-only here: skipped";
}

TEST_F(RenamingTest, ThousandFilesShiftedByOneKeepEveryContent) {
    constexpr int Count = 1000;
    std::vector<std::string> names;
    std::map<std::string, std::string> contentOf;
    // The list starts with the last picture, so every final name is held at the start.
    for (int i = 0; i < Count; ++i) {
        const std::string name = "IMG " + std::to_string((i + Count - 1) % Count + 1) + ".jpg";
        names.push_back(name);
        Write(name, "Inhalt von " + name);
        contentOf[name] = "Inhalt von " + name;
    }
    const auto result = Rename("IMG 1", names);
    EXPECT_TRUE(result.KeptNames.empty());
    std::multiset<std::string> before, after;
    for (int i = 0; i < Count; ++i) {
        before.insert(contentOf[names[i]]);
        const std::string expected = "IMG " + std::to_string(i + 1) + ".jpg";
        ASSERT_EQ(result.Names[i], expected);
        EXPECT_EQ(Read(expected), contentOf[names[i]]);
        after.insert(Read(expected));
    }
    EXPECT_EQ(before, after);
    EXPECT_EQ(FolderNames(Folder()).size(), size_t(Count));
}

TEST_F(RenamingTest, JournalThatCannotBeWrittenTouchesNothing) {
    Write("a.jpg", "a");
    WriteFileBytes(Journals(), Bytes("a file where the folder should be"));
    EXPECT_THROW_MSG(Rename("Bild 1", {"a.jpg"}), Exception,
                     "Das Protokoll des Umbenennens konnte nicht geschrieben werden; kein Bild "
                     "wurde umbenannt. filesystem error: cannot create directories: Not a "
                     "directory [" +
                         Journals() + "]");
    EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{"a.jpg"});
}

// The state an interrupted renaming leaves: the journal, and some files at temporary
// names. Here the swap of two files stopped after the first file's second move.
class InterruptedRenamingTest : public RenamingTest {
protected:
    void SetUp() override {
        RenamingTest::SetUp();
        Write("Bild 2.jpg", "zwei");
        Write("Bild 1.jpg", "eins");
        Write("c.jpg", "c");
        Plan = PlanNumberedRenaming(ParseNumberPattern("Bild 1"),
                                    {"Bild 2.jpg", "Bild 1.jpg", "c.jpg"});
        WriteRenameJournal(JournalFileFor(Journals(), Folder()), Folder(), Plan);
        fs::rename(Folder() + "Bild 2.jpg", Folder() + "Bild $%1.jpg");
        fs::rename(Folder() + "Bild 1.jpg", Folder() + "Bild $%2.jpg");
        fs::rename(Folder() + "Bild $%1.jpg", Folder() + "Bild 1.jpg");
    }
    std::vector<TRenameStep> Plan;
};

TEST_F(InterruptedRenamingTest, IsFoundAndFinished) {
    const auto pending = FindPendingRenaming(Journals(), Folder());
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->AtTemporaryNames, 1);
    EXPECT_EQ(PendingRenamingText(*pending),
              "Das Umbenennen der Bilder in diesem Ordner wurde unterbrochen: 1 Bild trägt noch "
              "einen vorläufigen Namen mit \"$%\".");
    // Another spelling of the same folder finds the same journal.
    EXPECT_TRUE(FindPendingRenaming(Journals(), Dir / "Bilder/../Bilder"));

    const auto result = FinishPendingRenaming(*pending);
    EXPECT_TRUE(result.KeptNames.empty());
    EXPECT_EQ(Read("Bild 1.jpg"), "zwei");
    EXPECT_EQ(Read("Bild 2.jpg"), "eins");
    EXPECT_EQ(Read("Bild 3.jpg"), "c");
    EXPECT_EQ(FolderNames(Folder()),
              (std::vector<std::string>{"Bild 1.jpg", "Bild 2.jpg", "Bild 3.jpg"}));
    EXPECT_FALSE(FindPendingRenaming(Journals(), Folder()));
    EXPECT_FALSE(fs::exists(pending->JournalFile));
}

TEST_F(InterruptedRenamingTest, IsUndone) {
    const auto pending = FindPendingRenaming(Journals(), Folder());
    ASSERT_TRUE(pending);
    const auto result = UndoPendingRenaming(*pending);
    EXPECT_TRUE(result.KeptNames.empty());
    EXPECT_EQ(Read("Bild 2.jpg"), "zwei");
    EXPECT_EQ(Read("Bild 1.jpg"), "eins");
    EXPECT_EQ(Read("c.jpg"), "c");
    EXPECT_EQ(FolderNames(Folder()),
              (std::vector<std::string>{"Bild 1.jpg", "Bild 2.jpg", "c.jpg"}));
    EXPECT_FALSE(fs::exists(pending->JournalFile));
}

TEST_F(InterruptedRenamingTest, JournalWithoutTemporaryNamesIsDropped) {
    fs::rename(Folder() + "Bild $%2.jpg", Folder() + "Bild 2.jpg");
    const std::string journal = JournalFileFor(Journals(), Folder());
    ASSERT_TRUE(fs::exists(journal));
    EXPECT_FALSE(FindPendingRenaming(Journals(), Folder()));
    EXPECT_FALSE(fs::exists(journal));
}

// A file that another one took the place of is never moved over it.
TEST_F(InterruptedRenamingTest, UndoNeverReplacesAFileThatTookAnOldName) {
    fs::rename(Folder() + "Bild 1.jpg", Folder() + "anders.jpg");
    Write("Bild 1.jpg", "neu");
    const auto pending = FindPendingRenaming(Journals(), Folder());
    ASSERT_TRUE(pending);
    const auto result = UndoPendingRenaming(*pending);
    EXPECT_EQ(result.KeptNames, std::vector<std::string>{"Bild $%2.jpg"});
    EXPECT_EQ(Read("Bild 1.jpg"), "neu");
    EXPECT_EQ(Read("Bild $%2.jpg"), "eins");
    EXPECT_EQ(Read("anders.jpg"), "zwei");
}

} // namespace
