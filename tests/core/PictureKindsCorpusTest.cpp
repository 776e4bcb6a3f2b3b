// The picture kinds beyond JPEG over real files: HEIF, AVIF, WebP, PNG, TIFF and RAW from
// public sample sets, held against exiftool's values and upright renders made by other tools.

#include "TestSupport.h"
#include "core/FolderScan.h"
#include "core/Preview.h"
#include "platform/Exception.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

using namespace Quillet;
namespace fs = std::filesystem;

namespace {

fs::path FormatsDir() {
    const fs::path corpus = QuilletTest::CorpusDir();
    return corpus.empty() ? fs::path() : corpus / "formats";
}

QJsonObject TruthFiles() {
    QFile file(QString::fromStdString((FormatsDir() / "truth.json").string()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("files").toObject();
}

// The file time the scan is given: far from every capture time of the corpus.
const TDateTime FileTime = EncodeDateTime(1990, 1, 2, 3, 4, 6, 0);
// Pictures without a capture time in their metadata whose names carry one (a phone's
// IMG_yyyyMMdd_HHmmss): the list dates them by their name.
const std::map<std::string, TDateTime> NameDates = {
    {"MikeKovarik-exifr__IMG_20180725_163423-2.png", EncodeDateTime(2018, 7, 25, 16, 34, 23, 0)},
    {"MikeKovarik-exifr__IMG_20180725_163423-micro.avif",
     EncodeDateTime(2018, 7, 25, 16, 34, 23, 0)},
};

// exiftool's value of a date tag in one group ("YYYY:MM:DD HH:MM:SS", any one character
// between date and time), or 0 when it has none that is a valid date.
TDateTime TruthDate(const QJsonObject& record, const char* tag, const char* group) {
    for (const QJsonValue& value : record["exiftool"][tag].toArray()) {
        if (value["group"].toString() != group) continue;
        int y, mo, d, h, mi, s;
        const std::string text = value["value"].toString().toStdString();
        TDateTime result;
        if (std::sscanf(text.c_str(), "%d:%d:%d%*c%d:%d:%d", &y, &mo, &d, &h, &mi, &s) == 6 &&
            TryEncodeDateTime(y, mo, d, h, mi, s, 0, result))
            return result;
    }
    return 0;
}

// The picture's own capture time: the Exif directory's DateTimeOriginal, else the XMP
// packet's (exif:DateTimeOriginal, else xmp:CreateDate; flower2.webp's, 91 seconds before
// its DateTime), else IFD0's DateTime (exiftool's ModifyDate).
TDateTime TruthCaptureTime(const QJsonObject& record) {
    for (const auto& [tag, group] :
         {std::pair{"DateTimeOriginal", "ExifIFD"}, std::pair{"DateTimeOriginal", "XMP-exif"},
          std::pair{"CreateDate", "XMP-xmp"}, std::pair{"ModifyDate", "IFD0"}})
        if (const TDateTime time = TruthDate(record, tag, group); time != 0) return time;
    return 0;
}

// The EXIF orientation the truth names; a picture without one shows as stored, as 1 does.
int TruthOrientation(const QJsonValue& orientation) {
    return orientation.toInt() == 0 ? 1 : orientation.toInt();
}

bool IsHEIF(const QJsonObject& record) {
    return record["orientation"].toObject().contains("heif_as_exif_orientation");
}

// Mean difference per channel of two pictures scaled to 64 x 64, alpha premultiplied.
double MeanDifference(const QImage& a, const QImage& b) {
    const auto small = [](const QImage& image) {
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
            .scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage x = small(a), y = small(b);
    double sum = 0;
    for (int row = 0; row < 64; ++row)
        for (int column = 0; column < 64; ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    return sum / (64.0 * 64.0 * 4.0);
}

// Files that Qt's TIFF reader decodes otherwise than ImageMagick: an old-style JPEG TIFF
// whose colours it takes as RGB where they are YCbCr, and a 16-bit RGB TIFF it refuses.
bool IsKnownQtTIFFGap(const std::string& name) {
    return name == "drewnoakes-metadata-extractor-images__f4bcc246f3471102a2dea2ee9153b372.tif" ||
           name == "python-pillow-Pillow__tiff_16bit_RGB.tiff";
}

} // namespace

// Every picture of the set is listed and dated and turned as exiftool reads it: its own
// capture time, else its name's date, else the file time; a HEIF turned by its irot/imir,
// never by its EXIF Orientation as well; the others by their EXIF Orientation.
TEST(PictureKindsCorpus, CaptureTimeAndTurnEqualTheTruth) {
    QUILLET_REQUIRE_CORPUS();
    const QJsonObject files = TruthFiles();
    ASSERT_FALSE(files.isEmpty());
    int checked = 0, dated = 0;
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QJsonObject record = it.value().toObject();
        const QString kind = record["kind"].toString();
        if (kind == "video" || kind == "xmp" || kind == "broken") continue;
        const std::string name = it.key().toStdString();
        const fs::path path = FormatsDir() / "files" / name;
        ASSERT_TRUE(IsPictureName(name)) << name;
        const auto zusatz = ReadZusatz(path.string(), FileTime, ReadCaptureInfo);
        const TDateTime taken = TruthCaptureTime(record);
        if (taken != 0) {
            EXPECT_LT(std::abs(zusatz->CaptureTime - taken), 1.0 / 86400) << name;
            ++dated;
        } else if (const auto nameDate = NameDates.find(name); nameDate != NameDates.end()) {
            EXPECT_LT(std::abs(zusatz->CaptureTime - nameDate->second), 1.0 / 86400) << name;
        } else {
            EXPECT_EQ(zusatz->CaptureTime, FileTime) << name;
        }
        const QJsonObject orientation = record["orientation"].toObject();
        const int truth = TruthOrientation(IsHEIF(record) ? orientation["heif_as_exif_orientation"]
                                                          : orientation["exif"]);
        EXPECT_EQ(zusatz->Orientation == 0 ? 1 : zusatz->Orientation, truth) << name;
        ++checked;
    }
    EXPECT_GT(checked, 70);
    EXPECT_GT(dated, 15);
}

// The preview stands as the render stands and looks like it; a picture the renderer could
// not make (a RAW without an embedded JPEG) shows as broken, with our error.
TEST(PictureKindsCorpus, PreviewMatchesTheUprightRender) {
    QUILLET_REQUIRE_CORPUS();
    const QJsonObject files = TruthFiles();
    int compared = 0;
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QJsonObject record = it.value().toObject();
        const QString kind = record["kind"].toString();
        if (kind == "video" || kind == "xmp") continue;
        const std::string name = it.key().toStdString();
        const fs::path path = FormatsDir() / "files" / name;
        const auto zusatz = ReadZusatz(path.string(), FileTime, ReadCaptureInfo);
        const QJsonObject render = record["render"].toObject();
        const bool rendered = render.contains("file") && !render.contains("error");
        if (IsKnownQtTIFFGap(name)) continue;
        QImage preview;
        try {
            preview = DecodePreview(path.string(), PreviewView(*zusatz), {4000, 4000}).Image;
        } catch (const Exception& e) {
            EXPECT_FALSE(rendered && kind != "broken") << name << ": " << e.what();
            continue;
        }
        if (!rendered || kind == "broken") continue;
        const QImage expected(QString::fromStdString(
            (FormatsDir() / render["file"].toString().toStdString()).string()));
        ASSERT_FALSE(expected.isNull()) << name;
        EXPECT_EQ(preview.width() > preview.height(), expected.width() > expected.height())
            << name << ": " << preview.width() << "x" << preview.height();
        EXPECT_LE(MeanDifference(preview, expected), 8.0) << name;
        ++compared;
    }
    EXPECT_GT(compared, 50);
}
