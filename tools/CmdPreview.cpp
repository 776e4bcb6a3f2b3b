// quillet-cli preview: the picture the window's preview shows for a file.

#include "CliCommand.h"
#include "CliTexts.h"
#include "PictureFiles.h"
#include "core/Preview.h"

#include <QRegularExpression>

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

    const auto view = ReadPictureView(fileName);
    if (!view) return ecFileFailed;
    int result = ecSuccess;
    QImage picture;
    try {
        picture = DecodePreview(fileName, *view, area).Image;
    } catch (const std::exception& e) {
        ReportFileError(fileName, e);
        picture = BrokenPicture();
        result = ecFileFailed;
    }
    if (!WritePNG(FitToArea(picture, area), outName)) return ecFileFailed;
    return result;
}

} // namespace

QUILLET_CLI_COMMAND(Preview, "preview", Run);

} // namespace Quillet::Cli
