// quillet-cli rename killed at every rename while it numbers pictures with companions:
// nothing is lost, and after --finish or --undo every picture is whole with all its files,
// under its new or its old names.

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

// Three pictures with companions in name order; "Bild 1.jpg" is the second picture's old
// name and the first one's new one, so the groups swap names.
const std::map<std::string, std::string> Before = {
    {"a.jpg", "a"},         {"a.CR2", "a raw"},         {"a.jpg.xmp", "a dt"},
    {"Bild 1.jpg", "eins"}, {"Bild 1.MOV", "eins mov"}, {"c.png", "c"},
    {"c.xmp", "c xmp"},     {"notiz.txt", "fremd"},
};
const std::map<std::string, std::string> After = {
    {"Bild 1.jpg", "a"},     {"Bild 1.CR2", "a raw"},    {"Bild 1.jpg.xmp", "a dt"},
    {"Bild 2.jpg", "eins"},  {"Bild 2.MOV", "eins mov"}, {"Bild 3.png", "c"},
    {"Bild 3.xmp", "c xmp"}, {"notiz.txt", "fremd"},
};

TEST(CliCompanionsFaults, KilledAtEveryRenameLeavesEveryGroupWhole) {
    if (!StraceCanTrace()) GTEST_SKIP() << "strace cannot trace here: skipped";
    const std::string cli = ShellQuote(QUILLET_CLI);
    constexpr int MaxInjections = 100;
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
            EXPECT_EQ(ContentsOf(killed), ContentsOf(Before)) << syscall << " killed at call " << k;
            if (status == 0) {
                EXPECT_EQ(killed, After);
                completed = true;
                break;
            }
            ++kills;

            const bool pending = std::any_of(killed.begin(), killed.end(), [](const auto& f) {
                return f.first.find("$%") != std::string::npos;
            });
            const bool finish = k % 2 == 1;
            EXPECT_EQ(RunCommand(env + cli + " rename " + (finish ? "--finish " : "--undo ") +
                                 ShellQuote(folder) + " >/dev/null 2>&1"),
                      0);
            const auto settled = FolderContents(folder);
            if (pending)
                EXPECT_EQ(settled, finish ? After : Before) << syscall << " killed at call " << k;
            else
                EXPECT_TRUE(settled == Before || settled == After)
                    << syscall << " killed at call " << k;
        }
        EXPECT_TRUE(completed) << syscall << ": still killed after " << MaxInjections << " calls";
    }
    // The journal, two passes of seven moves, the record of the last renaming: a kill at each.
    EXPECT_EQ(kills, 16);
    RecordProperty("InjectionPoints", kills);
}

} // namespace
