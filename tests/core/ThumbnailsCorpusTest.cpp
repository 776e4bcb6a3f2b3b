// The thumbnails of the HEIF and AVIF files of the corpus that their container turns (irot,
// imir) show the picture as libheif's converter rendered it upright.

#include "TestSupport.h"
#include "core/FolderScan.h"
#include "core/Preview.h"
#include "core/Thumbnails.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Quillet;
using QuilletTest::TTempDir;

namespace {

// The mean difference of the colour channels of two pictures of one size.
double MeanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

TEST(ThumbnailsCorpus, TurnedHEIFsAreUpright) {
    QUILLET_REQUIRE_CORPUS();
    const auto formats = QuilletTest::CorpusDir() / "formats";
    QFile truthFile(QString::fromStdString((formats / "truth.json").string()));
    ASSERT_TRUE(truthFile.open(QIODevice::ReadOnly));
    const QJsonObject files =
        QJsonDocument::fromJson(truthFile.readAll()).object()["files"].toObject();
    TTempDir dir;
    int checked = 0;
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QJsonObject record = it.value().toObject();
        const QString kind = record["kind"].toString();
        const QJsonObject orientation = record["orientation"].toObject();
        const int angle = orientation["heif_irot_angle_ccw"].toInt();
        if ((kind != "heic" && kind != "avif") || (angle != 90 && angle != 270)) continue;
        const QJsonObject render = record["render"].toObject();
        if (!render.contains("file")) continue;
        const std::string file = (formats / "files" / it.key().toStdString()).string();
        const auto zusatz = ReadZusatz(file, 0, ReadCaptureInfo);
        const TCachedThumbnail thumbnail = CacheThumbnail(
            dir / "thumbnails/", file, PreviewView(*zusatz), TThumbnailSize::tsNormal);
        ASSERT_EQ(thumbnail.Outcome, TThumbnailOutcome::toMade) << file << ": " << thumbnail.Error;
        const QSize upright(render["width"].toInt(), render["height"].toInt());
        const QSize expected = upright.scaled(128, 128, Qt::KeepAspectRatio);
        EXPECT_LE(std::abs(thumbnail.Image.width() - expected.width()), 1) << file;
        EXPECT_LE(std::abs(thumbnail.Image.height() - expected.height()), 1) << file;
        const QImage truth =
            QImage(QString::fromStdString(
                       (formats / render["file"].toString().toStdString()).string()))
                .scaled(thumbnail.Image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Decoders and scalers differ a little; a picture turned the wrong way differs a lot.
        EXPECT_LT(MeanDifference(thumbnail.Image, truth), 24.0) << file;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}
