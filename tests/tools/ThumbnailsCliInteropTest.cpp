// quillet-cli thumbnails and thumbnail: the shared cache filled for a folder, its summary and
// failures, and one picture's thumbnail as ImageMagick reads it.

#include "TestSupport.h"

using QuilletTest::RunCli;
using QuilletTest::ShellQuote;
using QuilletTest::TTempDir;
namespace fs = std::filesystem;

namespace {

const std::string Fixture = std::string(QUILLET_SOURCE_DIR) + "/tests/fixtures/plain-16x16.jpg";

size_t FileCount(const fs::path& folder) {
    if (!fs::is_directory(folder)) return 0;
    return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace

TEST(ThumbnailsCli, FillsTheSharedCacheAndCountsWhatItDid) {
    TTempDir pictures, cache;
    fs::copy_file(Fixture, pictures / "a.jpg");
    fs::copy_file(Fixture, pictures / "b c.jpg");
    QuilletTest::WriteFileBytes(pictures / "kaputt.jpg", {'n', 'o'});
    const std::string environment = "XDG_CACHE_HOME=" + ShellQuote(cache.Path().string());
    const fs::path root = cache.Path() / "thumbnails";

    std::string out, errors;
    EXPECT_EQ(
        RunCli("thumbnails " + ShellQuote(pictures.Path().string()), &out, &errors, environment),
        1);
    EXPECT_EQ(out, "2 Miniaturen erstellt, 0 schon aktuell, 1 misslungen\n");
    EXPECT_EQ(errors, pictures / "kaputt.jpg" + ": Not a JPEG file: starts with 0x6e 0x6f\n");
    EXPECT_EQ(FileCount(root / "normal"), 2u);
    ASSERT_EQ(FileCount(root / "fail"), 1u);
    EXPECT_EQ(FileCount(fs::directory_iterator(root / "fail")->path()), 1u);

    EXPECT_EQ(
        RunCli("thumbnails " + ShellQuote(pictures.Path().string()), &out, &errors, environment),
        1);
    EXPECT_EQ(out, "0 Miniaturen erstellt, 2 schon aktuell, 1 misslungen\n");
    EXPECT_EQ(errors, pictures / "kaputt.jpg" +
                          ": ließ sich schon früher nicht lesen und ist seither unverändert\n");

    fs::remove(pictures / "kaputt.jpg");
    EXPECT_EQ(RunCli("thumbnails --size large " + ShellQuote(pictures.Path().string()), &out,
                     &errors, environment),
              0);
    EXPECT_EQ(out, "2 Miniaturen erstellt, 0 schon aktuell, 0 misslungen\n");
    EXPECT_EQ(FileCount(root / "large"), 2u);

    EXPECT_EQ(RunCli("thumbnails --size huge " + ShellQuote(pictures.Path().string()), &out,
                     &errors, environment),
              2);
    EXPECT_EQ(errors, "quillet-cli thumbnails: --size braucht normal, large, x-large oder "
                      "xx-large, nicht 'huge'\n'quillet-cli thumbnails --help' zeigt die Hilfe.\n");
}

TEST(ThumbnailsCli, WritesOnePicturesThumbnail) {
    QUILLET_REQUIRE_TOOL("identify");
    TTempDir dir;
    const std::string out = dir / "klein.png";
    EXPECT_EQ(RunCli("thumbnail --size 8 " + ShellQuote(Fixture) + " " + ShellQuote(out)), 0);
    std::string geometry;
    QuilletTest::RunCommand("identify -format '%wx%h %m' " + ShellQuote(out), &geometry);
    EXPECT_EQ(geometry, "8x8 PNG");

    std::string errors;
    EXPECT_EQ(RunCli("thumbnail --size 0 " + ShellQuote(Fixture) + " " + ShellQuote(out), nullptr,
                     &errors),
              2);
    EXPECT_EQ(errors, "quillet-cli thumbnail: --size braucht eine Kantenlänge von 1 bis 4096 "
                      "Pixeln, nicht '0'\n'quillet-cli thumbnail --help' zeigt die Hilfe.\n");
}
