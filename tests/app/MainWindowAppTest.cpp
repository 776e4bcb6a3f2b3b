#include "AppTestSupport.h"
#include "platform/Exception.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>

using namespace Quillet;
using namespace QuilletTest;

TEST(MainWindow, ControlsHaveTheirPlacesTextsAndHints) {
    TTempDir dir;
    TForm1 form(QString::fromStdString(SettingsFor(dir, dir.Path().string(), dir.Path().string())));
    // The stored places, with the list, tree and preview reaching down to the status bar of
    // the 1200 x 727 window. Buttons (and the pattern field above them) are as wide as the
    // widest caption needs, at least 137; the right column keeps its 39 pixels of gap.
    const struct {
        QWidget* Control;
        QRect Bounds;
        QString Text, Hint;
    } controls[] = {
        {form.Image1, {490, 158, 705, 545}, {}, "Bildvorschau: Gewünschte Datei anklicken."},
        {form.PictureList,
         {266, 36, 218, 667},
         {},
         "Bilder werden in dieser Reihenfolge umbenannt. Sie sind verschiebbar."},
        {form.RenameAllButton,
         {568, 63, 137, 33},
         "alle umbenennen",
         "Alle Bilder in Listenreihenfolge umbenennen und nummerieren"},
        {form.Edit1,
         {8, 6, 537, 26},
         QString::fromStdString(dir.Path().string()),
         "aktueller Pfad"},
        {form.QuitButton, {744, 62, 137, 33}, "Ende", "Programmende"},
        {form.LabeledEdit1,
         {568, 30, 137, 26},
         "Bild 001",
         "Nummerierung nach Bildernamen: Muss (mindestens) eine Ziffer enthalten\n"
         "oder Felder: {Datum}, {Datum:TT.MM.}, {Zeit}, {Zeit:hh.mm}, {Kamera}, {Name}, {Nr:01}"},
        {form.ExtensionCaseButton,
         {744, 22, 137, 33},
         "Dateierweiterung",
         "Dateierweiterung klein"},
        {form.SortByNameButton,
         {568, 102, 137, 33},
         "alphab. sortieren",
         "Bilder alphabetisch sortieren"},
        {form.SortByTimeButton,
         {744, 102, 137, 33},
         "zeitlich sortieren",
         "Bilder zeitlich sortieren"},
        {form.Panel1, {8, 36, 252, 667}, {}, {}},
    };
    const int buttonWidth = form.RenameAllButton->width();
    EXPECT_GE(buttonWidth, 137);
    const int column2Shift = buttonWidth - 137;
    for (const auto& c : controls) {
        SCOPED_TRACE(c.Hint.toStdString());
        const bool command =
            qobject_cast<QPushButton*>(c.Control) || c.Control == form.LabeledEdit1;
        QRect expected = c.Bounds;
        if (command) expected.setWidth(buttonWidth);
        if (command && c.Bounds.left() == 744) expected.moveLeft(744 + column2Shift);
        EXPECT_EQ(c.Control->geometry(), expected);
        EXPECT_EQ(c.Control->toolTip(), c.Hint);
        if (auto* button = qobject_cast<QPushButton*>(c.Control)) {
            EXPECT_EQ(button->text(), c.Text);
        }
        if (auto* edit = qobject_cast<QLineEdit*>(c.Control)) {
            EXPECT_EQ(edit->text(), c.Text);
        }
    }
    EXPECT_EQ(form.FolderTree->toolTip(), "Klicken Sie den Pfad für Ihre Bilder an.");
    EXPECT_EQ(form.FolderTree->parentWidget(), form.Panel1);
    EXPECT_EQ(form.LabeledEdit1Label->text(), "neue Bildernamen:");
    EXPECT_EQ(form.LabeledEdit1Label->buddy(), form.LabeledEdit1);
    EXPECT_EQ(form.ExtensionCaseButton->property("Tag").toInt(), 0);
    EXPECT_EQ(form.windowTitle(), "Quillet");
    EXPECT_EQ(form.font().pointSize(), 12);
    EXPECT_EQ(form.Edit1->font().pointSize(), 10);
    EXPECT_EQ(form.FolderTree->font().pointSize(), 10);
    EXPECT_EQ(form.PictureList->font().pointSize(), 12);
    EXPECT_EQ(form.PictureList->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(form.StatusBar1->findChildren<QLabel*>().size(), 3);

    // Tab order: the list, the buttons and fields, then the path field and its tree.
    const QList<QWidget*> order = {
        form.PictureList,         form.RenameAllButton,  form.QuitButton,       form.LabeledEdit1,
        form.ExtensionCaseButton, form.SortByNameButton, form.SortByTimeButton, form.Edit1,
        form.FolderTree};
    QList<QWidget*> chain;
    for (QWidget* w = form.PictureList; chain.size() < order.size(); w = w->nextInFocusChain())
        if (order.contains(w)) chain << w;
    EXPECT_EQ(chain, order);
}

TEST(MainWindow, PopupMenuOffersThePictureCommands) {
    TTempDir dir;
    TForm1 form(QString::fromStdString(SettingsFor(dir, dir.Path().string(), dir.Path().string())));
    QStringList captions;
    for (QAction* action : form.PopupMenu1->actions())
        captions << action->text();
    EXPECT_EQ(captions, (QStringList{"Löschen", "Umbenennen", "Umbenennung rückgängig",
                                     "Aufnahmezeit", "Aufnahmezeit verschieben…", "Kommentar",
                                     "Kopieren", "Eigenschaften", "90° drehen", "Datumsprüfung…"}));
    EXPECT_EQ(form.PopupMenu1->actions().at(0), form.DeleteAction);
    EXPECT_EQ(form.PopupMenu1->actions().at(8), form.TurnAction);
    EXPECT_EQ(form.PopupPoint(), QPoint(-1, -1));
}

// Each entry that has a key shows it at the right of its row, in the desktop's German
// words, as desktop menus do; the entries without one show nothing there.
TEST(MainWindow, PopupMenuShowsTheKeysOfItsEntries) {
    TTempDir dir;
    auto form = OpenWindow(dir, dir.Path().string());
    QMenu& menu = *form->PopupMenu1;
    const struct {
        QAction* Action;
        QString Key;
    } entries[] = {{form->DeleteAction, "Entf"},
                   {form->Umbenennen1, "F2"},
                   {form->UmbenennungRueckgaengig1, "Strg+Z"},
                   {form->Kopieren1, "Strg+C"},
                   {form->Kommentar1, ""},
                   {form->Eigenschaften1, ""}};
    menu.popup(form->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
    const QImage shot = menu.grab().toImage();
    menu.hide();
    // The key column: the widest key text and a margin, at the right end of the rows.
    const int column = menu.fontMetrics().horizontalAdvance(QStringLiteral("Strg+Z")) + 20;
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.Action->text().toStdString());
        EXPECT_EQ(entry.Action->shortcut().toString(QKeySequence::NativeText), entry.Key);
        EXPECT_TRUE(entry.Action->isShortcutVisibleInContextMenu());
        const QRect row = menu.actionGeometry(entry.Action);
        const QRgb background = shot.pixel(row.right() - 1, row.center().y());
        int ink = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.right() - column; x < row.right(); ++x)
                ink += qGray(shot.pixel(x, y)) + 48 < qGray(background) ? 1 : 0;
        if (entry.Key.isEmpty())
            EXPECT_EQ(ink, 0);
        else
            EXPECT_GT(ink, 10);
    }
}

TEST(MainWindow, ResizingKeepsListTreeAndPreviewNearTheStatusBar) {
    TTempDir dir;
    auto form = OpenWindow(dir, dir.Path().string());
    const struct {
        QSize Window;
        int StatusTop, ListHeight, ImageWidth, ImageHeight;
    } cases[] = {
        {{1200, 727}, 708, 667, 705, 545},
        {{1000, 600}, 581, 540, 505, 418},
        {{1600, 1000}, 981, 940, 1105, 818},
    };
    for (const auto& c : cases) {
        ResizeWindow(*form, c.Window);
        ASSERT_EQ(form->size(), c.Window);
        EXPECT_EQ(form->StatusBar1->geometry(), QRect(0, c.StatusTop, c.Window.width(), 19));
        EXPECT_EQ(form->PictureList->geometry(), QRect(266, 36, 218, c.ListHeight));
        EXPECT_EQ(form->Panel1->geometry(), QRect(8, 36, 252, c.ListHeight));
        EXPECT_EQ(form->FolderTree->geometry(), QRect(0, 0, 252, c.ListHeight));
        EXPECT_EQ(form->Image1->geometry(), QRect(490, 158, c.ImageWidth, c.ImageHeight));
        EXPECT_EQ(form->QuitButton->geometry(),
                  QRect(form->RenameAllButton->geometry().right() + 40, 62,
                        form->RenameAllButton->width(), 33));
    }
}

TEST(MainWindow, EmptyPathFieldBecomesTheRootFolder) {
    TTempDir dir;
    auto form = OpenWindow(dir, dir.Path().string());
    form->Edit1->clear();
    EXPECT_EQ(form->Edit1->text(), "/");
    EXPECT_EQ(form->FolderPath, "/");
}

TEST(MainWindow, PathFieldGetsOneTrailingSeparator) {
    TTempDir dir;
    fs::create_directory(dir.Path() / "Urlaub");
    auto form = OpenWindow(dir, dir.Path().string());
    const std::string folder = (dir.Path() / "Urlaub").string();
    form->Edit1->setText(QString::fromStdString(folder));
    EXPECT_EQ(form->FolderPath, folder + "/");
    form->Edit1->setText(QString::fromStdString(folder + "/"));
    EXPECT_EQ(form->FolderPath, folder + "/");
}

TEST(MainWindow, ClosingWithoutReorderingAsksNothing) {
    TTempDir dir;
    auto form = OpenWindow(dir, dir.Path().string());
    EXPECT_FALSE(form->OrderChanged);
    form->QuitButton->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->FolderTree, nullptr);
}

// The question about an order not yet applied belongs to the folder it is about.
TEST(MainWindow, LeavingAFolderWithAChangedOrderAsksFirst) {
    TTempDir dir;
    for (const char* name : {"a.png", "b.png"})
        MakePicture("-size 4x4 xc:red", dir / name);
    fs::create_directory(dir.Path() / "leer");
    auto form = OpenWindow(dir, dir.Path().string());
    ASSERT_EQ(form->PictureList->Count(), 2);
    bool accept = false;
    form->ListBox1DragOver(EntryPoint(*form, 0).x(), EntryPoint(*form, 0).y(), accept);
    form->ListBox1DragDrop(EntryPoint(*form, 1).x(), EntryPoint(*form, 1).y());
    ASSERT_TRUE(form->OrderChanged);

    auto seen = AnswerNextDialog("&Nein");
    form->QuitButton->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(seen->Title, "Bestätigen");
    EXPECT_EQ(
        seen->Text,
        "Sie haben die Reihenfolge der Bilder verändert, aber danach nicht auf \"alle umbenennen\" "
        "geklickt.\nDiese Änderung wurde also nicht in den Bilddateien durchgeführt!\nSoll ich das "
        "Programm jetzt trotzdem beenden?");
    EXPECT_EQ(seen->Buttons, (QStringList{"&Ja", "&Nein"}));

    // Another folder in the tree: "Nein" keeps the list, its order and its folder.
    const QString leer = QString::fromStdString((dir.Path() / "leer").string());
    seen = AnswerNextDialog("&Nein");
    form->FolderTree->SetPath(leer);
    // Answered, and the tree back at the listed folder.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !seen->Text.isEmpty() &&
                   form->FolderTree->Path().toStdString() == dir.Path().string();
        },
        20000));
    EXPECT_EQ(seen->Text.section('\n', 2), "Soll ich jetzt trotzdem einen Ordner einlesen?");
    EXPECT_EQ(seen->Text.section('\n', 0, 1),
              "Sie haben die Reihenfolge der Bilder verändert, aber danach nicht auf \"alle "
              "umbenennen\" geklickt.\nDiese Änderung wurde also nicht in den Bilddateien "
              "durchgeführt!");
    EXPECT_EQ(EntryTexts(*form), (QStringList{"b.png", "a.png"}));
    EXPECT_EQ(form->FolderPath, dir.Path().string() + "/");
    EXPECT_EQ(form->FolderTree->Path().toStdString(), dir.Path().string());
    EXPECT_EQ(form->Edit1->text().toStdString(), dir.Path().string());
    EXPECT_TRUE(form->OrderChanged);

    // The same with a click in the tree: the tree marks the listed folder again, not the
    // one clicked or its parent.
    QTreeView* tree = form->FolderTree;
    const QModelIndex listed = tree->currentIndex();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount(listed) == 1; }, 20000));
    const QModelIndex leerIndex = tree->model()->index(0, 0, listed);
    ASSERT_EQ(leerIndex.data().toString(), "leer");
    seen = AnswerNextDialog("&Nein");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(leerIndex).center());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !seen->Text.isEmpty() &&
                   tree->selectionModel()->selectedRows() == QModelIndexList{listed};
        },
        20000));
    EXPECT_EQ(form->FolderTree->Path().toStdString(), dir.Path().string());
    EXPECT_EQ(tree->selectionModel()->selectedRows(), QModelIndexList{listed});
    EXPECT_EQ(form->Edit1->text().toStdString(), dir.Path().string());
    EXPECT_EQ(EntryTexts(*form), (QStringList{"b.png", "a.png"}));

    // "Ja" reads the other folder, which starts unchanged: closing asks nothing.
    seen = AnswerNextDialog("&Ja");
    form->FolderTree->SetPath(leer);
    EXPECT_EQ(form->PictureList->Count(), 0);
    EXPECT_FALSE(form->OrderChanged);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->FolderTree, nullptr);
}

// Keystrokes that happen to form a folder list it, but tidy nothing and ask nothing there;
// the folder the user opens (Enter) is tidied.
TEST(MainWindow, TypingAPathTouchesNoFileOnItsWay) {
    TTempDir dir;
    fs::create_directory(dir.Path() / "Fotos");
    MakePicture("-size 4x4 xc:red", dir / "Fotos/rot.png");
    WriteText(dir / "Fotos/.rot.png.quillet-x7Kq2Z.tmp", "ein halb geschriebenes Bild");
    auto form = OpenWindow(dir, dir.Path().string());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Edit1->setFocus();
    form->Edit1->end(false);
    QTest::keyClicks(form->Edit1, "/Fotos");
    EXPECT_EQ(EntryTexts(*form), QStringList{"rot.png"});
    EXPECT_TRUE(fs::exists(dir / "Fotos/.rot.png.quillet-x7Kq2Z.tmp"));
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    EXPECT_FALSE(fs::exists(dir / "Fotos/.rot.png.quillet-x7Kq2Z.tmp"));
    EXPECT_EQ(EntryTexts(*form), QStringList{"rot.png"});

    // With an order not yet applied, typing leaves the list alone until the folder is opened.
    MakePicture("-size 4x4 xc:red", dir / "Fotos/blau.png");
    form->FolderTree->SetPath(QString::fromStdString(dir.Path().string()));
    form->OpenFolder(dir / "Fotos/", true);
    bool accept = false;
    form->ListBox1DragOver(EntryPoint(*form, 0).x(), EntryPoint(*form, 0).y(), accept);
    form->ListBox1DragDrop(EntryPoint(*form, 1).x(), EntryPoint(*form, 1).y());
    ASSERT_TRUE(form->OrderChanged);
    form->Edit1->setFocus();
    form->Edit1->selectAll();
    QTest::keyClicks(form->Edit1, QString::fromStdString(dir.Path().string()));
    EXPECT_EQ(EntryTexts(*form), (QStringList{"rot.png", "blau.png"}));
    EXPECT_EQ(form->FolderPath, dir / "Fotos/");
}

// The shown folder removed from outside: the window says so and lists its nearest parent
// that is still there, not a neighbour the tree moved to.
TEST(MainWindow, ShownFolderRemovedFromOutsideIsSaidAndItsParentListed) {
    TTempDir dir;
    fs::create_directories(dir.Path() / "Reisen/Urlaub");
    fs::create_directories(dir.Path() / "Reisen/Zoo");
    MakePicture("-size 4x4 xc:red", dir / "Reisen/Urlaub/strand.png");
    MakePicture("-size 4x4 xc:red", dir / "Reisen/Zoo/affe.png");
    MakePicture("-size 4x4 xc:red", dir / "Reisen/karte.png");
    auto form = OpenWindow(dir, dir / "Reisen/Urlaub");
    ASSERT_EQ(EntryTexts(*form), QStringList{"strand.png"});
    // The tree has read the folders beside the shown one.
    QTreeView* tree = form->FolderTree;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return tree->model()->rowCount(tree->currentIndex().parent()) == 2; }, 20000));

    auto seen = AnswerNextDialog("OK");
    fs::remove_all(dir.Path() / "Reisen/Urlaub");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen->Text.isEmpty(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->FolderPath == dir / "Reisen/"; }, 5000));
    WaitForScan(*form);
    EXPECT_EQ(seen->Title, "Warnung");
    EXPECT_EQ(seen->Text.toStdString(),
              "Der Ordner " + (dir / "Reisen/Urlaub") + " ist nicht mehr da.");
    EXPECT_EQ(form->Edit1->text().toStdString(), dir / "Reisen");
    EXPECT_EQ(form->FolderTree->Path().toStdString(), dir / "Reisen");
    EXPECT_EQ(EntryTexts(*form), QStringList{"karte.png"});
    EXPECT_EQ(form->StatusPanelText(0), "karte.png");
}

TEST(MainWindow, KeysOfALinuxDesktop) {
    TTempDir dir;
    for (const char* name : {"a.png", "b.png"})
        MakePicture("-size 4x4 xc:red", dir / name);
    auto form = OpenWindow(dir, dir.Path().string());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->PictureList->setFocus();
    QTest::keyClick(form->PictureList, Qt::Key_Down);

    // The menu key and Shift+F10 open the picture menu at the selected entry.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        QTest::keyClick(form->PictureList, key, modifiers);
        EXPECT_TRUE(form->PopupMenu1->isVisible()) << key;
        EXPECT_TRUE(form->PictureList->viewport()->rect().contains(
            form->PictureList->viewport()->mapFromGlobal(form->PopupPoint()) - QPoint(15, 0)));
        EXPECT_EQ(form->PictureList
                      ->indexAt(form->PictureList->viewport()->mapFromGlobal(form->PopupPoint()) -
                                QPoint(15, 0))
                      .row(),
                  1);
        form->PopupMenu1->hide();
    }

    // F2 gives the selected picture a new name.
    QString renameTitle;
    auto renameSeen = WithNextDialog<QDialog>([&](QDialog& dialog) {
        renameTitle = dialog.windowTitle();
        dialog.close();
    });
    QTest::keyClick(form->PictureList, Qt::Key_F2);
    EXPECT_TRUE(*renameSeen);
    EXPECT_EQ(renameTitle, "Umbenennen");

    // F5 reads the folder again and stays at the selected picture.
    MakePicture("-size 4x4 xc:red", dir / "c.png");
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->PictureList, Qt::Key_F5);
    WaitForScan(*form);
    EXPECT_EQ(EntryTexts(*form), (QStringList{"a.png", "b.png", "c.png"}));
    ASSERT_TRUE(form->PictureList->currentIndex().isValid());
    EXPECT_EQ(form->PictureList->currentIndex().data().toString(), "b.png");
    EXPECT_TRUE(form->PictureList->selectionModel()->isSelected(form->PictureList->currentIndex()));
    EXPECT_EQ(form->StatusPanelText(0), "b.png");

    // Ctrl+C copies the file, as "Kopieren" does, not its name as text.
    QApplication::clipboard()->clear();
    QTest::keyClick(form->PictureList, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    const QByteArray url = "file://" + QByteArray::fromStdString(dir / "b.png");
    EXPECT_EQ(copied->data("text/uri-list").trimmed(), url);
    EXPECT_EQ(copied->data("x-special/gnome-copied-files"), "copy\n" + url);

    // Tab reaches every control.
    QSet<QWidget*> reached;
    form->PictureList->setFocus();
    for (int i = 0; i < 20; ++i) {
        reached << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{
             form->PictureList, form->ExtensionCaseButton, form->RenameAllButton, form->QuitButton,
             form->SortByNameButton, form->SortByTimeButton, form->Edit1, form->LabeledEdit1,
             form->FolderTree})
        EXPECT_TRUE(reached.contains(control))
            << control->metaObject()->className() << " " << control->toolTip().toStdString();
}

TEST(MainWindow, MessageDialogIsCentredAndAnswersWithModalResults) {
    TTempDir dir;
    auto form = OpenWindow(dir, dir.Path().string());
    form->move(100, 50);
    const struct {
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
        const char* Press;
        const char* Title;
        QStringList ButtonTexts;
        int Result;
    } cases[] = {
        {TMsgDlgType::mtConfirmation,
         TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo,
         "&Ja",
         "Bestätigen",
         {"&Ja", "&Nein"},
         6},
        {TMsgDlgType::mtWarning,
         TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo,
         "&Nein",
         "Warnung",
         {"&Ja", "&Nein"},
         7},
        {TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, "OK", "Informationen", {"OK"}, 1},
        {TMsgDlgType::mtWarning, TMsgDlgBtn::mbYes, "&Ja", "Warnung", {"&Ja"}, 6},
    };
    for (const auto& c : cases) {
        auto seen = AnswerNextDialog(c.Press);
        EXPECT_EQ(form->CenteredMessageDlg("Zeile 1\n\rZeile 2", c.Type, c.Buttons, 0), c.Result);
        EXPECT_EQ(seen->Title, c.Title);
        EXPECT_EQ(seen->Text, "Zeile 1\nZeile 2");
        EXPECT_EQ(seen->Buttons, c.ButtonTexts);
        const QRect window = form->frameGeometry();
        EXPECT_EQ(seen->Position,
                  QPoint(window.left() + (window.width() - seen->Size.width()) / 2,
                         window.top() + (window.height() - seen->Size.height()) / 2));
    }
}

TEST(MainWindow, AnErrorEndsTheHandlerInABoxTitledQuillet) {
    TTempDir dir;
    auto form = OpenWindow(dir, dir.Path().string());
    bool after = false;
    auto seen = AnswerNextDialog("OK");
    form->RunGuarded([&] {
        throw Exception("Datei kaputt");
        after = true;
    });
    EXPECT_FALSE(after);
    EXPECT_EQ(seen->Title, "Quillet");
    EXPECT_EQ(seen->Text, "Datei kaputt");
    EXPECT_TRUE(form->isVisible());
}
