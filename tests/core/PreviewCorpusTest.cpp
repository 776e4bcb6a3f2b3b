#include "TestSupport.h"
#include "core/Preview.h"
#include "platform/Exception.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Quillet;
namespace fs = std::filesystem;

// Every intact photo of the corpus shows; damaged ones may fail but only with our error.
TEST(PreviewCorpus, EveryIntactPhotoDecodes) {
    QUILLET_REQUIRE_CORPUS();
    const fs::path corpus = QuilletTest::CorpusDir();
    QFile truthFile(QString::fromStdString((corpus / "truth.json").string()));
    ASSERT_TRUE(truthFile.open(QIODevice::ReadOnly));
    const QJsonObject truth = QJsonDocument::fromJson(truthFile.readAll()).object();
    int decoded = 0;
    for (const auto& entry : fs::directory_iterator(corpus / "jpeg")) {
        const QString name = QString::fromStdString(entry.path().filename().string());
        const bool damaged = truth.value(name).toObject().value("damaged").toBool();
        try {
            const QImage image = DecodePreview(entry.path().string(), 0, DefaultPreviewArea).Image;
            EXPECT_FALSE(image.isNull()) << name.toStdString();
            ++decoded;
        } catch (const Exception& e) {
            EXPECT_TRUE(damaged) << name.toStdString() << ": " << e.what();
        }
    }
    EXPECT_GT(decoded, 100);
}
