// quillet-cli preview: the picture the window's preview shows for a file.

#include "CliCommand.h"
#include "CliTexts.h"
#include "PictureErrors.h"
#include "core/FolderScan.h"
#include "core/Preview.h"
#include "formats/PCXPlugin.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <optional>

namespace Quillet::Cli {

namespace {

// Larger areas than this are no preview.
constexpr int MaxPreviewSide = 16384;

std::optional<QSize> ParseSize(const std::string& text) {
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,5})x([0-9]{1,5})$"));
    const auto match = pattern.match(QString::fromStdString(text));
    if (!match.hasMatch()) return std::nullopt;
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    if (size.isEmpty() || size.width() > MaxPreviewSide || size.height() > MaxPreviewSide)
        return std::nullopt;
    return size;
}

QtMessageHandler QtDefaultMessages = nullptr;

// The offscreen platform asks for the session's runtime folder, which a shell without a
// desktop session lacks (ssh, cron); Qt's warning about it tells the user nothing here.
void DropRuntimeFolderWarning(QtMsgType type, const QMessageLogContext& context,
                              const QString& message) {
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    if (QtDefaultMessages)
        QtDefaultMessages(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// The placeholder is drawn with a font, which needs a GUI application; the preview never
// opens a window, so it needs no display either.
void EnsureGuiApplication() {
    if (QGuiApplication::instance()) return;
    QtDefaultMessages = qInstallMessageHandler(DropRuntimeFolderWarning);
    static int argc = 3;
    static char name[] = "quillet-cli", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    static QGuiApplication application(argc, argv);
    QuilletRegisterImageFormats();
}

int Run(const TParsedArgs& args) {
    QSize area = DefaultPreviewArea;
    if (args.Has("--size")) {
        const auto size = ParseSize(args.Value("--size"));
        if (!size) return UsageError("preview", Format(Texts::SBadSize, {args.Value("--size")}));
        area = *size;
    }
    const std::vector<std::string>& files = args.Operands;
    if (files.size() != 2)
        return UsageError("preview", Format(Texts::SExpectedForms, {"DATEI AUS.png"}));
    const std::string& fileName = files[0];
    const std::string& outName = files[1];

    TFileTime fileTime;
    if (!LastWriteTime(fileName, fileTime)) {
        ReportFileError(fileName, GermanSystemErrorText(errno));
        return ecFileFailed;
    }
    EnsureGuiApplication();
    const auto zusatz =
        ReadZusatz(fileName, DosPrecisionFileTime(fileTime.Seconds), ReadCaptureInfo);
    int result = ecSuccess;
    QImage picture;
    try {
        picture = DecodePreview(fileName, PreviewView(*zusatz), area).Image;
    } catch (const std::exception& e) {
        ReportFileError(fileName, e);
        picture = BrokenPicture();
        result = ecFileFailed;
    }
    QImageWriter writer(QFile::decodeName(QByteArray::fromStdString(outName)), "png");
    if (!writer.write(FitToArea(picture, area))) {
        ReportFileError(outName, PictureWriterErrorText(writer.error()));
        return ecFileFailed;
    }
    return result;
}

} // namespace

QUILLET_CLI_COMMAND(Preview, "preview", Run);

} // namespace Quillet::Cli
