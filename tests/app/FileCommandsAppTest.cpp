// "Dateierweiterung", "Umbenennen", "Löschen" and "Kopieren" in the real window.

#include "AppTestSupport.h"
#include "app/UUmbenennen.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <cstring>

using namespace Quillet;
using namespace QuilletTest;

namespace {

class FileCommandsWindow : public testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", (Dir / "data").c_str(), 1);
        setenv("XDG_STATE_HOME", (Dir / "state").c_str(), 1);
        fs::create_directory(Folder());
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_STATE_HOME");
    }
    std::string Folder() const { return Dir / "Bilder/"; }
    std::vector<std::string> FolderNames() const { return QuilletTest::FolderNames(Folder()); }
    std::unique_ptr<TForm1> Open() {
        auto form = OpenWindow(Dir, Folder());
        form->Button4Click();
        return form;
    }
    TTempDir Dir;
};

int IndexOf(const TForm1& form, const QString& text) {
    return EntryTexts(form).indexOf(text);
}

// Answers the next message boxes in turn, each with the button of the given text.
[[nodiscard]] std::shared_ptr<std::vector<TSeenDialog>> AnswerDialogs(QStringList buttonTexts) {
    return PollWhileHeld<std::vector<TSeenDialog>>(
        [buttonTexts](std::vector<TSeenDialog>& seen) mutable {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->property("answered").toBool()) return false;
            box->setProperty("answered", true);
            seen.push_back({box->windowTitle(), box->text(), {}, {}, {}});
            const QString text = buttonTexts.takeFirst();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == text) QTimer::singleShot(0, button, &QAbstractButton::click);
            return buttonTexts.isEmpty();
        });
}

TEST_F(FileCommandsWindow, ExtensionCaseFlipsEachPress) {
    MakePicture("-size 4x4 xc:red", Folder() + "A.JPG");
    MakePicture("-size 4x4 xc:red", Folder() + "b.Png");
    auto form = Open();
    EXPECT_EQ(form->ExtensionCaseButton->toolTip(), "Dateierweiterung klein");
    // The folder of the list counts, not the process's current folder.
    fs::current_path(Dir.Path());

    form->ExtensionCaseButton->click();
    EXPECT_EQ(EntryTexts(*form), (QStringList{"A.jpg", "b.png"}));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"A.jpg", "b.png"}));
    EXPECT_EQ(form->ExtensionCaseButton->toolTip(), "Dateierweiterung groß");
    EXPECT_EQ(form->ExtensionCaseButton->text(), "Dateierweiterung");

    form->ExtensionCaseButton->click();
    EXPECT_EQ(EntryTexts(*form), (QStringList{"A.JPG", "b.PNG"}));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"A.JPG", "b.PNG"}));
    EXPECT_EQ(form->ExtensionCaseButton->toolTip(), "Dateierweiterung klein");
}

// Two files that differ only in the case of their extension: the one that cannot take the
// other's name keeps its own, and says so.
TEST_F(FileCommandsWindow, ExtensionCaseClashIsReported) {
    WriteText(Folder() + "c.JPG", "gross");
    WriteText(Folder() + "c.jpg", "klein");
    auto form = Open();
    const auto seen = AnswerNextDialog("OK");
    form->ExtensionCaseButton->click();
    EXPECT_EQ(seen->Text,
              "Diese Datei konnte nicht umbenannt werden:\nc.JPG: Die Datei existiert bereits");
    QStringList names = EntryTexts(*form);
    names.sort();
    EXPECT_EQ(names, (QStringList{"c.JPG", "c.jpg"}));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"c.JPG", "c.jpg"}));
}

TEST_F(FileCommandsWindow, SingleRenameDialog) {
    WriteText(Folder() + "a.b.jpg", "a");
    WriteText(Folder() + "Bild 001.jpg", "bild");
    auto form = Open();
    ASSERT_EQ(EntryTexts(*form), (QStringList{"a.b.jpg", "Bild 001.jpg"}));
    form->PictureList->SetCurrentRow(1);

    struct TSeen {
        QString Caption, Field, Label, Ok, Esc;
        QRect FieldBounds;
        int Height = 0, OkTop = 0, OkLeft = 0, EscLeft = 0, ClientWidth = 0, ButtonWidth = 0;
    } seen;
    const auto renamed = WithNextDialog<AForm>([&seen](AForm& dialog) {
        seen = {dialog.windowTitle(),    dialog.NameEdit->text(),  dialog.NameEditLabel->text(),
                dialog.OkButton->text(), dialog.EscButton->text(), dialog.NameEdit->geometry(),
                dialog.height(),         dialog.OkButton->y(),     dialog.OkButton->x(),
                dialog.EscButton->x(),   dialog.width(),           dialog.OkButton->width()};
        dialog.NameEdit->setText(" Strand.png ");
        QTest::keyClick(dialog.NameEdit, Qt::Key_Return);
    });
    form->Umbenennen1Click();
    EXPECT_EQ(seen.Caption, "Umbenennen");
    EXPECT_EQ(seen.Field, "Bild 001");
    EXPECT_EQ(seen.Label, "neuer Name (ohne \".jpg\", ...):");
    EXPECT_EQ(seen.Ok, "Ok");
    EXPECT_EQ(seen.Esc, "Esc");
    EXPECT_EQ(seen.FieldBounds.topLeft(), QPoint(20, 30));
    EXPECT_EQ(seen.FieldBounds.width(), 250);
    EXPECT_EQ(seen.Height, 150);
    EXPECT_EQ(seen.OkTop, 80);
    EXPECT_EQ(seen.OkLeft, (seen.ClientWidth - 2 * seen.ButtonWidth) / 3);
    EXPECT_EQ(seen.EscLeft, 2 * seen.OkLeft + seen.ButtonWidth);
    EXPECT_EQ(EntryTexts(*form), (QStringList{"a.b.jpg", "Strand.jpg"}));
    EXPECT_EQ(form->StatusPanelText(0), "Strand.jpg");
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Strand.jpg", "a.b.jpg"}));

    // Several dots: the field shows all but the last extension; confirmed as it is.
    form->PictureList->SetCurrentRow(0);
    const auto confirmed = WithNextDialog<AForm>([&seen](AForm& dialog) {
        seen.Field = dialog.NameEdit->text();
        dialog.OkButton->click();
    });
    form->Umbenennen1Click();
    EXPECT_EQ(seen.Field, "a.b");
    EXPECT_EQ(form->Entry(0)->FileName(), "a.b.jpg");

    // An empty field gives x.
    const auto emptied = WithNextDialog<AForm>([](AForm& dialog) {
        dialog.NameEdit->clear();
        dialog.OkButton->click();
    });
    form->Umbenennen1Click();
    EXPECT_EQ(form->Entry(0)->FileName(), "x.jpg");
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Strand.jpg", "x.jpg"}));
}

// F2 in the list, typing in the field and Enter, as a user renames.
TEST_F(FileCommandsWindow, SingleRenameKeepsDotsAndBytesAndRefusesHiddenNames) {
    const std::string dated = "14.07.2024 Strand.jpg";
    const std::string notUtf8 = "f ungültig-\xff\xfe.jpg";
    WriteText(Folder() + dated, "s");
    WriteText(Folder() + notUtf8, "u");
    auto form = Open();
    ASSERT_EQ(form->PictureList->Count(), 2);
    form->PictureList->setFocus();
    const auto renameWithKeys = [&](int row, std::function<void(QLineEdit*)> type) {
        form->PictureList->SetCurrentRow(row);
        QString shown;
        const auto renamed = WithNextDialog<AForm>([&](AForm& dialog) {
            shown = dialog.NameEdit->text();
            type(dialog.NameEdit);
            QTest::keyClick(dialog.NameEdit, Qt::Key_Return);
        });
        QTest::keyClick(form->PictureList, Qt::Key_F2);
        return shown;
    };
    const int datedRow = IndexOf(*form, QString::fromStdString(dated));
    ASSERT_GE(datedRow, 0);

    // The field shows the name without its extension; Enter on it changes nothing.
    EXPECT_EQ(renameWithKeys(datedRow, [](QLineEdit*) {}), "14.07.2024 Strand");
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{dated, notUtf8}));

    // Typed dots stay; a typed picture extension at the end is dropped.
    const struct {
        const char* Typed;
        const char* Result;
    } typed[] = {{"Hafen v1.2 final", "Hafen v1.2 final.jpg"}, {"Hafen.JPG", "Hafen.jpg"}};
    for (const auto& c : typed) {
        renameWithKeys(form->PictureList->CurrentRow(), [&](QLineEdit* field) {
            field->selectAll();
            QTest::keyClicks(field, c.Typed);
        });
        EXPECT_EQ(form->PictureList->currentIndex().data().toString(), c.Result);
        EXPECT_EQ(form->StatusPanelText(0), c.Result);
        EXPECT_TRUE(fs::exists(Folder() + c.Result)) << c.Typed;
    }

    // A name that leaves the folder or hides the file is refused with its reason.
    const struct {
        const char* Typed;
        const char* Message;
    } refused[] = {
        {"../raus", "Ein Dateiname darf keinen Schrägstrich \"/\" enthalten.\nDas Umbenennen "
                    "war deshalb nicht möglich."},
        {".versteckt", "Ein Dateiname darf nicht mit einem Punkt beginnen, sonst wäre das Bild "
                       "versteckt.\nDas Umbenennen war deshalb nicht möglich."},
    };
    for (const auto& c : refused) {
        std::shared_ptr<TSeenDialog> message;
        renameWithKeys(form->PictureList->CurrentRow(), [&](QLineEdit* field) {
            field->selectAll();
            QTest::keyClicks(field, c.Typed);
            message = AnswerNextDialog("OK");
        });
        ASSERT_TRUE(message);
        EXPECT_EQ(message->Text.toStdString(), c.Message);
        EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Hafen.jpg", notUtf8}));
    }

    // A name that is not UTF-8 keeps its bytes; only the typed letter is new.
    const QString shown = renameWithKeys(IndexOf(*form, QString::fromUtf8("f ungÃ¼ltig-ÿþ.jpg")),
                                         [](QLineEdit* field) {
                                             QTest::keyClick(field, Qt::Key_End);
                                             QTest::keyClicks(field, "X");
                                         });
    EXPECT_EQ(shown, QString::fromUtf8("f ungÃ¼ltig-ÿþ"));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Hafen.jpg", "f ungültig-\xff\xfeX.jpg"}));
}

TEST_F(FileCommandsWindow, SingleRenameClashAndEscapeChangeNothing) {
    WriteText(Folder() + "a.jpg", "a");
    WriteText(Folder() + "b.jpg", "b");
    auto form = Open();
    form->PictureList->SetCurrentRow(0);
    form->ListBox1Click();

    std::shared_ptr<TSeenDialog> message;
    const auto renamed = WithNextDialog<AForm>([&message](AForm& dialog) {
        dialog.NameEdit->setText("b");
        message = AnswerNextDialog("OK");
        dialog.OkButton->click();
    });
    form->Umbenennen1Click();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Title, "Informationen");
    EXPECT_EQ(message->Text,
              "Den Dateinamen gab es schon.\nDas Umbenennen war deshalb nicht möglich.");
    EXPECT_EQ(EntryTexts(*form), (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_EQ(form->StatusPanelText(0), "a.jpg");
    EXPECT_EQ(ReadFileBytes(Folder() + "b.jpg"), std::vector<uint8_t>{'b'});

    const std::function<void(AForm&)> cancels[] = {
        [](AForm& dialog) {
            dialog.NameEdit->setText("neu");
            QTest::keyClick(dialog.NameEdit, Qt::Key_Escape);
        },
        [](AForm& dialog) {
            dialog.NameEdit->setText("neu");
            dialog.EscButton->click();
        },
        [](AForm& dialog) {
            dialog.NameEdit->setText("neu");
            dialog.close();
        },
    };
    for (const auto& cancel : cancels) {
        const auto renamed = WithNextDialog<AForm>(cancel);
        form->Umbenennen1Click();
        EXPECT_EQ(EntryTexts(*form), (QStringList{"a.jpg", "b.jpg"}));
        EXPECT_EQ(FolderNames(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    }
}

// A name the file system cannot take says why, not that it existed.
TEST_F(FileCommandsWindow, SingleRenameSaysWhyANameCannotBeTaken) {
    WriteText(Folder() + "a.jpg", "a");
    auto form = Open();
    form->PictureList->SetCurrentRow(0);
    const struct {
        std::string Typed;
        const char* Message;
    } cases[] = {
        {"Urlaub/Strand", "Ein Dateiname darf keinen Schrägstrich \"/\" enthalten.\nDas "
                          "Umbenennen war deshalb nicht möglich."},
        {std::string(260, 'x'),
         "Der neue Name ist länger als 255 Bytes.\nDas Umbenennen war deshalb nicht möglich."},
    };
    for (const auto& c : cases) {
        std::shared_ptr<TSeenDialog> message;
        const auto renamed = WithNextDialog<AForm>([&](AForm& dialog) {
            dialog.NameEdit->setText(QString::fromStdString(c.Typed));
            message = AnswerNextDialog("OK");
            dialog.OkButton->click();
        });
        form->Umbenennen1Click();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->Text.toStdString(), c.Message);
        EXPECT_EQ(EntryTexts(*form), QStringList{"a.jpg"});
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"a.jpg"});
    }
}

TEST_F(FileCommandsWindow, DeleteMovesToTheTrash) {
    MakePicture("-size 4x4 xc:red", Folder() + "a.png");
    MakePicture("-size 4x4 xc:blue", Folder() + "b.png");
    auto form = Open();

    // "Nein" keeps everything.
    form->PictureList->SetCurrentRow(1);
    auto seen = AnswerNextDialog("&Nein");
    form->Lschen1Click();
    EXPECT_EQ(seen->Title, "Warnung");
    EXPECT_EQ(seen->Text, "Soll das Bild wirklich gelöscht werden?");
    EXPECT_EQ(EntryTexts(*form), (QStringList{"a.png", "b.png"}));

    // The last entry: the one before it is selected and shown.
    seen = AnswerNextDialog("&Ja");
    form->Lschen1Click();
    EXPECT_EQ(EntryTexts(*form), QStringList{"a.png"});
    EXPECT_EQ(form->PictureList->CurrentRow(), 0);
    EXPECT_EQ(form->StatusPanelText(0), "a.png");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"a.png"});
    EXPECT_TRUE(fs::exists(Dir / "data/Trash/files/b.png"));
    const auto info = ReadFileBytes(Dir / "data/Trash/info/b.png.trashinfo");
    EXPECT_NE(std::string(info.begin(), info.end()).find("Path=" + Folder() + "b.png\n"),
              std::string::npos);

    // The only entry, through the Delete key: the preview is cleared, the status bar stays.
    WaitForPreview(*form);
    EXPECT_FALSE(form->Image1->Picture().isNull());
    seen = AnswerNextDialog("&Ja");
    form->ListBox1KeyDown(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(seen->Text, "Soll das Bild wirklich gelöscht werden?");
    EXPECT_EQ(form->PictureList->Count(), 0);
    EXPECT_TRUE(form->Image1->Picture().isNull());
    EXPECT_EQ(form->StatusPanelText(0), "a.png");
    EXPECT_TRUE(FolderNames().empty());

    // Backspace with nothing selected asks nothing.
    form->ListBox1KeyDown(Qt::Key_Backspace, Qt::NoModifier);
}

TEST_F(FileCommandsWindow, DeleteThatFailsKeepsTheEntry) {
    WriteText(Folder() + "a.jpg", "a");
    auto form = Open();
    form->PictureList->SetCurrentRow(0);
    fs::remove(Folder() + "a.jpg");
    const auto seen = AnswerDialogs({"&Ja", "OK"});
    form->Lschen1Click();
    ASSERT_EQ(seen->size(), 2u);
    const TSeenDialog* failure = &(*seen)[1];
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Title, "Informationen");
    // The system's reason, not a guess about another program.
    EXPECT_EQ(failure->Text.toStdString(),
              "Dieses Bild konnte nicht gelöscht werden.\nGrund: Datei oder Ordner nicht gefunden");
    EXPECT_EQ(EntryTexts(*form), QStringList{"a.jpg"});
}

TEST_F(FileCommandsWindow, CopyPutsTheFileOnTheClipboard) {
    WriteText(Folder() + "Bild 1.jpg", "x");
    auto form = Open();
    form->PictureList->SetCurrentRow(0);
    fs::current_path("/");
    form->Kopieren1Click();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    const QString url = QUrl::fromLocalFile(QString::fromStdString(Folder() + "Bild 1.jpg"))
                            .toString(QUrl::FullyEncoded);
    EXPECT_TRUE(url.endsWith("/Bilder/Bild%201.jpg")) << url.toStdString();
    EXPECT_EQ(data->data("text/uri-list").trimmed(), url.toUtf8());
    EXPECT_EQ(data->data("x-special/gnome-copied-files"), "copy\n" + url.toUtf8());
    EXPECT_EQ(data->text().toStdString(), Folder() + "Bild 1.jpg");
}

} // namespace
