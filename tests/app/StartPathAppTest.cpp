// The window started with a folder or a picture, as `quillet PATH` starts it.

#include "AppTestSupport.h"

#include <QLineEdit>
#include <QTest>

using namespace Quillet;
using namespace QuilletTest;

namespace {

// A tree root with the settings' start folder and a holiday folder of three pictures,
// each of its own colour.
class StartPath : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Root.Path() / "Start");
        fs::create_directories(Root.Path() / "Urlaub");
        MakePicture("-size 40x30 xc:white", Root / "Start/anders.png");
        for (const auto& [name, colour] : Pictures)
            MakePicture("-size 60x40 xc:" + colour, Root / ("Urlaub/" + name));
    }
    QString Settings(const std::string& root) const {
        return QString::fromStdString(SettingsFor(Ini, root, Root / "Start"));
    }
    QString Urlaub(const std::string& name = {}) const {
        return QString::fromStdString(name.empty() ? Root / "Urlaub" : Root / ("Urlaub/" + name));
    }
    // The colour in the middle of what the preview shows on screen.
    static QColor ShownColour(TForm1& form) {
        const QImage shown = form.Image1->grab().toImage();
        const QImage picture = form.Image1->Picture();
        return shown.pixelColor(picture.width() / 2, picture.height() / 2);
    }

    const std::vector<std::pair<std::string, std::string>> Pictures = {
        {"Hafen.png", "red"}, {"Strand.gif", "blue"}, {"Wald.bmp", "lime"}};
    TTempDir Root, Ini;
};

} // namespace

TEST_F(StartPath, AFolderIsListedInsteadOfTheSettingsStartFolder) {
    TForm1 form(Settings(Root.Path().string()), Urlaub());
    form.show();
    EXPECT_EQ(form.Edit1->text(), Urlaub());
    EXPECT_EQ(form.FolderTree->Path(), Urlaub());
    EXPECT_EQ(form.FolderPath, Root / "Urlaub/");
    QStringList listed = EntryTexts(form);
    listed.sort();
    EXPECT_EQ(listed, QStringList({"Hafen.png", "Strand.gif", "Wald.bmp"}));
    EXPECT_EQ(form.PictureList->CurrentRow(), 0);
}

TEST_F(StartPath, APictureIsShownSelectedInItsFolder) {
    for (const auto& [name, colour] : Pictures) {
        SCOPED_TRACE(name);
        TForm1 form(Settings(Root.Path().string()), Urlaub(name));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.Edit1->text(), Urlaub());
        EXPECT_EQ(form.PictureList->Count(), 3);
        ASSERT_TRUE(form.PictureList->currentIndex().isValid());
        EXPECT_EQ(form.PictureList->currentIndex().data().toString(), QString::fromStdString(name));
        EXPECT_TRUE(
            form.PictureList->selectionModel()->isSelected(form.PictureList->currentIndex()));
        EXPECT_EQ(form.StatusPanelText(0), QString::fromStdString(name));
        WaitForPreview(form);
        EXPECT_EQ(ShownColour(form), QColor(QString::fromStdString(colour)));
    }
}

TEST_F(StartPath, AFolderOutsideTheSettingsRootStillOpens) {
    fs::create_directories(Root.Path() / "Anderswo");
    TForm1 form(Settings(Root / "Anderswo"), Urlaub());
    EXPECT_EQ(form.FolderTree->Path(), Urlaub());
    EXPECT_EQ(form.Edit1->text(), Urlaub());
    EXPECT_EQ(form.PictureList->Count(), 3);
}

TEST_F(StartPath, AFileThatIsNoPictureOpensItsFolder) {
    WriteText(Root / "Urlaub/liesmich.txt", "Urlaub 2024\n");
    TForm1 form(Settings(Root.Path().string()), Urlaub("liesmich.txt"));
    EXPECT_EQ(form.Edit1->text(), Urlaub());
    EXPECT_EQ(form.PictureList->Count(), 3);
    EXPECT_EQ(form.PictureList->CurrentRow(), 0);
}

// Without a display the program says so in one line and ends with status 1, where Qt
// printed its own lines and aborted.
TEST(StartWithoutDisplay, SaysSoInOneLine) {
    std::string out;
    const int status = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                      ShellQuote(QUILLET_WINDOW_PROGRAM) + " / 2>&1",
                                  &out);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out,
              "quillet: kein Bildschirm, auf dem das Fenster erscheinen kann (DISPLAY ist nicht "
              "gesetzt)\n");
}
