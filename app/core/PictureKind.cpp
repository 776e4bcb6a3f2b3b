#include "PictureKind.h"

#include <QFileInfo>
#include <QString>

namespace Quillet {

bool IsJPEGFileName(const std::string& fileName) {
    const QString suffix = QFileInfo(QString::fromStdString(fileName)).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

} // namespace Quillet
