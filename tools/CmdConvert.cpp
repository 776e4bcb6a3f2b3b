// quillet-cli convert: one picture into another format, through Qt's image readers and
// writers and our own PCX plugin.

#include "CliCommand.h"
#include "core/PictureKind.h"
#include "core/Preview.h"
#include "formats/PCXPlugin.h"
#include "platform/FileOps.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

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

int Run(const std::vector<std::string>& args);
const TCliCommand Command{
    "convert",
    "Usage: quillet-cli convert IN OUT\n\n"
    "Reads the picture IN and writes it as OUT, in the format that OUT's extension\n"
    "names (out.png, out.pcx, ...). The pixels are converted as stored; an EXIF\n"
    "orientation is not applied (a HEIF or AVIF keeps the turn of its container, a RAW\n"
    "gives its largest embedded JPEG). OUT is replaced only once it is written in full.\n"
    "'quillet-cli convert --formats' lists the formats that can be read and written.\n",
    Run};

int Run(const std::vector<std::string>& args) {
    QuilletRegisterImageFormats();
    if (args.size() == 1 && args[0] == "--formats") {
        std::printf("Read:\n%sWrite:\n%s",
                    FormatList(QImageReader::supportedImageFormats()).c_str(),
                    FormatList(QImageWriter::supportedImageFormats()).c_str());
        return ecSuccess;
    }
    if (args.size() != 2) return UsageError(Command, "IN and OUT expected");
    const std::string& in = args[0];
    const std::string& out = args[1];
    const QByteArray format = QFileInfo(QString::fromStdString(out)).suffix().toLower().toLatin1();
    if (format.isEmpty()) return UsageError(Command, "OUT has no extension that names its format");
    if (!QImageWriter::supportedImageFormats().contains(format))
        return UsageError(Command, "cannot write the format '" + format.toStdString() + "'");

    QImage image;
    const TPictureKind* kind = PictureKindOf(in);
    if (kind && kind->Preview != TPreviewDecoder::pdImageReader &&
        kind->Preview != TPreviewDecoder::pdJPEG) {
        // Qt has no reader for HEIF, AVIF and RAW: their preview decoders give the pixels, a
        // HEIF's with its container's transformations as libheif always applies them.
        try {
            image = DecodePreview(in, TPictureView(), FullSizeArea).Image;
        } catch (const std::exception& e) {
            ReportFileError(in, e.what());
            return ecFileFailed;
        }
    } else {
        QImageReader reader(QString::fromStdString(in));
        image = reader.read();
        if (image.isNull()) {
            ReportFileError(in, reader.errorString().toStdString());
            return ecFileFailed;
        }
    }
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QImageWriter writer(&bytes, format);
    if (!writer.write(image)) {
        ReportFileError(out, writer.errorString().toStdString());
        return ecFileFailed;
    }
    SafeReplaceFile(out, bytes.data().constData(), size_t(bytes.data().size()));
    return ecSuccess;
}

} // namespace

QUILLET_CLI_COMMAND(Convert, Command);

} // namespace Quillet::Cli
