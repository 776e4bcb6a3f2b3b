#include "AppTestSupport.h"
#include "app/UEigenschaften.h"
#include "app/UKommentar.h"
#include "app/UZeiten.h"
#include "core/TagFixtures.h"
#include "exif/Exif.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Quillet;
using namespace QuilletTest;

namespace {

class TagCommands : public testing::Test {
protected:
    // A folder with one JPEG without EXIF, a PNG and a file that only claims to be a JPEG.
    void SetUp() override {
        MakePlainJPEG(Dir / "Foto.JPG");
        MakePicture("-size 8x8 xc:lime", Dir / "bild.png");
        WriteText(Dir / "kaputt.jpg", "kein Bild");
        Form = OpenWindow(Dir, Dir.Path().string());
    }
    void Select(const QString& name) {
        const int index = EntryTexts(*Form).indexOf(name);
        ASSERT_GE(index, 0) << name.toStdString();
        Form->PictureList->SetCurrentRow(index);
        Form->ShowPicture(index);
    }
    TZusatz& Current() { return *Form->Entry(Form->PictureList->CurrentRow())->Zusatz(); }

    TTempDir Dir;
    std::unique_ptr<TForm1> Form;
};

TEST_F(TagCommands, PropertiesOfOtherKindsAndKeysThatClose) {
    Select("bild.png");
    Current().CaptureTime = EncodeDateTime(2020, 2, 29, 18, 30, 0, 0);
    QString shown;
    QPoint position;
    auto seen = WithNextDialog<TEigenschaftenForm>([&](TEigenschaftenForm& dialog) {
        shown = dialog.ReportMemo->toPlainText();
        position = dialog.pos();
        EXPECT_TRUE(dialog.ReportMemo->isReadOnly());
        EXPECT_EQ(dialog.windowTitle(), "Eigenschaften");
        EXPECT_EQ(dialog.ReportMemo->geometry(),
                  QRect(5, 5, dialog.width() - 10, dialog.height() - 55));
        QTest::keyClick(dialog.ReportMemo, Qt::Key_Return);
    });
    Form->Eigenschaften1->trigger();
    EXPECT_TRUE(*seen);
    EXPECT_EQ(shown, "Leider sind von diesem Dateityp nur wenig Informationen zu bekommen:\n\n"
                     "Aufnahmedatum: 29.02.2020 18:30:00 (Dateizeit)");
    EXPECT_EQ(position, QPoint(-1, -1));

    for (auto close : std::vector<std::function<void(TEigenschaftenForm&)>>{
             [](TEigenschaftenForm& d) { QTest::keyClick(d.ReportMemo, Qt::Key_Escape); },
             [](TEigenschaftenForm& d) { d.OkButton->click(); },
             [](TEigenschaftenForm& d) { d.close(); }}) {
        auto closed = WithNextDialog<TEigenschaftenForm>(close);
        Form->Eigenschaften1->trigger();
        EXPECT_TRUE(*closed);
    }
}

// A photo whose EXIF data holds only the make: the window's report shows the frame's size,
// a dash for what the picture does not have, and the list's date with its source.
TEST_F(TagCommands, PropertiesOfAPhotoWithFewTags) {
    {
        Vexa::Exif::TExifData exif;
        exif.LoadFromJPEG(Dir / "Foto.JPG");
        exif.Sections(Vexa::Exif::TExifSectionKind::skMain).SetStringValue(0x010F, "Canon");
        exif.SaveToJPEG(Dir / "Foto.JPG");
    }
    Select("Foto.JPG");
    QStringList lines;
    auto seen = WithNextDialog<TEigenschaftenForm>([&](TEigenschaftenForm& dialog) {
        lines = dialog.ReportMemo->toPlainText().split('\n');
        dialog.OkButton->click();
    });
    Form->Eigenschaften1->trigger();
    ASSERT_TRUE(*seen);
    for (const char* line :
         {"Hersteller: Canon", "Kameramodell: –", "Brennweite: –", "Blendenzahl: –",
          "Verschlusszeit: –", "Abmessungen: 16 x 16", "Position: –", "Kommentar: –"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n"
                                                             << lines.join('\n').toStdString();
    const QStringList dated = lines.filter(QStringLiteral("Aufnahmedatum: "));
    ASSERT_EQ(dated.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(dated[0].endsWith(QStringLiteral(" (Dateizeit)"))) << dated[0].toStdString();
}

// Damaged camera JPEGs are listed; their properties say in words what is wrong with them.
TEST(TagCommandErrors, PropertiesOfDamagedJPEGsSayWhatIsWrong) {
    TTempDir dir;
    WriteFileBytes(dir / "abgebrochen.jpg", CutCameraJPEG());
    WriteFileBytes(dir / "exif-kaputt.jpg", DamagedExifCameraJPEG());
    auto form = OpenWindow(dir, dir.Path().string());
    const struct {
        const char* Name;
        const char* Text;
    } cases[] = {{"abgebrochen.jpg", "Die Datei endet, bevor das Bild zu Ende ist"},
                 {"exif-kaputt.jpg", "Die EXIF-Daten sind beschädigt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const int index = EntryTexts(*form).indexOf(c.Name);
        ASSERT_GE(index, 0);
        form->PictureList->SetCurrentRow(index);
        auto error = AnswerNextDialog("OK");
        form->Eigenschaften1->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !error->Buttons.isEmpty(); }));
        EXPECT_EQ(error->Title, "Quillet");
        EXPECT_EQ(error->Text, QString::fromUtf8(c.Text));
    }
}

TEST_F(TagCommands, CaptureTimeEscNonsenseAndConfirm) {
    Select("Foto.JPG");
    const auto before = ReadFileBytes(Dir / "Foto.JPG");
    const TDateTime oldTime = Current().CaptureTime;

    // Esc, the Escape key and the close box change nothing.
    for (auto leave : std::vector<std::function<void(ZeitForm&)>>{
             [](ZeitForm& d) { d.EscButton->click(); },
             [](ZeitForm& d) { QTest::keyClick(d.TimeEdit, Qt::Key_Escape); },
             [](ZeitForm& d) { d.close(); }}) {
        auto seen = WithNextDialog<ZeitForm>(leave);
        Form->Aufnahmezeit1->trigger();
        EXPECT_TRUE(*seen);
    }
    EXPECT_EQ(ReadFileBytes(Dir / "Foto.JPG"), before);
    EXPECT_EQ(Current().CaptureTime, oldTime);

    // Nonsense keeps the dialog open; a valid time with blanks is taken as typed.
    std::shared_ptr<TSeenDialog> error;
    QString offered;
    auto seen = WithNextDialog<ZeitForm>([&](ZeitForm& d) {
        offered = d.TimeEdit->text();
        d.TimeEdit->setText("gestern");
        error = AnswerNextDialog("OK");
        QTest::keyClick(d.TimeEdit, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.TimeEdit->text(), "gestern");
        d.TimeEdit->setText("  14.07.2021 09:05:03  ");
        d.OkButton->click();
    });
    Form->Aufnahmezeit1->trigger();
    ASSERT_TRUE(*seen);
    EXPECT_EQ(error->Text, "Sinnlose Zeit eingegeben!");
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_EQ(Form->StatusPanelText(1), "Aufnahmezeit: 14.07.2021 09:05:03");
    EXPECT_EQ(Current().CaptureTime, EncodeDateTime(2021, 7, 14, 9, 5, 3, 0));
    EXPECT_EQ(ExiftoolValue(Dir / "Foto.JPG", "DateTimeOriginal", false), "2021:07:14 09:05:03");
}

// A zone typed after the time goes into the zone tags; under an English locale the dialog
// still reads the German form it offers.
TEST_F(TagCommands, CaptureTimeWithZoneUnderAnEnglishLocale) {
    Select("Foto.JPG");
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto seen = WithNextDialog<ZeitForm>([&](ZeitForm& d) {
        d.TimeEdit->setText("14.07.2024 10:21:37 +02:00");
        d.OkButton->click();
    });
    Form->Aufnahmezeit1->trigger();
    QLocale::setDefault(saved);
    ASSERT_TRUE(*seen);
    EXPECT_EQ(Current().CaptureTime, EncodeDateTime(2024, 7, 14, 10, 21, 37, 0));
    EXPECT_EQ(ExiftoolValue(Dir / "Foto.JPG", "DateTimeOriginal", false), "2024:07:14 10:21:37");
    EXPECT_EQ(ExiftoolValue(Dir / "Foto.JPG", "OffsetTimeOriginal", false), "+02:00");
    EXPECT_EQ(ExiftoolValue(Dir / "Foto.JPG", "OffsetTime", false), "+02:00");
}

// A write that fails leaves the entry and the status bar as they were.
TEST_F(TagCommands, CaptureTimeThatCannotBeWrittenKeepsTheEntry) {
    Select("kaputt.jpg");
    const TDateTime before = Current().CaptureTime;
    const QString status = Form->StatusPanelText(1);
    std::shared_ptr<TSeenDialog> error;
    auto seen = WithNextDialog<ZeitForm>([&](ZeitForm& d) {
        d.TimeEdit->setText("14.07.2024 10:21:37");
        error = AnswerNextDialog("OK");
        d.OkButton->click();
    });
    Form->Aufnahmezeit1->trigger();
    ASSERT_TRUE(*seen);
    EXPECT_FALSE(error->Text.isEmpty());
    EXPECT_EQ(Current().CaptureTime, before);
    EXPECT_EQ(Form->StatusPanelText(1), status);
}

TEST_F(TagCommands, CaptureTimeMidnightOffersDateAndEnterKeyPlacesAtMinusOne) {
    Select("bild.png");
    Current().CaptureTime = EncodeDateTime(2022, 1, 2, 0, 0, 0, 0);
    QString offered;
    QPoint position;
    auto seen = WithNextDialog<ZeitForm>([&](ZeitForm& d) {
        offered = d.TimeEdit->text();
        position = d.pos();
        EXPECT_EQ(d.windowTitle(), "Aufnahmezeitpunkt");
        // At their places, at least 75 x 25 and larger where the caption needs it.
        EXPECT_EQ(d.OkButton->pos(), QPoint(60, 80));
        EXPECT_EQ(d.EscButton->pos(), QPoint(160, 80));
        EXPECT_GE(d.OkButton->width(), 75);
        EXPECT_GE(d.OkButton->height(), 25);
        d.EscButton->click();
    });
    QTest::keyClick(Form->PictureList, Qt::Key_Return);
    EXPECT_TRUE(*seen);
    EXPECT_EQ(offered, "02.01.2022");
    EXPECT_EQ(position, QPoint(-1, -1));
}

// A time before 1980 is the file's time where the file system holds it, without a word.
TEST_F(TagCommands, CaptureTime1975IsTakenWhereTheFileSystemHoldsIt) {
    Select("bild.png");
    std::shared_ptr<TSeenDialog> message = AnswerNextDialog("OK");
    auto seen = WithNextDialog<ZeitForm>([&](ZeitForm& d) {
        d.TimeEdit->setText("01.06.1975 12:00:00");
        d.OkButton->click();
    });
    Form->Aufnahmezeit1->trigger();
    ASSERT_TRUE(*seen);
    EXPECT_TRUE(message->Text.isEmpty()) << message->Text.toStdString();
    EXPECT_EQ(Current().CaptureTime, EncodeDateTime(1975, 6, 1, 12, 0, 0, 0));
    EXPECT_EQ(ExiftoolValue(Dir / "bild.png", "FileModifyDate", false).substr(0, 19),
              "1975:06:01 12:00:00");
}

TEST_F(TagCommands, CommentOtherKindEscWritesBackAndOkWithLineBreaks) {
    Select("bild.png");
    auto refused = AnswerNextDialog("OK");
    Form->Kommentar1->trigger();
    EXPECT_EQ(refused->Text.toStdString(),
              "Leider ist es bei diesem Dateityp unmöglich Kommentare zu speichern.");

    Select("Foto.JPG");
    const std::string path = Dir / "Foto.JPG";
    const timespec old[2] = {{0, UTIME_OMIT}, {1262347200, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    QString shown = "x";
    auto esc = WithNextDialog<TKommentarForm>([&](TKommentarForm& d) {
        shown = d.CommentMemo->toPlainText();
        d.resize(500, 400);
        EXPECT_EQ(d.CommentMemo->geometry(), QRect(5, 5, 490, 345));
        // The layout rule with the button's size (75 x 25, or what its caption needs).
        const QSize button = d.OkButton->size();
        EXPECT_GE(button.width(), 75);
        EXPECT_GE(button.height(), 25);
        const int okLeft = (500 - 2 * button.width() - 10) / 3;
        EXPECT_EQ(d.OkButton->geometry(),
                  QRect(QPoint(okLeft, 400 - button.height() - 10), button));
        EXPECT_EQ(d.EscButton->geometry(),
                  QRect(QPoint(2 * okLeft + button.width(), 400 - button.height() - 10), button));
        QTest::keyClick(d.CommentMemo, Qt::Key_Escape);
    });
    Form->Kommentar1->trigger();
    EXPECT_TRUE(*esc);
    EXPECT_EQ(shown, "");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_NE(info.st_mtim.tv_sec, 1262347200) << "the file is written back after Esc";

    auto ok = WithNextDialog<TKommentarForm>([](TKommentarForm& d) {
        d.CommentMemo->setPlainText("Zeile 1\nZeile 2");
        d.OkButton->click();
    });
    Form->Kommentar1->trigger();
    EXPECT_TRUE(*ok);
    EXPECT_EQ(ExiftoolValue(path, "XPComment", false), "Zeile 1..Zeile 2");
}

TEST_F(TagCommands, TurnRefusesOtherKindsStepsJPEGAndKeepsOrientationOnFailure) {
    Select("bild.png");
    auto refused = AnswerNextDialog("OK");
    Form->TurnAction->trigger();
    EXPECT_EQ(refused->Text.toStdString(), "Funktioniert nur für jpg-Bilder!");
    // A notice is acknowledged, not agreed to.
    EXPECT_EQ(refused->Buttons, QStringList{"OK"});
    EXPECT_EQ(Current().Orientation, 0);

    Select("Foto.JPG");
    const auto picture = PictureData(Dir / "Foto.JPG");
    Form->TurnAction->trigger();
    EXPECT_EQ(Current().Orientation, 6);
    EXPECT_EQ(ExiftoolValue(Dir / "Foto.JPG", "Orientation", true), "6");
    WaitForPreview(*Form);
    EXPECT_EQ(Form->Image1->Picture().width(), 16);
    EXPECT_EQ(PictureData(Dir / "Foto.JPG"), picture);

    Select("kaputt.jpg");
    auto error = AnswerNextDialog("OK");
    Form->TurnAction->trigger();
    EXPECT_EQ(error->Title, "Quillet");
    EXPECT_EQ(error->Text, "Die Datei ist kein gültiges JPEG-Bild");
    EXPECT_EQ(Current().Orientation, 0);
    EXPECT_EQ(ReadFileBytes(Dir / "kaputt.jpg"),
              (std::vector<uint8_t>{'k', 'e', 'i', 'n', ' ', 'B', 'i', 'l', 'd'}));

    // The system's reason in German too.
    fs::permissions(Dir / "Foto.JPG", fs::perms::all, fs::perm_options::remove);
    fs::permissions(Dir / "Foto.JPG", fs::perms::owner_read, fs::perm_options::add);
    Select("Foto.JPG");
    auto refusal = AnswerNextDialog("OK");
    Form->TurnAction->trigger();
    EXPECT_EQ(refusal->Text.toStdString(), Dir / "Foto.JPG" + ": Keine Berechtigung");
    EXPECT_EQ(Current().Orientation, 6);
}

// A mirrored photo turned from its menu stays mirrored: in the preview and in the file.
TEST(TurnInTheWindow, AMirroredPhotoStaysMirrored) {
    TTempDir dir;
    // Stored red left and blue right; orientation 2 shows it mirrored, blue left.
    const std::string path = dir / "Spiegel.jpg";
    MakePicture("-size 32x16 xc:red -fill blue -draw 'rectangle 16,0 31,15' -quality 95", path);
    ASSERT_EQ(RunCommand("exiftool -q -overwrite_original -Orientation#=2 " + ShellQuote(path)), 0);
    auto form = OpenWindow(dir, dir.Path().string());
    ASSERT_EQ(form->PictureList->Count(), 1);
    const auto shownAt = [&form](double x, double y) {
        const QImage drawn = form->Image1->grab().toImage();
        const QSize picture =
            form->Image1->Picture().size().scaled(drawn.size(), Qt::KeepAspectRatio);
        return MainColour(drawn.pixelColor(int(picture.width() * x), int(picture.height() * y)));
    };
    EXPECT_EQ(shownAt(0.25, 0.5), 'b');
    EXPECT_EQ(shownAt(0.75, 0.5), 'r');

    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->PictureList->setFocus();
    form->PictureList->SetCurrentRow(0);
    QTest::keyClick(form->PictureList, Qt::Key_Menu);
    ASSERT_TRUE(form->PopupMenu1->isVisible());
    QTest::mouseClick(form->PopupMenu1, Qt::LeftButton, {},
                      form->PopupMenu1->actionGeometry(form->TurnAction).center());
    // Turned clockwise as shown: blue above red, no longer red above blue as a lost mirror
    // would show it.
    ASSERT_TRUE(QTest::qWaitFor([&form] { return form->Image1->Picture().height() == 32; }));
    WaitForPreview(*form);
    EXPECT_EQ(form->Image1->Picture().size(), QSize(16, 32));
    EXPECT_EQ(shownAt(0.5, 0.25), 'b');
    EXPECT_EQ(shownAt(0.5, 0.75), 'r');
    EXPECT_EQ(ExiftoolValue(path, "Orientation", true), "7");
}

// A photo whose EXIF block cannot be read whole: the window refuses each edit with the
// reason and leaves the file and its entry as they were.
TEST(TagCommandsOnADamagedBlock, EveryEditIsRefusedWithItsReason) {
    TTempDir dir;
    const std::string file = dir / "Strand.jpg";
    fs::copy_file(fs::path(QUILLET_SOURCE_DIR) / "tests/regress/exifdata/damaged-value-offset.jpg",
                  file);
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    const auto bytes = ReadFileBytes(file);
    auto form = OpenWindow(dir, dir.Path().string());
    ASSERT_EQ(EntryTexts(*form), QStringList{"Strand.jpg"});
    form->PictureList->SetCurrentRow(0);
    form->ShowPicture(0);
    const TZusatz before = *form->Entry(0)->Zusatz();
    const QString reason = "Die EXIF-Daten sind beschädigt (IFD0 leBadDataOffset); eine Änderung "
                           "würde einen Teil davon verlieren, darum bleibt die Datei, wie sie ist";

    auto turned = AnswerNextDialog("OK");
    form->TurnAction->trigger();
    EXPECT_EQ(turned->Text, reason);

    std::shared_ptr<TSeenDialog> commented;
    auto comment = WithNextDialog<TKommentarForm>([&](TKommentarForm& d) {
        d.CommentMemo->setPlainText("Neu");
        commented = AnswerNextDialog("OK");
        d.OkButton->click();
    });
    form->Kommentar1->trigger();
    ASSERT_TRUE(*comment);
    EXPECT_EQ(commented->Text, reason);

    std::shared_ptr<TSeenDialog> timed;
    auto time = WithNextDialog<ZeitForm>([&](ZeitForm& d) {
        d.TimeEdit->setText("14.07.2024 10:21:37");
        timed = AnswerNextDialog("OK");
        d.OkButton->click();
    });
    form->Aufnahmezeit1->trigger();
    ASSERT_TRUE(*time);
    EXPECT_EQ(timed->Text, reason);

    EXPECT_EQ(ReadFileBytes(file), bytes);
    EXPECT_EQ(form->Entry(0)->Zusatz()->CaptureTime, before.CaptureTime);
    EXPECT_EQ(form->Entry(0)->Zusatz()->Orientation, before.Orientation);
}

} // namespace
