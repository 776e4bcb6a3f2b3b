#include "AppTestSupport.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>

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
    form.ListBox1->clear();
    for (const char* name : {"A.png", "B.png", "C.png", "D.png", "E.png"})
        form.ListBox1->addItem(new TPictureItem(name, std::make_unique<TZusatz>()));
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
    return EntryPoint(form, form.ListBox1->count() - 1) + QPoint(0, 100);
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
    EXPECT_EQ(form->ListBox1->currentRow(), 0);
    EXPECT_EQ(form->ShownIndex, 0);
    EXPECT_EQ(form->DragIndex, 0);
    EXPECT_EQ(form->StatusPanelText(0), form->ListBox1->item(0)->text());
    EXPECT_TRUE(form->StatusPanelText(1).startsWith("Aufnahmezeit: "));
    EXPECT_TRUE(form->StatusPanelText(2).isEmpty());

    const int text = IndexOf(*form, "text.jpg");
    EXPECT_EQ(form->Entry(text)->Zusatz()->CaptureTime, EncodeDateTime(2021, 3, 4, 5, 6, 6, 0));
    PressOnList(*form, Qt::LeftButton, EntryPoint(*form, text));
    EXPECT_EQ(form->StatusPanelText(0), "text.jpg");
    EXPECT_EQ(form->StatusPanelText(1), "Aufnahmezeit: 04.03.2021 05:06:06");
    // The placeholder for a picture that cannot be decoded.
    EXPECT_EQ(form->Image1->Picture().size(), QSize(800, 600));
}

TEST(PictureList, PreviewIsTurnedByTheEntrysTurnCode) {
    TTempDir dir;
    MakePicture("-size 80x40 xc:red", dir / "quer.jpg");
    auto form = OpenWindow(dir, dir.Path().string());
    ASSERT_EQ(form->ListBox1->count(), 1);
    EXPECT_EQ(form->Image1->Picture().size(), QSize(80, 40));
    const std::pair<int, QSize> cases[] = {
        {1, {40, 80}}, {2, {80, 40}}, {3, {40, 80}}, {0, {80, 40}}};
    for (const auto& [turnCode, size] : cases) {
        form->Entry(0)->Zusatz()->TurnCode = turnCode;
        form->ShowPicture(0);
        EXPECT_EQ(form->Image1->Picture().size(), size) << turnCode;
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
        EXPECT_EQ(form->ListBox1->count(), 0) << folder;
        EXPECT_TRUE(form->Image1->Picture().isNull()) << folder;
        EXPECT_EQ(form->StatusPanelText(0), "rot.png");
        EXPECT_EQ(form->StatusPanelText(1), "Aufnahmezeit: 09.08.2022");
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
    EXPECT_EQ(form->ListBox1->currentRow(), 3);
    EXPECT_EQ(form->Entry(3)->Zusatz(), recordOfA);
    EXPECT_TRUE(form->OrderChanged);
    EXPECT_EQ(form->DragIndex, -1);
    EXPECT_EQ(form->ShownIndex, -1);

    // A drag whose press was not seen starts where the drag first moves.
    Drop(*form, EntryPoint(*form, 0));
    EXPECT_EQ(EntryTexts(*form), (QStringList{"B.png", "C.png", "D.png", "A.png", "E.png"}));
    PressOnList(*form, Qt::LeftButton, EntryPoint(*form, 4));
    Drop(*form, EntryPoint(*form, 0));
    EXPECT_EQ(EntryTexts(*form), (QStringList{"E.png", "B.png", "C.png", "D.png", "A.png"}));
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
        EXPECT_EQ(form->ShownIndex, -1);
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
    EXPECT_EQ(form->Image1->Picture().size(), QSize(800, 600));
    EXPECT_TRUE(form->PopupMenu1->isVisible());
    EXPECT_EQ(form->PopupPoint(),
              form->ListBox1->viewport()->mapToGlobal(QPoint(0, 0)) + point + QPoint(15, 0));
    EXPECT_EQ(form->ShownIndex, 0);
    EXPECT_EQ(form->DragIndex, 0);
    form->PopupMenu1->hide();
}

TEST(PictureList, ClickBelowTheLastEntryClearsTheSelectionOnly) {
    TTempDir dir;
    MakePicture("-size 30x20 xc:red", dir / "eins.png");
    auto form = OpenWindow(dir, dir.Path().string());
    const QImage before = form->Image1->Picture();
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        PressOnList(*form, Qt::LeftButton, EntryPoint(*form, 0));
        PressOnList(*form, button, BelowTheLastEntry(*form));
        EXPECT_EQ(form->ListBox1->currentRow(), -1);
        EXPECT_TRUE(form->ListBox1->selectedItems().isEmpty());
        EXPECT_EQ(form->Image1->Picture(), before);
        EXPECT_FALSE(form->PopupMenu1->isVisible());
    }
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
    form->ListBox1->setFocus();
    QTest::keyClick(form->ListBox1, Qt::Key_Down);
    EXPECT_EQ(form->ListBox1->currentRow(), 1);
    EXPECT_EQ(form->StatusPanelText(0), form->ListBox1->item(1)->text());
    EXPECT_EQ(form->ShownIndex, 1);
}

TEST(PictureList, RealMousePressAndDragThroughTheList) {
    TTempDir dir;
    auto form = OpenWindow(dir, dir.Path().string());
    FillFiveEntries(*form);
    QTest::mousePress(form->ListBox1->viewport(), Qt::LeftButton, {}, EntryPoint(*form, 1));
    EXPECT_EQ(form->ListBox1->currentRow(), 1);
    EXPECT_EQ(form->DragIndex, 1);
    QTest::mouseRelease(form->ListBox1->viewport(), Qt::LeftButton, {}, EntryPoint(*form, 1));
    QTest::mousePress(form->ListBox1->viewport(), Qt::LeftButton, {}, BelowTheLastEntry(*form));
    EXPECT_EQ(form->ListBox1->currentRow(), -1);
}

TEST(PictureList, GrowingWindowDecodesThePreviewSharper) {
    TTempDir dir;
    MakePicture("-size 2400x1600 xc:gray", dir / "gross.jpg");
    auto form = OpenWindow(dir, dir.Path().string());
    QApplication::processEvents();
    // The preview of 705 x 545 is covered by a decode at 3/8.
    EXPECT_EQ(form->Image1->Picture().size(), QSize(900, 600));
    form->resize(1600, 1000);
    QApplication::processEvents();
    EXPECT_EQ(form->Image1->Picture().size(), QSize(1200, 800));
    form->resize(1000, 600);
    QApplication::processEvents();
    EXPECT_EQ(form->Image1->Picture().size(), QSize(1200, 800));
}
