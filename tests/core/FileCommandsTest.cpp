// The single-file commands without a window: extension case, the single-rename field and
// target, the trash, and the clipboard contents.

#include "core/FileCommands.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace Quillet;
using QuilletTest::ReadFileBytes;
using QuilletTest::RunCommand;
using QuilletTest::ShellQuote;
using QuilletTest::TTempDir;
using QuilletTest::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

TEST(FileCommands, ExtensionCase) {
    const QLocale german(QLocale::German, QLocale::Germany);
    const struct {
        const char* Name;
        bool Upper;
        const char* Expected;
    } cases[] = {
        {"A.JPG", false, "A.jpg"},      {"b.Png", false, "b.png"},
        {"A.jpg", true, "A.JPG"},       {"Urlaub.2016.jpeg", true, "Urlaub.2016.JPEG"},
        {"OHNE", false, "OHNE"},        {"Bild.ÄÖÜ", false, "Bild.äöü"},
        {"x.\xE4pg", true, "x.\xE4PG"}, // a Windows-1252 byte is left as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChangeExtensionCase(c.Name, c.Upper, german), c.Expected) << c.Name;
}

TEST(FileCommands, SingleRenameFieldAndTarget) {
    EXPECT_EQ(SingleRenameFieldText("Bild 001.jpg"), "Bild 001");
    EXPECT_EQ(SingleRenameFieldText("14.07.2024 Strand.jpg"), "14.07.2024 Strand");
    EXPECT_EQ(SingleRenameFieldText("ohne"), "ohne");
    const struct {
        const char* Typed;
        const char* Old;
        const char* Expected;
    } cases[] = {
        {"Strand", "Bild 001.jpg", "Strand.jpg"},
        {" Strand.png ", "Bild 001.JPG", "Strand.JPG"},
        {"foto.JPEG", "Bild.jpg", "foto.jpg"},
        {"a.b", "a.b.jpg", "a.b.jpg"},
        {"14.07.2024 Strand", "Bild.jpg", "14.07.2024 Strand.jpg"},
        {"Hafen v1.2 final", "Bild.jpg", "Hafen v1.2 final.jpg"},
        {"Bericht.txt", "Bild.jpg", "Bericht.txt.jpg"},
        {"", "Bild.jpg", "x.jpg"},
        {" \t", "Bild.jpg", "x.jpg"},
        {"neu", "ohne", "neu"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SingleRenameTarget(c.Typed, c.Old), c.Expected) << c.Typed;
}

TEST(FileCommands, SingleRenameRefusesNamesThatLeaveTheFolderOrHide) {
    const struct {
        const char* Typed;
        const char* Refusal;
    } cases[] = {
        {"../raus", Texts::SNameHasSlash},
        {"Urlaub/Strand", Texts::SNameHasSlash},
        {".versteckt", Texts::SNameHidden},
        {" .jpg", Texts::SNameHidden},
        {"..", Texts::SNameHidden},
        {"Strand.", ""},
        {"v1.2", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SingleRenameRefusal(c.Typed), c.Refusal) << c.Typed;
}

// A name that is not valid UTF-8 shows in Windows-1252; what the user did not touch keeps
// its bytes.
TEST(FileCommands, SingleRenameKeepsTheBytesOfANameThatIsNotUtf8) {
    const std::string stem = "f ungültig-\xff\xfe";
    const QString shown = QString::fromUtf8("f ungÃ¼ltig-ÿþ");
    EXPECT_EQ(SingleRenameTypedBytes(shown + "X", stem), stem + "X");
    EXPECT_EQ(SingleRenameTypedBytes("Ä" + shown, stem), "\xc3\x84" + stem);
    EXPECT_EQ(SingleRenameTypedBytes(QString::fromUtf8("f Ã¼ltig-ÿþ"), stem),
              "f \xc3\xbcltig-\xff\xfe");
    EXPECT_EQ(SingleRenameTypedBytes(QString::fromUtf8("Strand €"), stem), "Strand \xe2\x82\xac");
    EXPECT_EQ(SingleRenameTypedBytes(QString::fromUtf8("Bild ü"), "Bild"), "Bild \xc3\xbc");
}

class TrashTest : public testing::Test {
protected:
    TTempDir Dir;
    // A data folder that does not exist yet: it must be made, not the current folder used.
    std::string DataFolder() const { return Dir / "data"; }
};

TEST_F(TrashTest, FileGoesToTheUsersTrashWithItsInfo) {
    fs::create_directory(Dir.Path() / "Bilder");
    const std::string file = Dir / "Bilder/Bild 1.jpg";
    WriteFileBytes(file, {1, 2, 3});
    ASSERT_TRUE(MoveFileToTrash(file, DataFolder()));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(ReadFileBytes(Dir.Path() / "data/Trash/files/Bild 1.jpg"),
              (std::vector<uint8_t>{1, 2, 3}));
    const auto info = ReadFileBytes(Dir.Path() / "data/Trash/info/Bild 1.jpg.trashinfo");
    const std::string text(info.begin(), info.end());
    EXPECT_EQ(text.rfind("[Trash Info]\n", 0), 0u) << text;
    EXPECT_NE(text.find("Path=" +
                        QUrl::toPercentEncoding(QString::fromStdString(file), "/").toStdString() +
                        "\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("DeletionDate="), std::string::npos);

    EXPECT_FALSE(MoveFileToTrash(Dir / "Bilder/weg.jpg", DataFolder()));
}

// A file on another mount goes to that mount's trash; a mount that takes nothing keeps it.
TEST_F(TrashTest, FileOnAnotherMount) {
    const std::string mount = Dir / "karte";
    fs::create_directory(mount);
    if (RunCommand("mount -t tmpfs -o size=1m tmpfs " + ShellQuote(mount) + " 2>/dev/null") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    WriteFileBytes(mount + "/a.jpg", {7});
    WriteFileBytes(mount + "/b.jpg", {8});
    EXPECT_TRUE(MoveFileToTrash(mount + "/a.jpg", DataFolder()));
    EXPECT_FALSE(fs::exists(mount + "/a.jpg"));
    const std::string uid = std::to_string(getuid());
    const bool inMountTrash = fs::exists(mount + "/.Trash-" + uid + "/files/a.jpg") ||
                              fs::exists(mount + "/.Trash/" + uid + "/files/a.jpg");
    EXPECT_TRUE(inMountTrash);

    ASSERT_EQ(RunCommand("mount -o remount,ro " + ShellQuote(mount)), 0);
    EXPECT_FALSE(MoveFileToTrash(mount + "/b.jpg", DataFolder()));
    EXPECT_EQ(ReadFileBytes(mount + "/b.jpg"), std::vector<uint8_t>{8});
    RunCommand("umount " + ShellQuote(mount));
}

TEST(FileCommands, ClipboardHoldsTheOneFileForFileManagers) {
    const auto data = FileClipboardData("/home/anna/Bilder/Bild 1.jpg");
    EXPECT_EQ(data->data("text/uri-list").trimmed(), "file:///home/anna/Bilder/Bild%201.jpg");
    EXPECT_EQ(data->data("x-special/gnome-copied-files"),
              "copy\nfile:///home/anna/Bilder/Bild%201.jpg");
    EXPECT_EQ(data->text(), "/home/anna/Bilder/Bild 1.jpg");
    ASSERT_EQ(data->urls().size(), 1);
}

} // namespace

// Each cause of a failed rename or delete gets its own words; where only the system knows
// the cause, its own reason.
TEST(FileCommandTexts, FailuresSayWhatHappened) {
    const struct {
        std::string NewName;
        int Error;
        std::string Text;
    } renames[] = {
        {"a/b.jpg", EINVAL,
         "Ein Dateiname darf keinen Schrägstrich \"/\" enthalten.\n\rDas Umbenennen war "
         "deshalb nicht möglich."},
        {std::string(252, 'x') + ".jpg", ENAMETOOLONG,
         "Der neue Name ist länger als 255 Bytes.\n\rDas Umbenennen war deshalb nicht möglich."},
        {"b.jpg", EEXIST,
         "Den Dateinamen gab es schon.\n\rDas Umbenennen war deshalb nicht möglich."},
        {"b.jpg", EACCES, "Das Umbenennen war nicht möglich.\n\rGrund: Keine Berechtigung"},
        {"b.jpg", EROFS,
         "Das Umbenennen war nicht möglich.\n\rGrund: Der Datenträger ist schreibgeschützt"},
    };
    for (const auto& c : renames)
        EXPECT_EQ(SingleRenameFailureText(c.NewName, c.Error), c.Text) << c.Error;
    // 255 bytes are still a name.
    EXPECT_EQ(SingleRenameFailureText(std::string(251, 'x') + ".jpg", EACCES),
              "Das Umbenennen war nicht möglich.\n\rGrund: Keine Berechtigung");
    EXPECT_EQ(
        DeleteFailureText(EROFS),
        "Dieses Bild konnte nicht gelöscht werden.\n\rGrund: Der Datenträger ist schreibgeschützt");
    EXPECT_EQ(DeleteFailureText(0), "Dieses Bild konnte nicht gelöscht werden.\n\rWahrscheinlich "
                                    "wird es gerade von einem anderen Programm benutzt.");
}
