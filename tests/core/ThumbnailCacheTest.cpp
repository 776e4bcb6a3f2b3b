// The desktop's shared thumbnail cache: entry names and URIs, fresh and stale entries, the
// failure folder, permissions, entries of other programs, and entries that follow renamings.

#include "core/ThumbnailCache.h"
#include "TestSupport.h"
#include "core/RenameHistory.h"
#include "core/Renaming.h"
#include "core/Thumbnails.h"

#include <QImage>

#include <sys/stat.h>

#include <cstdlib>

using namespace Quillet;
using QuilletTest::TTempDir;
namespace fs = std::filesystem;

namespace {

// Pictures that decode, each of its own size: the small fixture with bytes after its end.
void WritePicture(const std::string& path, size_t trailer) {
    auto bytes = QuilletTest::ReadFileBytes(std::string(QUILLET_SOURCE_DIR) +
                                            "/tests/fixtures/plain-16x16.jpg");
    bytes.insert(bytes.end(), trailer, uint8_t(0));
    QuilletTest::WriteFileBytes(path, bytes);
}

// A PNG text key as Qt's own PNG reader reads it (with the picture: QImageReader::text()
// cuts keys at their first colon).
QString TextKey(const std::string& png, const char* key) {
    return QImage(QString::fromStdString(png)).text(QString::fromLatin1(key));
}

unsigned Mode(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

void SetMTime(const std::string& path, long long seconds) {
    fs::last_write_time(path, fs::file_time_type::clock::from_sys(
                                  std::chrono::sys_seconds(std::chrono::seconds(seconds))));
}

// XDG_CACHE_HOME in a temporary folder for as long as the object lives.
class TCacheHome {
public:
    TCacheHome() {
        const char* old = std::getenv("XDG_CACHE_HOME");
        if (old) FOld = old;
        ::setenv("XDG_CACHE_HOME", FDir.Path().c_str(), 1);
    }
    ~TCacheHome() {
        if (FOld)
            ::setenv("XDG_CACHE_HOME", FOld->c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }
    std::string Root() const { return FDir / "thumbnails/"; }

private:
    TTempDir FDir;
    std::optional<std::string> FOld;
};

} // namespace

// The standard's own example, and URIs as GLib's gio spells them (gio list -u), with their
// MD5 from md5sum.
TEST(ThumbnailCache, NamesAreTheMD5OfTheURIAsTheDesktopSpellsIt) {
    struct TCase {
        std::string Path, URI, Key;
    };
    const TCase cases[] = {
        {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png",
         "c6ee772d9e49320e97ec29a7eb5b1697"},
        {"/tmp/uritest/a b/\xC3\xA4;[]#?%!$&'()*+,:=@~ x.jpg",
         "file:///tmp/uritest/a%20b/%C3%A4%3B%5B%5D%23%3F%25!$&'()*+,:=@~%20x.jpg",
         "d2ff05884daf323d4bb329dcd172feae"},
        // A name that is no UTF-8 keeps its bytes.
        {"/tmp/uritest2/caf\xE9.jpg", "file:///tmp/uritest2/caf%E9.jpg",
         "9a8eb5d1a7ec271063dcfcac04e2e289"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(FileURI(c.Path), c.URI);
        EXPECT_EQ(ThumbnailKey(c.URI), c.Key);
    }
    const std::string uri = cases[0].URI, key = cases[0].Key;
    EXPECT_EQ(ThumbnailPath("/c/", TThumbnailSize::tsNormal, uri), "/c/normal/" + key + ".png");
    EXPECT_EQ(ThumbnailPath("/c/", TThumbnailSize::tsLarge, uri), "/c/large/" + key + ".png");
    EXPECT_EQ(ThumbnailPath("/c/", TThumbnailSize::tsXLarge, uri), "/c/x-large/" + key + ".png");
    EXPECT_EQ(ThumbnailPath("/c/", TThumbnailSize::tsXXLarge, uri), "/c/xx-large/" + key + ".png");
    const std::string failed = FailedThumbnailPath("/c/", uri);
    EXPECT_EQ(failed.rfind("/c/fail/quillet-", 0), 0u) << failed;
    EXPECT_EQ(failed.substr(failed.rfind('/')), "/" + key + ".png");
    EXPECT_EQ(ThumbnailSide(TThumbnailSize::tsNormal), 128);
    EXPECT_EQ(ThumbnailSide(TThumbnailSize::tsXXLarge), 1024);
}

TEST(ThumbnailCache, TheCacheLiesInXDGCacheHome) {
    const TCacheHome home;
    EXPECT_EQ(DefaultThumbnailRoot(), home.Root());
}

// Made once with its keys and the standard's modes, then fresh until the picture changes.
TEST(ThumbnailCache, EntriesAreMadeOnceAndAgainWhenThePictureChanges) {
    TTempDir dir;
    const std::string root = dir / "cache/thumbnails/";
    const std::string picture = dir / "a b.jpg";
    WritePicture(picture, 10);
    SetMTime(picture, 1700000000);

    const TCachedThumbnail made = CacheThumbnail(root, picture, {}, TThumbnailSize::tsNormal);
    ASSERT_EQ(made.Outcome, TThumbnailOutcome::toMade) << made.Error;
    const std::string uri = FileURI(picture);
    EXPECT_EQ(made.Path, ThumbnailPath(root, TThumbnailSize::tsNormal, uri));
    EXPECT_EQ(made.Image.size(), QSize(16, 16)); // never enlarged
    EXPECT_EQ(TextKey(made.Path, "Thumb::URI").toStdString(), uri);
    EXPECT_EQ(TextKey(made.Path, "Thumb::MTime"), "1700000000");
    EXPECT_EQ(TextKey(made.Path, "Thumb::Size"), QString::number(fs::file_size(picture)));
    EXPECT_EQ(TextKey(made.Path, "Thumb::Mimetype"), "image/jpeg");
    EXPECT_EQ(QImage(QString::fromStdString(made.Path)).format(), QImage::Format_ARGB32);
    EXPECT_EQ(Mode(made.Path), 0600u);
    for (const std::string& folder : {dir / "cache", root, root + "normal"})
        EXPECT_EQ(Mode(folder), 0700u) << folder;
    EXPECT_EQ(QuilletTest::FolderNames(root + "normal"),
              std::vector<std::string>{ThumbnailKey(uri) + ".png"}); // no temporary file left

    EXPECT_EQ(CacheThumbnail(root, picture, {}, TThumbnailSize::tsNormal).Outcome,
              TThumbnailOutcome::toFresh);
    // An edit changes the modification time: the entry is stale and made anew.
    SetMTime(picture, 1700000002);
    EXPECT_EQ(CacheThumbnail(root, picture, {}, TThumbnailSize::tsNormal).Outcome,
              TThumbnailOutcome::toMade);
    EXPECT_EQ(TextKey(made.Path, "Thumb::MTime"), "1700000002");
    // Another size of file within the same second is another picture as well.
    WritePicture(picture, 20);
    SetMTime(picture, 1700000002);
    EXPECT_EQ(CacheThumbnail(root, picture, {}, TThumbnailSize::tsNormal).Outcome,
              TThumbnailOutcome::toMade);
    EXPECT_EQ(CacheThumbnail(root, picture, {}, TThumbnailSize::tsLarge).Outcome,
              TThumbnailOutcome::toMade);
}

// A picture that does not decode is written down in this program's failure folder and not
// tried again until it changes; one that cannot be read leaves no trace.
TEST(ThumbnailCache, FailuresAreRememberedUntilThePictureChanges) {
    TTempDir dir;
    const std::string root = dir / "thumbnails/";
    const std::string picture = dir / "broken.jpg";
    const std::string text = "no picture";
    QuilletTest::WriteFileBytes(picture, {text.begin(), text.end()});
    SetMTime(picture, 1600000000);

    const TCachedThumbnail first = CacheThumbnail(root, picture, {}, TThumbnailSize::tsNormal);
    EXPECT_EQ(first.Outcome, TThumbnailOutcome::toFailed);
    EXPECT_EQ(first.Error, "Not a JPEG file: starts with 0x6e 0x6f");
    EXPECT_EQ(first.Path, FailedThumbnailPath(root, FileURI(picture)));
    EXPECT_EQ(TextKey(first.Path, "Thumb::URI").toStdString(), FileURI(picture));
    EXPECT_EQ(TextKey(first.Path, "Thumb::MTime"), "1600000000");
    EXPECT_EQ(Mode(first.Path), 0600u);
    EXPECT_FALSE(fs::exists(root + "normal"));

    const TCachedThumbnail again = CacheThumbnail(root, picture, {}, TThumbnailSize::tsNormal);
    EXPECT_EQ(again.Outcome, TThumbnailOutcome::toFailed);
    EXPECT_EQ(again.Error, Texts::SThumbnailFailedBefore);

    // Mended: the stale failure no longer counts.
    WritePicture(picture, 0);
    EXPECT_EQ(CacheThumbnail(root, picture, {}, TThumbnailSize::tsNormal).Outcome,
              TThumbnailOutcome::toMade);

    const TCachedThumbnail missing =
        CacheThumbnail(root, dir / "missing.jpg", {}, TThumbnailSize::tsNormal);
    EXPECT_EQ(missing.Outcome, TThumbnailOutcome::toFailed);
    EXPECT_EQ(missing.Error, "Datei oder Ordner nicht gefunden");
    EXPECT_TRUE(missing.Path.empty());
}

// An entry that another program wrote, with only the keys the standard requires and its
// time with a fraction, is used as it is.
TEST(ThumbnailCache, FreshEntriesOfOtherProgramsAreUsed) {
    TTempDir dir;
    const std::string root = dir / "thumbnails/";
    const std::string picture = dir / "p.jpg";
    WritePicture(picture, 0);
    SetMTime(picture, 1650000000);
    const std::string uri = FileURI(picture);
    const std::string entry = ThumbnailPath(root, TThumbnailSize::tsNormal, uri);
    fs::create_directories(root + "normal");
    QImage foreign(7, 5, QImage::Format_RGB32);
    foreign.fill(Qt::green);
    foreign.setText("Thumb::MTime", "1650000000.25");
    foreign.setText("Thumb::URI", QString::fromStdString(uri));
    foreign.setText("Software", "another viewer");
    ASSERT_TRUE(foreign.save(QString::fromStdString(entry), "png"));
    const auto before = QuilletTest::ReadFileBytes(entry);

    EXPECT_EQ(CacheThumbnail(root, picture, {}, TThumbnailSize::tsNormal).Outcome,
              TThumbnailOutcome::toFresh);
    EXPECT_EQ(QuilletTest::ReadFileBytes(entry), before);
    // One of another picture under this name is not.
    foreign.setText("Thumb::URI", "file:///elsewhere/p.jpg");
    ASSERT_TRUE(foreign.save(QString::fromStdString(entry), "png"));
    EXPECT_EQ(CacheThumbnail(root, picture, {}, TThumbnailSize::tsNormal).Outcome,
              TThumbnailOutcome::toMade);
}

namespace {

// Every entry of the cache: its folder and name -> its Thumb::URI and Thumb::Size.
std::map<std::string, std::string> Entries(const std::string& root) {
    std::map<std::string, std::string> entries;
    for (const auto& file : fs::recursive_directory_iterator(root)) {
        if (!file.is_regular_file()) continue;
        const std::string path = file.path().string();
        entries[path.substr(root.size())] = TextKey(path, "Thumb::URI").toStdString() + " " +
                                            TextKey(path, "Thumb::Size").toStdString();
    }
    return entries;
}

std::string Normal(const std::string& uri) {
    return "normal/" + ThumbnailKey(uri) + ".png";
}

} // namespace

// A numbering moves the entries of every picture to its new name, also where two pictures
// swap names, and its undo moves them back; a single rename moves them too.
TEST(ThumbnailCache, EntriesFollowNumberingAndItsUndo) {
    const TCacheHome home;
    TTempDir dir, journal;
    const std::string folder = dir.Path().string() + "/";
    // 2.jpg is 10 bytes longer than the fixture, 1.jpg 20, broken.jpg has a failure entry.
    WritePicture(folder + "1.jpg", 20);
    WritePicture(folder + "2.jpg", 10);
    QuilletTest::WriteFileBytes(folder + "broken.jpg", {'x'});
    for (const char* name : {"1.jpg", "2.jpg", "broken.jpg"}) {
        CacheThumbnail(home.Root(), folder + name, {}, TThumbnailSize::tsNormal);
        CacheThumbnail(home.Root(), folder + name, {}, TThumbnailSize::tsLarge);
    }
    const std::string size1 = std::to_string(fs::file_size(folder + "1.jpg"));
    const std::string size2 = std::to_string(fs::file_size(folder + "2.jpg"));
    const std::string uri1 = FileURI(folder + "1.jpg"), uri2 = FileURI(folder + "2.jpg");
    const auto before = Entries(home.Root());
    ASSERT_EQ(before.size(), 5u);
    ASSERT_EQ(before.at(Normal(uri1)), uri1 + " " + size1);

    // 2.jpg becomes 1.jpg and 1.jpg becomes 2.jpg; broken.jpg becomes 3.jpg.
    const auto plan =
        PlanNumberedRenaming(ParseNumberPattern("1"), {"2.jpg", "1.jpg", "broken.jpg"});
    const TRenameResult result = RunRenaming(folder, plan, journal.Path().string());
    ASSERT_TRUE(result.KeptNames.empty());
    const std::string uri3 = FileURI(folder + "3.jpg");
    const auto numbered = Entries(home.Root());
    EXPECT_EQ(numbered.size(), 5u);
    EXPECT_EQ(numbered.at(Normal(uri1)), uri1 + " " + size2);
    EXPECT_EQ(numbered.at(Normal(uri2)), uri2 + " " + size1);
    EXPECT_EQ(numbered.at("large/" + ThumbnailKey(uri1) + ".png"), uri1 + " " + size2);
    EXPECT_EQ(numbered.at(FailedThumbnailPath("", uri3)), uri3 + " 1");
    // Fresh for the pictures under their new names: nothing to make again.
    for (const char* name : {"1.jpg", "2.jpg"})
        EXPECT_EQ(CacheThumbnail(home.Root(), folder + name, {}, TThumbnailSize::tsNormal).Outcome,
                  TThumbnailOutcome::toFresh)
            << name;

    const auto last = FindLastRenaming(journal.Path().string(), folder);
    ASSERT_TRUE(last);
    ASSERT_TRUE(UndoLastRenaming(journal.Path().string(), *last).KeptNames.empty());
    EXPECT_EQ(Entries(home.Root()), before);

    ASSERT_TRUE(RenameGroup(folder, {"1.jpg", {}}, "Strand.jpg", journal.Path().string())
                    .KeptNames.empty());
    const std::string beach = FileURI(folder + "Strand.jpg");
    const auto renamed = Entries(home.Root());
    EXPECT_EQ(renamed.at(Normal(beach)), beach + " " + size1);
    EXPECT_EQ(renamed.count(Normal(uri1)), 0u);
}
