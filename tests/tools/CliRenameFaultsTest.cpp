// quillet-cli rename killed at every rename it makes, with and without companions: no
// picture or companion is ever lost or overwritten, and the journal lets the next run finish
// or undo the renaming, every picture whole with all its files under its new or old names.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using QuilletTest::ContentsOf;
using QuilletTest::FolderContents;
using QuilletTest::ReadFileBytes;
using QuilletTest::RunCommand;
using QuilletTest::ShellQuote;
using QuilletTest::StraceCanTrace;
using QuilletTest::TTempDir;
namespace fs = std::filesystem;

namespace {

struct TKillCase {
    std::string Name;
    // The folder before, and after numbering with "Bild 1" in name order.
    std::map<std::string, std::string> Before, After;
    // The journal, two passes of one move per file, the record of the last renaming.
    int KillPoints;
};

// Three of the new names are held by other pictures at the start.
const TKillCase Pictures = {
    "Pictures",
    {
        {"a.jpg", "Inhalt a"},
        {"b.png", "Inhalt b"},
        {"Bild 1.jpg", "Inhalt Bild 1"},
        {"Bild 2.jpg", "Inhalt Bild 2"},
        {"Bild 3.jpg", "Inhalt Bild 3"},
        {"c.jpg", "Inhalt c"},
    },
    {
        {"Bild 1.jpg", "Inhalt a"},
        {"Bild 2.png", "Inhalt b"},
        {"Bild 3.jpg", "Inhalt Bild 1"},
        {"Bild 4.jpg", "Inhalt Bild 2"},
        {"Bild 5.jpg", "Inhalt Bild 3"},
        {"Bild 6.jpg", "Inhalt c"},
    },
    14,
};

// Three pictures with companions; "Bild 1.jpg" is the second picture's old name and the
// first one's new one, so the groups swap names.
const TKillCase PicturesWithCompanions = {
    "PicturesWithCompanions",
    {
        {"a.jpg", "a"},
        {"a.CR2", "a raw"},
        {"a.jpg.xmp", "a dt"},
        {"Bild 1.jpg", "eins"},
        {"Bild 1.MOV", "eins mov"},
        {"c.png", "c"},
        {"c.xmp", "c xmp"},
        {"notiz.txt", "fremd"},
    },
    {
        {"Bild 1.jpg", "a"},
        {"Bild 1.CR2", "a raw"},
        {"Bild 1.jpg.xmp", "a dt"},
        {"Bild 2.jpg", "eins"},
        {"Bild 2.MOV", "eins mov"},
        {"Bild 3.png", "c"},
        {"Bild 3.xmp", "c xmp"},
        {"notiz.txt", "fremd"},
    },
    16,
};

class CliRenameFaults : public testing::TestWithParam<TKillCase> {};

TEST_P(CliRenameFaults, KilledAtEveryRenameLosesNothingAndIsSettledNextTime) {
    const auto& Before = GetParam().Before;
    const auto& After = GetParam().After;
    if (!StraceCanTrace()) GTEST_SKIP() << "strace cannot trace here: skipped";
    const std::string cli = ShellQuote(QUILLET_CLI);
    constexpr int MaxInjections = 100;
    // strace counts each system call on its own: the journal is put in place with rename,
    // the pictures are moved with renameat2.
    int kills = 0;
    for (const std::string syscall : {"rename", "renameat2"}) {
        bool completed = false;
        for (int k = 1; k <= MaxInjections; ++k) {
            TTempDir dir;
            const std::string folder = dir / "Bilder";
            fs::create_directory(folder);
            for (const auto& [name, content] : Before)
                QuilletTest::WriteFileBytes(folder + "/" + name, {content.begin(), content.end()});
            const std::string env = "XDG_STATE_HOME=" + ShellQuote(dir / "state") + " ";
            const std::string rename =
                cli + " rename --pattern 'Bild 1' --sort name " + ShellQuote(folder);

            // LeakSanitizer cannot work under a tracer; the other sanitizers still do.
            const int status = RunCommand(
                env + "ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -e trace=" + syscall +
                " -e inject=" + syscall + ":signal=KILL:when=" + std::to_string(k) + " " + rename +
                " >/dev/null 2>&1");
            const auto killed = FolderContents(folder);
            // Every picture is there exactly once, under an old, a temporary or a new name.
            EXPECT_EQ(ContentsOf(killed), ContentsOf(Before)) << syscall << " killed at call " << k;
            for (const auto& [name, content] : killed)
                EXPECT_TRUE(Before.count(name) || After.count(name) ||
                            name.find("$%") != std::string::npos)
                    << name << " after a kill at " << syscall << " call " << k;
            if (status == 0) {
                EXPECT_EQ(killed, After);
                completed = true;
                break;
            }
            ++kills;

            // The next run settles the renaming: finish after odd kills, undo after even ones.
            std::string notice;
            RunCommand(env + cli + " list " + ShellQuote(folder) + " 2>&1 >/dev/null", &notice);
            const bool pending = std::any_of(killed.begin(), killed.end(), [](const auto& f) {
                return f.first.find("$%") != std::string::npos;
            });
            EXPECT_EQ(notice.find("wurde unterbrochen") != std::string::npos, pending) << notice;
            const bool finish = k % 2 == 1;
            EXPECT_EQ(RunCommand(env + cli + " rename " + (finish ? "--finish " : "--undo ") +
                                 ShellQuote(folder) + " >/dev/null 2>&1"),
                      0);
            const auto settled = FolderContents(folder);
            if (pending) {
                EXPECT_EQ(settled, finish ? After : Before) << syscall << " killed at call " << k;
            } else {
                // Killed before the first or after the last move: nothing to settle.
                EXPECT_EQ(settled, killed);
            }
            // A new renaming can run now, and ends with every picture numbered.
            EXPECT_EQ(RunCommand(env + rename + " >/dev/null 2>&1"), 0)
                << "after a kill at " << syscall << " call " << k;
            EXPECT_EQ(ContentsOf(FolderContents(folder)), ContentsOf(Before));
        }
        EXPECT_TRUE(completed) << syscall << ": still killed after " << MaxInjections << " calls";
    }
    EXPECT_EQ(kills, GetParam().KillPoints);
    RecordProperty("InjectionPoints", kills);
}

INSTANTIATE_TEST_SUITE_P(Table, CliRenameFaults, testing::Values(Pictures, PicturesWithCompanions),
                         [](const auto& info) { return info.param.Name; });

} // namespace
