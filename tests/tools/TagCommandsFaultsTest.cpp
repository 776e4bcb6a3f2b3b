// The writing tag commands under faults: killed at every step of a save, a full disk and
// failing flushes, and what a save keeps of the file itself. A picture is always either
// exactly the old file or exactly the new one; a file with a second name, which is written
// over in place, may also be partly overwritten beside its complete redo copy, which the next
// save copies over it first.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <set>

using namespace QuilletTest;

namespace {

std::string Cli(const std::string& args) {
    // Leak checking at exit would add system calls of its own to every count.
    return CliCommand(args, TLeakCheck::Off);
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

// A command, and whether the picture has a second name (so that it is written in place).
struct TFaultCase {
    std::string Command;
    bool HardLinked = false;
};

std::ostream& operator<<(std::ostream& out, const TFaultCase& c) {
    return out << c.Command << (c.HardLinked ? " in place" : "");
}

// Every system call by which a save changes a file, a name, a lock or what is on disk.
const char* const ChangingCalls[] = {
    "openat", "flock",  "pwrite64",  "copy_file_range", "fchown",    "fchmod", "fsetxattr",
    "fsync",  "rename", "renameat2", "fallocate",       "ftruncate", "unlink"};

class TagCommandFaults : public testing::TestWithParam<TFaultCase> {
protected:
    void SetUp() override {
        REQUIRE_STRACE();
        QUILLET_REQUIRE_TOOL("exiftool");
        MakeCameraJPEG(Dir / "foto.jpg");
        WriteFileBytes(Dir / "andere.txt", {'b', 'l', 'e', 'i', 'b', 't'});
        if (GetParam().HardLinked) fs::create_hard_link(Dir / "foto.jpg", Dir / "zweiter.jpg");
        Old = ReadFileBytes(Dir / "foto.jpg");
        // The new content: the same command on a copy, without faults.
        TTempDir other;
        fs::copy_file(Dir / "foto.jpg", other / "foto.jpg");
        ASSERT_EQ(
            RunCommand(Cli(Arguments(GetParam().Command, other / "foto.jpg")) + " >/dev/null"), 0);
        New = ReadFileBytes(other / "foto.jpg");
        ASSERT_NE(New, Old);
        Names = FolderNames(Dir.Path());
    }
    // Runs the command with one strace injection; returns the exit status (137: killed).
    int RunInjected(const std::string& inject, std::string* err = nullptr) {
        return RunCommand("strace -f -o /dev/null -e inject=" + inject + " " +
                              Cli(Arguments(GetParam().Command, Dir / "foto.jpg")) +
                              " 2>&1 >/dev/null",
                          err);
    }
    int RunPlain() {
        return RunCommand(Cli(Arguments(GetParam().Command, Dir / "foto.jpg")) + " >/dev/null");
    }
    // Writes the old bytes into the same file, so that a second name stays its name.
    void Restore() { WriteFileBytes(Dir / "foto.jpg", Old); }
    void ExpectOneFileUnderBothNames() {
        if (!GetParam().HardLinked) return;
        EXPECT_EQ(fs::hard_link_count(Dir / "foto.jpg"), 2u);
        EXPECT_TRUE(fs::equivalent(Dir / "foto.jpg", Dir / "zweiter.jpg"));
    }
    // The complete redo copy beside the picture, if a kill left one.
    std::optional<std::string> RedoCopy() {
        for (const auto& name : FolderNames(Dir.Path()))
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".redo") == 0) return name;
        return std::nullopt;
    }

    TTempDir Dir;
    std::vector<uint8_t> Old, New;
    std::vector<std::string> Names;
};

TEST_P(TagCommandFaults, KilledAtEveryStepLeavesOldOrNewAndNextRunTidiesUp) {
    int points = 0;
    for (const char* call : ChangingCalls) {
        for (int k = 1;; ++k) {
            SCOPED_TRACE(std::string(call) + " #" + std::to_string(k));
            const int status =
                RunInjected(std::string(call) + ":signal=KILL:when=" + std::to_string(k));
            const auto now = ReadFileBytes(Dir / "foto.jpg");
            const auto redo = RedoCopy();
            if (redo) {
                EXPECT_TRUE(GetParam().HardLinked) << *redo;
                EXPECT_EQ(ReadFileBytes(Dir / *redo), New);
            } else {
                EXPECT_TRUE(now == Old || now == New);
            }
            ExpectOneFileUnderBothNames();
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
            // The next run settles what the kill left (a redo copy gives the new content,
            // which the command then leaves as it is) and saves in full.
            if (!redo) Restore();
            ASSERT_EQ(RunPlain(), 0);
            EXPECT_EQ(FolderNames(Dir.Path()), Names);
            EXPECT_EQ(ReadFileBytes(Dir / "foto.jpg"), New);
            ExpectOneFileUnderBothNames();
            Restore();
            ASSERT_LT(k, 2000) << "the command never completed";
        }
    }
    std::printf("%s%s: %d kill points\n", GetParam().Command.c_str(),
                GetParam().HardLinked ? " in place" : "", points);
    RecordProperty("KillPoints", points);
    EXPECT_GT(points, 5);
}

// A file system that cannot copy inside the kernel: the save copies through a buffer.
TEST_P(TagCommandFaults, SavesWhereTheKernelCopyIsRefused) {
    for (const char* refused :
         {"copy_file_range:error=EXDEV", "copy_file_range,sendfile:error=EINVAL"}) {
        SCOPED_TRACE(refused);
        std::string err;
        EXPECT_EQ(RunInjected(refused, &err), 0) << err;
        EXPECT_EQ(ReadFileBytes(Dir / "foto.jpg"), New);
        EXPECT_EQ(FolderNames(Dir.Path()), Names);
        ExpectOneFileUnderBothNames();
        Restore();
    }
}

TEST_P(TagCommandFaults, DiskFullAndFlushErrorsKeepTheOriginal) {
    std::vector<std::string> faults = {"pwrite64,copy_file_range:error=ENOSPC", "fsync:error=EIO"};
    if (GetParam().HardLinked) faults.push_back("fallocate:error=ENOSPC");
    for (const std::string& fault : faults) {
        int failures = 0;
        for (int k = 1;; ++k) {
            SCOPED_TRACE(fault + " #" + std::to_string(k));
            std::string err;
            const int status = RunInjected(fault + ":when=" + std::to_string(k), &err);
            const auto now = ReadFileBytes(Dir / "foto.jpg");
            ExpectOneFileUnderBothNames();
            if (err.find("SanitizerTool") != std::string::npos) {
                // The fault hit the sanitizer runtime's own probing, not the save.
                EXPECT_TRUE(now == Old || now == New);
                Restore();
                continue;
            }
            if (status == 0) {
                EXPECT_EQ(now, New);
                EXPECT_EQ(FolderNames(Dir.Path()), Names);
                Restore();
                // Past the last call of the save: the injection no longer hits it.
                if (now == New && err.empty()) break;
                continue;
            }
            ++failures;
            EXPECT_EQ(status, 1) << err;
            EXPECT_NE(err.find("foto.jpg: "), std::string::npos) << err;
            if (const auto redo = RedoCopy()) {
                // Failed while overwriting in place: the message names the complete redo
                // copy, and the next save puts it in place first.
                EXPECT_TRUE(GetParam().HardLinked) << *redo;
                EXPECT_NE(err.find(*redo), std::string::npos) << err;
                EXPECT_EQ(ReadFileBytes(Dir / *redo), New);
                ASSERT_EQ(RunPlain(), 0);
                EXPECT_EQ(ReadFileBytes(Dir / "foto.jpg"), New);
            } else {
                // Only the flush of the folder comes after the new content is in place;
                // then the message names the folder.
                EXPECT_EQ(now, err.find("Ordner") != std::string::npos ? New : Old) << err;
            }
            EXPECT_EQ(FolderNames(Dir.Path()), Names);
            ExpectOneFileUnderBothNames();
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
    EXPECT_EQ(RunCommand(Cli(Arguments(GetParam().Command, file)) + " 2>&1 >/dev/null", &err), 1);
    EXPECT_NE(err.find("foto.jpg: "), std::string::npos) << err;
    EXPECT_EQ(ReadFileBytes(file), Old);
    EXPECT_EQ(FolderNames(small), names);
}

// A file with a second name goes the in-place way; the command does not matter for it.
INSTANTIATE_TEST_SUITE_P(Commands, TagCommandFaults,
                         testing::Values(TFaultCase{"settime"}, TFaultCase{"comment"},
                                         TFaultCase{"rotate"}, TFaultCase{"comment", true}));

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

    // A file with a second name is written in place, not split from it.
    const std::string second = Dir / "zweiter-name.jpg";
    ASSERT_EQ(::link(file.c_str(), second.c_str()), 0);
    const auto linked = ReadFileBytes(file);
    ASSERT_EQ(RunCommand(Cli(Arguments("rotate", file)) + " >/dev/null"), 0);
    EXPECT_NE(ReadFileBytes(file), linked);
    EXPECT_EQ(ReadFileBytes(second), ReadFileBytes(file));
    EXPECT_TRUE(fs::equivalent(file, second));
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_nlink, 2u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

INSTANTIATE_TEST_SUITE_P(Commands, SaveKeepsFileMetadata,
                         testing::Values("settime", "comment", "rotate"));

// A file system that takes a file time without an error and keeps another, as a FAT card
// does outside 1980 to 2107 (here every utimensat reports success and changes nothing): the
// new time is refused before anything is written, with the file system named, and the
// picture keeps its bytes and its time.
TEST(FileTimeNotHeld, RefusedBeforeAnythingIsWritten) {
    REQUIRE_STRACE();
    TTempDir dir;
    const std::string photo = dir / "foto.jpg", png = dir / "bild.png";
    MakeCameraJPEG(photo);
    ASSERT_EQ(RunCommand("convert -size 8x8 xc:red " + ShellQuote(png)), 0);
    const std::pair<std::string, std::string> edits[] = {
        {photo, "settime " + ShellQuote(photo) + " '1979-06-01 12:00:00'"},
        {photo, "settime --shift +1:00:00 " + ShellQuote(photo)},
        {png, "settime " + ShellQuote(png) + " '2150-06-01 12:00:00'"}};
    for (const auto& [file, edit] : edits) {
        ASSERT_EQ(RunCommand("touch -d '2020-01-01 12:00:00' " + ShellQuote(file)), 0);
        const auto bytes = ReadFileBytes(file);
        struct stat before {};
        ASSERT_EQ(stat(file.c_str(), &before), 0);
        std::string err;
        EXPECT_EQ(RunCommand("strace -f -o /dev/null -e inject=utimensat:retval=0 " + Cli(edit) +
                                 " 2>&1 >/dev/null",
                             &err),
                  1)
            << edit;
        EXPECT_NE(err.find("kann diese Dateizeit nicht speichern; die Datei bleibt, wie sie war"),
                  std::string::npos)
            << edit << "\n"
            << err;
        EXPECT_EQ(ReadFileBytes(file), bytes) << edit;
        struct stat after {};
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << edit;
    }
}

} // namespace
