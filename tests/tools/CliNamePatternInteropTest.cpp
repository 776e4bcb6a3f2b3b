// quillet-cli rename with fields in the pattern, on JPEGs whose capture times and cameras
// exiftool wrote: the names, the per-day counter, a burst in one second, the marks of
// --dry-run, a name held by a file outside the renaming, the refusals, and the undo.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace QuilletTest;
namespace fs = std::filesystem;

namespace {

class CliNamePattern : public testing::Test {
protected:
    void SetUp() override {
        if (!HaveTool("exiftool") || !HaveTool("convert"))
            GTEST_SKIP() << "exiftool or ImageMagick is not installed: skipped";
        fs::create_directory(Folder());
        const struct {
            const char* Name;
            const char* Tags;
        } pictures[] = {
            // A burst in one second, written in reverse: the time order keeps name order.
            {"DSC_0003.jpg", "'-DateTimeOriginal=2024:07:14 10:21:37' "
                             "'-Make=NIKON CORPORATION' '-Model=NIKON D750'"},
            {"DSC_0002.jpg", "'-DateTimeOriginal=2024:07:14 10:21:37' "
                             "'-Make=NIKON CORPORATION' '-Model=NIKON D750'"},
            {"DSC_0001.jpg", "'-DateTimeOriginal=2024:07:14 10:21:37' "
                             "'-Make=NIKON CORPORATION' '-Model=NIKON D750'"},
            {"IMG_5000.JPG", "'-DateTimeOriginal=2024:07:15 08:00:00' '-Make=Canon' "
                             "'-Model=Canon EOS R6'"},
            {"phone.jpg", "'-DateTimeOriginal=2024:07:15 09:30:05' '-Make=Apple' "
                          "'-Model=iPhone 13 Pro Max'"},
            {"scan.jpg", "'-DateTimeOriginal=2024:07:16 12:00:00'"},
        };
        for (const auto& picture : pictures) {
            const std::string file = Folder() + "/" + picture.Name;
            ASSERT_EQ(
                RunCommand("convert -size 8x8 xc:red jpg:" + ShellQuote(file) + " 2>/dev/null"), 0);
            ASSERT_EQ(RunCommand("exiftool -q -overwrite_original " + std::string(picture.Tags) +
                                 " " + ShellQuote(file)),
                      0);
        }
        // The raw file of the Canon photo goes with it.
        WriteFileBytes(Folder() + "/IMG_5000.CR2", {'r', 'a', 'w'});
        Before = Names();
    }
    std::string Folder() const { return Dir / "Bilder"; }
    int Cli(const std::string& args, std::string* out = nullptr, std::string* err = nullptr) {
        return RunCli(args, out, err, "XDG_STATE_HOME=" + ShellQuote(Dir / "state"));
    }
    std::vector<std::string> Names() { return FolderNames(Folder()); }
    TTempDir Dir;
    std::vector<std::string> Before;
};

} // namespace

TEST_F(CliNamePattern, FieldsGiveTheNamesOfTheTable) {
    const struct {
        const char* Pattern;
        const char* Moves;
    } cases[] = {
        {"{Datum} {Zeit}", "DSC_0001.jpg\t2024-07-14 10-21-37.jpg\n"
                           "DSC_0002.jpg\t2024-07-14 10-21-37 (2).jpg\tdoppelter Name, nummeriert\n"
                           "DSC_0003.jpg\t2024-07-14 10-21-37 (3).jpg\tdoppelter Name, nummeriert\n"
                           "IMG_5000.JPG\t2024-07-15 08-00-00.JPG\n"
                           "IMG_5000.CR2\t2024-07-15 08-00-00.CR2\n"
                           "phone.jpg\t2024-07-15 09-30-05.jpg\n"
                           "scan.jpg\t2024-07-16 12-00-00.jpg\n"},
        {"{Datum:JJJJMMTT}_{Nr:01}", "DSC_0001.jpg\t20240714_01.jpg\n"
                                     "DSC_0002.jpg\t20240714_02.jpg\n"
                                     "DSC_0003.jpg\t20240714_03.jpg\n"
                                     "IMG_5000.JPG\t20240715_01.JPG\n"
                                     "IMG_5000.CR2\t20240715_01.CR2\n"
                                     "phone.jpg\t20240715_02.jpg\n"
                                     "scan.jpg\t20240716_01.jpg\n"},
        {"Urlaub {Datum:TT.MM.} 001", "DSC_0001.jpg\tUrlaub 14.07. 001.jpg\n"
                                      "DSC_0002.jpg\tUrlaub 14.07. 002.jpg\n"
                                      "DSC_0003.jpg\tUrlaub 14.07. 003.jpg\n"
                                      "IMG_5000.JPG\tUrlaub 15.07. 004.JPG\n"
                                      "IMG_5000.CR2\tUrlaub 15.07. 004.CR2\n"
                                      "phone.jpg\tUrlaub 15.07. 005.jpg\n"
                                      "scan.jpg\tUrlaub 16.07. 006.jpg\n"},
        {"{Zeit:hh.mm} {Kamera} {Name}", "DSC_0001.jpg\t10.21 NIKON D750 DSC_0001.jpg\n"
                                         "DSC_0002.jpg\t10.21 NIKON D750 DSC_0002.jpg\n"
                                         "DSC_0003.jpg\t10.21 NIKON D750 DSC_0003.jpg\n"
                                         "IMG_5000.JPG\t08.00 Canon EOS R6 IMG_5000.JPG\n"
                                         "IMG_5000.CR2\t08.00 Canon EOS R6 IMG_5000.CR2\n"
                                         "phone.jpg\t09.30 Apple iPhone 13 Pro Max phone.jpg\n"
                                         "scan.jpg\t12.00 scan.jpg\tFeld leer\n"},
    };
    for (const auto& c : cases) {
        std::string out, err;
        EXPECT_EQ(Cli("rename --dry-run --sort time --pattern " + ShellQuote(c.Pattern) + " " +
                          ShellQuote(Folder()),
                      &out, &err),
                  0)
            << err;
        EXPECT_EQ(out, c.Moves) << c.Pattern;
        EXPECT_EQ(Names(), Before);
    }
}

TEST_F(CliNamePattern, RenamesAsShownKeepsATakenNameAndUndoes) {
    // A folder outside the renaming holds the name the scan would get.
    fs::create_directory(Folder() + "/2024-07-16.jpg");
    std::string out, err;
    EXPECT_EQ(
        Cli("rename --dry-run --sort time --pattern '{Datum}' " + ShellQuote(Folder()), &out, &err),
        0);
    EXPECT_EQ(out, "DSC_0001.jpg\t2024-07-14.jpg\n"
                   "DSC_0002.jpg\t2024-07-14 (2).jpg\tdoppelter Name, nummeriert\n"
                   "DSC_0003.jpg\t2024-07-14 (3).jpg\tdoppelter Name, nummeriert\n"
                   "IMG_5000.JPG\t2024-07-15.JPG\n"
                   "IMG_5000.CR2\t2024-07-15.CR2\n"
                   "phone.jpg\t2024-07-15 (2).jpg\tdoppelter Name, nummeriert\n"
                   "scan.jpg\t2024-07-16.jpg\tName schon vergeben: das Bild behält seinen Namen\n");
    EXPECT_EQ(Cli("rename --sort time --pattern '{Datum}' " + ShellQuote(Folder()), &out, &err), 1);
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"2024-07-14 (2).jpg", "2024-07-14 (3).jpg",
                                        "2024-07-14.jpg", "2024-07-15 (2).jpg", "2024-07-15.CR2",
                                        "2024-07-15.JPG", "2024-07-16.jpg", "scan.jpg"}));
    EXPECT_EQ(Cli("rename --undo " + ShellQuote(Folder()), &out, &err), 0) << err;
    std::vector<std::string> back = Before;
    back.push_back("2024-07-16.jpg");
    std::sort(back.begin(), back.end());
    EXPECT_EQ(Names(), back);
}

TEST_F(CliNamePattern, RefusedBeforeAnythingMoves) {
    const struct {
        const char* Pattern;
        const char* Message;
    } cases[] = {
        {"{Ort} 001", "Das Feld \"{Ort}\" im Muster gibt es nicht."},
        {"{Datum:XYZ}", "Die Form von \"{Datum:XYZ}\" enthält keinen ihrer Bausteine"},
        {"{Kamera}",
         "Das Muster ergibt für \"scan.jpg\" keinen Namen: \"{Kamera}\" ist dort leer."},
    };
    for (const auto& c : cases) {
        std::string out, err;
        EXPECT_EQ(Cli("rename --pattern " + ShellQuote(c.Pattern) + " " + ShellQuote(Folder()),
                      &out, &err),
                  2)
            << c.Pattern;
        EXPECT_NE(err.find(c.Message), std::string::npos) << err;
        EXPECT_EQ(Names(), Before);
    }
}
