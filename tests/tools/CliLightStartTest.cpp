// The commands start light: quillet-cli itself links no Qt, the commands on one JPEG file's
// metadata load no Qt at all, and only preview and convert load Qt Gui (with its display
// plugins and DBus).

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace QuilletTest;

namespace {

// The shared libraries a run of quillet-cli opens, as strace sees them.
std::string OpenedFiles(const TTempDir& dir, const std::string& args,
                        const std::string& environment = "") {
    const std::string log = dir / "strace.log";
    RunCommand("cd " + ShellQuote(dir.Path().string()) + " && strace -f -o " + ShellQuote(log) +
               " -e trace=openat,open env ASAN_OPTIONS=detect_leaks=0 " + environment +
               " HOME=" + ShellQuote(dir.Path().string()) + " " + ShellQuote(QUILLET_CLI) + " " +
               args + " >/dev/null 2>&1");
    const auto bytes = ReadFileBytes(log);
    return {bytes.begin(), bytes.end()};
}

TEST(CliLightStart, MetadataCommandsLoadNoQtAndOnlyPreviewAndConvertLoadQtGui) {
    if (!HaveTool("strace") || RunCommand("strace -o /dev/null true 2>/dev/null") != 0)
        GTEST_SKIP() << "strace cannot trace here: skipped";
    QUILLET_REQUIRE_TOOL("convert");
    QUILLET_REQUIRE_TOOL("exiftool");
    std::string libraries;
    ASSERT_EQ(RunCommand("ldd " + ShellQuote(QUILLET_CLI), &libraries), 0);
    EXPECT_EQ(libraries.find("libQt6"), std::string::npos) << libraries;

    TTempDir dir;
    ASSERT_EQ(RunCommand("convert -size 32x24 gradient:red-blue " + ShellQuote(dir / "a.jpg")), 0);
    const std::string photo = ShellQuote(dir / "a.jpg"), folder = ShellQuote(dir.Path().string());
    for (const std::string& args : std::vector<std::string>{
             "--help", "list --sort name " + folder, "get " + photo, "tags " + photo,
             "segments " + photo, "settime " + photo + " '2021-02-03 04:05:06'",
             "comment " + photo + " Text", "comment " + photo, "rotate " + photo, "report " + photo,
             "rename --pattern 'Bild 001' --dry-run " + folder}) {
        const std::string opened = OpenedFiles(dir, args);
        EXPECT_NE(opened.find("openat"), std::string::npos) << args;
        EXPECT_EQ(opened.find("libQt6Gui"), std::string::npos) << args;
        EXPECT_EQ(opened.find("libQt6DBus"), std::string::npos) << args;
        const bool folderCommand =
            args.starts_with("list") || args.starts_with("rename") || args.starts_with("report");
        EXPECT_EQ(opened.find("libQt6Core") == std::string::npos, !folderCommand) << args;
        // The photo has no XMP packet: the XML parser and ICU behind it stay unloaded.
        EXPECT_EQ(opened.find("libxml2"), std::string::npos) << args;
    }
    // A packet is read, and kept in step, with the parser loaded for it.
    ASSERT_EQ(RunCommand("exiftool -q -overwrite_original "
                         "'-XMP-exif:DateTimeOriginal=2000:01:01 00:00:00' " +
                         photo),
              0);
    EXPECT_NE(OpenedFiles(dir, "settime " + photo + " '2021-02-03 04:05:06'").find("libxml2"),
              std::string::npos);
    std::string xmpTime;
    ASSERT_EQ(RunCommand("exiftool -s3 -XMP-exif:DateTimeOriginal " + photo, &xmpTime), 0);
    EXPECT_EQ(xmpTime, "2021:02:03 04:05:06.000\n");
    // A time in the German form is read without Qt, under any locale, and it is set.
    const std::string opened =
        OpenedFiles(dir, "settime " + photo + " '31.12.2024 18:30:00'", "LC_ALL=C");
    EXPECT_EQ(opened.find("libQt6Core"), std::string::npos);
    std::string time;
    ASSERT_EQ(RunCommand("exiftool -s3 -DateTimeOriginal " + photo, &time), 0);
    EXPECT_EQ(time, "2024:12:31 18:30:00\n");
    EXPECT_NE(
        OpenedFiles(dir, "preview " + photo + " " + ShellQuote(dir / "p.png")).find("libQt6Gui"),
        std::string::npos);
    EXPECT_NE(
        OpenedFiles(dir, "convert " + photo + " " + ShellQuote(dir / "a.pcx")).find("libQt6Gui"),
        std::string::npos);
}

} // namespace
