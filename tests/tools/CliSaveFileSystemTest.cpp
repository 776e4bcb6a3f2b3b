// What a save of quillet-cli keeps of what the file system promised: write protection,
// another user's ownership, the sticky folder, hard links, ACLs, and saves of many pictures
// side by side in one folder. Cases with another user run the command as nobody (which
// needs root); cases with an ACL need the acl tools and a file system that keeps ACLs.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace QuilletTest;

namespace {

constexpr uid_t NobodyId = 65534;

std::set<std::string> FolderNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Leak checking at exit is off: it cannot run under setpriv's dropped privileges either.
std::string Cli(const std::string& args, bool asNobody) {
    return std::string(asNobody ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "") +
           CliCommand(args, TLeakCheck::Off);
}

std::string Comment(const std::string& file) {
    return "comment " + ShellQuote(file) + " 'Am Strand'";
}

struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info;
}

std::string AclOf(const std::string& file) {
    std::string text;
    RunCommand("getfacl --omit-header " + ShellQuote(file) + " 2>/dev/null", &text);
    return text;
}

bool Root() {
    return geteuid() == 0;
}

// One row of the table: who edits which file in which folder, and what must come of it.
struct TRow {
    const char* Name;
    bool AsNobody;     // the command runs as nobody
    mode_t FolderMode; // the folder, owned by the test's user
    mode_t FileMode;   // the picture, owned by nobody when Owner says so
    bool OwnedByNobody;
    bool SecondName; // a hard link beside it
    const char* Acl; // setfacl -m entry, or nullptr
    bool Edited;     // else refused with "Keine Berechtigung" and untouched
};

void PrintTo(const TRow& row, std::ostream* out) {
    *out << row.Name;
}

const TRow Rows[] = {
    {"write-protected file", false, 0755, 0444, false, false, nullptr, false},
    {"own write-protected file as nobody", true, 0777, 0444, true, false, nullptr, false},
    {"another user's 0644 file", true, 0777, 0644, false, false, nullptr, false},
    {"another user's 0666 file", true, 0777, 0666, false, false, nullptr, true},
    {"another user's 0666 file in a sticky folder", true, 01777, 0666, false, false, nullptr, true},
    {"two hard links", false, 0755, 0644, false, true, nullptr, true},
    {"two hard links as nobody", true, 0777, 0644, true, true, nullptr, true},
    {"ACL entry", false, 0755, 0644, false, false, "u:nobody:rw", true},
    {"ACL entry that lets nobody write", true, 0777, 0644, false, false, "u:nobody:rw", true},
};

class SaveOnTheFileSystem : public testing::TestWithParam<TRow> {
protected:
    void SetUp() override {
        QUILLET_REQUIRE_TOOL("convert");
        const TRow& row = GetParam();
        if ((row.AsNobody || row.OwnedByNobody) && !(Root() && HaveTool("setpriv")))
            GTEST_SKIP() << "another user is needed (root and setpriv): skipped";
        // The new content: the same command on a private copy.
        ASSERT_EQ(RunCommand("convert -size 64x48 gradient:red-blue " + ShellQuote(Dir / "a.jpg")),
                  0);
        Old = ReadFileBytes(Dir / "a.jpg");
        ASSERT_EQ(RunCommand(Cli(Comment(Dir / "a.jpg"), false) + " >/dev/null"), 0);
        New = ReadFileBytes(Dir / "a.jpg");
        ASSERT_NE(New, Old);

        ASSERT_EQ(chmod(Dir.Path().c_str(), 0755), 0);
        fs::create_directory(Folder);
        File = Folder + "/foto.jpg";
        WriteFileBytes(File, Old);
        if (row.OwnedByNobody) {
            ASSERT_EQ(chown(File.c_str(), NobodyId, NobodyId), 0);
        }
        // Before the ACL: a chmod afterwards would set its mask.
        ASSERT_EQ(chmod(File.c_str(), row.FileMode), 0);
        if (row.Acl && RunCommand("setfacl -m " + std::string(row.Acl) + " " + ShellQuote(File) +
                                  " 2>/dev/null") != 0)
            GTEST_SKIP() << "no ACLs here (acl tools or file system): skipped";
        if (row.SecondName) fs::create_hard_link(File, Folder + "/zweiter.jpg");
        ASSERT_EQ(chmod(Folder.c_str(), row.FolderMode), 0);
        Before = StatOf(File);
        Acl = AclOf(File);
        Names = FolderNames(Folder);
    }

    TTempDir Dir;
    const std::string Folder = Dir / "Bilder";
    std::string File, Acl;
    std::vector<uint8_t> Old, New;
    struct stat Before {};
    std::set<std::string> Names;
};

TEST_P(SaveOnTheFileSystem, KeepsWhatTheFileSystemPromised) {
    const TRow& row = GetParam();
    std::string err;
    const int status = RunCommand(Cli(Comment(File), row.AsNobody) + " 2>&1 >/dev/null", &err);
    const struct stat after = StatOf(File);
    if (row.Edited) {
        EXPECT_EQ(status, 0) << err;
        EXPECT_EQ(ReadFileBytes(File), New);
    } else {
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err, File + ": Keine Berechtigung\n");
        EXPECT_EQ(ReadFileBytes(File), Old);
        EXPECT_EQ(after.st_ino, Before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_nsec, Before.st_mtim.tv_nsec);
    }
    EXPECT_EQ(after.st_uid, Before.st_uid);
    EXPECT_EQ(after.st_gid, Before.st_gid);
    EXPECT_EQ(after.st_mode, Before.st_mode);
    EXPECT_EQ(AclOf(File), Acl);
    EXPECT_EQ(FolderNames(Folder), Names);
    if (row.SecondName) {
        EXPECT_EQ(after.st_ino, Before.st_ino);
        EXPECT_EQ(after.st_nlink, 2u);
        EXPECT_EQ(ReadFileBytes(Folder + "/zweiter.jpg"), ReadFileBytes(File));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SaveOnTheFileSystem, testing::ValuesIn(Rows),
                         [](const testing::TestParamInfo<TRow>& info) {
                             std::string name;
                             for (const char* c = info.param.Name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// Twelve saves started together in one folder: none takes away another's temporary file.
TEST(SavesSideBySide, TwelveInOneFolderAllSucceed) {
    QUILLET_REQUIRE_TOOL("convert");
    constexpr int Count = 12;
    TTempDir dir;
    // Photo-sized files: a small picture and 4 MB behind its end, which a save keeps.
    ASSERT_EQ(RunCommand("convert -size 64x48 gradient:red-blue " + ShellQuote(dir / "klein.jpg")),
              0);
    auto old = ReadFileBytes(dir / "klein.jpg");
    for (int i = 0; i < 4 << 20; ++i)
        old.push_back(static_cast<uint8_t>(i * 13 + i / 65536));
    WriteFileBytes(dir / "vorlage.jpg", old);
    ASSERT_EQ(RunCommand(Cli(Comment(dir / "vorlage.jpg"), false) + " >/dev/null"), 0);
    const auto expected = ReadFileBytes(dir / "vorlage.jpg");
    ASSERT_NE(expected, old);

    const std::string folder = dir / "Bilder";
    fs::create_directory(folder);
    std::string script = "failed=0; ";
    std::set<std::string> names;
    for (int i = 1; i <= Count; ++i) {
        const std::string name = "Bild " + std::to_string(i) + ".jpg";
        WriteFileBytes(folder + "/" + name, old);
        names.insert(name);
        script += "( " + Cli(Comment(folder + "/" + name), false) + " >/dev/null || echo " +
                  ShellQuote(name) + " ) & ";
    }
    std::string failures;
    RunCommand("{ " + script + "wait; } 2>&1", &failures);
    EXPECT_EQ(failures, "");
    EXPECT_EQ(FolderNames(folder), names);
    for (const auto& name : names)
        EXPECT_TRUE(ReadFileBytes(folder + "/" + name) == expected) << name;
}

} // namespace
