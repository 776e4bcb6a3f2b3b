#include "AppTestSupport.h"
#include "core/TagFixtures.h"

#include <QAction>
#include <QFutureWatcher>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Quillet;
using namespace QuilletTest;

namespace {

void SetFileTime(const std::string& fileName, const char* localTime) {
    tm local{};
    strptime(localTime, "%Y-%m-%d %H:%M:%S", &local);
    local.tm_isdst = -1;
    const timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, fileName.c_str(), times, 0), 0);
}

int IndexOf(const TForm1& form, const QString& text) {
    return EntryTexts(form).indexOf(text);
}

// Puts entries A to E into the list, in this order.
void FillFiveEntries(TForm1& form) {
    std::vector<TScannedPicture> pictures;
    for (const char* name : {"A.png", "B.png", "C.png", "D.png", "E.png"})
        pictures.push_back({name, std::make_unique<TZusatz>()});
    form.Pictures->SetPictures(std::move(pictures));
}

void PressOnList(TForm1& form, Qt::MouseButton button, QPoint point) {
    form.ListBox1MouseDown(button, Qt::NoModifier, point.x(), point.y());
}

void Drop(TForm1& form, QPoint point) {
    bool accept = false;
    form.ListBox1DragOver(point.x(), point.y(), accept);
    EXPECT_TRUE(accept);
    form.ListBox1DragDrop(point.x(), point.y());
}

QPoint BelowTheLastEntry(const TForm1& form) {
    return EntryPoint(form, form.PictureList->Count() - 1) + QPoint(0, 100);
}

} // namespace

TEST(PictureList, ScanListsPicturesAndShowsTheFirst) {
    TTempDir dir;
    MakePicture("-size 80x40 xc:red", dir / "A.JPG");
    MakePicture("-size 10x10 xc:blue", dir / "b.Jpeg");
    MakePicture("-size 10x10 xc:lime", dir / "c.PNG");
    MakePicture("-size 10x10 xc:lime", dir / ".hidden.png");
    WriteText(dir / "bild.bmp.zip", "PK");
    WriteText(dir / "text.jpg", "kein Bild");
    WriteText(dir / "notes.txt", "Notizen");
    WriteText(dir / ".A.JPG.quillet-x7Kq2Z.tmp", "ein halb geschriebenes Bild");
    WriteText(dir / ".A.JPG.quillet-x7.tmp", "kein eigener Name");
    SetFileTime(dir / "text.jpg", "2021-03-04 05:06:07");
    auto form = OpenWindow(dir, dir.Path().string());

    QStringList names = EntryTexts(*form);
    names.sort();
    EXPECT_EQ(names, (QStringList{"A.JPG", "b.Jpeg", "c.PNG", "text.jpg"}));
    EXPECT_FALSE(fs::exists(dir / ".A.JPG.quillet-x7Kq2Z.tmp"));
    EXPECT_TRUE(fs::exists(dir / ".A.JPG.quillet-x7.tmp"));
    EXPECT_EQ(form->PictureList->CurrentRow(), 0);
    EXPECT_EQ(form->ShownIndex, 0);
    EXPECT_EQ(form->DragIndex, 0);
    EXPECT_EQ(form->StatusPanelText(0), form->PictureList->model()->index(0, 0).data().toString());
    EXPECT_TRUE(form->StatusPanelText(1).startsWith("Aufnahmezeit: "));
    EXPECT_TRUE(form->StatusPanelText(2).isEmpty());

    const int text = IndexOf(*form, "text.jpg");
    EXPECT_EQ(form->Entry(text)->Zusatz()->CaptureTime, EncodeDateTime(2021, 3, 4, 5, 6, 6, 0));
    PressOnList(*form, Qt::LeftButton, EntryPoint(*form, text));
    EXPECT_EQ(form->StatusPanelText(0), "text.jpg");
    EXPECT_EQ(form->StatusPanelText(1), "Aufnahmezeit: 04.03.2021 05:06:06 (Dateizeit)");
    // The placeholder for a picture that cannot be decoded.
    WaitForPreview(*form);
    EXPECT_EQ(form->Image1->Picture().size(), QSize(800, 600));
}

TEST(PictureList, PreviewIsTurnedByTheEntrysOrientation) {
    TTempDir dir;
    MakePicture("-size 80x40 xc:red", dir / "quer.jpg");
    auto form = OpenWindow(dir, dir.Path().string());
    ASSERT_EQ(form->PictureList->Count(), 1);
    EXPECT_EQ(form->Image1->Picture().size(), QSize(80, 40));
    const std::pair<int, QSize> cases[] = {
        {6, {40, 80}}, {3, {80, 40}}, {8, {40, 80}}, {1, {80, 40}}};
    for (const auto& [orientation, size] : cases) {
        form->Entry(0)->Zusatz()->Orientation = orientation;
        form->ShowPicture(0);
        WaitForPreview(*form);
        EXPECT_EQ(form->Image1->Picture().size(), size) << orientation;
    }
}

TEST(PictureList, ScanWithoutPicturesClearsThePreviewButKeepsTheStatusBar) {
    TTempDir dir;
    MakePicture("-size 8x8 xc:red", dir / "rot.png");
    SetFileTime(dir / "rot.png", "2022-08-09 00:00:00");
    fs::create_directory(dir.Path() / "Texte");
    WriteText(dir / "Texte/liesmich.txt", "nur Text");
    fs::create_directory(dir.Path() / "leer");
    auto form = OpenWindow(dir, dir.Path().string());
    ASSERT_FALSE(form->Image1->Picture().isNull());
    for (const char* folder : {"Texte", "leer"}) {
        form->Edit1->setText(QString::fromStdString((dir.Path() / folder).string()));
        EXPECT_EQ(form->PictureList->Count(), 0) << folder;
        EXPECT_TRUE(form->Image1->Picture().isNull()) << folder;
        EXPECT_EQ(form->StatusPanelText(0), "rot.png");
        EXPECT_EQ(form->StatusPanelText(1), "Aufnahmezeit: 09.08.2022 (Dateizeit)");
    }
}

TEST(PictureList, DragAndDropMovesTheEntryWithItsRecord) {
    TTempDir dir;
    auto form = OpenWindow(dir, dir.Path().string());
    FillFiveEntries(*form);
    TZusatz* recordOfA = form->Entry(0)->Zusatz();
    PressOnList(*form, Qt::LeftButton, EntryPoint(*form, 0));
    EXPECT_EQ(form->DragIndex, 0);
    Drop(*form, EntryPoint(*form, 3));
    EXPECT_EQ(EntryTexts(*form), (QStringList{"B.png", "C.png", "D.png", "A.png", "E.png"}));
    EXPECT_EQ(form->PictureList->CurrentRow(), 3);
    EXPECT_EQ(form->Entry(3)->Zusatz(), recordOfA);
    EXPECT_TRUE(form->OrderChanged);
    EXPECT_EQ(form->DragIndex, -1);
    EXPECT_EQ(form->ShownIndex, 3);

    // A drag whose press was not seen starts where the drag first moves.
    Drop(*form, EntryPoint(*form, 0));
    EXPECT_EQ(EntryTexts(*form), (QStringList{"B.png", "C.png", "D.png", "A.png", "E.png"}));
    PressOnList(*form, Qt::LeftButton, EntryPoint(*form, 4));
    Drop(*form, EntryPoint(*form, 0));
    EXPECT_EQ(EntryTexts(*form), (QStringList{"E.png", "B.png", "C.png", "D.png", "A.png"}));
}

// A drop through the list's model, as any view of it makes one: the dragged entries, in list
// order, take the place of the entry dropped on; the list, its current picture and the
// status bar follow.
TEST(PictureList, ModelDropMovesSeveralEntriesAndTheListFollows) {
    TTempDir dir;
    auto form = OpenWindow(dir, dir.Path().string());
    TPictureListModel* model = form->Pictures;
    const struct {
        std::vector<int> Dragged;
        int Target;
        QStringList Order;
    } cases[] = {
        {{1, 3}, 0, {"B.png", "D.png", "A.png", "C.png", "E.png"}},
        {{0, 1}, 4, {"C.png", "D.png", "E.png", "A.png", "B.png"}},
        {{4, 0}, 2, {"B.png", "C.png", "A.png", "E.png", "D.png"}},
        {{2}, 2, {"A.png", "B.png", "C.png", "D.png", "E.png"}},
    };
    for (const auto& c : cases) {
        FillFiveEntries(*form);
        form->OrderChanged = false;
        form->PictureList->SetCurrentRow(c.Dragged[0]);
        const QString current = EntryTexts(*form)[c.Dragged[0]];
        ASSERT_EQ(form->StatusPanelText(0), current);
        QModelIndexList dragged;
        for (const int row : c.Dragged)
            dragged << model->index(row, 0);
        std::unique_ptr<QMimeData> data(model->mimeData(dragged));
        const bool moves = c.Order != EntryTexts(*form);
        EXPECT_TRUE(
            model->canDropMimeData(data.get(), Qt::MoveAction, -1, -1, model->index(c.Target, 0)));
        EXPECT_EQ(
            model->dropMimeData(data.get(), Qt::MoveAction, -1, -1, model->index(c.Target, 0)),
            moves);
        EXPECT_EQ(EntryTexts(*form), c.Order) << c.Target;
        EXPECT_EQ(form->OrderChanged, moves);
        EXPECT_EQ(form->PictureList->currentIndex().data().toString(), current);
        EXPECT_EQ(form->StatusPanelText(0), current);
    }

    // A block of rows moves as Qt's views ask for it.
    FillFiveEntries(*form);
    EXPECT_TRUE(model->moveRows({}, 0, 2, {}, 5));
    EXPECT_EQ(EntryTexts(*form), (QStringList{"C.png", "D.png", "E.png", "A.png", "B.png"}));
    EXPECT_FALSE(model->moveRows({}, 0, 2, {}, 1));

    // Entries of another list, or text from elsewhere, are not taken.
    TPictureListModel other;
    std::vector<TScannedPicture> pictures;
    pictures.push_back({"X.png", std::make_unique<TZusatz>()});
    other.SetPictures(std::move(pictures));
    std::unique_ptr<QMimeData> foreign(other.mimeData({other.index(0, 0)}));
    QMimeData text;
    text.setText("A.png");
    for (const QMimeData* data : {foreign.get(), &text}) {
        EXPECT_FALSE(model->canDropMimeData(data, Qt::MoveAction, -1, -1, model->index(0, 0)));
        EXPECT_FALSE(model->dropMimeData(data, Qt::MoveAction, -1, -1, model->index(0, 0)));
    }
    EXPECT_EQ(EntryTexts(*form), (QStringList{"C.png", "D.png", "E.png", "A.png", "B.png"}));
}

TEST(PictureList, DropOntoItselfOrBelowTheLastEntryChangesNothing) {
    TTempDir dir;
    auto form = OpenWindow(dir, dir.Path().string());
    FillFiveEntries(*form);
    for (const QPoint target : {EntryPoint(*form, 2), BelowTheLastEntry(*form)}) {
        PressOnList(*form, Qt::LeftButton, EntryPoint(*form, 2));
        ASSERT_EQ(form->DragIndex, 2);
        form->ListBox1DragDrop(target.x(), target.y());
        EXPECT_EQ(EntryTexts(*form), (QStringList{"A.png", "B.png", "C.png", "D.png", "E.png"}));
        EXPECT_FALSE(form->OrderChanged);
        EXPECT_EQ(form->DragIndex, -1);
        EXPECT_EQ(form->ShownIndex, 2);
    }
}

TEST(PictureList, LeftClickOnTheShownEntryDoesNotReloadButRightClickDoes) {
    TTempDir dir;
    MakePicture("-size 30x20 xc:red", dir / "eins.png");
    auto form = OpenWindow(dir, dir.Path().string());
    ASSERT_EQ(form->Image1->Picture().size(), QSize(30, 20));
    WriteText(dir / "eins.png", "jetzt kaputt");

    PressOnList(*form, Qt::LeftButton, EntryPoint(*form, 0));
    EXPECT_EQ(form->Image1->Picture().size(), QSize(30, 20));
    EXPECT_EQ(form->PopupPoint(), QPoint(-1, -1));

    form->ShownIndex = 0;
    form->DragIndex = 0;
    const QPoint point = EntryPoint(*form, 0);
    PressOnList(*form, Qt::RightButton, point);
    WaitForPreview(*form);
    EXPECT_EQ(form->Image1->Picture().size(), QSize(800, 600));
    EXPECT_TRUE(form->PopupMenu1->isVisible());
    EXPECT_EQ(form->PopupPoint(),
              form->PictureList->viewport()->mapToGlobal(QPoint(0, 0)) + point + QPoint(15, 0));
    EXPECT_EQ(form->ShownIndex, 0);
    EXPECT_EQ(form->DragIndex, 0);
    form->PopupMenu1->hide();
}

// A left click below the last entry clears the selection only; a right click there
// leaves the selection, the preview and the status bar in step on the picture they show.
TEST(PictureList, ClickBelowTheLastEntryClearsTheSelectionOnly) {
    TTempDir dir;
    MakePicture("-size 30x20 xc:red", dir / "eins.png");
    auto form = OpenWindow(dir, dir.Path().string());
    const QImage before = form->Image1->Picture();
    PressOnList(*form, Qt::LeftButton, EntryPoint(*form, 0));
    PressOnList(*form, Qt::LeftButton, BelowTheLastEntry(*form));
    EXPECT_EQ(form->PictureList->CurrentRow(), -1);
    EXPECT_TRUE(form->PictureList->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(form->Image1->Picture(), before);
    EXPECT_FALSE(form->PopupMenu1->isVisible());

    PressOnList(*form, Qt::LeftButton, EntryPoint(*form, 0));
    QTest::mousePress(form->PictureList->viewport(), Qt::RightButton, {}, BelowTheLastEntry(*form));
    EXPECT_EQ(form->PictureList->CurrentRow(), 0);
    EXPECT_TRUE(
        form->PictureList->selectionModel()->isSelected(form->PictureList->model()->index(0, 0)));
    EXPECT_EQ(form->Image1->Picture(), before);
    EXPECT_EQ(form->StatusPanelText(0), "eins.png");
    EXPECT_FALSE(form->PopupMenu1->isVisible());
}

TEST(PictureList, RightClickOnThePreviewOpensTheMenuOnlyWithASelection) {
    TTempDir dir;
    MakePicture("-size 30x20 xc:red", dir / "eins.png");
    auto form = OpenWindow(dir, dir.Path().string());
    form->Image1MouseDown(Qt::LeftButton, Qt::NoModifier, 10, 20);
    EXPECT_EQ(form->PopupPoint(), QPoint(-1, -1));
    QTest::mousePress(form->Image1, Qt::RightButton, {}, QPoint(10, 20));
    EXPECT_EQ(form->PopupPoint(), form->Image1->mapToGlobal(QPoint(25, 20)));
    EXPECT_TRUE(form->PopupMenu1->isVisible());
    form->PopupMenu1->hide();

    const QPoint before = form->PopupPoint();
    PressOnList(*form, Qt::LeftButton, BelowTheLastEntry(*form));
    form->Image1MouseDown(Qt::RightButton, Qt::NoModifier, 50, 60);
    EXPECT_EQ(form->PopupPoint(), before);
    EXPECT_FALSE(form->PopupMenu1->isVisible());
}

TEST(PictureList, KeyboardSelectionShowsThePicture) {
    TTempDir dir;
    for (const char* name : {"a.png", "b.png"})
        MakePicture("-size 8x8 xc:red", dir / name);
    auto form = OpenWindow(dir, dir.Path().string());
    form->PictureList->setFocus();
    QTest::keyClick(form->PictureList, Qt::Key_Down);
    EXPECT_EQ(form->PictureList->CurrentRow(), 1);
    EXPECT_EQ(form->StatusPanelText(0), form->PictureList->model()->index(1, 0).data().toString());
    EXPECT_EQ(form->ShownIndex, 1);
}

TEST(PictureList, RealMousePressAndDragThroughTheList) {
    TTempDir dir;
    auto form = OpenWindow(dir, dir.Path().string());
    FillFiveEntries(*form);
    QTest::mousePress(form->PictureList->viewport(), Qt::LeftButton, {}, EntryPoint(*form, 1));
    EXPECT_EQ(form->PictureList->CurrentRow(), 1);
    EXPECT_EQ(form->DragIndex, 1);
    QTest::mouseRelease(form->PictureList->viewport(), Qt::LeftButton, {}, EntryPoint(*form, 1));
    QTest::mousePress(form->PictureList->viewport(), Qt::LeftButton, {}, BelowTheLastEntry(*form));
    EXPECT_EQ(form->PictureList->CurrentRow(), -1);
}

TEST(PictureList, GrowingWindowDecodesThePreviewSharper) {
    TTempDir dir;
    MakePicture("-size 2400x1600 xc:gray", dir / "gross.jpg");
    auto form = OpenWindow(dir, dir.Path().string());
    // The preview of 705 x 545 is covered by a decode at 3/8.
    EXPECT_EQ(form->Image1->Picture().size(), QSize(900, 600));
    ResizeWindow(*form, {1600, 1000});
    EXPECT_EQ(form->Image1->Picture().size(), QSize(1200, 800));
    ResizeWindow(*form, {1000, 600});
    EXPECT_EQ(form->Image1->Picture().size(), QSize(1200, 800));
}

namespace {

void Click(TForm1& form, Qt::MouseButton button, int entry) {
    QTest::mouseClick(form.PictureList->viewport(), button, {}, EntryPoint(form, entry));
}

} // namespace

// Whatever the user clicks, the preview, the status bar and the commands are on one picture.
TEST(PictureList, PreviewStatusBarAndCommandsAgreeOnOnePicture) {
    TTempDir dir;
    MakePicture("-size 60x40 xc:red", dir / "a rot.jpg");
    MakePicture("-size 60x40 xc:lime", dir / "b gruen.png");
    MakePicture("-size 60x40 xc:blue", dir / "c blau.jpg");
    auto form = OpenWindow(dir, dir.Path().string());
    ASSERT_EQ(EntryTexts(*form), (QStringList{"a rot.jpg", "b gruen.png", "c blau.jpg"}));

    // Click A, right-click B, Escape, click A: A is on screen.
    Click(*form, Qt::LeftButton, 0);
    Click(*form, Qt::RightButton, 1);
    ASSERT_TRUE(form->PopupMenu1->isVisible());
    WaitForPreview(*form);
    EXPECT_EQ(MainColour(PreviewColour(*form)), 'g');
    EXPECT_EQ(form->StatusPanelText(0), "b gruen.png");
    QTest::keyClick(form->PopupMenu1, Qt::Key_Escape);
    Click(*form, Qt::LeftButton, 0);
    EXPECT_EQ(form->PictureList->CurrentRow(), 0);
    WaitForPreview(*form);
    EXPECT_EQ(MainColour(PreviewColour(*form)), 'r');
    EXPECT_EQ(form->StatusPanelText(0), "a rot.jpg");

    // "90° drehen" from the preview's menu turns A, the picture shown.
    QTest::mouseClick(form->Image1, Qt::RightButton, {}, QPoint(5, 5));
    ASSERT_TRUE(form->PopupMenu1->isVisible());
    form->TurnAction->trigger();
    form->PopupMenu1->hide();
    EXPECT_EQ(ExiftoolValue(dir / "a rot.jpg", "Orientation", true), "6");
    WaitForPreview(*form);
    EXPECT_EQ(form->Image1->Picture().size(), QSize(40, 60));

    // The keyboard moves the picture with the selection; the sorts keep it.
    form->PictureList->setFocus();
    QTest::keyClick(form->PictureList, Qt::Key_End);
    WaitForPreview(*form);
    EXPECT_EQ(MainColour(PreviewColour(*form)), 'b');
    EXPECT_EQ(form->StatusPanelText(0), "c blau.jpg");
    for (int i = 0; i < 3; ++i)
        form->Entry(i)->Zusatz()->CaptureTime = 3 - i;
    form->SortByTimeButton->click();
    ASSERT_EQ(EntryTexts(*form), (QStringList{"c blau.jpg", "b gruen.png", "a rot.jpg"}));
    EXPECT_EQ(form->PictureList->CurrentRow(), 0);
    WaitForPreview(*form);
    EXPECT_EQ(MainColour(PreviewColour(*form)), 'b');
    Click(*form, Qt::LeftButton, 1);
    EXPECT_EQ(form->StatusPanelText(0), "b gruen.png");
    WaitForPreview(*form);
    EXPECT_EQ(MainColour(PreviewColour(*form)), 'g');

    // "Löschen" asks about the picture on screen and removes that one.
    auto seen = AnswerNextDialog("&Ja");
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    QTest::keyClick(form->PictureList, Qt::Key_Delete);
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(EntryTexts(*form), (QStringList{"c blau.jpg", "a rot.jpg"}));
    EXPECT_FALSE(fs::exists(dir / "b gruen.png"));
    EXPECT_EQ(form->StatusPanelText(0), form->PictureList->currentIndex().data().toString());
}

// German collation whatever the system's locale: "Ä" with "A", not after "z".
TEST(PictureList, NameOrderIsGermanWhateverTheLocale) {
    TTempDir dir;
    for (const char* name : {"zebra.png", "Öffentlicher Garten.png", "Äpfel.png", "Birne.png"})
        WriteText(dir / name, "x");
    const QLocale regional;
    QLocale::setDefault(QLocale::c());
    auto form = OpenWindow(dir, dir.Path().string());
    const QStringList german{"Äpfel.png", "Birne.png", "Öffentlicher Garten.png", "zebra.png"};
    EXPECT_EQ(EntryTexts(*form), german);
    PressOnList(*form, Qt::LeftButton, EntryPoint(*form, 0));
    Drop(*form, EntryPoint(*form, 3));
    ASSERT_EQ(EntryTexts(*form).last(), "Äpfel.png");
    form->SortByNameButton->click();
    EXPECT_EQ(EntryTexts(*form), german);
    QLocale::setDefault(regional);
}

TEST(PictureList, FolderOpensInNameOrder) {
    TTempDir dir;
    // Made in reverse name order, so that neither creation nor byte order is name order.
    for (const char* name : {"c.png", "Bild 2.png", "Bild 10.png", "B.png", "a.png"})
        WriteText(dir / name, "x");
    auto form = OpenWindow(dir, dir.Path().string());
    EXPECT_EQ(EntryTexts(*form),
              (QStringList{"a.png", "B.png", "Bild 10.png", "Bild 2.png", "c.png"}));
}

// After numbering, the name of the photo on screen belongs to another photo: growing the
// window decodes the photo on screen again, not the one under its old name.
TEST(PictureList, PreviewFollowsItsFileThroughARenaming) {
    TTempDir dir;
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    fs::create_directory(dir.Path() / "Bilder");
    MakePicture("-size 2400x1600 xc:blue", dir / "Bilder/Bild 001.jpg");
    MakePicture("-size 2400x1600 xc:red", dir / "Bilder/Bild 002.jpg");
    auto form = OpenWindow(dir, dir / "Bilder");
    PressOnList(*form, Qt::LeftButton, EntryPoint(*form, 1));
    Drop(*form, EntryPoint(*form, 0));
    ASSERT_EQ(EntryTexts(*form), (QStringList{"Bild 002.jpg", "Bild 001.jpg"}));
    WaitForPreview(*form);
    ASSERT_EQ(MainColour(PreviewColour(*form)), 'r');
    form->RenameAllButton->click();
    ASSERT_EQ(EntryTexts(*form), (QStringList{"Bild 001.jpg", "Bild 002.jpg"}));
    EXPECT_EQ(form->StatusPanelText(0), "Bild 001.jpg");
    ResizeWindow(*form, {1600, 1000});
    EXPECT_EQ(form->Image1->Picture().size(), QSize(1200, 800));
    EXPECT_EQ(MainColour(PreviewColour(*form)), 'r');
    unsetenv("XDG_STATE_HOME");
}

// A folder that takes long to read leaves the window working: it repaints, shows how far
// it got, and takes another folder, whose list is the one that stays.
TEST(PictureList, SlowFolderKeepsTheWindowAliveAndGivesWayToAnother) {
    TTempDir dir;
    fs::create_directory(dir.Path() / "langsam");
    fs::create_directory(dir.Path() / "schnell");
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"})
        WriteText(dir / ("langsam/" + std::string(name)), "x");
    MakePicture("-size 8x8 xc:blue", dir / "schnell/blau.png");
    auto form = OpenWindow(dir, dir.Path().string());

    std::atomic<bool> release{false};
    form->FolderLoader->CaptureInfoReader = [&](const std::string&) -> TCaptureInfo {
        while (!release)
            std::this_thread::yield();
        return {};
    };
    QString progress;
    bool waitCursor = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (form->StatusPanelText(2).isEmpty()) return;
        poll.stop();
        progress = form->StatusPanelText(2);
        waitCursor = QApplication::overrideCursor() &&
                     QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        EXPECT_EQ(form->PictureList->Count(), 0) << "no entry of the folder before";
        release = true;
        form->Edit1->setText(QString::fromStdString(dir / "schnell"));
    });
    poll.start();
    form->Edit1->setText(QString::fromStdString(dir / "langsam"));
    WaitForScan(*form);
    EXPECT_EQ(progress, "Bilder werden eingelesen: 0");
    EXPECT_TRUE(waitCursor);
    EXPECT_EQ(EntryTexts(*form), QStringList{"blau.png"});
    EXPECT_EQ(form->FolderPath, dir / "schnell/");
    EXPECT_TRUE(form->StatusPanelText(2).isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A folder read that fails lists nothing and says so, until a folder is read again.
TEST(PictureList, FolderReadThatFailsSaysSo) {
    TTempDir dir;
    MakePicture("-size 8x8 xc:blue", dir / "blau.png");
    auto form = OpenWindow(dir, dir.Path().string());
    const TCaptureInfoReader reader = form->FolderLoader->CaptureInfoReader;
    // Not an error of a picture, which the scan notes and goes on: the read itself ends.
    form->FolderLoader->CaptureInfoReader = [](const std::string&) -> TCaptureInfo { throw 1; };
    form->Bildereinlesen();
    WaitForScan(*form);
    EXPECT_EQ(form->PictureList->Count(), 0);
    EXPECT_TRUE(form->Image1->Picture().isNull());
    EXPECT_EQ(form->StatusPanelText(2), "Unbekannter Fehler");
    form->FolderLoader->CaptureInfoReader = reader;
    form->Bildereinlesen();
    WaitForScan(*form);
    EXPECT_EQ(EntryTexts(*form), QStringList{"blau.png"});
    EXPECT_TRUE(form->StatusPanelText(2).isEmpty());
}

// Closing the window while a slow folder is read closes it at once; the folder read is
// never listed in it.
TEST(PictureList, ClosingWhileAFolderIsReadClosesAtOnce) {
    TTempDir dir;
    fs::create_directory(dir.Path() / "langsam");
    WriteText(dir / "langsam/1.jpg", "x");
    auto form = OpenWindow(dir, dir.Path().string());
    std::atomic<bool> release{false};
    form->FolderLoader->CaptureInfoReader = [&](const std::string&) -> TCaptureInfo {
        while (!release)
            std::this_thread::yield();
        return {};
    };
    form->Edit1->setText(QString::fromStdString(dir / "langsam"));
    ASSERT_TRUE(form->FolderLoader->Loading());
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    release = true;
    // The scan's end has been delivered once its watcher is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->findChildren<QFutureWatcherBase*>().isEmpty(); },
                                20000));
    EXPECT_EQ(form->PictureList->Count(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
