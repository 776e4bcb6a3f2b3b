#include "platform/FileOps.h"
#include "platform/Exception.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Quillet;
using QuilletTest::FolderNames;
using QuilletTest::ReadFileBytes;
using QuilletTest::TTempDir;
using QuilletTest::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

const std::vector<uint8_t> OldBytes = {'o', 'l', 'd'};
const std::vector<uint8_t> NewBytes = {'n', 'e', 'w', '!', '\n'};

template <class E, class F> void ExpectError(F statement, const std::string& message) {
    try {
        statement();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

ino_t InodeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return info.st_ino;
}

std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SafeReplaceFile, ReplacesContentAndKeepsMetadata) {
    TTempDir dir;
    const std::string path = dir / "Bild.jpg";
    WriteFileBytes(path, OldBytes);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const bool haveXattr = setxattr(path.c_str(), "user.comment", "x1", 2, 0) == 0;

    SafeReplaceFile(path, NewBytes.data(), NewBytes.size());

    EXPECT_EQ(ReadFileBytes(path), NewBytes);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (haveXattr) {
        char value[8] = {};
        EXPECT_EQ(getxattr(path.c_str(), "user.comment", value, sizeof value), 2);
        EXPECT_STREQ(value, "x1");
    }
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"Bild.jpg"});
}

TEST(SafeReplaceFile, RewritesTheTargetOfASymbolicLink) {
    TTempDir dir;
    fs::create_directory(dir.Path() / "real");
    WriteFileBytes(dir.Path() / "real" / "a.jpg", OldBytes);
    fs::create_symlink("real/a.jpg", dir.Path() / "link.jpg");

    SafeReplaceFile(dir / "link.jpg", NewBytes.data(), NewBytes.size());

    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.jpg"));
    EXPECT_EQ(ReadFileBytes(dir.Path() / "real" / "a.jpg"), NewBytes);
}

// Replacing would split the file from its other name: it is written over in place.
TEST(SafeReplaceFile, WritesAFileWithSeveralHardLinksInPlace) {
    TTempDir dir;
    WriteFileBytes(dir.Path() / "a.jpg", std::vector<uint8_t>(5000, 'o'));
    fs::create_hard_link(dir.Path() / "a.jpg", dir.Path() / "b.jpg");
    const ino_t inode = InodeOf(dir / "a.jpg");
    SafeReplaceFile(dir / "a.jpg", NewBytes.data(), NewBytes.size());
    EXPECT_EQ(ReadFileBytes(dir.Path() / "a.jpg"), NewBytes);
    EXPECT_EQ(ReadFileBytes(dir.Path() / "b.jpg"), NewBytes);
    EXPECT_EQ(InodeOf(dir / "a.jpg"), inode);
    EXPECT_EQ(InodeOf(dir / "b.jpg"), inode);
    EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

// The new content is a head and the original's bytes from a position on.
TEST(SafeReplaceFile, HeadAndTheRestOfTheOriginal) {
    TTempDir dir;
    const std::string path = dir / "a.jpg";
    std::vector<uint8_t> old(3 << 20);
    for (size_t i = 0; i < old.size(); ++i)
        old[i] = static_cast<uint8_t>(i * 7 + i / 4096);
    const struct {
        int64_t KeepFrom;
        bool HardLink;
    } cases[] = {{0, false},       {2, false}, {1000000, false},
                 {3 << 20, false}, {2, true},  {(3 << 20) - 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.KeepFrom) + (c.HardLink ? " in place" : ""));
        WriteFileBytes(path, old);
        if (c.HardLink) fs::create_hard_link(path, dir / "b.jpg");
        TFileToReplace original(path);
        SafeReplaceFile(original, NewBytes.data(), NewBytes.size(), c.KeepFrom);
        std::vector<uint8_t> expected = NewBytes;
        expected.insert(expected.end(), old.begin() + c.KeepFrom, old.end());
        EXPECT_TRUE(ReadFileBytes(path) == expected);
        if (c.HardLink) {
            EXPECT_TRUE(ReadFileBytes(dir / "b.jpg") == expected);
            fs::remove(dir / "b.jpg");
        }
        EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"a.jpg"});
    }
}

TEST(SafeReplaceFile, RefusesAWriteProtectedFile) {
    TTempDir dir;
    const std::string path = dir / "a.jpg";
    WriteFileBytes(path, OldBytes);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    try {
        SafeReplaceFile(path, NewBytes.data(), NewBytes.size());
        ADD_FAILURE() << "a write-protected file was rewritten";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ErrorCode(), EACCES);
        EXPECT_EQ(std::string(e.what()), path + ": " + std::strerror(EACCES));
    }
    EXPECT_EQ(ReadFileBytes(path), OldBytes);
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"a.jpg"});
}

// Another program writes to the file between the reading of its head and the save.
TEST(SafeReplaceFile, RefusesAFileChangedSinceItWasOpened) {
    TTempDir dir;
    const std::string path = dir / "a.jpg";
    WriteFileBytes(path, OldBytes);
    for (const bool hardLink : {false, true}) {
        SCOPED_TRACE(hardLink ? "in place" : "replace");
        if (hardLink) fs::create_hard_link(path, dir / "b.jpg");
        TFileToReplace original(path);
        WriteFileBytes(path, {'a', 'n', 'd', 'e', 'r', 's'});
        ExpectError<Exception>(
            [&] { SafeReplaceFile(original, NewBytes.data(), NewBytes.size(), 0); },
            path + ": die Datei wurde während des Speicherns von einem anderen "
                   "Programm verändert; sie wurde nicht überschrieben");
        EXPECT_EQ(ReadFileBytes(path), (std::vector<uint8_t>{'a', 'n', 'd', 'e', 'r', 's'}));
        fs::remove(dir / "b.jpg");
        EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"a.jpg"});
        WriteFileBytes(path, OldBytes);
    }
}

TEST(SafeReplaceFile, FailureLeavesTheOldFileAndNoTemporaryFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TTempDir dir;
    const std::string path = dir / "a.jpg";
    WriteFileBytes(path, OldBytes);
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW_MSG(SafeReplaceFile(path, NewBytes.data(), NewBytes.size()), EOSError,
                     path + ": temporäre Datei anlegen: Keine Berechtigung");
    fs::permissions(dir.Path(), fs::perms::owner_all);
    EXPECT_EQ(ReadFileBytes(path), OldBytes);
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"a.jpg"});
}

// A small file system that fills up while the new content is written.
TEST(SafeReplaceFile, FullDiskLeavesTheOldFileAndNoTemporaryFile) {
    TTempDir dir;
    const std::string mountPoint = dir / "small";
    fs::create_directory(mountPoint);
    if (QuilletTest::RunCommand("mount -t tmpfs -o size=64k tmpfs " +
                                QuilletTest::ShellQuote(mountPoint) + " 2>/dev/null") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::vector<uint8_t> old(20000, 'o');
    const std::string path = mountPoint + "/a.jpg";
    WriteFileBytes(path, old);
    WriteFileBytes(mountPoint + "/filler", std::vector<uint8_t>(36000, 'f'));
    const std::vector<uint8_t> larger(40000, 'n');

    EXPECT_THROW_MSG(SafeReplaceFile(path, larger.data(), larger.size()), EOSError,
                     path + ": schreiben: Kein Speicherplatz mehr auf dem Datenträger");
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(FolderNames(mountPoint), (std::vector<std::string>{"a.jpg", "filler"}));
    QuilletTest::RunCommand("umount " + QuilletTest::ShellQuote(mountPoint));
}

TEST(TemporaryFiles, OnlyOwnNamesAreRecognisedAndOnlyUnheldOnesRemoved) {
    for (const char* name : {".Bild 001.jpg.quillet-a1B2c3.tmp", ".a.jpg.quillet-803-1f2e.redo"})
        EXPECT_TRUE(IsOwnTemporaryFileName(name)) << name;
    for (const char* name :
         {"Bild.jpg", ".quillet-a1B2c3.tmp", ".a.jpg.quillet-a1B2c.tmp",
          ".a.jpg.quillet-a1B2c3.tmp~", "a.jpg.quillet-a1B2c3.tmp", ".a.jpg.quillet-a1B2-3.tmp",
          ".a.jpg.quillet-803.redo", ".a.jpg.quillet-80x-1.redo", "a.jpg.quillet-803-1.redo",
          ".quillet-803-1.redo"})
        EXPECT_FALSE(IsOwnTemporaryFileName(name)) << name;

    TTempDir dir;
    WriteFileBytes(dir.Path() / ".a.jpg.quillet-abcdef.tmp", OldBytes);
    WriteFileBytes(dir.Path() / ".b.jpg.quillet-ghijkl.tmp", OldBytes);
    WriteFileBytes(dir.Path() / "a.jpg", OldBytes);
    WriteFileBytes(dir.Path() / ".a.jpg.tmp", OldBytes);
    // A save in another process holds its temporary file locked while it lives.
    const int held = open((dir / ".b.jpg.quillet-ghijkl.tmp").c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    EXPECT_TRUE(FinishInterruptedSaves(dir.Path().string()).empty());
    EXPECT_EQ(FolderNames(dir.Path()),
              (std::vector<std::string>{".a.jpg.tmp", ".b.jpg.quillet-ghijkl.tmp", "a.jpg"}));
    close(held);
    FinishInterruptedSaves(dir.Path().string());
    EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{".a.jpg.tmp", "a.jpg"}));
}

// What a kill in the middle of an in-place save leaves: the original partly overwritten,
// and beside it the complete new content under a name that says for which file it is.
class InterruptedInPlaceSave : public testing::Test {
protected:
    void SetUp() override {
        WriteFileBytes(Path, {'n', 'e', 'w', 'o', 'l', 'd', 'o', 'l', 'd'});
        struct stat info {};
        ASSERT_EQ(stat(Path.c_str(), &info), 0);
        Inode = info.st_ino;
        char name[128];
        snprintf(name, sizeof name, ".a.jpg.quillet-%llx-%llx.redo",
                 static_cast<unsigned long long>(info.st_dev),
                 static_cast<unsigned long long>(info.st_ino));
        Redo = Dir / name;
        WriteFileBytes(Redo, NewBytes);
    }
    TTempDir Dir;
    const std::string Path = Dir / "a.jpg";
    std::string Redo;
    ino_t Inode = 0;
};

TEST_F(InterruptedInPlaceSave, IsFinishedWhenTheFolderIsRead) {
    EXPECT_TRUE(FinishInterruptedSaves(Dir.Path().string()).empty());
    EXPECT_EQ(ReadFileBytes(Path), NewBytes);
    EXPECT_EQ(InodeOf(Path), Inode);
    EXPECT_EQ(FolderNames(Dir.Path()), std::vector<std::string>{"a.jpg"});
}

TEST_F(InterruptedInPlaceSave, IsFinishedBeforeTheNextSaveReadsTheFile) {
    TFileToReplace original(Path);
    std::vector<uint8_t> read(NewBytes.size());
    original.Content().ReadBuffer(read.data(), int64_t(read.size()));
    EXPECT_EQ(read, NewBytes);
    EXPECT_EQ(FolderNames(Dir.Path()), std::vector<std::string>{"a.jpg"});
}

TEST_F(InterruptedInPlaceSave, WaitsWhileItsSaveStillRuns) {
    const int held = open(Redo.c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    FinishInterruptedSaves(Dir.Path().string());
    ExpectError<Exception>([&] { TFileToReplace original(Path); },
                           Path + ": die Datei wird gerade von einem anderen Vorgang gespeichert");
    close(held);
    EXPECT_EQ(ReadFileBytes(Path),
              (std::vector<uint8_t>{'n', 'e', 'w', 'o', 'l', 'd', 'o', 'l', 'd'}));
    EXPECT_EQ(ReadFileBytes(Redo), NewBytes);
}

// The file it was made for is gone: the new content is never thrown away.
TEST_F(InterruptedInPlaceSave, WhoseFileIsGoneIsRenamedVisibly) {
    fs::remove(Path);
    WriteFileBytes(Dir / "a (gerettet).jpg", OldBytes);
    const auto rescued = FinishInterruptedSaves(Dir.Path().string());
    EXPECT_EQ(rescued, std::vector<std::string>{"a (gerettet 2).jpg"});
    EXPECT_EQ(ReadFileBytes(Dir / "a (gerettet 2).jpg"), NewBytes);
    EXPECT_EQ(FolderNames(Dir.Path()),
              (std::vector<std::string>{"a (gerettet 2).jpg", "a (gerettet).jpg"}));
    EXPECT_EQ(RescuedSavesMessage(rescued),
              "Eine unterbrochene Speicherung konnte ihre Datei nicht mehr finden. Der "
              "gespeicherte Inhalt liegt nun unter diesem Namen im Ordner:\n\ra (gerettet 2).jpg");
}

TEST(MoveFileNoReplace, MovesWithoutEverReplacing) {
    TTempDir dir;
    const std::string folder = dir.Path().string() + "/";
    WriteFileBytes(dir.Path() / "A.JPG", OldBytes);
    WriteFileBytes(dir.Path() / "taken.jpg", NewBytes);

    int error = 0;
    EXPECT_FALSE(MoveFileNoReplace(folder, "A.JPG", "taken.jpg", &error));
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(ReadFileBytes(dir.Path() / "taken.jpg"), NewBytes);

    for (const char* bad : {"", ".", "..", "sub/x.jpg", "../x.jpg"}) {
        EXPECT_FALSE(MoveFileNoReplace(folder, "A.JPG", bad, &error)) << bad;
        EXPECT_EQ(error, EINVAL);
    }
    EXPECT_FALSE(MoveFileNoReplace(folder, "gone.jpg", "x.jpg", &error));
    EXPECT_EQ(error, ENOENT);

    EXPECT_TRUE(MoveFileNoReplace(folder, "A.JPG", "A.jpg"));
    EXPECT_EQ(ReadFileBytes(dir.Path() / "A.jpg"), OldBytes);
    EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"A.jpg", "taken.jpg"}));
}

} // namespace
