#include "AppTestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>

using namespace Quillet;
using namespace QuilletTest;

namespace {

// Runs the test in a current folder and home of its own.
class ShellTree : public testing::Test {
protected:
    void SetUp() override {
        FSavedFolder = QDir::currentPath();
        setenv("HOME", Home.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Home / ".config").c_str(), 1);
        fs::create_directories(Work.Path() / "Fotos");
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(Work.Path().string())));
    }
    void TearDown() override { QDir::setCurrent(FSavedFolder); }
    QString WorkPath(const std::string& sub = {}) const {
        return QString::fromStdString(sub.empty() ? Work.Path().string()
                                                  : (Work.Path() / sub).string());
    }

    TTempDir Home, Work, Settings;
    QString FSavedFolder;
};

} // namespace

TEST_F(ShellTree, WithoutSettingsTheCurrentFolderIsShown) {
    TForm1 form(QString::fromStdString(Settings / "missing.ini"));
    EXPECT_EQ(form.FolderTree->Path(), WorkPath());
    EXPECT_EQ(form.Edit1->text(), WorkPath());
    EXPECT_EQ(form.FolderPath, Work.Path().string() + "/");
    // No desktop folder holds the current folder: the tree shows the whole file system.
    EXPECT_EQ(form.FolderTree->Root(), "/");
}

TEST_F(ShellTree, DesktopRootHoldsACurrentFolderOnTheDesktop) {
    fs::create_directories(Home.Path() / "Desktop" / "Bilder");
    const QString desktopFolder =
        QString::fromStdString((Home.Path() / "Desktop" / "Bilder").string());
    ASSERT_TRUE(QDir::setCurrent(desktopFolder));
    TForm1 form(QString::fromStdString(Settings / "missing.ini"));
    EXPECT_EQ(form.FolderTree->Root(), QString::fromStdString((Home.Path() / "Desktop").string()));
    EXPECT_EQ(form.FolderTree->Path(), desktopFolder);
}

// Without a desktop folder that holds the start folder, the tree starts at home when home
// holds it, so the user's photos are near the top.
TEST_F(ShellTree, HomeRootHoldsACurrentFolderAtHome) {
    fs::create_directories(Home.Path() / "Desktop");
    fs::create_directories(Home.Path() / "Bilder" / "Urlaub");
    const QString homeFolder = QString::fromStdString((Home.Path() / "Bilder" / "Urlaub").string());
    ASSERT_TRUE(QDir::setCurrent(homeFolder));
    TForm1 form(QString::fromStdString(Settings / "missing.ini"));
    EXPECT_EQ(form.FolderTree->Root(), QString::fromStdString(Home.Path().string()));
    EXPECT_EQ(form.FolderTree->Path(), homeFolder);
}

TEST_F(ShellTree, SettingsGiveRootAndStartFolder) {
    TForm1 form(QString::fromStdString(
        SettingsFor(Settings, Work.Path().string(), (Work.Path() / "Fotos").string())));
    EXPECT_EQ(form.FolderTree->Root(), WorkPath());
    EXPECT_EQ(form.FolderTree->Path(), WorkPath("Fotos"));
    EXPECT_EQ(form.Edit1->text(), WorkPath("Fotos"));
    EXPECT_EQ(form.FolderPath, (Work.Path() / "Fotos").string() + "/");
}

TEST_F(ShellTree, UnusableSettingsFallBackToTheCurrentFolder) {
    TTempDir outside;
    const std::pair<std::string, std::string> cases[] = {
        {"rsNoSuchFolder", Work.Path().string()},                // a root that is no folder
        {Work.Path().string(), (Work.Path() / "gone").string()}, // a start folder that is missing
        {(Work.Path() / "Fotos").string(),
         outside.Path().string()}, // a start folder outside the root
        {Work.Path().string(), ""},
    };
    for (const auto& [root, path] : cases) {
        TForm1 form(QString::fromStdString(SettingsFor(Settings, root, path)));
        EXPECT_EQ(form.FolderTree->Path(), WorkPath()) << root << " " << path;
        EXPECT_EQ(form.Edit1->text(), WorkPath());
    }
}

TEST_F(ShellTree, TypedPathIsAppliedOnEnterOrPutBackWhenItCannotBeSelected) {
    TForm1 form(
        QString::fromStdString(SettingsFor(Settings, Work.Path().string(), Work.Path().string())));
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Edit1->setFocus();
    form.Edit1->setText(WorkPath("Fotos"));
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    EXPECT_EQ(form.FolderTree->Path(), WorkPath("Fotos"));
    EXPECT_EQ(form.Edit1->text(), WorkPath("Fotos"));

    form.Edit1->setFocus();
    form.Edit1->setText(WorkPath("Fotos/nirgends"));
    EXPECT_EQ(form.FolderPath, (Work.Path() / "Fotos" / "nirgends").string() + "/");
    QTest::keyClick(form.Edit1, Qt::Key_Tab);
    EXPECT_EQ(form.Edit1->text(), WorkPath("Fotos"));
    EXPECT_EQ(form.FolderPath, (Work.Path() / "Fotos").string() + "/");
    EXPECT_TRUE(form.FolderTree->hasFocus());
}

TEST_F(ShellTree, SelectingAFolderInTheTreeScansIt) {
    MakePicture("-size 4x4 xc:red", (Work.Path() / "Fotos" / "rot.png").string());
    TForm1 form(
        QString::fromStdString(SettingsFor(Settings, Work.Path().string(), Work.Path().string())));
    EXPECT_EQ(form.PictureList->Count(), 0);
    form.FolderTree->SetPath(WorkPath("Fotos"));
    EXPECT_EQ(form.Edit1->text(), WorkPath("Fotos"));
    EXPECT_EQ(EntryTexts(form), QStringList{"rot.png"});
}

TEST_F(ShellTree, RenamingTheSelectedFolderInTheTreeFollowsItsNewName) {
    TForm1 form(QString::fromStdString(
        SettingsFor(Settings, Work.Path().string(), (Work.Path() / "Fotos").string())));
    ASSERT_EQ(form.FolderTree->Path(), WorkPath("Fotos"));
    ASSERT_TRUE(form.FolderTree->model()->setData(form.FolderTree->currentIndex(),
                                                  QStringLiteral("Urlaub 2024")));
    EXPECT_TRUE(fs::is_directory(Work.Path() / "Urlaub 2024"));
    EXPECT_EQ(form.Edit1->text(), WorkPath("Urlaub 2024"));
    EXPECT_EQ(form.FolderPath, (Work.Path() / "Urlaub 2024").string() + "/");
}
