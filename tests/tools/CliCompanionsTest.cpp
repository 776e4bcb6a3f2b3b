// quillet-cli on a folder from a camera and a phone: list names each picture's companions,
// rename numbers them with it, undoes them with it, or leaves them alone on request, and a
// group whose new name is taken keeps every old name.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>

using QuilletTest::ReadFileBytes;
using QuilletTest::RunCli;
using QuilletTest::RunCommand;
using QuilletTest::ShellQuote;
using QuilletTest::TTempDir;
namespace fs = std::filesystem;

namespace {

using TContents = std::map<std::string, std::string>;

const TContents CameraAndPhone = {
    {"IMG_0001.JPG", "jpg 1"},    {"IMG_0001.CR2", "raw 1"}, {"IMG_0001.xmp", "xmp 1"},
    {"IMG_0001.JPG.xmp", "dt 1"}, {"IMG_0002.JPG", "jpg 2"}, {"IMG_0002.MOV", "mov 2"},
    {"liesmich.txt", "fremd"},    {"IMG_0003.MOV", "mov 3"}, {"IMG_0004.xmp", "xmp 4"}};

class CliCompanions : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(Folder());
        for (const auto& [name, content] : CameraAndPhone)
            Write(name, content);
    }
    std::string Folder() const { return Dir / "Bilder"; }
    int Cli(const std::string& args, std::string* out = nullptr, std::string* err = nullptr) {
        return RunCli(args, out, err, "XDG_STATE_HOME=" + ShellQuote(Dir / "state"));
    }
    void Write(const std::string& name, const std::string& content) {
        QuilletTest::WriteFileBytes(Folder() + "/" + name, {content.begin(), content.end()});
    }
    TContents Contents() const {
        TContents contents;
        for (const auto& name : QuilletTest::FolderNames(Folder())) {
            const auto bytes = ReadFileBytes(Folder() + "/" + name);
            contents[name] = {bytes.begin(), bytes.end()};
        }
        return contents;
    }
    TTempDir Dir;
};

TEST_F(CliCompanions, ListNamesThem) {
    ASSERT_EQ(RunCommand("touch -d '2024-07-14 10:21:36' " + ShellQuote(Folder()) + "/*"), 0);
    std::string out;
    EXPECT_EQ(Cli("list " + ShellQuote(Folder()), &out), 0);
    EXPECT_EQ(out, "IMG_0001.JPG\t2024-07-14 10:21:36\t0\tIMG_0001.CR2, IMG_0001.JPG.xmp, "
                   "IMG_0001.xmp\n"
                   "IMG_0002.JPG\t2024-07-14 10:21:36\t0\tIMG_0002.MOV\n");
    EXPECT_EQ(Cli("list --json " + ShellQuote(Folder()), &out), 0);
    EXPECT_EQ(out, "[\n"
                   "  {\"name\": \"IMG_0001.JPG\", \"captureTime\": \"2024-07-14 10:21:36\", "
                   "\"turnCode\": 0, \"orientation\": 0, \"companions\": [\"IMG_0001.CR2\", "
                   "\"IMG_0001.JPG.xmp\", "
                   "\"IMG_0001.xmp\"]},\n"
                   "  {\"name\": \"IMG_0002.JPG\", \"captureTime\": \"2024-07-14 10:21:36\", "
                   "\"turnCode\": 0, \"orientation\": 0, \"companions\": [\"IMG_0002.MOV\"]}\n"
                   "]\n");
}

TEST_F(CliCompanions, RenameNumbersAndUndoesEveryMember) {
    std::string out, err;
    EXPECT_EQ(Cli("rename --pattern 'Bild 001' --dry-run " + ShellQuote(Folder()), &out), 0);
    EXPECT_EQ(out, "IMG_0001.JPG\tBild 001.JPG\n"
                   "IMG_0001.CR2\tBild 001.CR2\n"
                   "IMG_0001.JPG.xmp\tBild 001.JPG.xmp\n"
                   "IMG_0001.xmp\tBild 001.xmp\n"
                   "IMG_0002.JPG\tBild 002.JPG\n"
                   "IMG_0002.MOV\tBild 002.MOV\n");
    EXPECT_EQ(Contents(), CameraAndPhone);

    EXPECT_EQ(Cli("rename --pattern 'Bild 001' " + ShellQuote(Folder()), &out, &err), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(Contents(), (TContents{{"Bild 001.JPG", "jpg 1"},
                                     {"Bild 001.CR2", "raw 1"},
                                     {"Bild 001.xmp", "xmp 1"},
                                     {"Bild 001.JPG.xmp", "dt 1"},
                                     {"Bild 002.JPG", "jpg 2"},
                                     {"Bild 002.MOV", "mov 2"},
                                     {"liesmich.txt", "fremd"},
                                     {"IMG_0003.MOV", "mov 3"},
                                     {"IMG_0004.xmp", "xmp 4"}}));
    EXPECT_EQ(Cli("rename --undo " + ShellQuote(Folder()), &out, &err), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(Contents(), CameraAndPhone);

    EXPECT_EQ(Cli("rename --pattern 'Bild 001' --no-companions " + ShellQuote(Folder()), &out), 0);
    EXPECT_EQ(out, "IMG_0001.JPG\tBild 001.JPG\nIMG_0002.JPG\tBild 002.JPG\n");
    EXPECT_TRUE(fs::exists(Folder() + "/IMG_0001.CR2"));
    EXPECT_TRUE(fs::exists(Folder() + "/IMG_0002.MOV"));
    EXPECT_EQ(Cli("rename --no-companions --undo " + ShellQuote(Folder())), 2);
}

TEST_F(CliCompanions, BlockedGroupKeepsEveryOldName) {
    Write("Bild 1.MOV", "fremdes Video");
    std::string out, err;
    EXPECT_EQ(Cli("rename --pattern 'Bild 0' " + ShellQuote(Folder()), &out, &err), 1);
    EXPECT_EQ(out, "IMG_0001.JPG\tBild 0.JPG\n"
                   "IMG_0001.CR2\tBild 0.CR2\n"
                   "IMG_0001.JPG.xmp\tBild 0.JPG.xmp\n"
                   "IMG_0001.xmp\tBild 0.xmp\n");
    EXPECT_EQ(
        err,
        "Diese Datei konnte nicht umbenannt werden:\n"
        "IMG_0002.JPG: zugehörige Datei IMG_0002.MOV -> Bild 1.MOV: Die Datei existiert bereits\n");
    const TContents contents = Contents();
    EXPECT_EQ(contents.at("Bild 1.MOV"), "fremdes Video");
    EXPECT_EQ(contents.at("IMG_0002.JPG"), "jpg 2");
    EXPECT_EQ(contents.at("IMG_0002.MOV"), "mov 2");
    EXPECT_EQ(contents.size(), CameraAndPhone.size() + 1);
}

} // namespace
