// A picture's companions: which files of a folder listing belong to which picture, and
// that numbering, a new name, the extension case, an interrupted renaming and its undo move
// a picture with all of them or leave the whole group as it was.

#include "core/Companions.h"
#include "core/FolderScan.h"
#include "core/PictureKind.h"
#include "core/PropertiesReport.h"
#include "core/RenameHistory.h"
#include "core/RenameJournal.h"
#include "core/Renaming.h"
#include "core/Settings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace Quillet;
using QuilletTest::FolderNames;
using QuilletTest::ReadFileBytes;
using QuilletTest::TTempDir;
using QuilletTest::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

using TGroups = std::map<std::string, std::vector<std::string>>;

TGroups Groups(const std::vector<std::string>& names, const TListedPicture& isListed) {
    const auto found = FindCompanions(names, isListed);
    return {found.begin(), found.end()};
}

TEST(Companions, GroupsOfFolderListings) {
    const struct {
        const char* Case;
        std::vector<std::string> Names;
        TGroups Expected;
    } cases[] = {
        {"camera and phone",
         {"IMG_0001.JPG", "IMG_0001.CR2", "IMG_0001.xmp", "IMG_0001.JPG.xmp", "IMG_0002.JPG",
          "IMG_0002.MOV"},
         {{"IMG_0001.JPG", {"IMG_0001.CR2", "IMG_0001.JPG.xmp", "IMG_0001.xmp"}},
          {"IMG_0002.JPG", {"IMG_0002.MOV"}}}},
        {"extension in any case, stem exactly",
         {"a.jpg", "a.Cr2", "a.MOV", "a.XMP", "a.jpg.XMP", "A.cr2", "a.JPG.xmp", "a.mp4.txt"},
         {{"a.jpg", {"a.Cr2", "a.MOV", "a.XMP", "a.jpg.XMP"}}}},
        {"every companion kind",
         {"P1.jpeg", "P1.THM", "P1.WAV", "P1.aae", "P1.mp4", "P1.dng", "P1.NEF", "P1.dop",
          "P1.jpeg.dop", "P1.jpeg.pp3", "P1.txt", "P1.jpeg.wav"},
         {{"P1.jpeg",
           {"P1.NEF", "P1.THM", "P1.WAV", "P1.aae", "P1.dng", "P1.jpeg.dop", "P1.jpeg.pp3",
            "P1.mp4"}}}},
        {"a RAW the list cannot show goes with its picture too",
         {"D1.jpg", "D1.CRW", "D1.x3f", "D1.mos", "D2.crw"},
         {{"D1.jpg", {"D1.CRW", "D1.mos", "D1.x3f"}}}},
        {"sidecar of a companion's full name",
         {"x.png", "x.ORF", "x.ORF.xmp", "x.ORF.pp3"},
         {{"x.png", {"x.ORF", "x.ORF.pp3", "x.ORF.xmp"}}}},
        {"two pictures sharing a stem: JPEG first",
         {"IMG_0001.PNG", "IMG_0001.JPG", "IMG_0001.JPG.xmp", "IMG_0001.PNG.xmp", "IMG_0001.xmp",
          "IMG_0001.CR2"},
         {{"IMG_0001.JPG", {"IMG_0001.CR2", "IMG_0001.JPG.xmp", "IMG_0001.xmp"}},
          {"IMG_0001.PNG", {"IMG_0001.PNG.xmp"}}}},
        {"PNG before the other kinds, then name order",
         {"s.gif", "s.png", "s.mov", "t.gif", "t.bmp", "t.wav"},
         {{"s.png", {"s.mov"}}, {"t.bmp", {"t.wav"}}}},
        // A RAW without a partner is listed itself, a face with its own sidecar.
        {"lone sidecars and a RAW without partner",
         {"y.xmp", "y.JPG.xmp", "z.CR2", "z.CR2.xmp", "w.jpg"},
         {{"z.CR2", {"z.CR2.xmp"}}}},
        {"names with several dots",
         {"Urlaub.2024.07.JPG", "Urlaub.2024.07.CR2", "Urlaub.2024.CR2", "Urlaub.2024.07.JPG.pp3",
          "Urlaub.2024.07.CR2.xmp", "Urlaub.xmp"},
         {{"Urlaub.2024.07.JPG",
           {"Urlaub.2024.07.CR2", "Urlaub.2024.07.CR2.xmp", "Urlaub.2024.07.JPG.pp3"}}}},
        {"names that are only an extension",
         {".jpg", ".xmp", "xmp", "jpg", ".CR2", "b.jpg", ".mov"},
         {}},
    };
    for (const auto& c : cases) {
        const auto listed = ListedPictureNames(c.Names);
        EXPECT_EQ(Groups(c.Names, [&](std::string_view name) { return listed.count(name) != 0; }),
                  c.Expected)
            << c.Case;
    }
}

// When RAW files are listed themselves, each is a face: its own sidecars stay with it and
// the stem's others go with the JPEG.
TEST(Companions, ListedRawIsAFace) {
    const auto listsRaw = [](std::string_view name) {
        return IsPictureName(name) || name.ends_with(".CR2");
    };
    EXPECT_EQ(Groups({"IMG.JPG", "IMG.CR2", "IMG.CR2.xmp", "IMG.xmp", "IMG.MOV"}, listsRaw),
              (TGroups{{"IMG.JPG", {"IMG.MOV", "IMG.xmp"}}, {"IMG.CR2", {"IMG.CR2.xmp"}}}));
}

// The list's mark and the properties report's closing lines.
TEST(Companions, MarksForTheListAndTheReport) {
    EXPECT_EQ(CompanionMarks({}), "");
    EXPECT_EQ(CompanionMarks({"IMG_0001.CR2", "IMG_0001.JPG.xmp", "IMG_0001.xmp"}), "+CR2 +XMP");
    EXPECT_EQ(CompanionMarks({"a.mov", "a.aae"}), "+MOV +AAE");
    EXPECT_EQ(CompanionsReport({}), "");
    EXPECT_EQ(CompanionsReport({"a.CR2", "a.jpg.xmp"}),
              "\r\n\r\nZugehörige Dateien: a.CR2, a.jpg.xmp");
}

class CompanionRenaming : public testing::Test {
protected:
    void SetUp() override { fs::create_directory(Folder()); }
    std::string Folder() const { return Dir / "Bilder" + "/"; }
    std::string Journals() const { return Dir / "state"; }
    void Write(const std::string& name, const std::string& content) {
        WriteFileBytes(Folder() + name, {content.begin(), content.end()});
    }
    // Every file of the folder with its content.
    std::map<std::string, std::string> Contents() const {
        std::map<std::string, std::string> contents;
        for (const auto& name : FolderNames(Folder())) {
            const auto bytes = ReadFileBytes(Folder() + name);
            contents[name] = {bytes.begin(), bytes.end()};
        }
        return contents;
    }
    void WriteAll(const std::map<std::string, std::string>& files) {
        for (const auto& [name, content] : files)
            Write(name, content);
    }
    // The folder's groups as the scan finds them, in name order.
    std::vector<TPictureGroup> ScannedGroups() const {
        std::vector<TPictureGroup> groups;
        for (auto& picture : ScanPictureFolder(Folder()))
            groups.push_back({picture.Name, picture.Zusatz->Companions});
        return groups;
    }
    TTempDir Dir;
};

// The camera-and-phone folder numbered, then the numbering undone: every member follows.
TEST_F(CompanionRenaming, NumberingTakesEveryMemberAndUndoBringsThemBack) {
    const std::map<std::string, std::string> before = {
        {"IMG_0001.JPG", "jpg 1"},    {"IMG_0001.CR2", "raw 1"}, {"IMG_0001.xmp", "xmp 1"},
        {"IMG_0001.JPG.xmp", "dt 1"}, {"IMG_0002.JPG", "jpg 2"}, {"IMG_0002.MOV", "mov 2"},
        {"notiz.txt", "fremd"}};
    WriteAll(before);
    const auto groups = ScannedGroups();
    ASSERT_EQ(groups.size(), 2u);
    const auto plan = PlanGroupNumbering(ParseNumberPattern("Bild 001"), groups);
    const auto result = RunRenaming(Folder(), plan, Journals());
    EXPECT_TRUE(result.KeptNames.empty());
    const std::map<std::string, std::string> after = {
        {"Bild 001.JPG", "jpg 1"},    {"Bild 001.CR2", "raw 1"}, {"Bild 001.xmp", "xmp 1"},
        {"Bild 001.JPG.xmp", "dt 1"}, {"Bild 002.JPG", "jpg 2"}, {"Bild 002.MOV", "mov 2"},
        {"notiz.txt", "fremd"}};
    EXPECT_EQ(Contents(), after);

    const auto last = FindLastRenaming(Journals(), Folder());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->ReversibleCount, 2);
    EXPECT_TRUE(UndoLastRenaming(Journals(), *last).KeptNames.empty());
    EXPECT_EQ(Contents(), before);
}

// A name of the series held by a file outside the renaming keeps the whole group, and the
// message names that file; the other groups are numbered. A companion that vanished since
// the scan takes its group back.
TEST_F(CompanionRenaming, GroupMovesWholeOrNotAtAll) {
    WriteAll({{"a.jpg", "a"},
              {"a.mov", "a mov"},
              {"b.jpg", "b"},
              {"b.mov", "b mov"},
              {"c.jpg", "c"},
              {"c.xmp", "c xmp"},
              {"Bild 1.mov", "fremd"}});
    const auto groups = ScannedGroups();
    fs::remove(Folder() + "c.xmp");
    const auto result =
        RunRenaming(Folder(), PlanGroupNumbering(ParseNumberPattern("Bild 1"), groups), Journals());
    EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{"a.jpg", "a"},
                                                              {"a.mov", "a mov"},
                                                              {"Bild 1.mov", "fremd"},
                                                              {"Bild 2.jpg", "b"},
                                                              {"Bild 2.mov", "b mov"},
                                                              {"c.jpg", "c"}}));
    EXPECT_EQ(result.KeptNames, (std::vector<std::string>{"a.jpg", "c.jpg"}));
    EXPECT_EQ(result.KeptErrors, (std::vector<int>{EEXIST, ENOENT}));
    EXPECT_EQ(KeptNamesMessage(result),
              "Diese Dateien konnten nicht umbenannt werden:\n\r"
              "a.jpg: zugehörige Datei a.mov -> Bild 1.mov: Die Datei existiert bereits\n\r"
              "c.jpg: zugehörige Datei c.xmp -> Bild 3.xmp: Datei oder Ordner nicht gefunden");
    EXPECT_FALSE(FindPendingRenaming(Journals(), Folder()));
}

// An interrupted numbering of groups, settled either way: every group ends whole under its
// new or its old names. A group that cannot reach its new names goes back to its old ones.
TEST_F(CompanionRenaming, InterruptedGroupsAreSettledWhole) {
    const std::map<std::string, std::string> before = {{"a.jpg", "a"},
                                                       {"a.CR2", "a raw"},
                                                       {"a.jpg.xmp", "a dt"},
                                                       {"b.png", "b"},
                                                       {"b.mov", "b mov"}};
    for (const bool finish : {true, false}) {
        fs::remove_all(Folder());
        fs::create_directory(Folder());
        WriteAll(before);
        const auto plan = PlanGroupNumbering(ParseNumberPattern("Bild 1"), ScannedGroups());
        ASSERT_EQ(plan.size(), 5u);
        WriteRenameJournal(JournalFileFor(Journals(), Folder()), Folder(), plan);
        // Killed in the second pass: a's group half at its new names, b's at temporary ones.
        fs::rename(Folder() + "a.CR2", Folder() + "Bild $%1.CR2");
        fs::rename(Folder() + "a.jpg", Folder() + "Bild $%1.jpg");
        fs::rename(Folder() + "a.jpg.xmp", Folder() + "Bild $%1.jpg.xmp");
        fs::rename(Folder() + "b.mov", Folder() + "Bild $%2.mov");
        fs::rename(Folder() + "b.png", Folder() + "Bild $%2.png");
        fs::rename(Folder() + "Bild $%1.jpg", Folder() + "Bild 1.jpg");
        const auto pending = FindPendingRenaming(Journals(), Folder());
        ASSERT_TRUE(pending);
        EXPECT_EQ(pending->AtTemporaryNames, 2);
        const auto result =
            finish ? FinishPendingRenaming(*pending) : UndoPendingRenaming(*pending);
        EXPECT_TRUE(result.KeptNames.empty());
        EXPECT_EQ(Contents(), finish
                                  ? (std::map<std::string, std::string>{{"Bild 1.jpg", "a"},
                                                                        {"Bild 1.CR2", "a raw"},
                                                                        {"Bild 1.jpg.xmp", "a dt"},
                                                                        {"Bild 2.png", "b"},
                                                                        {"Bild 2.mov", "b mov"}})
                                  : before)
            << finish;
        EXPECT_FALSE(FindPendingRenaming(Journals(), Folder()));
    }

    // Finishing, while another program holds one companion's new name: that group waits
    // whole under its temporary names, and the undo that follows brings it back.
    fs::remove_all(Folder());
    fs::create_directory(Folder());
    WriteAll(before);
    const auto plan = PlanGroupNumbering(ParseNumberPattern("Bild 1"), ScannedGroups());
    WriteRenameJournal(JournalFileFor(Journals(), Folder()), Folder(), plan);
    for (const auto& step : plan)
        fs::rename(Folder() + step.OldName, Folder() + step.TemporaryName);
    Write("Bild 1.jpg.xmp", "fremd");
    const auto finished = FinishPendingRenaming(*FindPendingRenaming(Journals(), Folder()));
    EXPECT_EQ(finished.KeptNames, std::vector<std::string>{"Bild $%1.jpg"});
    EXPECT_EQ(KeptNamesMessage(finished),
              "Diese Datei konnte nicht umbenannt werden:\n\rBild $%1.jpg: zugehörige Datei "
              "Bild $%1.jpg.xmp -> Bild 1.jpg.xmp: Die Datei existiert bereits");
    EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{"Bild $%1.jpg", "a"},
                                                              {"Bild $%1.CR2", "a raw"},
                                                              {"Bild $%1.jpg.xmp", "a dt"},
                                                              {"Bild 1.jpg.xmp", "fremd"},
                                                              {"Bild 2.png", "b"},
                                                              {"Bild 2.mov", "b mov"}}));
    const auto pending = FindPendingRenaming(Journals(), Folder());
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->AtTemporaryNames, 1);
    EXPECT_TRUE(UndoPendingRenaming(*pending).KeptNames.empty());
    EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{"a.jpg", "a"},
                                                              {"a.CR2", "a raw"},
                                                              {"a.jpg.xmp", "a dt"},
                                                              {"Bild 1.jpg.xmp", "fremd"},
                                                              {"b.png", "b"},
                                                              {"b.mov", "b mov"}}));
    EXPECT_FALSE(FindPendingRenaming(Journals(), Folder()));
}

// A new name for one picture, and the extension case: the companions follow, the RAW keeps
// its own extension, and a companion's taken name keeps every old name.
TEST_F(CompanionRenaming, SingleCommandsTakeTheGroup) {
    WriteAll({{"IMG_1.JPG", "j"}, {"IMG_1.CR2", "r"}, {"IMG_1.JPG.xmp", "dt"}, {"IMG_1.xmp", "x"}});
    auto group = ScannedGroups().at(0);
    auto result = ChangeExtensionCases(Folder(), {group}, false, Journals());
    EXPECT_EQ(result.Names,
              (std::vector<std::string>{"IMG_1.jpg", "IMG_1.CR2", "IMG_1.jpg.xmp", "IMG_1.xmp"}));
    EXPECT_EQ(FolderNames(Folder()),
              (std::vector<std::string>{"IMG_1.CR2", "IMG_1.jpg", "IMG_1.jpg.xmp", "IMG_1.xmp"}));

    group = ScannedGroups().at(0);
    Write("Strand.xmp", "fremd");
    result = RenameGroup(Folder(), group, "Strand.jpg", Journals());
    EXPECT_EQ(result.KeptNames, std::vector<std::string>{"IMG_1.jpg"});
    EXPECT_EQ(result.KeptErrors, std::vector<int>{EEXIST});
    EXPECT_EQ(result.KeptCompanions.at(0).Name, "IMG_1.xmp");
    EXPECT_EQ(result.KeptCompanions.at(0).NewName, "Strand.xmp");
    EXPECT_EQ(FolderNames(Folder()),
              (std::vector<std::string>{"IMG_1.CR2", "IMG_1.jpg", "IMG_1.jpg.xmp", "IMG_1.xmp",
                                        "Strand.xmp"}));
    fs::remove(Folder() + "Strand.xmp");
    result = RenameGroup(Folder(), group, "Strand.jpg", Journals());
    EXPECT_TRUE(result.KeptNames.empty());
    EXPECT_EQ(FolderNames(Folder()), (std::vector<std::string>{"Strand.CR2", "Strand.jpg",
                                                               "Strand.jpg.xmp", "Strand.xmp"}));
}

// A journal or record of the former formats (from before groups) is still read.
TEST_F(CompanionRenaming, FormerJournalFormatsAreRead) {
    Write("Bild $%1.jpg", "a");
    const std::string journal = JournalFileFor(Journals(), Folder());
    const std::string folder = CanonicalFolder(Folder());
    const auto identity = FileIdentityOf(Folder() + "Bild $%1.jpg");
    const std::string line = "1 " + std::to_string(identity.Inode) + " 1 " +
                             std::to_string(identity.MTimeSeconds) + " " +
                             std::to_string(identity.MTimeNanoseconds) +
                             " a.jpg Bild%20%24%251.jpg "
                             "Bild%201.jpg\n";
    fs::create_directories(Journals());
    const std::string text = "Quillet-Umbenennen 2\n" + EncodeJournalField(folder) + "\n" + line;
    WriteFileBytes(journal, {text.begin(), text.end()});
    const auto pending = FindPendingRenaming(Journals(), Folder());
    ASSERT_TRUE(pending);
    EXPECT_TRUE(UndoPendingRenaming(*pending).KeptNames.empty());
    EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{"a.jpg"});

    const auto moved = FileIdentityOf(Folder() + "a.jpg");
    const std::string record = "Quillet-Umbenennen-zuletzt 1\n" + EncodeJournalField(folder) +
                               "\n" + std::to_string(moved.Inode) + " 1 " +
                               std::to_string(moved.MTimeSeconds) + " " +
                               std::to_string(moved.MTimeNanoseconds) + " alt.jpg a.jpg\n";
    fs::create_directories(Journals() + "/zuletzt");
    WriteFileBytes(JournalFileFor(Journals() + "/zuletzt", Folder()),
                   {record.begin(), record.end()});
    const auto last = FindLastRenaming(Journals(), Folder());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->ReversibleCount, 1);
    EXPECT_TRUE(UndoLastRenaming(Journals(), *last).KeptNames.empty());
    EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{"alt.jpg"});
}

// The window's choice is kept in its settings file beside what is there.
TEST(CompanionSetting, IsRememberedInTheSettingsFile) {
    TTempDir dir;
    const std::string file = dir / "quillet.ini";
    const std::string original = "; eigene Notiz\n[Datenpfad]\nRoot=rsDrives\nPath=/home\n";
    WriteFileBytes(file, {original.begin(), original.end()});
    EXPECT_TRUE(TakeCompanionsSetting(file));
    RememberTakeCompanions(file, dir / "config", false);
    EXPECT_FALSE(TakeCompanionsSetting(file));
    RememberTakeCompanions(file, dir / "config", true);
    EXPECT_TRUE(TakeCompanionsSetting(file));
    const auto bytes = ReadFileBytes(file);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              original + "\n[Umbenennen]\nZugehoerigeDateien=1\n");
    EXPECT_EQ(ReadIniValue(file, "Datenpfad", "Path"), "/home");
    EXPECT_FALSE(fs::exists(dir / "config"));

    // A settings file that cannot be written: the user's own takes the choice.
    const std::string readOnly = dir / "fehlt/quillet.ini";
    RememberTakeCompanions(readOnly, dir / "config", false);
    EXPECT_FALSE(TakeCompanionsSetting(dir / "config/quillet/quillet.ini"));
}

} // namespace
