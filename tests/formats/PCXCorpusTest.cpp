// Real PCX files of the corpus against ImageMagick's and netpbm's renderings of them
// (.im.png, .netpbm.png) and the header facts that independent tools found (pcx_truth.json).

#include "PCXFixtures.h"
#include "formats/PCXImage.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Quillet;
using namespace Quillet::Formats;
using QuilletTest::PixelDifference;

namespace {

// Corpus pictures named in the truth file are decoded and compared pixel by pixel with renderings
// stored beside them. CorpusFiles turns the JSON into a list, the fixture's SetUp loads that list
// afresh before each test, and the tests walk it either through TPCXImage or through the
// command-line program. Two tests keep to files of 8 and 24 bits, while the netpbm one takes every
// entry.
struct TCorpusPCX {
    std::string Path;
    int Width;
    int Height;
    int TotalBits;
};

std::vector<TCorpusPCX> CorpusFiles() {
    const auto folder = QuilletTest::CorpusDir() / "pcx";
    QFile truthFile(QString::fromStdString((folder / "pcx_truth.json").string()));
    // A truth file that cannot be opened or parsed gives an empty list, which SetUp turns into a
    // skip and not a failure.
    if (!truthFile.open(QIODevice::ReadOnly)) return {};
    const QJsonObject truth = QJsonDocument::fromJson(truthFile.readAll()).object();
    std::vector<TCorpusPCX> files;
    for (auto entry = truth.begin(); entry != truth.end(); ++entry) {
        const QJsonObject header = entry.value().toObject()["header"].toObject();
        // The depth is counted over all planes: 8 bits in 3 planes make 24. An absent key reads as
        // 0, so an entry without a depth is passed over by the 8 and 24 bit filters.
        files.push_back({(folder / entry.key().toStdString()).string(), header["width"].toInt(),
                         header["height"].toInt(),
                         header["bits_per_pixel"].toInt() * header["planes"].toInt()});
    }
    return files;
}

QImage Rendering(const std::string& pcxPath) {
    return QImage(QString::fromStdString(pcxPath + ".im.png"));
}

class PCXCorpus : public testing::Test {
protected:
    void SetUp() override {
        QUILLET_REQUIRE_CORPUS();
        FFiles = CorpusFiles();
        if (FFiles.empty()) GTEST_SKIP() << "no PCX files in the corpus: skipped";
    }
    std::vector<TCorpusPCX> FFiles;
};

} // namespace

TEST_F(PCXCorpus, ColourFilesDecodeToImageMagicksRendering) {
    int decoded = 0;
    for (const auto& file : FFiles) {
        if (file.TotalBits != 8 && file.TotalBits != 24) continue;
        TPCXImage image;
        image.LoadFromFile(file.Path);
        EXPECT_EQ(image.Width(), file.Width) << file.Path;
        EXPECT_EQ(image.Height(), file.Height) << file.Path;
        // A missing rendering loads as a null QImage of 0x0, so it shows up here as a size
        // difference.
        EXPECT_EQ(PixelDifference(image.Bitmap(), Rendering(file.Path)), "") << file.Path;
        ++decoded;
    }
    // Without this, a corpus that has no 8 or 24 bit files would pass with nothing compared.
    EXPECT_GT(decoded, 0);
}

// netpbm takes the header palette of a monochrome file without a palette block (the
// corpus's CGA picture), where ImageMagick shows black on white.
TEST_F(PCXCorpus, EveryFileDecodesToNetpbmsRendering) {
    for (const auto& file : FFiles) {
        TPCXImage image;
        image.LoadFromFile(file.Path);
        EXPECT_EQ(PixelDifference(image.Bitmap(),
                                  QImage(QString::fromStdString(file.Path + ".netpbm.png"))),
                  "")
            << file.Path;
    }
}

TEST_F(PCXCorpus, CliConvertMakesPNGsEqualToTheRenderings) {
    QuilletTest::TTempDir dir;
    for (const auto& file : FFiles) {
        if (file.TotalBits != 8 && file.TotalBits != 24) continue;
        const std::string png = dir / "out.png";
        const std::string command = std::string(QUILLET_CLI) + " convert " +
                                    QuilletTest::ShellQuote(file.Path) + " " +
                                    QuilletTest::ShellQuote(png) + " 2>&1";
        std::string output;
        // Each turn writes the same out.png, so a failed conversion has to end the test: the
        // comparison below could otherwise read the picture left by the file before.
        ASSERT_EQ(QuilletTest::RunCommand(command, &output), 0) << command << "\n" << output;
        EXPECT_EQ(PixelDifference(QImage(QString::fromStdString(png)), Rendering(file.Path)), "")
            << file.Path;
    }
}
