// "Umbenennung rückgängig" (and Ctrl+Z), "Aufnahmezeit verschieben…" and "Datumsprüfung…"
// in the real window.

#include "AppTestSupport.h"
#include "app/UDatumspruefung.h"
#include "app/UVerschieben.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>

#include <cstdlib>

using namespace Quillet;
using namespace QuilletTest;

namespace {

class HistoryWindow : public testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_STATE_HOME", (Dir / "state").c_str(), 1);
        fs::create_directory(Folder());
    }
    void TearDown() override { unsetenv("XDG_STATE_HOME"); }
    std::string Folder() const { return Dir / "Bilder/"; }
    std::string Read(const std::string& name) const {
        const auto bytes = ReadFileBytes(Folder() + name);
        return {bytes.begin(), bytes.end()};
    }
    std::unique_ptr<TForm1> Open() {
        auto form = OpenWindow(Dir, Folder());
        form->Button4Click();
        form->OrderChanged = false;
        form->PictureList->SetCurrentRow(0);
        form->ShowPicture(0);
        return form;
    }
    // Whether the popup menu, opened over the list, offers the undo.
    bool UndoOffered(TForm1& form) {
        form.PopupMenu1->popup(form.mapToGlobal(QPoint(10, 10)));
        const bool enabled = form.UmbenennungRueckgaengig1->isEnabled();
        form.PopupMenu1->hide();
        return enabled;
    }
    TTempDir Dir;
};

TEST_F(HistoryWindow, CtrlZUndoesTheNumberingAfterAsking) {
    for (const char* name : {"a.jpg", "b.jpg", "c.png"})
        WriteText(Folder() + name, name);
    auto form = Open();
    EXPECT_FALSE(UndoOffered(*form));
    form->LabeledEdit1->setText("Bild 001");
    form->RenameAllButton->click();
    ASSERT_EQ(EntryTexts(*form), (QStringList{"Bild 001.jpg", "Bild 002.jpg", "Bild 003.png"}));
    EXPECT_TRUE(UndoOffered(*form));
    QApplication::setActiveWindow(form.get());
    form->PictureList->setFocus();

    // "Nein" leaves everything as it is.
    auto declined = AnswerNextDialog("&Nein");
    QTest::keyClick(form->PictureList, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(declined->Text.toStdString(),
              "Sollen 3 Bilder ihren Namen von vor dem letzten Umbenennen zurückbekommen?");
    EXPECT_EQ(EntryTexts(*form), (QStringList{"Bild 001.jpg", "Bild 002.jpg", "Bild 003.png"}));

    auto accepted = AnswerNextDialog("&Ja");
    QApplication::setActiveWindow(form.get());
    QTest::keyClick(form->PictureList, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(accepted->Buttons, (QStringList{"&Ja", "&Nein"}));
    EXPECT_EQ(EntryTexts(*form), (QStringList{"a.jpg", "b.jpg", "c.png"}));
    EXPECT_EQ(form->StatusPanelText(0), "a.jpg");
    EXPECT_EQ(Read("c.png"), "c.png");
    EXPECT_FALSE(UndoOffered(*form));
}

// The extension case counts as a renaming; a file replaced since is left alone and named.
TEST_F(HistoryWindow, UndoOfExtensionCaseNamesTheFileItLeftAlone) {
    for (const char* name : {"a.JPG", "b.PNG"})
        WriteText(Folder() + name, name);
    auto form = Open();
    form->ExtensionCaseButton->click();
    ASSERT_EQ(EntryTexts(*form), (QStringList{"a.jpg", "b.png"}));
    fs::remove(Folder() + "b.png");
    WriteText(Folder() + "b.png", "ersetzt");

    auto question = AnswerNextDialog("&Ja");
    auto report = std::make_shared<TSeenDialog>();
    QTimer::singleShot(0, [&report] { report = AnswerNextDialog("OK"); });
    form->UmbenennungRueckgaengig1->trigger();
    EXPECT_EQ(question->Text.toStdString(),
              "Soll 1 Bild seinen Namen von vor dem letzten Umbenennen zurückbekommen?");
    EXPECT_EQ(report->Text.toStdString(),
              "Diese Datei wurde seit dem Umbenennen verändert, verschoben oder "
              "gelöscht und behält ihren Namen:\nb.png");
    EXPECT_EQ(EntryTexts(*form), (QStringList{"a.JPG", "b.png"}));
    EXPECT_EQ(Read("b.png"), "ersetzt");
}

class ShiftWindow : public HistoryWindow {
protected:
    void Photo(const std::string& name, const std::string& make, const std::string& time) {
        MakePicture("-size 16x16 xc:navy -strip", Folder() + name);
        ASSERT_EQ(RunCommand("exiftool -q -overwrite_original -Make=" + make +
                             " -Model=Z '-DateTimeOriginal=" + time + "' '-ModifyDate=" + time +
                             "' " + ShellQuote(Folder() + name)),
                  0);
    }
    std::string Original(const std::string& name) {
        std::string out;
        RunCommand("exiftool -s3 -DateTimeOriginal " + ShellQuote(Folder() + name), &out);
        return out;
    }
    // Opens the dialog from the popup entry and hands it to act, which must close it.
    void WithDialog(TForm1& form, std::function<void(TVerschiebenForm&)> act) {
        bool seen = false;
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, &seen, act] {
            auto* dialog = qobject_cast<TVerschiebenForm*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            poll->stop();
            poll->deleteLater();
            seen = true;
            act(*dialog);
        });
        poll->start();
        form.AufnahmezeitVerschieben1->trigger();
        EXPECT_TRUE(seen);
    }
};

TEST_F(ShiftWindow, MovesThePicturesOfTheShownCamera) {
    QUILLET_REQUIRE_TOOL("exiftool");
    Photo("a.jpg", "Canon", "2024:12:31 23:30:00");
    Photo("b.jpg", "Canon", "2024:07:01 10:00:00");
    Photo("c.jpg", "Nikon", "2024:07:01 10:00:00");
    MakePicture("-size 8x8 xc:lime", Folder() + "d.png");
    auto form = Open();
    WithDialog(*form, [](TVerschiebenForm& d) {
        EXPECT_EQ(d.CameraButton->text(), "alle Bilder der Kamera „Canon Z“ (2)");
        EXPECT_EQ(d.AllButton->text(), "alle Bilder der Liste (3)");
        EXPECT_TRUE(d.CameraButton->isChecked());
        EXPECT_EQ(d.CountLabel->text().toStdString(), "2 Bilder bekommen eine neue Aufnahmezeit.");
        EXPECT_EQ(d.ShownTimeEdit->text(), "31.12.2024 23:30:00");
        for (QWidget* child : d.findChildren<QWidget*>())
            EXPECT_TRUE(d.rect().contains(child->geometry()))
                << child->metaObject()->className() << " outside the dialog";
        d.AmountEdit->selectAll();
        QTest::keyClicks(d.AmountEdit, "+1:00:00");
        QTest::mouseClick(d.OkButton, Qt::LeftButton);
    });
    EXPECT_EQ(Original("a.jpg"), "2025:01:01 00:30:00\n");
    EXPECT_EQ(Original("b.jpg"), "2024:07:01 11:00:00\n");
    EXPECT_EQ(Original("c.jpg"), "2024:07:01 10:00:00\n");
    EXPECT_EQ(form->StatusPanelText(1), "Aufnahmezeit: 01.01.2025 00:30:00");
}

// The dialog names a camera as the new names' {Kamera} does: its model, with the maker's
// first word only where the model lacks it.
TEST_F(ShiftWindow, NamesTheCameraOnce) {
    QUILLET_REQUIRE_TOOL("exiftool");
    MakePicture("-size 16x16 xc:navy -strip", Folder() + "a.jpg");
    ASSERT_EQ(RunCommand("exiftool -q -overwrite_original '-Make=NIKON CORPORATION' "
                         "'-Model=NIKON D90' '-DateTimeOriginal=2024:07:01 10:00:00' " +
                         ShellQuote(Folder() + "a.jpg")),
              0);
    auto form = Open();
    WithDialog(*form, [](TVerschiebenForm& d) {
        EXPECT_EQ(d.CameraButton->text(), "alle Bilder der Kamera „NIKON D90“ (1)");
        QTest::mouseClick(d.EscButton, Qt::LeftButton);
    });
}

// A photo dated by IFD0 DateTime alone moves, and the list shows its new time at once; a
// TIFF of the same camera, whose EXIF data is only read, is not among the pictures counted.
TEST_F(ShiftWindow, MovesAPhotoDatedByDateTimeAloneAndCountsOnlyWhatItCanWrite) {
    QUILLET_REQUIRE_TOOL("exiftool");
    MakePicture("-size 16x16 xc:navy -strip", Folder() + "a.jpg");
    ASSERT_EQ(RunCommand("exiftool -q -overwrite_original -Make=Canon -Model=Z "
                         "'-ModifyDate=2024:07:01 10:00:00' " +
                         ShellQuote(Folder() + "a.jpg")),
              0);
    Photo("b.tif", "Canon", "2024:07:01 10:30:00");
    const auto tiff = ReadFileBytes(Folder() + "b.tif");
    auto form = Open();
    EXPECT_EQ(form->StatusPanelText(1), "Aufnahmezeit: 01.07.2024 10:00:00");
    WithDialog(*form, [](TVerschiebenForm& d) {
        EXPECT_EQ(d.CameraButton->text(), "alle Bilder der Kamera „Canon Z“ (1)");
        EXPECT_EQ(d.AllButton->text(), "alle Bilder der Liste (1)");
        d.AmountEdit->selectAll();
        QTest::keyClicks(d.AmountEdit, "+1:00:00");
        QTest::mouseClick(d.OkButton, Qt::LeftButton);
    });
    std::string modified;
    RunCommand("exiftool -s3 -ModifyDate " + ShellQuote(Folder() + "a.jpg"), &modified);
    EXPECT_EQ(modified, "2024:07:01 11:00:00\n");
    EXPECT_EQ(form->StatusPanelText(1), "Aufnahmezeit: 01.07.2024 11:00:00");
    EXPECT_EQ(ReadFileBytes(Folder() + "b.tif"), tiff);
}

// The amount taken from the shown picture's right time, for every picture of the list.
TEST_F(ShiftWindow, MovesTheListByTheShownPicturesRightTime) {
    QUILLET_REQUIRE_TOOL("exiftool");
    Photo("a.jpg", "Canon", "2024:02:29 10:00:00");
    Photo("b.jpg", "Nikon", "2024:03:01 00:10:00");
    auto form = Open();
    WithDialog(*form, [](TVerschiebenForm& d) {
        EXPECT_EQ(d.CountLabel->text().toStdString(), "1 Bild bekommt eine neue Aufnahmezeit.");
        QTest::mouseClick(d.AllButton, Qt::LeftButton, {}, QPoint(8, d.AllButton->height() / 2));
        EXPECT_EQ(d.CountLabel->text().toStdString(), "2 Bilder bekommen eine neue Aufnahmezeit.");
        d.ShownTimeEdit->selectAll();
        QTest::keyClicks(d.ShownTimeEdit, "29.02.2024 09:40:00");
        EXPECT_TRUE(d.ShownTimeButton->isChecked());
        QTest::mouseClick(d.OkButton, Qt::LeftButton);
    });
    EXPECT_EQ(Original("a.jpg"), "2024:02:29 09:40:00\n");
    EXPECT_EQ(Original("b.jpg"), "2024:02:29 23:50:00\n");
}

// The dialog shows the time in German forms under every locale and must read back what it
// shows: under en_US it once refused its own "01.07.2024 10:00:00".
TEST_F(ShiftWindow, ReadsItsOwnTimeTextUnderAnEnglishLocale) {
    QUILLET_REQUIRE_TOOL("exiftool");
    Photo("a.jpg", "Canon", "2024:07:01 10:00:00");
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto form = Open();
    std::shared_ptr<TSeenDialog> refusal;
    WithDialog(*form, [&refusal](TVerschiebenForm& d) {
        EXPECT_EQ(d.ShownTimeEdit->text(), "01.07.2024 10:00:00");
        d.ShownTimeEdit->setCursorPosition(12);
        d.ShownTimeEdit->del();
        QTest::keyClicks(d.ShownTimeEdit, "1");
        EXPECT_EQ(d.ShownTimeEdit->text(), "01.07.2024 11:00:00");
        refusal = AnswerNextDialog("OK");
        QTest::mouseClick(d.OkButton, Qt::LeftButton);
        if (d.isVisible()) QTest::mouseClick(d.EscButton, Qt::LeftButton);
    });
    QLocale::setDefault(saved);
    EXPECT_EQ(refusal->Text, "");
    EXPECT_EQ(Original("a.jpg"), "2024:07:01 11:00:00\n");
}

// The shown camera moves onto the clock of another camera's picture of the same moment; the
// dialog shows the amount and the count before anything changes.
TEST_F(ShiftWindow, MovesTheShownCameraOntoAnotherCamerasClock) {
    QUILLET_REQUIRE_TOOL("exiftool");
    Photo("a.jpg", "Canon", "2024:07:14 10:30:00");
    Photo("b.jpg", "Canon", "2024:07:14 11:00:00");
    Photo("c.jpg", "Google", "2024:07:14 12:00:00");
    auto form = Open();
    WithDialog(*form, [](TVerschiebenForm& d) {
        ASSERT_TRUE(d.SyncButton->isEnabled());
        EXPECT_EQ(d.SyncPicture->count(), 1);
        EXPECT_EQ(d.SyncPicture->currentText(), "c.jpg");
        EXPECT_EQ(d.SyncAmountLabel->text(), "Verschiebung: +1:30:00");
        QTest::mouseClick(d.SyncButton, Qt::LeftButton, {}, QPoint(8, d.SyncButton->height() / 2));
        EXPECT_TRUE(d.CameraButton->isChecked());
        EXPECT_FALSE(d.AllButton->isEnabled());
        EXPECT_EQ(d.CountLabel->text().toStdString(), "2 Bilder bekommen eine neue Aufnahmezeit.");
        for (QWidget* child : d.findChildren<QWidget*>())
            EXPECT_TRUE(!child->isVisible() || d.rect().contains(child->geometry()))
                << child->metaObject()->className() << " outside the dialog";
        QTest::mouseClick(d.OkButton, Qt::LeftButton);
    });
    EXPECT_EQ(Original("a.jpg"), "2024:07:14 12:00:00\n");
    EXPECT_EQ(Original("b.jpg"), "2024:07:14 12:30:00\n");
    EXPECT_EQ(Original("c.jpg"), "2024:07:14 12:00:00\n");
    EXPECT_EQ(form->StatusPanelText(1), "Aufnahmezeit: 14.07.2024 12:00:00");
}

// "Datumsprüfung" lists the doubtful pictures; "Bild zeigen" selects and shows one.
TEST_F(ShiftWindow, DateCheckGoesFromAFindingToItsPicture) {
    QUILLET_REQUIRE_TOOL("exiftool");
    Photo("a.jpg", "Canon", "2024:07:14 10:30:00");
    MakePicture("-size 8x8 xc:lime", Folder() + "b.png");
    Photo("c.jpg", "Canon", "2099:01:01 00:00:00");
    MakePicture("-size 8x8 xc:lime", Folder() + "Screenshot_20240718-111213.png");
    auto form = Open();
    bool seen = false;
    auto watch = PollWhileHeld<bool>([&seen](bool&) {
        auto* d = qobject_cast<TDatumspruefungForm*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return false;
        seen = true;
        QStringList rows;
        for (int i = 0; i < d->FindingsList->count(); ++i)
            rows << d->FindingsList->item(i)->text();
        EXPECT_EQ(rows,
                  (QStringList{"b.png: keine Aufnahmezeit (weder in den Metadaten noch im Namen)",
                               "c.jpg: die Aufnahmezeit (01.01.2099) liegt in der Zukunft"}));
        EXPECT_TRUE(d->rect().contains(d->FindingsList->geometry()));
        d->FindingsList->setCurrentRow(1);
        QTest::mouseClick(d->ShowButton, Qt::LeftButton);
        return true;
    });
    form->Datumspruefung1->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(form->PictureList->currentIndex().data().toString(), "c.jpg");
    EXPECT_EQ(form->StatusPanelText(0), "c.jpg");

    // A picture dated by its name says so in the status bar.
    form->PictureList->SetCurrentRow(3);
    form->ShowPicture(3);
    EXPECT_EQ(form->StatusPanelText(1), "Aufnahmezeit: 18.07.2024 11:12:13 (aus dem Namen)");
    for (const QLabel* label : form->StatusBar1->findChildren<QLabel*>())
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                  label->contentsRect().width())
            << label->text().toStdString();
}

// The heading counts pictures, not findings: one picture may be doubtful twice.
TEST(DateCheckDialog, HeadingInSingularOrPlural) {
    const TDateFinding noTime{"a.jpg", TDateDoubt::ddNoCaptureTime, "keine Aufnahmezeit"};
    const TDateFinding otherDay{"a.jpg", TDateDoubt::ddNameOtherDay, "anderer Tag"};
    const TDateFinding future{"b.jpg", TDateDoubt::ddImplausible, "in der Zukunft"};
    const struct {
        std::vector<TDateFinding> Findings;
        QString Heading;
    } cases[] = {
        {{noTime, otherDay}, "Bei diesem Bild ist die Aufnahmezeit zweifelhaft:"},
        {{noTime, future}, "Bei diesen Bildern ist die Aufnahmezeit zweifelhaft:"},
    };
    for (const auto& c : cases) {
        TDatumspruefungForm dialog(nullptr, 0, 0, c.Findings);
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        EXPECT_EQ(labels, QStringList{c.Heading});
    }
}

TEST_F(ShiftWindow, EscChangesNothing) {
    QUILLET_REQUIRE_TOOL("exiftool");
    Photo("a.jpg", "Canon", "2024:07:01 10:00:00");
    const auto before = ReadFileBytes(Folder() + "a.jpg");
    auto form = Open();
    WithDialog(*form, [](TVerschiebenForm& d) { QTest::mouseClick(d.EscButton, Qt::LeftButton); });
    EXPECT_EQ(ReadFileBytes(Folder() + "a.jpg"), before);
}

} // namespace
