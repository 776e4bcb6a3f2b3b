/*
 * Runs the preview command as a separate process and checks what a caller sees: exit status, error
 * stream and the written PNG. Each test works in its own temporary folder, and ImageMagick
 * measures the results independently. Status 0 means a picture was written, 1 that the source
 * could not be shown, 2 that the arguments were wrong.
 */
#include "TestSupport.h"

using QuilletTest::CliCommand;
using QuilletTest::RunCommand;
using QuilletTest::ShellQuote;
using QuilletTest::TTempDir;
namespace fs = std::filesystem;

namespace {
std::string Identify(const std::string& fileName) {
    std::string output;
    // The format has no newline, so callers can compare the whole string; a file identify cannot
    // read does not match.
    RunCommand("identify -format '%m %wx%h' " + ShellQuote(fileName) + " 2>/dev/null", &output);
    return output;
}
std::string Cli(const std::string& arguments) {
    return CliCommand("preview " + arguments) + " 2>/dev/null";
}
} // namespace

TEST(PreviewCli, WritesThePictureFittedToThePreview) {
    QUILLET_REQUIRE_TOOL("convert");
    TTempDir dir;
    ASSERT_EQ(RunCommand("convert -size 1200x800 xc:orange " + ShellQuote(dir / "photo.jpg")), 0);
    EXPECT_EQ(RunCommand(Cli(ShellQuote(dir / "photo.jpg") + " " + ShellQuote(dir / "out.png"))),
              0);
    // Height limits here: 1200 * 351 / 800 = 526.5, which comes out as 526.
    EXPECT_EQ(Identify(dir / "out.png"), "PNG 526x351");
    EXPECT_EQ(RunCommand(Cli(ShellQuote(dir / "photo.jpg") + " " + ShellQuote(dir / "small.png") +
                             " --size 300x300")),
              0);
    // Now width limits: 800 * 300 / 1200 = 200.
    EXPECT_EQ(Identify(dir / "small.png"), "PNG 300x200");
}

// A shell without a desktop session (ssh, cron) has no XDG_RUNTIME_DIR; the preview needs
// none and says nothing about it.
TEST(PreviewCli, SaysNothingWithoutASessionRuntimeFolder) {
    QUILLET_REQUIRE_TOOL("convert");
    TTempDir dir;
    ASSERT_EQ(RunCommand("convert -size 40x30 xc:orange " + ShellQuote(dir / "photo.jpg")), 0);
    std::string errors;
    // Cli() would discard the error stream; this redirection order captures it and drops standard
    // output.
    EXPECT_EQ(RunCommand("unset XDG_RUNTIME_DIR; " +
                             CliCommand("preview " + ShellQuote(dir / "photo.jpg") + " " +
                                        ShellQuote(dir / "out.png")) +
                             " 2>&1 >/dev/null",
                         &errors),
              0);
    EXPECT_EQ(errors, "");
}

TEST(PreviewCli, UndecodablePictureGivesThePlaceholderAndStatus1) {
    QUILLET_REQUIRE_TOOL("identify");
    TTempDir dir;
    const std::string text = "no picture";
    QuilletTest::WriteFileBytes(dir / "text.jpg", std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(RunCommand(Cli(ShellQuote(dir / "text.jpg") + " " + ShellQuote(dir / "out.png"))), 1);
    EXPECT_EQ(Identify(dir / "out.png"), "PNG 468x351");
    // Unlike undecodable content, a missing source leaves no output file at all.
    EXPECT_EQ(RunCommand(Cli(ShellQuote(dir / "missing.jpg") + " " + ShellQuote(dir / "none.png"))),
              1);
    EXPECT_FALSE(fs::exists(dir / "none.png"));
}

// Status 2 keeps bad arguments distinct from the 1 of an unreadable picture.
TEST(PreviewCli, UsageErrors) {
    TTempDir dir;
    for (const char* arguments :
         {"", "only.jpg", "a.jpg b.png --size", "a.jpg b.png --size 0x10", "a.jpg b.png --size 10",
          "a.jpg b.png --size 99999x10", "a.jpg b.png c.png"})
        EXPECT_EQ(RunCommand(Cli(arguments)), 2) << arguments;
}
