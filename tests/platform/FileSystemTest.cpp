#include "platform/FileSystem.h"
#include "platform/UserFolders.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quillet;
using QuilletTest::TTempDir;
using QuilletTest::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

// 2023-11-14 22:13:20 UTC.
constexpr time_t SomeTime = 1700000000;

void SetTimeByHand(const std::string& path, time_t seconds, long nanoseconds) {
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Sets an environment variable for one test and restores it afterwards.
class TScopedEnv {
public:
    TScopedEnv(const char* name, const char* value) : FName(name) {
        if (const char* old = std::getenv(name)) FOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~TScopedEnv() {
        if (FOld)
            setenv(FName, FOld->c_str(), 1);
        else
            unsetenv(FName);
    }

private:
    const char* FName;
    std::optional<std::string> FOld;
};

} // namespace

TEST(FileSystem, ListsVisibleRegularFilesWithTheirTimes) {
    TTempDir dir;
    for (const char* name : {"a.jpg", "notiz.txt", ".versteckt.jpg"})
        WriteFileBytes(dir / name, {1});
    SetTimeByHand(dir / "a.jpg", SomeTime, 0);
    fs::create_directory(dir.Path() / "Ordner.jpg");
    fs::create_symlink(dir / "a.jpg", dir / "link.jpg");
    fs::create_symlink(dir / "fehlt.jpg", dir / "kaputt.jpg");
    fs::create_symlink(dir / "Ordner.jpg", dir / "ordnerlink.jpg");
    ASSERT_EQ(mkfifo((dir / "pipe.jpg").c_str(), 0600), 0);

    auto files = ListFolderFiles(dir.Path().string() + "/");
    std::sort(files.begin(), files.end(),
              [](const TFolderFile& a, const TFolderFile& b) { return a.Name < b.Name; });
    std::vector<std::string> names;
    for (const auto& file : files)
        names.push_back(file.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "link.jpg", "notiz.txt"}));
    EXPECT_EQ(files[0].LastWriteSeconds, SomeTime);
    EXPECT_EQ(files[1].LastWriteSeconds, SomeTime); // the link's target time

    EXPECT_TRUE(ListFolderFiles(dir / "fehlt/").empty());
}

TEST(FileSystem, LastWriteTimeIsReadAndSetWithoutTheAccessTime) {
    TTempDir dir;
    const std::string path = dir / "a.jpg";
    WriteFileBytes(path, {1});
    SetTimeByHand(path, SomeTime, 500);
    TFileTime time;
    ASSERT_TRUE(LastWriteTime(path, time));
    EXPECT_EQ(time.Seconds, SomeTime);
    EXPECT_EQ(time.Nanoseconds, 500);

    ASSERT_TRUE(SetLastWriteTime(path, {SomeTime + 60, 0}));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, SomeTime + 60);
    EXPECT_EQ(info.st_atim.tv_sec, SomeTime);

    errno = 0;
    EXPECT_FALSE(LastWriteTime(dir / "fehlt.jpg", time));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(SetLastWriteTime(dir / "fehlt.jpg", {SomeTime, 0}));
}

TEST(FileSystem, WriteAccess) {
    TTempDir dir;
    WriteFileBytes(dir / "a.jpg", {1});
    EXPECT_TRUE(IsWritable(dir / "a.jpg"));
    EXPECT_FALSE(IsWritable(dir / "fehlt.jpg"));
    ASSERT_EQ(chmod((dir / "a.jpg").c_str(), 0444), 0);
    if (geteuid() != 0) {
        EXPECT_FALSE(IsWritable(dir / "a.jpg"));
    }
}

TEST(FileSystem, KindsOfNames) {
    TTempDir dir;
    WriteFileBytes(dir / "a.jpg", {1});
    fs::create_directory(dir.Path() / "Ordner");
    fs::create_symlink(dir / "a.jpg", dir / "link.jpg");
    fs::create_symlink(dir / "Ordner", dir / "ordnerlink");
    const struct {
        const char* Name;
        bool Folder, Regular;
    } cases[] = {
        {"a.jpg", false, true},      {"link.jpg", false, false}, {"Ordner", true, false},
        {"ordnerlink", true, false}, {"fehlt", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsFolder(dir / c.Name), c.Folder) << c.Name;
        EXPECT_EQ(IsRegularFile(dir / c.Name), c.Regular) << c.Name;
    }
}

TEST(FileSystem, RealPathResolvesLinksAndDots) {
    TTempDir dir;
    fs::create_directory(dir.Path() / "Ordner");
    fs::create_symlink(dir / "Ordner", dir / "ordnerlink");
    const std::string real = fs::canonical(dir.Path()).string() + "/Ordner";
    EXPECT_EQ(RealPath(dir / "ordnerlink"), real);
    EXPECT_EQ(RealPath(dir / "Ordner/../Ordner/"), real);
    EXPECT_EQ(RealPath(dir / "fehlt"), "");
}

TEST(FileSystem, IdentityFollowsTheFileAcrossARename) {
    TTempDir dir;
    WriteFileBytes(dir / "a.jpg", {1, 2, 3});
    WriteFileBytes(dir / "b.jpg", {1, 2, 3});
    SetTimeByHand(dir / "a.jpg", SomeTime, 0);
    SetTimeByHand(dir / "b.jpg", SomeTime, 0);
    const TFileIdentity a = FileIdentityOf(dir / "a.jpg");
    ASSERT_TRUE(a.Exists);
    EXPECT_EQ(a.Size, 3u);
    EXPECT_EQ(a.MTimeSeconds, SomeTime);
    fs::rename(dir / "a.jpg", dir / "c.jpg");
    EXPECT_TRUE(FileIdentityOf(dir / "c.jpg").Matches(a));
    EXPECT_FALSE(FileIdentityOf(dir / "b.jpg").Matches(a));
    EXPECT_FALSE(FileIdentityOf(dir / "a.jpg").Exists);
    fs::create_symlink(dir / "c.jpg", dir / "link.jpg");
    EXPECT_FALSE(FileIdentityOf(dir / "link.jpg").Exists);
}

TEST(UserFolders, TakeTheVariableWhenAbsoluteElseTheHomeFolder) {
    const struct {
        const char* Value; // nullptr: unset
        const char* Home;
        const char* Data;
        const char* State;
    } cases[] = {
        {"/xdg", "/home/anna", "/xdg", "/xdg"},
        {nullptr, "/home/anna", "/home/anna/.local/share", "/home/anna/.local/state"},
        {"", "/home/anna", "/home/anna/.local/share", "/home/anna/.local/state"},
        {"relativ/ordner", "/home/anna", "/home/anna/.local/share", "/home/anna/.local/state"},
        {nullptr, nullptr, "/.local/share", "/tmp/.local/state"},
    };
    for (const auto& c : cases) {
        const TScopedEnv home("HOME", c.Home);
        const TScopedEnv data("XDG_DATA_HOME", c.Value);
        const TScopedEnv state("XDG_STATE_HOME", c.Value);
        EXPECT_EQ(UserDataFolder(), c.Data) << (c.Value ? c.Value : "unset");
        EXPECT_EQ(UserStateFolder(), c.State) << (c.Value ? c.Value : "unset");
    }
}
