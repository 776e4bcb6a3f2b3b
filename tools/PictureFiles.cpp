#include "PictureFiles.h"

#include "CliCommand.h"
#include "GuiApplication.h"
#include "PictureErrors.h"
#include "core/CaptureInfo.h"
#include "core/CaptureTime.h"
#include "core/FolderScan.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QImageWriter>

#include <cerrno>

namespace Quillet::Cli {

std::optional<TPictureView> ReadPictureView(const std::string& fileName) {
    TFileTime fileTime;
    if (!LastWriteTime(fileName, fileTime)) {
        ReportFileError(fileName, GermanSystemErrorText(errno));
        return std::nullopt;
    }
    EnsureGuiApplication();
    return PreviewView(
        *ReadZusatz(fileName, DosPrecisionFileTime(fileTime.Seconds), ReadCaptureInfo));
}

bool WritePNG(const QImage& picture, const std::string& outName) {
    QImageWriter writer(QFile::decodeName(QByteArray::fromStdString(outName)), "png");
    if (writer.write(picture)) return true;
    ReportFileError(outName, PictureWriterErrorText(writer.error()));
    return false;
}

} // namespace Quillet::Cli
