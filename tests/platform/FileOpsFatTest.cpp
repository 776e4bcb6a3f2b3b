// The move that never replaces, on a FAT file system of a memory card (through FUSE): no
// no-replace flag, no hard links, and names that ignore letter case.

#include "platform/FileOps.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Quillet;
using QuilletTest::FolderNames;
using QuilletTest::ReadFileBytes;
using QuilletTest::RunCommand;
using QuilletTest::ShellQuote;
using QuilletTest::TTempDir;
using QuilletTest::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

// A FAT image mounted with fusefat for as long as the object lives.
class TFatMount {
public:
    explicit TFatMount(const TTempDir& dir) : FPoint(dir / "karte") {
        const std::string image = dir / "karte.img";
        fs::create_directory(FPoint);
        FMounted =
            QuilletTest::HaveTool("fusefat") && QuilletTest::HaveTool("mkfs.fat") &&
            RunCommand("truncate -s 8M " + ShellQuote(image) + " && mkfs.fat " + ShellQuote(image) +
                       " >/dev/null 2>&1 && fusefat -o rw+ " + ShellQuote(image) + " " +
                       ShellQuote(FPoint) + " >/dev/null 2>&1") == 0;
    }
    ~TFatMount() {
        if (FMounted) RunCommand("fusermount -u " + ShellQuote(FPoint) + " 2>/dev/null");
    }
    bool Mounted() const { return FMounted; }
    const std::string& Point() const { return FPoint; }

private:
    std::string FPoint;
    bool FMounted = false;
};

TEST(MoveFileNoReplaceOnFat, NeverReplacesAndChangesCase) {
    TTempDir dir;
    TFatMount fat(dir);
    if (!fat.Mounted())
        GTEST_SKIP() << "no FUSE FAT mount here (fusefat, mkfs.fat, /dev/fuse): skipped";
    const std::string folder = fat.Point() + "/";
    const std::vector<uint8_t> a = {'a'}, taken = {'t'};
    WriteFileBytes(folder + "A.JPG", a);
    WriteFileBytes(folder + "taken.jpg", taken);

    int error = 0;
    EXPECT_FALSE(MoveFileNoReplace(folder, "A.JPG", "taken.jpg", &error));
    EXPECT_EQ(error, EEXIST);
    EXPECT_FALSE(MoveFileNoReplace(folder, "A.JPG", "TAKEN.JPG", &error));
    EXPECT_EQ(ReadFileBytes(folder + "taken.jpg"), taken);
    EXPECT_EQ(ReadFileBytes(folder + "A.JPG"), a);

    EXPECT_TRUE(MoveFileNoReplace(folder, "A.JPG", "A.jpg"));
    EXPECT_TRUE(MoveFileNoReplace(folder, "A.jpg", "Bild $%1.jpg"));
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"Bild $%1.jpg", "taken.jpg"}));
    EXPECT_EQ(ReadFileBytes(folder + "Bild $%1.jpg"), a);
}

} // namespace
