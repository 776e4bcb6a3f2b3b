// quillet-cli convert: one picture into another format, through Qt's image readers and
// writers and our own PCX plugin.

#include "CliCommand.h"
#include "CliTexts.h"
#include "PictureErrors.h"
#include "core/PictureKind.h"
#include "core/Preview.h"
#include "formats/PCXPlugin.h"
#include "platform/Exception.h"
#include "platform/FileOps.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace Quillet::Cli {

namespace {

// An area no picture covers, so that a JPEG preview decodes at full size.
constexpr QSize FullSizeArea{1 << 20, 1 << 20};

std::string FormatList(const QList<QByteArray>& formats) {
    std::string text;
    for (const auto& format : formats) {
        text += "  " + format.toStdString();
        if (const char* description = QuilletImageFormatDescription(format))
            text += std::string("  ") + description;
        text += "\n";
    }
    return text;
}

// The format a name's extension names, in lower case; empty without one.
QByteArray Suffix(const std::string& name) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return QByteArray::fromStdString(name.substr(dot + 1)).toLower();
}

// The extensions that the preview decoders read where Qt has no reader: HEIF, AVIF, RAW.
std::string DecoderFormatList() {
    std::string text;
    for (const TPictureKind& kind : PictureKinds()) {
        if (kind.Preview == TPreviewDecoder::pdImageReader ||
            kind.Preview == TPreviewDecoder::pdJPEG)
            continue;
        for (const std::string_view suffix : kind.Suffixes)
            text += "  " + std::string(suffix.substr(1)) + "  " + std::string(kind.Name) + "\n";
    }
    return text;
}

int Run(const TParsedArgs& args) {
    QuilletRegisterImageFormats();
    // A reader's error is reported in the command line's words below.
    QLoggingCategory::setFilterRules(QStringLiteral("quillet.pcx.warning=false"));
    if (args.Has("--formats")) {
        if (!args.Operands.empty())
            return UsageError("convert", Format(Texts::SGoesOnlyWith, {"--formats", "nichts"}));
        std::printf("%s\n%s%s%s\n%s", Texts::SFormatsRead,
                    FormatList(QImageReader::supportedImageFormats()).c_str(),
                    DecoderFormatList().c_str(), Texts::SFormatsWrite,
                    FormatList(QImageWriter::supportedImageFormats()).c_str());
        return ecSuccess;
    }
    if (args.Operands.size() != 2)
        return UsageError("convert", Format(Texts::SExpectedForms, {"EIN AUS"}));
    const std::string& in = args.Operands[0];
    const std::string& out = args.Operands[1];
    const QByteArray format = Suffix(out);
    if (format.isEmpty()) return UsageError("convert", Texts::SNoFormatExtension);
    if (!QImageWriter::supportedImageFormats().contains(format))
        return UsageError("convert", Format(Texts::SCannotWriteFormat, {format.toStdString()}));

    QImage image;
    const TPictureKind* kind = PictureKindOf(in);
    if (kind && kind->Preview != TPreviewDecoder::pdImageReader &&
        kind->Preview != TPreviewDecoder::pdJPEG) {
        // Qt has no reader for HEIF, AVIF and RAW: their preview decoders give the pixels, a
        // HEIF's with its container's transformations as libheif always applies them.
        try {
            image = DecodePreview(in, TPictureView(), FullSizeArea).Image;
        } catch (const std::exception& e) {
            ReportFileError(in, e);
            return ecFileFailed;
        }
    } else {
        // Opened by its bytes: a name that is no UTF-8 would not survive a QString.
        const int handle = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
        if (handle < 0) {
            ReportFileError(in, GermanSystemErrorText(errno));
            return ecFileFailed;
        }
        QFile file;
        file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
        QImageReader reader(&file, Suffix(in));
        image = reader.read();
        if (image.isNull()) {
            ReportFileError(in, PictureReaderErrorText(reader.error()));
            return ecFileFailed;
        }
    }
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QImageWriter writer(&bytes, format);
    if (!writer.write(image)) {
        ReportFileError(out, PictureWriterErrorText(writer.error()));
        return ecFileFailed;
    }
    SafeReplaceFile(out, bytes.data().constData(), size_t(bytes.data().size()));
    return ecSuccess;
}

} // namespace

QUILLET_CLI_COMMAND(Convert, "convert", Run);

} // namespace Quillet::Cli
