// The new names beside the present ones while a pattern is typed, and "alle umbenennen"
// giving exactly those names, on photos whose times and cameras exiftool wrote.

#include "AppTestSupport.h"

#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>

using namespace Quillet;
using namespace QuilletTest;

namespace {

class NewNamesWindow : public testing::Test {
protected:
    void SetUp() override {
        if (!HaveTool("exiftool") || !HaveTool("convert"))
            GTEST_SKIP() << "exiftool or ImageMagick is not installed: skipped";
        setenv("XDG_STATE_HOME", (Dir / "state").c_str(), 1);
        fs::create_directory(Folder());
        const struct {
            const char* Name;
            const char* Tags;
        } pictures[] = {
            {"DSC_0002.jpg", "'-DateTimeOriginal=2024:07:14 10:21:37' "
                             "'-Make=NIKON CORPORATION' '-Model=NIKON D750'"},
            {"DSC_0001.jpg", "'-DateTimeOriginal=2024:07:14 10:21:37' "
                             "'-Make=NIKON CORPORATION' '-Model=NIKON D750'"},
            {"phone.jpg", "'-DateTimeOriginal=2024:07:15 09:30:05' '-Make=Apple' "
                          "'-Model=iPhone 13 Pro Max'"},
            {"scan.jpg", "'-DateTimeOriginal=2024:07:16 12:00:00'"},
        };
        for (const auto& picture : pictures) {
            MakePicture("-size 8x8 xc:red", Folder() + picture.Name);
            ASSERT_EQ(RunCommand("exiftool -q -overwrite_original " + std::string(picture.Tags) +
                                 " " + ShellQuote(Folder() + picture.Name)),
                      0);
        }
        // A folder outside the renaming holds the name the scan would get.
        fs::create_directory(Folder() + "2024-07-16.jpg");
    }
    void TearDown() override { unsetenv("XDG_STATE_HOME"); }
    std::string Folder() const { return Dir / "Bilder/"; }
    std::vector<std::string> Names() const { return FolderNames(Folder()); }
    static QStringList Column(const TForm1& form, int role) {
        QStringList texts;
        for (int i = 0; i < form.PictureList->Count(); ++i)
            texts << form.PictureList->model()->index(i, 0).data(role).toString();
        return texts;
    }
    static QStringList NewNames(const TForm1& form) {
        return Column(form, TPictureListModel::prNewName);
    }
    // Replaces the pattern as typed keys.
    static void TypePattern(TForm1& form, const QString& pattern) {
        form.LabeledEdit1->setFocus();
        form.LabeledEdit1->selectAll();
        QTest::keyClick(form.LabeledEdit1, Qt::Key_Backspace);
        QTest::keyClicks(form.LabeledEdit1, pattern);
    }
    // Whether the right half of the list's row, where the new name goes, shows anything but
    // its background.
    static bool RightHalfDrawn(const TForm1& form, int row) {
        const QImage shown = form.PictureList->viewport()->grab().toImage();
        const QRect entry = form.PictureList->EntryRect(row);
        const int right = shown.width() - 4;
        const QColor background = shown.pixelColor(right, entry.center().y());
        for (int y = entry.top(); y <= entry.bottom(); ++y)
            for (int x = shown.width() / 2 + 4; x < right; ++x)
                if (shown.pixelColor(x, y) != background) return true;
        return false;
    }
    TTempDir Dir;
};

} // namespace

TEST_F(NewNamesWindow, TypedPatternShowsTheNewNamesAndRenamingGivesThem) {
    auto form = OpenWindow(Dir, Folder());
    ResizeWindow(*form, {1400, 700});
    form->SortByTimeButton->click();
    ASSERT_EQ(EntryTexts(*form),
              (QStringList{"DSC_0001.jpg", "DSC_0002.jpg", "phone.jpg", "scan.jpg"}));
    // Before anything is typed, the list shows the present names alone.
    EXPECT_EQ(NewNames(*form), (QStringList{"", "", "", ""}));
    EXPECT_FALSE(RightHalfDrawn(*form, 2));

    TypePattern(*form, "{Datum} {Kamera}");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !NewNames(*form)[0].isEmpty(); }, 20000));
    EXPECT_EQ(NewNames(*form),
              (QStringList{"2024-07-14 NIKON D750.jpg", "2024-07-14 NIKON D750 (2).jpg",
                           "2024-07-15 Apple iPhone 13 Pro Max.jpg", "2024-07-16.jpg"}));
    EXPECT_EQ(Column(*form, TPictureListModel::prNewNameMarks),
              (QStringList{"", "doppelter Name, nummeriert", "",
                           "Name schon vergeben: bleibt, wie es ist, Feld leer"}));
    EXPECT_TRUE(
        form->PictureList->model()->index(3, 0).data(TPictureListModel::prNewNameTaken).toBool());
    EXPECT_TRUE(QTest::qWaitFor([&] { return RightHalfDrawn(*form, 2); }, 20000));
    // The present names stay where they were.
    EXPECT_EQ(EntryTexts(*form),
              (QStringList{"DSC_0001.jpg", "DSC_0002.jpg", "phone.jpg", "scan.jpg"}));

    // A pattern that cannot name anything: no new names, and the status bar says why.
    TypePattern(*form, "{Ort}");
    ASSERT_TRUE(QTest::qWaitFor([&] { return NewNames(*form)[0].isEmpty(); }, 20000));
    EXPECT_EQ(form->StatusBar1->currentMessage().toStdString(),
              "Das Feld \"{Ort}\" im Muster gibt es nicht. Möglich sind {Datum}, "
              "{Datum:JJJJMMTT}, {Zeit}, {Zeit:hh.mm}, {Kamera}, {Name} und {Nr:01}.");

    TypePattern(*form, "{Datum:TT.MM.} {Zeit:hh.mm}");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !NewNames(*form)[0].isEmpty(); }, 20000));
    EXPECT_EQ(form->StatusBar1->currentMessage(), "");
    const QStringList shown = NewNames(*form);
    EXPECT_EQ(shown, (QStringList{"14.07. 10.21.jpg", "14.07. 10.21 (2).jpg", "15.07. 09.30.jpg",
                                  "16.07. 12.00.jpg"}));

    form->RenameAllButton->click();
    EXPECT_EQ(EntryTexts(*form), shown);
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"14.07. 10.21 (2).jpg", "14.07. 10.21.jpg",
                                        "15.07. 09.30.jpg", "16.07. 12.00.jpg", "2024-07-16.jpg"}));
    // Renamed: the list shows the names the pictures took, alone again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return NewNames(*form)[0].isEmpty(); }, 20000));

    auto question = AnswerNextDialog("&Ja");
    form->UmbenennungRueckgaengig1->trigger();
    EXPECT_EQ(EntryTexts(*form),
              (QStringList{"DSC_0001.jpg", "DSC_0002.jpg", "phone.jpg", "scan.jpg"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"2024-07-16.jpg", "DSC_0001.jpg", "DSC_0002.jpg",
                                                 "phone.jpg", "scan.jpg"}));
}

// "alle umbenennen" leaves the picture whose shown name is taken as it is, and says so.
TEST_F(NewNamesWindow, TakenNameKeepsThePictureAsShown) {
    auto form = OpenWindow(Dir, Folder());
    form->SortByTimeButton->click();
    TypePattern(*form, "{Datum}");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !NewNames(*form)[0].isEmpty(); }, 20000));
    EXPECT_EQ(NewNames(*form), (QStringList{"2024-07-14.jpg", "2024-07-14 (2).jpg",
                                            "2024-07-15.jpg", "2024-07-16.jpg"}));
    auto kept = AnswerNextDialog("OK");
    form->RenameAllButton->click();
    // One file kept: the message speaks of one.
    EXPECT_EQ(kept->Text.toStdString().substr(0, 42), "Diese Datei konnte nicht umbenannt werden:");
    EXPECT_EQ(EntryTexts(*form),
              (QStringList{"2024-07-14.jpg", "2024-07-14 (2).jpg", "2024-07-15.jpg", "scan.jpg"}));
}
