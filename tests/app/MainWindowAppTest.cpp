#include "AppTestSupport.h"
#include "platform/Exception.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

using namespace Quillet;
using namespace QuilletTest;

TEST(MainWindow, ControlsHaveTheirPlacesTextsAndHints) {
    TTempDir dir;
    TForm1 form(QString::fromStdString(SettingsFor(dir, dir.Path().string(), dir.Path().string())));
    const struct {
        QWidget* Control;
        QRect Bounds;
        QString Text, Hint;
    } controls[] = {
        {form.Image1, {490, 158, 567, 351}, {}, "Bildvorschau: Gewünschte Datei anklicken."},
        {form.ListBox1,
         {266, 36, 218, 465},
         {},
         "Bilder werden in dieser Reihenfolge umbenannt. Sie sind verschiebbar."},
        {form.Button2, {568, 63, 137, 33}, "alle umbenennen", "Lumiqua und nummerieren"},
        {form.Edit1,
         {8, 6, 537, 26},
         QString::fromStdString(dir.Path().string()),
         "aktueller Pfad"},
        {form.Button3, {744, 62, 137, 33}, "Ende", "Programmende"},
        {form.LabeledEdit1,
         {568, 30, 137, 26},
         "Bild 001",
         "Nummerierung nach Bildernamen: Muss (mindestens) eine Ziffer enthalten"},
        {form.Button1, {744, 22, 137, 33}, "Dateierweiterung", "Dateierweiterung klein"},
        {form.Button4, {568, 102, 137, 33}, "alphab. sortieren", "Bilder alphabetisch sortieren"},
        {form.Button5, {744, 102, 137, 33}, "zeitlich sortieren", "Bilder zeitlich sortieren"},
        {form.Panel1, {8, 36, 252, 465}, {}, {}},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.Hint.toStdString());
        EXPECT_EQ(c.Control->geometry(), c.Bounds);
        EXPECT_EQ(c.Control->toolTip(), c.Hint);
        if (auto* button = qobject_cast<QPushButton*>(c.Control)) {
            EXPECT_EQ(button->text(), c.Text);
        }
        if (auto* edit = qobject_cast<QLineEdit*>(c.Control)) {
            EXPECT_EQ(edit->text(), c.Text);
        }
    }
    EXPECT_EQ(form.FolderTree->toolTip(), "Klicke den Pfad für deine Bilder an.");
    EXPECT_EQ(form.FolderTree->parentWidget(), form.Panel1);
    EXPECT_EQ(form.LabeledEdit1Label->text(), "neue Bildernamen:");
    EXPECT_EQ(form.LabeledEdit1Label->buddy(), form.LabeledEdit1);
    EXPECT_EQ(form.Button1->property("Tag").toInt(), 0);
    EXPECT_EQ(form.windowTitle(), "Quillet");
    EXPECT_EQ(form.font().pointSize(), 12);
    EXPECT_EQ(form.Edit1->font().pointSize(), 10);
    EXPECT_EQ(form.FolderTree->font().pointSize(), 10);
    EXPECT_EQ(form.ListBox1->font().pointSize(), 12);
    EXPECT_EQ(form.ListBox1->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(form.StatusBar1->findChildren<QLabel*>().size(), 3);

    // Tab order: the list, the buttons and fields, then the tree.
    const QList<QWidget*> order = {form.ListBox1, form.Button2,      form.Edit1,
                                   form.Button3,  form.LabeledEdit1, form.Button1,
                                   form.Button4,  form.Button5,      form.FolderTree};
    QList<QWidget*> chain;
    for (QWidget* w = form.ListBox1; chain.size() < order.size(); w = w->nextInFocusChain())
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
                                     "Kopieren", "Eigenschaften", "90° drehen"}));
    EXPECT_EQ(form.PopupMenu1->actions().at(0), form.Lschen1);
    EXPECT_EQ(form.PopupMenu1->actions().at(8), form.N90drehen1);
    EXPECT_EQ(form.PopupPoint(), QPoint(-1, -1));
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
        form->resize(c.Window);
        QApplication::processEvents();
        ASSERT_EQ(form->size(), c.Window);
        EXPECT_EQ(form->StatusBar1->geometry(), QRect(0, c.StatusTop, c.Window.width(), 19));
        EXPECT_EQ(form->ListBox1->geometry(), QRect(266, 36, 218, c.ListHeight));
        EXPECT_EQ(form->Panel1->geometry(), QRect(8, 36, 252, c.ListHeight));
        EXPECT_EQ(form->FolderTree->geometry(), QRect(0, 0, 252, c.ListHeight));
        EXPECT_EQ(form->Image1->geometry(), QRect(490, 158, c.ImageWidth, c.ImageHeight));
        EXPECT_EQ(form->Button3->geometry(), QRect(744, 62, 137, 33));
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
    form->Button3->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->FolderTree, nullptr);
}

TEST(MainWindow, ClosingAfterReorderingAsksAlsoAfterANewScan) {
    TTempDir dir;
    for (const char* name : {"a.png", "b.png"})
        MakePicture("-size 4x4 xc:red", dir / name);
    fs::create_directory(dir.Path() / "leer");
    auto form = OpenWindow(dir, dir.Path().string());
    ASSERT_EQ(form->ListBox1->count(), 2);
    bool accept = false;
    form->ListBox1DragOver(EntryPoint(*form, 0).x(), EntryPoint(*form, 0).y(), accept);
    form->ListBox1DragDrop(EntryPoint(*form, 1).x(), EntryPoint(*form, 1).y());
    ASSERT_TRUE(form->OrderChanged);

    auto seen = AnswerNextDialog("&Nein");
    form->Button3->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(seen->Title, "Bestätigen");
    EXPECT_EQ(
        seen->Text,
        "Sie haben die Reihenfolge der Bilder verändert, aber danach nicht auf \"alle umbenennen\" "
        "geklickt.\nDiese Änderung wurde also nicht in den Bilddateien durchgeführt!\nSoll ich das "
        "Programm jetzt trotzdem beenden?");
    EXPECT_EQ(seen->Buttons, (QStringList{"&Ja", "&Nein"}));

    form->Edit1->setText(QString::fromStdString((dir.Path() / "leer").string()));
    seen = AnswerNextDialog("&Ja");
    form->close();
    EXPECT_EQ(seen->Title, "Bestätigen");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->ListBox1->count(), 0);
    EXPECT_EQ(form->FolderTree, nullptr);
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
