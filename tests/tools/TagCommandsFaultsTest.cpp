// The writing tag commands under faults: killed at every step of a save, a full disk and
// failing flushes, and what a save keeps of the file itself. A picture is always either
// exactly the old file or exactly the new one.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>

using namespace QuilletTest;

namespace {

std::string Cli(const std::string& args) {
    // Leak checking at exit would add system calls of its own to every count.
    return "env ASAN_OPTIONS=detect_leaks=0 LC_ALL=C.UTF-8 " + ShellQuote(QUILLET_CLI) + " " + args;
}

bool StraceCanInject() {
    return HaveTool("strace") &&
           RunCommand("strace -f -o /dev/null -e inject=openat:error=ENOENT:when=65535 true "
                      "2>/dev/null") == 0;
}

#define REQUIRE_STRACE()                                                                           \
    if (!StraceCanInject()) GTEST_SKIP() << "strace cannot trace here: skipped"

std::string Arguments(const std::string& command, const std::string& file) {
    if (command == "settime") return "settime " + ShellQuote(file) + " '2023-04-05 06:07:08'";
    if (command == "comment") return "comment " + ShellQuote(file) + " 'Ein Kommentar'";
    return "rotate " + ShellQuote(file);
}

// A camera-like JPEG: EXIF data written by exiftool into a picture made by ImageMagick.
void MakeCameraJPEG(const std::string& file) {
    ASSERT_EQ(RunCommand("convert -size 64x48 gradient:red-blue " + ShellQuote(file)), 0);
    ASSERT_EQ(RunCommand("exiftool -q -overwrite_original -Make=Canon -Model=EOS "
                         "'-DateTimeOriginal=2019:08:01 10:20:30' -Orientation#=1 " +
                         ShellQuote(file)),
              0);
}

class TagCommandFaults : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        REQUIRE_STRACE();
        QUILLET_REQUIRE_TOOL("exiftool");
        MakeCameraJPEG(Dir / "foto.jpg");
        WriteFileBytes(Dir / "andere.txt", {'b', 'l', 'e', 'i', 'b', 't'});
        Old = ReadFileBytes(Dir / "foto.jpg");
        // The new content: the same command on a copy, without faults.
        TTempDir other;
        fs::copy_file(Dir / "foto.jpg", other / "foto.jpg");
        ASSERT_EQ(RunCommand(Cli(Arguments(GetParam(), other / "foto.jpg")) + " >/dev/null"), 0);
        New = ReadFileBytes(other / "foto.jpg");
        ASSERT_NE(New, Old);
        Names = FolderNames(Dir.Path());
    }
    // Runs the command with one strace injection; returns the exit status (137: killed).
    int RunInjected(const std::string& inject, std::string* err = nullptr) {
        return RunCommand("strace -f -o /dev/null -e inject=" + inject + " " +
                              Cli(Arguments(GetParam(), Dir / "foto.jpg")) + " 2>&1 >/dev/null",
                          err);
    }
    void Restore() { WriteFileBytes(Dir / "foto.jpg", Old); }

    TTempDir Dir;
    std::vector<uint8_t> Old, New;
    std::vector<std::string> Names;
};

TEST_P(TagCommandFaults, KilledAtEveryStepLeavesOldOrNewAndNextRunTidiesUp) {
    int points = 0;
    for (const char* call : {"openat", "write", "fsync", "rename", "renameat2", "unlink"}) {
        for (int k = 1;; ++k) {
            SCOPED_TRACE(std::string(call) + " #" + std::to_string(k));
            const int status =
                RunInjected(std::string(call) + ":signal=KILL:when=" + std::to_string(k));
            const auto now = ReadFileBytes(Dir / "foto.jpg");
            EXPECT_TRUE(now == Old || now == New);
            for (const auto& name : FolderNames(Dir.Path()))
                EXPECT_TRUE(std::binary_search(Names.begin(), Names.end(), name) ||
                            name.find(".quillet-") != std::string::npos)
                    << name;
            EXPECT_EQ(ReadFileBytes(Dir / "andere.txt"),
                      (std::vector<uint8_t>{'b', 'l', 'e', 'i', 'b', 't'}));
            if (status != 137 && status != -1) {
                EXPECT_EQ(status, 0);
                EXPECT_EQ(now, New);
                Restore();
                break;
            }
            ++points;
            // The next run removes what the kill left and saves in full.
            Restore();
            ASSERT_EQ(RunCommand(Cli(Arguments(GetParam(), Dir / "foto.jpg")) + " >/dev/null"), 0);
            EXPECT_EQ(FolderNames(Dir.Path()), Names);
            EXPECT_EQ(ReadFileBytes(Dir / "foto.jpg"), New);
            Restore();
            ASSERT_LT(k, 2000) << "the command never completed";
        }
    }
    std::printf("%s: %d kill points\n", GetParam().c_str(), points);
    EXPECT_GT(points, 5);
}

TEST_P(TagCommandFaults, DiskFullAndFlushErrorsKeepTheOriginal) {
    for (const char* fault : {"write:error=ENOSPC", "fsync:error=EIO"}) {
        int failures = 0;
        for (int k = 1;; ++k) {
            SCOPED_TRACE(std::string(fault) + " #" + std::to_string(k));
            std::string err;
            const int status = RunInjected(std::string(fault) + ":when=" + std::to_string(k), &err);
            const auto now = ReadFileBytes(Dir / "foto.jpg");
            EXPECT_EQ(FolderNames(Dir.Path()), Names);
            if (err.find("SanitizerTool") != std::string::npos) {
                // The fault hit the sanitizer runtime's own probing writes, not the save.
                EXPECT_TRUE(now == Old || now == New);
                Restore();
                continue;
            }
            if (status == 0) {
                EXPECT_EQ(now, New);
                Restore();
                // Past the last write of the save: the injection no longer hits it.
                if (now == New && err.empty()) break;
                continue;
            }
            ++failures;
            EXPECT_EQ(status, 1) << err;
            // Only the flush of the folder comes after the rename: then the new content is
            // in place and the message names the folder.
            EXPECT_EQ(now, err.find("Ordner") != std::string::npos ? New : Old) << err;
            EXPECT_NE(err.find("foto.jpg: "), std::string::npos) << err;
            Restore();
            ASSERT_LT(k, 2000);
        }
        EXPECT_GT(failures, 0) << fault << " never reached the save";
    }
}

// A small tmpfs of our own, filled up so that no second copy of the picture fits.
class TFullDisk {
public:
    explicit TFullDisk(const fs::path& mountPoint) : FMountPoint(mountPoint) {
        fs::create_directory(FMountPoint);
        FMounted = RunCommand("mount -t tmpfs -o size=1m tmpfs " + ShellQuote(FMountPoint) +
                              " 2>/dev/null") == 0;
    }
    ~TFullDisk() {
        if (FMounted) RunCommand("umount " + ShellQuote(FMountPoint));
    }
    bool Mounted() const { return FMounted; }
    void Fill() {
        RunCommand("dd if=/dev/zero of=" + ShellQuote(FMountPoint / "fuell") +
                   " bs=4k 2>/dev/null");
    }

private:
    fs::path FMountPoint;
    bool FMounted = false;
};

TEST_P(TagCommandFaults, FullTmpfsKeepsTheOriginal) {
    const fs::path small = Dir.Path() / "klein";
    TFullDisk disk(small);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: skipped";
    const std::string file = (small / "foto.jpg").string();
    WriteFileBytes(file, Old);
    disk.Fill();
    const auto names = FolderNames(small);
    std::string err;
    EXPECT_EQ(RunCommand(Cli(Arguments(GetParam(), file)) + " 2>&1 >/dev/null", &err), 1);
    EXPECT_NE(err.find("foto.jpg: "), std::string::npos) << err;
    EXPECT_EQ(ReadFileBytes(file), Old);
    EXPECT_EQ(FolderNames(small), names);
}

INSTANTIATE_TEST_SUITE_P(Commands, TagCommandFaults,
                         testing::Values("settime", "comment", "rotate"));

class SaveKeepsFileMetadata : public testing::TestWithParam<std::string> {
protected:
    TTempDir Dir;
};

TEST_P(SaveKeepsFileMetadata, ModeOwnerXattrsLinksAndTimes) {
    QUILLET_REQUIRE_TOOL("exiftool");
    const std::string file = Dir / "foto.jpg";
    MakeCameraJPEG(file);
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(file.c_str(), 1234, 5678), 0);
    }
    const bool xattrs = setxattr(file.c_str(), "user.quelle", "Karte 2", 7, 0) == 0;
    const timespec old[2] = {{0, UTIME_OMIT}, {1262347200, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), old, 0), 0);

    ASSERT_EQ(RunCommand(Cli(Arguments(GetParam(), file)) + " >/dev/null"), 0);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(std::make_pair(info.st_uid, info.st_gid), std::make_pair(1234u, 5678u));
    }
    if (xattrs) {
        char value[16] = {};
        EXPECT_EQ(getxattr(file.c_str(), "user.quelle", value, sizeof value), 7);
        EXPECT_STREQ(value, "Karte 2");
    }
    if (GetParam() == "settime") {
        const tm expected = [] {
            tm t{};
            t.tm_year = 123, t.tm_mon = 3, t.tm_mday = 5, t.tm_hour = 6, t.tm_min = 7;
            t.tm_sec = 8, t.tm_isdst = -1;
            return t;
        }();
        tm copy = expected;
        EXPECT_EQ(info.st_mtim.tv_sec, mktime(&copy));
    } else {
        EXPECT_GT(info.st_mtim.tv_sec, 1262347200) << "a rewrite is a change of the file";
    }

    // A symbolic link stays a link to the rewritten picture.
    const std::string link = Dir / "verweis.jpg";
    ASSERT_EQ(symlink("foto.jpg", link.c_str()), 0);
    const auto before = ReadFileBytes(file);
    ASSERT_EQ(RunCommand(Cli(Arguments("rotate", link)) + " >/dev/null"), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(ReadFileBytes(file), before);

    // A file with a second name is refused, not split from it.
    const std::string second = Dir / "zweiter-name.jpg";
    ASSERT_EQ(::link(file.c_str(), second.c_str()), 0);
    const auto linked = ReadFileBytes(file);
    std::string err;
    EXPECT_EQ(RunCommand(Cli(Arguments(GetParam(), file)) + " 2>&1 >/dev/null", &err), 1);
    EXPECT_EQ(err,
              file + ": " + file +
                  ": die Datei hat mehrere harte Verknüpfungen und wird nicht überschrieben\n");
    EXPECT_EQ(ReadFileBytes(file), linked);
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_nlink, 2u);
}

INSTANTIATE_TEST_SUITE_P(Commands, SaveKeepsFileMetadata,
                         testing::Values("settime", "comment", "rotate"));

} // namespace
