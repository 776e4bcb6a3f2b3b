// "alle umbenennen", the sort buttons and the offer to finish an interrupted renaming, in
// the real window.

#include "AppTestSupport.h"
#include "core/RenameJournal.h"
#include "core/Renaming.h"
#include "platform/UserFolders.h"

#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using namespace Quillet;
using namespace QuilletTest;

namespace {

// How many inotify watches of this process are on the folder, from the kernel's own list.
int InotifyWatches(const std::string& folder) {
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0) return 0;
    std::ostringstream inode;
    inode << " ino:" << std::hex << status.st_ino << " ";
    int watches = 0;
    for (const auto& fd : fs::directory_iterator("/proc/self/fdinfo")) {
        std::ifstream info(fd.path());
        for (std::string line; std::getline(info, line);)
            watches += line.starts_with("inotify ") && line.find(inode.str()) != std::string::npos;
    }
    return watches;
}

class RenamingWindow : public testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_STATE_HOME", (Dir / "state").c_str(), 1);
        fs::create_directory(Folder());
    }
    void TearDown() override { unsetenv("XDG_STATE_HOME"); }
    std::string Folder() const { return Dir / "Bilder/"; }
    void Write(const std::string& name, const std::string& content) {
        WriteText(Folder() + name, content);
    }
    std::string Read(const std::string& name) const {
        const auto bytes = ReadFileBytes(Folder() + name);
        return {bytes.begin(), bytes.end()};
    }
    // The window over the folder, its list in alphabetical order.
    std::unique_ptr<TForm1> Open() {
        auto form = OpenWindow(Dir, Folder());
        form->Button4Click();
        form->OrderChanged = false;
        return form;
    }
    static std::vector<std::string> FolderNames(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    TTempDir Dir;
};

TEST_F(RenamingWindow, NumbersTheListInItsOrder) {
    Write("Bild 1.jpg", "eins");
    Write("Bild 2.jpg", "zwei");
    Write("Strand.PNG", "strand");
    auto form = Open();
    // Drag "Bild 2.jpg" to the top: the two numbered pictures swap.
    ASSERT_TRUE(form->Pictures->MoveEntries({1}, 0));
    form->PictureList->SetCurrentRow(2);
    form->OrderChanged = true;
    TZusatz* zusatz = form->Entry(0)->Zusatz();
    form->LabeledEdit1->setText("  Bild 001 \t");

    form->RenameAllButton->click();

    EXPECT_EQ(form->LabeledEdit1->text(), "Bild 001");
    EXPECT_EQ(EntryTexts(*form), (QStringList{"Bild 001.jpg", "Bild 002.jpg", "Bild 003.PNG"}));
    EXPECT_EQ(Read("Bild 001.jpg"), "zwei");
    EXPECT_EQ(Read("Bild 002.jpg"), "eins");
    EXPECT_EQ(Read("Bild 003.PNG"), "strand");
    EXPECT_EQ(form->Entry(0)->Zusatz(), zusatz);
    EXPECT_EQ(form->PictureList->CurrentRow(), 2);
    // The status bar names the picture on screen by the name it has now.
    EXPECT_EQ(form->StatusPanelText(0), "Bild 003.PNG");
    EXPECT_FALSE(form->OrderChanged);
    // Nothing is asked on closing now.
    bool canClose = false;
    form->FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
}

TEST_F(RenamingWindow, PatternErrorsTouchNothing) {
    Write("a.jpg", "a");
    auto form = Open();
    form->OrderChanged = true;
    const struct {
        const char* Typed;
        const char* Field;
        const char* Message;
    } cases[] = {
        {" Urlaub ", "Urlaub",
         " Das \"neue Bildernamen\"-Feld enthält keine Zahl - bitte ändern! "},
        {"Bild 3000000000", "Bild 3000000000", "'3000000000' ist kein gültiger Integerwert"},
    };
    for (const auto& c : cases) {
        form->LabeledEdit1->setText(c.Typed);
        const auto seen = AnswerNextDialog("OK");
        form->RenameAllButton->click();
        EXPECT_EQ(seen->Title, "Quillet");
        EXPECT_EQ(seen->Text, QString::fromUtf8(c.Message));
        EXPECT_EQ(form->LabeledEdit1->text(), c.Field);
        EXPECT_TRUE(form->OrderChanged);
        EXPECT_EQ(EntryTexts(*form), QStringList{"a.jpg"});
        EXPECT_TRUE(fs::exists(Folder() + "a.jpg"));
    }
}

TEST_F(RenamingWindow, EmptyListOnlyTrimsTheField) {
    auto form = Open();
    form->OrderChanged = true;
    form->LabeledEdit1->setText(" Urlaub ");
    form->Button2Click();
    EXPECT_EQ(form->LabeledEdit1->text(), "Urlaub");
    EXPECT_TRUE(form->OrderChanged);
}

// A folder that holds a final name (folders are never listed) makes that one move fail: the
// entry keeps the name its file has, and one message names it.
TEST_F(RenamingWindow, FailedMoveIsShownAndTheEntryKeepsTheRealName) {
    Write("a.jpg", "a");
    Write("b.jpg", "b");
    fs::create_directory(Folder() + "Bild 2.jpg");
    auto form = Open();
    form->LabeledEdit1->setText("Bild 1");
    const auto seen = AnswerNextDialog("OK");
    form->RenameAllButton->click();
    EXPECT_EQ(seen->Title, "Informationen");
    EXPECT_EQ(seen->Text,
              "Diese Datei konnte nicht umbenannt werden:\nb.jpg: Die Datei existiert bereits");
    EXPECT_EQ(EntryTexts(*form), (QStringList{"Bild 1.jpg", "b.jpg"}));
    EXPECT_EQ(Read("b.jpg"), "b");
}

TEST_F(RenamingWindow, SortingKeepsTheSelectedPicture) {
    Write("Bild 10.jpg", "");
    Write("Bild 2.jpg", "");
    Write("bild.jpg", "");
    auto form = Open();
    EXPECT_EQ(EntryTexts(*form), (QStringList{"Bild 10.jpg", "Bild 2.jpg", "bild.jpg"}));
    const double times[] = {5, 5, 1};
    for (int i = 0; i < 3; ++i)
        form->Entry(i)->Zusatz()->CaptureTime = times[i];
    form->PictureList->SetCurrentRow(1);

    // Equal times keep name order.
    form->SortByTimeButton->click();
    EXPECT_EQ(EntryTexts(*form), (QStringList{"bild.jpg", "Bild 10.jpg", "Bild 2.jpg"}));
    EXPECT_EQ(form->PictureList->CurrentRow(), 2);
    EXPECT_EQ(form->ShownIndex, 2);
    EXPECT_TRUE(form->OrderChanged);

    form->PictureList->SetCurrentRow(1);
    form->SortByNameButton->click();
    EXPECT_EQ(EntryTexts(*form), (QStringList{"Bild 10.jpg", "Bild 2.jpg", "bild.jpg"}));
    EXPECT_EQ(form->PictureList->CurrentRow(), 0);
    EXPECT_EQ(form->ShownIndex, 0);

    // An ordered list leaves the flag as it was.
    form->OrderChanged = false;
    form->SortByNameButton->click();
    EXPECT_FALSE(form->OrderChanged);

    form->Pictures->Clear();
    form->SortByNameButton->click();
    form->SortByTimeButton->click();
    EXPECT_FALSE(form->OrderChanged);
}

// A renaming killed between its passes: reading the folder offers to finish or undo it.
TEST_F(RenamingWindow, InterruptedRenamingIsOfferedAndFinished) {
    Write("Bild 2.jpg", "zwei");
    Write("Bild 1.jpg", "eins");
    const auto plan =
        PlanNumberedRenaming(ParseNumberPattern("Bild 1"), {"Bild 2.jpg", "Bild 1.jpg"});
    WriteRenameJournal(JournalFileFor(DefaultJournalFolder(UserStateFolder()), Folder()), Folder(),
                       plan);
    fs::rename(Folder() + "Bild 2.jpg", Folder() + "Bild $%1.jpg");
    fs::rename(Folder() + "Bild 1.jpg", Folder() + "Bild $%2.jpg");

    auto later = AnswerNextDialog("Abbrechen");
    auto form = OpenWindow(Dir, Folder());
    EXPECT_EQ(later->Title, "Bestätigen");
    const QString offer =
        "Das Umbenennen der Bilder in diesem Ordner wurde unterbrochen: 2 Bilder tragen noch "
        "einen vorläufigen Namen mit \"$%\".\nSoll das Umbenennen jetzt zu Ende geführt "
        "werden?\n\"Ja\" gibt den Bildern ihre neuen Namen, \"Nein\" gibt ihnen ihre alten "
        "Namen zurück, \"Abbrechen\" lässt alles, wie es ist.";
    EXPECT_EQ(later->Text, offer);
    QStringList buttons = later->Buttons;
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"&Ja", "&Nein", "Abbrechen"}));
    EXPECT_TRUE(fs::exists(Folder() + "Bild $%1.jpg"));

    // Reading the folder again (F5) offers it once more.
    const auto finish = AnswerNextDialog("&Ja");
    form->OpenFolder(Folder(), true);
    EXPECT_EQ(finish->Text, offer); // offered again when the folder is read again
    QStringList names = EntryTexts(*form);
    names.sort();
    EXPECT_EQ(names, (QStringList{"Bild 1.jpg", "Bild 2.jpg"}));
    EXPECT_EQ(Read("Bild 1.jpg"), "zwei");
    EXPECT_EQ(Read("Bild 2.jpg"), "eins");
}

// "alle umbenennen" while an interrupted renaming waits: it is offered first, and the list
// is read anew once it is settled; a new journal never takes the place of the old one.
TEST_F(RenamingWindow, PendingRenamingIsSettledBeforeNumbering) {
    Write("a.jpg", "a");
    Write("b.jpg", "b");
    auto form = Open();
    const auto plan = PlanNumberedRenaming(ParseNumberPattern("Bild 1"), {"a.jpg"});
    WriteRenameJournal(JournalFileFor(DefaultJournalFolder(UserStateFolder()), Folder()), Folder(),
                       plan);
    fs::rename(Folder() + "a.jpg", Folder() + "Bild $%1.jpg");
    form->LabeledEdit1->setText("Foto 1");

    const auto cancel = AnswerNextDialog("Abbrechen");
    form->RenameAllButton->click();
    EXPECT_EQ(cancel->Title, "Bestätigen");
    EXPECT_TRUE(cancel->Text.startsWith("Das Umbenennen der Bilder in diesem Ordner wurde "
                                        "unterbrochen: 1 Bild trägt noch"))
        << cancel->Text.toStdString();
    EXPECT_EQ(FolderNames(Folder()), (std::vector<std::string>{"Bild $%1.jpg", "b.jpg"}));

    const auto undo = AnswerNextDialog("&Nein");
    form->RenameAllButton->click();
    EXPECT_EQ(undo->Title, "Bestätigen");
    EXPECT_EQ(FolderNames(Folder()), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    QStringList names = EntryTexts(*form);
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.jpg", "b.jpg"}));

    form->SortByNameButton->click();
    form->RenameAllButton->click();
    EXPECT_EQ(FolderNames(Folder()), (std::vector<std::string>{"Foto 1.jpg", "Foto 2.jpg"}));
    EXPECT_EQ(EntryTexts(*form), (QStringList{"Foto 1.jpg", "Foto 2.jpg"}));
    EXPECT_EQ(Read("Foto 1.jpg"), "a");
}

// A save killed while it wrote over a picture in place, whose picture is gone since: the
// new content is never dropped, and the window says where it is.
TEST_F(RenamingWindow, RescuedSaveIsShownWhenTheFolderIsRead) {
    Write("b.jpg", "b");
    Write(".a.jpg.quillet-1-2.redo", "neu");
    const auto seen = AnswerNextDialog("OK");
    auto form = OpenWindow(Dir, Folder());
    EXPECT_EQ(seen->Text, "Eine unterbrochene Speicherung konnte ihre Datei nicht mehr finden. Der "
                          "gespeicherte Inhalt liegt nun unter diesem Namen im Ordner:\na "
                          "(gerettet).jpg");
    EXPECT_EQ(Read("a (gerettet).jpg"), "neu");
    QStringList names = EntryTexts(*form);
    names.sort();
    EXPECT_EQ(names, (QStringList{"a (gerettet).jpg", "b.jpg"}));
}

// The state folder cannot be written: the error box says so before any picture is moved.
TEST_F(RenamingWindow, UnwritableStateFolderStopsBeforeTheFirstMove) {
    Write("a.jpg", "a");
    auto form = Open();
    WriteText(Dir / "state", "a file where the folder should be");
    form->LabeledEdit1->setText("Bild 1");
    form->OrderChanged = true;
    const auto error = AnswerNextDialog("OK");
    form->RenameAllButton->click();
    EXPECT_EQ(error->Title, "Quillet");
    EXPECT_TRUE(error->Text.startsWith("Das Protokoll des Umbenennens konnte nicht geschrieben "
                                       "werden; kein Bild wurde umbenannt."))
        << error->Text.toStdString();
    EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(EntryTexts(*form), QStringList{"a.jpg"});
    EXPECT_TRUE(form->OrderChanged);
}

// Nothing watches the folder while its pictures are numbered: the folder tree's watch had
// the folder read again after every move, for hours in a folder of 20,000 pictures.
TEST_F(RenamingWindow, NothingWatchesTheFolderWhileItIsNumbered) {
    constexpr int Count = 1500;
    for (int i = 1; i <= Count; ++i)
        Write(QStringLiteral("p%1.png").arg(i, 4, 10, QLatin1Char('0')).toStdString(), "x");
    auto form = Open();
    ASSERT_EQ(form->PictureList->Count(), Count);
    ASSERT_TRUE(QTest::qWaitFor([&] { return InotifyWatches(Folder()) > 0; }, 20000))
        << "the tree watches the shown folder";

    // A sample counts while the moves run: the first old name is gone, the last new name
    // not yet there (looked at again after the watches, so it was true throughout).
    std::atomic<bool> done{false};
    std::atomic<int> samples{0}, watched{0};
    std::thread sampler([&] {
        while (!done) {
            const auto lastThere = [&] { return fs::exists(Folder() + "Bild 1500.png"); };
            if (fs::exists(Folder() + "p0001.png") || lastThere()) continue;
            const bool watching = InotifyWatches(Folder()) > 0;
            if (lastThere()) continue;
            ++samples;
            watched += watching;
        }
    });
    form->LabeledEdit1->setText("Bild 0001");
    form->RenameAllButton->click();
    done = true;
    sampler.join();
    EXPECT_EQ(form->PictureList->model()->index(Count - 1, 0).data().toString(), "Bild 1500.png");
    EXPECT_GT(samples, 0);
    EXPECT_EQ(watched, 0);
    // Afterwards the tree follows the folder again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return InotifyWatches(Folder()) > 0; }, 20000));
}

} // namespace
