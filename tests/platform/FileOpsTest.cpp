#include "platform/Exception.h"
#include "platform/FileOps.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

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

TEST(SafeReplaceFile, RefusesAFileWithSeveralHardLinks) {
    TTempDir dir;
    WriteFileBytes(dir.Path() / "a.jpg", OldBytes);
    fs::create_hard_link(dir.Path() / "a.jpg", dir.Path() / "b.jpg");
    EXPECT_THROW_MSG(
        SafeReplaceFile(dir / "a.jpg", NewBytes.data(), NewBytes.size()), Exception,
        dir / "a.jpg" + ": die Datei hat mehrere harte Verknüpfungen und wird nicht überschrieben");
    EXPECT_EQ(ReadFileBytes(dir.Path() / "a.jpg"), OldBytes);
    EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

TEST(SafeReplaceFile, FailureLeavesTheOldFileAndNoTemporaryFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TTempDir dir;
    const std::string path = dir / "a.jpg";
    WriteFileBytes(path, OldBytes);
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW_MSG(SafeReplaceFile(path, NewBytes.data(), NewBytes.size()), EOSError,
                     path + ": temporäre Datei anlegen: Permission denied");
    fs::permissions(dir.Path(), fs::perms::owner_all);
    EXPECT_EQ(ReadFileBytes(path), OldBytes);
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"a.jpg"});
}

// A small file system that fills up while the new content is written.
TEST(SafeReplaceFile, FullDiskLeavesTheOldFileAndNoTemporaryFile) {
    TTempDir dir;
    const std::string mountPoint = dir / "small";
    fs::create_directory(mountPoint);
    if (QuilletTest::RunCommand("mount -t tmpfs -o size=64k tmpfs " + QuilletTest::ShellQuote(mountPoint) +
                                " 2>/dev/null") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::vector<uint8_t> old(20000, 'o');
    const std::string path = mountPoint + "/a.jpg";
    WriteFileBytes(path, old);
    WriteFileBytes(mountPoint + "/filler", std::vector<uint8_t>(36000, 'f'));
    const std::vector<uint8_t> larger(40000, 'n');

    EXPECT_THROW_MSG(SafeReplaceFile(path, larger.data(), larger.size()), EOSError,
                     path + ": schreiben: No space left on device");
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(FolderNames(mountPoint), (std::vector<std::string>{"a.jpg", "filler"}));
    QuilletTest::RunCommand("umount " + QuilletTest::ShellQuote(mountPoint));
}

TEST(TemporaryFiles, OnlyOwnNamesAreRecognisedAndRemoved) {
    EXPECT_TRUE(IsOwnTemporaryFileName(".Bild 001.jpg.quillet-a1B2c3.tmp"));
    for (const char* name : {"Bild.jpg", ".quillet-a1B2c3.tmp", ".a.jpg.quillet-a1B2c.tmp",
                             ".a.jpg.quillet-a1B2c3.tmp~", "a.jpg.quillet-a1B2c3.tmp", ".a.jpg.quillet-a1B2-3.tmp"})
        EXPECT_FALSE(IsOwnTemporaryFileName(name)) << name;

    TTempDir dir;
    WriteFileBytes(dir.Path() / ".a.jpg.quillet-abcdef.tmp", OldBytes);
    WriteFileBytes(dir.Path() / "a.jpg", OldBytes);
    WriteFileBytes(dir.Path() / ".a.jpg.tmp", OldBytes);
    EXPECT_EQ(RemoveStaleTemporaryFiles(dir.Path().string()), 1);
    EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{".a.jpg.tmp", "a.jpg"}));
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
