#include "PictureKind.h"

#include "platform/FileOps.h"

#include <QFileInfo>
#include <QString>

namespace Quillet {

bool IsJPEGFileName(const std::string& fileName) {
    const QString suffix = QFileInfo(QString::fromStdString(fileName)).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

std::vector<std::string> RemoveStaleSavesBeside(const std::string& path) {
    const QString folder = QFileInfo(QString::fromStdString(path)).absolutePath();
    return FinishInterruptedSaves(folder.toStdString());
}

} // namespace Quillet
