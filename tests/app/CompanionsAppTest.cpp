// A picture's companions in the real window: the mark drawn beside its name, numbering and
// a new name that take them along, the check box that leaves them alone and is remembered,
// and the trash that takes every member, each restorable.

#include "AppTestSupport.h"
#include "app/UPictureList.h"
#include "app/UUmbenennen.h"

#include <QCheckBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <cstdlib>

using namespace Quillet;
using namespace QuilletTest;

namespace {

class CompanionsWindow : public testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", (Dir / "data").c_str(), 1);
        setenv("XDG_STATE_HOME", (Dir / "state").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
        fs::create_directory(Folder());
        MakePicture("-size 8x8 xc:red", Folder() + "IMG_0001.JPG");
        WriteText(Folder() + "IMG_0001.CR2", "raw");
        WriteText(Folder() + "IMG_0001.JPG.xmp", "dt");
        MakePicture("-size 8x8 xc:blue", Folder() + "IMG_0002.JPG");
        MakePicture("-size 8x8 xc:green", Folder() + "x.png");
        WriteText(Folder() + "x.mov", "mov");
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_STATE_HOME");
        unsetenv("XDG_CONFIG_HOME");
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

// Pixels of a row, right of its name, that differ from the row's own background.
int InkRightOfName(const QImage& list, const QRect& row, int nameRight) {
    const QRgb background = list.pixel(row.right() - 1, row.center().y());
    int ink = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = nameRight; x < row.right() - 1; ++x)
            ink += list.pixel(x, y) != background;
    return ink;
}

TEST_F(CompanionsWindow, ListMarksPicturesWithCompanions) {
    auto form = Open();
    form->resize(1200, 727);
    ASSERT_EQ(EntryTexts(*form), (QStringList{"IMG_0001.JPG", "IMG_0002.JPG", "x.png"}));
    // The mark is drawn, not part of the entry's name.
    EXPECT_EQ(form->Entry(0)->FileName(), "IMG_0001.JPG");
    auto* delegate = dynamic_cast<TPictureListDelegate*>(form->PictureList->itemDelegate());
    ASSERT_TRUE(delegate);
    EXPECT_EQ(CompanionMark(*form, 0), "+CR2 +XMP");
    EXPECT_EQ(CompanionMark(*form, 1), "");
    EXPECT_EQ(CompanionMark(*form, 2), "+MOV");

    // Right of "IMG_0001.JPG" there is ink, right of the same-wide "IMG_0002.JPG" none.
    form->PictureList->SetCurrentRow(2);
    const QImage list = form->PictureList->viewport()->grab().toImage();
    const QRect row0 = form->PictureList->EntryRect(0);
    const QRect row1 = form->PictureList->EntryRect(1);
    const int nameRight =
        row0.left() + form->PictureList->fontMetrics().horizontalAdvance("IMG_0001.JPG") + 6;
    EXPECT_GT(InkRightOfName(list, row0, nameRight), 20);
    EXPECT_EQ(InkRightOfName(list, row1, nameRight), 0);

    // The tooltip names the companions.
    QHelpEvent help(QEvent::ToolTip, row0.center(),
                    form->PictureList->viewport()->mapToGlobal(row0.center()));
    QStyleOptionViewItem option;
    option.initFrom(form->PictureList);
    EXPECT_TRUE(delegate->helpEvent(&help, form->PictureList, option, form->Pictures->index(0, 0)));
    EXPECT_EQ(QToolTip::text(), "Zugehörige Dateien:\nIMG_0001.CR2\nIMG_0001.JPG.xmp");
    QToolTip::hideText();
}

TEST_F(CompanionsWindow, NumberingAndRenamingTakeTheGroup) {
    auto form = Open();
    EXPECT_TRUE(form->CompanionsCheckBox->isChecked());
    EXPECT_EQ(form->CompanionsCheckBox->text(), "mit zugehörigen Dateien");
    EXPECT_TRUE(form->CompanionsCheckBox->isVisible());
    EXPECT_TRUE(form->rect().contains(form->CompanionsCheckBox->geometry()));
    form->LabeledEdit1->setText("Bild 1");
    form->RenameAllButton->click();
    EXPECT_EQ(EntryTexts(*form), (QStringList{"Bild 1.JPG", "Bild 2.JPG", "Bild 3.png"}));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Bild 1.CR2", "Bild 1.JPG", "Bild 1.JPG.xmp",
                                                       "Bild 2.JPG", "Bild 3.mov", "Bild 3.png"}));
    EXPECT_EQ(CompanionMark(*form, 2), "+MOV");

    // F2 on the first: its companions take the new stem.
    form->PictureList->SetCurrentRow(0);
    const auto renamed = WithNextDialog<AForm>([](AForm& dialog) {
        dialog.NameEdit->setText("Strand");
        QTest::keyClick(dialog.NameEdit, Qt::Key_Return);
    });
    form->Umbenennen1Click();
    EXPECT_EQ(EntryTexts(*form), (QStringList{"Strand.JPG", "Bild 2.JPG", "Bild 3.png"}));
    EXPECT_EQ(FolderNames(),
              (std::vector<std::string>{"Bild 2.JPG", "Bild 3.mov", "Bild 3.png", "Strand.CR2",
                                        "Strand.JPG", "Strand.JPG.xmp"}));

    // "Umbenennung rückgängig" brings the group back to its names before F2.
    const auto answered = AnswerNextDialog("&Ja");
    form->UmbenennungRueckgaengig1Click();
    EXPECT_EQ(answered->Text,
              "Soll 1 Bild seinen Namen von vor dem letzten Umbenennen zurückbekommen?");
    EXPECT_EQ(EntryTexts(*form), (QStringList{"Bild 1.JPG", "Bild 2.JPG", "Bild 3.png"}));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Bild 1.CR2", "Bild 1.JPG", "Bild 1.JPG.xmp",
                                                       "Bild 2.JPG", "Bild 3.mov", "Bild 3.png"}));
}

// Off, the box leaves companions where they are, and a new window remembers it.
TEST_F(CompanionsWindow, CheckBoxLeavesCompanionsAloneAndIsRemembered) {
    {
        auto form = Open();
        QTest::mouseClick(form->CompanionsCheckBox, Qt::LeftButton);
        EXPECT_FALSE(form->CompanionsCheckBox->isChecked());
        form->LabeledEdit1->setText("Bild 1");
        form->RenameAllButton->click();
        EXPECT_EQ(FolderNames(),
                  (std::vector<std::string>{"Bild 1.JPG", "Bild 2.JPG", "Bild 3.png",
                                            "IMG_0001.CR2", "IMG_0001.JPG.xmp", "x.mov"}));
        EXPECT_EQ(CompanionMark(*form, 0), "");
    }
    const auto settings = ReadFileBytes(Dir / "quillet.ini");
    EXPECT_NE(std::string(settings.begin(), settings.end()).find("ZugehoerigeDateien=0"),
              std::string::npos);
    // Started again over the same settings file.
    TForm1 again(QString::fromStdString(Dir / "quillet.ini"));
    EXPECT_FALSE(again.CompanionsCheckBox->isChecked());
}

TEST_F(CompanionsWindow, DeleteAsksWithTheCountAndTrashesEveryMember) {
    auto form = Open();
    form->PictureList->SetCurrentRow(0);
    auto seen = AnswerNextDialog("&Nein");
    form->Lschen1Click();
    EXPECT_EQ(seen->Text, "Soll das Bild mit 2 zugehörigen Dateien wirklich gelöscht werden?");
    EXPECT_EQ(FolderNames().size(), 6u);

    seen = AnswerNextDialog("&Ja");
    form->Lschen1Click();
    EXPECT_EQ(EntryTexts(*form), (QStringList{"IMG_0002.JPG", "x.png"}));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"IMG_0002.JPG", "x.mov", "x.png"}));
    for (const std::string name : {"IMG_0001.JPG", "IMG_0001.CR2", "IMG_0001.JPG.xmp"}) {
        EXPECT_TRUE(fs::exists(Dir / ("data/Trash/files/" + name))) << name;
        const auto info = ReadFileBytes(Dir / ("data/Trash/info/" + name + ".trashinfo"));
        EXPECT_NE(std::string(info.begin(), info.end()).find("Path=" + Folder() + name + "\n"),
                  std::string::npos)
            << name;
    }
    EXPECT_EQ(ReadFileBytes(Dir / "data/Trash/files/IMG_0001.CR2"),
              (std::vector<uint8_t>{'r', 'a', 'w'}));

    form->PictureList->SetCurrentRow(1);
    seen = AnswerNextDialog("&Nein");
    form->Lschen1Click();
    EXPECT_EQ(seen->Text, "Soll das Bild mit einer zugehörigen Datei wirklich gelöscht werden?");
}

} // namespace
