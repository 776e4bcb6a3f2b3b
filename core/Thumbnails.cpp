#include "Thumbnails.h"

#include "Preview.h"
#include "platform/Exception.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QMimeDatabase>

#include <cerrno>

namespace Quillet {

namespace {

// A failure entry carries no picture; PNG needs a pixel.
constexpr QSize FailureEntrySize{1, 1};

std::string MimeTypeOf(const std::string& fileName) {
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(
        QFile::decodeName(QByteArray::fromStdString(fileName)), QMimeDatabase::MatchExtension);
    return type.isDefault() ? std::string() : type.name().toStdString();
}

void StoreFailure(const std::string& root, const TThumbnailSource& source,
                  const std::string& mimeType) {
    QImage empty(FailureEntrySize, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    StoreThumbnail(FailedThumbnailPath(root, source.URI), ThumbnailPNG(empty, source, mimeType));
}

} // namespace

QImage MakeThumbnail(const std::string& fileName, TPictureView view, int side) {
    const QSize square(side, side);
    QImage picture;
    if (auto copy = DecodeEmbeddedPicture(fileName, view, side))
        picture = std::move(*copy);
    else
        picture = DecodePreview(fileName, view, square).Image;
    if (picture.width() > side || picture.height() > side) picture = FitToArea(picture, square);
    return picture;
}

std::vector<unsigned char> ThumbnailPNG(const QImage& picture, const TThumbnailSource& source,
                                        const std::string& mimeType) {
    // The standard asks for 8-bit RGBA whatever the picture had.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // Viewers take a thumbnail for sRGB; another colour space is converted, not carried along.
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    image.setColorSpace(QColorSpace());
    image.setText(QStringLiteral("Thumb::URI"), QString::fromStdString(source.URI));
    image.setText(QStringLiteral("Thumb::MTime"), QString::number(source.MTime));
    image.setText(QStringLiteral("Thumb::Size"), QString::number(source.Size));
    if (!mimeType.empty())
        image.setText(QStringLiteral("Thumb::Mimetype"), QString::fromStdString(mimeType));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) throw EInvalidGraphic(writer.errorString().toStdString());
    // Qt compresses a long text; the URI, which every reader looks for, stays plain.
    return WithThumbnailURI({bytes.begin(), bytes.end()}, source.URI).value();
}

TCachedThumbnail CacheThumbnail(const std::string& root, const std::string& fileName,
                                TPictureView view, TThumbnailSize size) {
    TCachedThumbnail result;
    const auto source = ThumbnailSourceOf(fileName);
    if (!source) {
        result.Error = GermanSystemErrorText(errno);
        return result;
    }
    const std::string path = ThumbnailPath(root, size, source->URI);
    if (IsFreshThumbnail(path, *source)) {
        result.Outcome = TThumbnailOutcome::toFresh;
        result.Path = path;
        return result;
    }
    const std::string failed = FailedThumbnailPath(root, source->URI);
    if (IsFreshThumbnail(failed, *source)) {
        result.Path = failed;
        result.Error = Texts::SThumbnailFailedBefore;
        return result;
    }
    const std::string mimeType = MimeTypeOf(fileName);
    try {
        QImage image;
        try {
            image = MakeThumbnail(fileName, view, ThumbnailSide(size));
        } catch (const EInvalidGraphic& e) {
            StoreFailure(root, *source, mimeType);
            result.Path = failed;
            result.Error = e.what();
            return result;
        }
        StoreThumbnail(path, ThumbnailPNG(image, *source, mimeType));
        result.Outcome = TThumbnailOutcome::toMade;
        result.Path = path;
        result.Image = std::move(image);
    } catch (const std::exception& e) {
        result.Path.clear();
        result.Error = e.what();
    }
    return result;
}

} // namespace Quillet
