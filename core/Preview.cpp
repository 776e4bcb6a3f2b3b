#include "Preview.h"

#include "FolderScan.h"
#include "exif/JPEGErrorManager.h"
#include "platform/Exception.h"
#include "platform/Messages.h"
#include "platform/TextFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace Quillet {

namespace {

// libjpeg's own ceiling is 8/8; smaller numerators give 1/8 steps of the full size.
constexpr int JPEGScaleDenominator = 8;
// The same ceiling Qt's image readers keep for a decoded picture.
constexpr qint64 MaxDecodedBytes = 256LL * 1024 * 1024;
constexpr int BrokenPictureFontPoints = 60;

using Vexa::Exif::TJPEGErrorManager;

// The decode steps below each set their own jump target (see JPEGErrorManager.h).
struct TJPEGDecompressor {
    jpeg_decompress_struct Info{};
    TJPEGErrorManager Errors{};
    bool Created = false;
    ~TJPEGDecompressor() {
        if (Created) jpeg_destroy_decompress(&Info);
    }
};

bool CoversArea(const jpeg_decompress_struct& info, QSize area) {
    return int(info.output_width) >= area.width() || int(info.output_height) >= area.height();
}

// Reads the header and picks the scale; area is already in the file's orientation.
bool StartDecompress(TJPEGDecompressor* d, FILE* file, int areaWidth, int areaHeight) {
    if (setjmp(d->Errors.Jump)) return false;
    jpeg_create_decompress(&d->Info);
    d->Created = true;
    jpeg_stdio_src(&d->Info, file);
    jpeg_read_header(&d->Info, TRUE);
    const bool cmyk = d->Info.jpeg_color_space == JCS_CMYK || d->Info.jpeg_color_space == JCS_YCCK;
    d->Info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
    d->Info.scale_denom = JPEGScaleDenominator;
    for (int numerator = 1; numerator <= JPEGScaleDenominator; ++numerator) {
        d->Info.scale_num = numerator;
        jpeg_calc_output_dimensions(&d->Info);
        if (CoversArea(d->Info, QSize(areaWidth, areaHeight))) break;
    }
    jpeg_start_decompress(&d->Info);
    return true;
}

bool ReadScanlines(TJPEGDecompressor* d, JSAMPROW* rows) {
    if (setjmp(d->Errors.Jump)) return false;
    while (d->Info.output_scanline < d->Info.output_height) {
        const JDIMENSION done = d->Info.output_scanline;
        if (jpeg_read_scanlines(&d->Info, rows + done, d->Info.output_height - done) == 0) break;
    }
    return true;
}

// Adobe writes CMYK inverted; others write it plain.
void CMYKToRGB(QImage& image, bool inverted) {
    for (int y = 0; y < image.height(); ++y) {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 4) {
            int c = p[0], m = p[1], ye = p[2], k = p[3];
            if (!inverted) c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
            p[0] = uchar(c * k / 255);
            p[1] = uchar(m * k / 255);
            p[2] = uchar(ye * k / 255);
            p[3] = 255;
        }
    }
}

struct TFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

TPreviewPicture DecodeJPEG(const std::string& fileName, int turnCode, QSize area) {
    std::unique_ptr<FILE, TFileCloser> file(std::fopen(fileName.c_str(), "rb"));
    if (!file) throw EFOpenError(Format(Messages::SFOpenError, {fileName, std::strerror(errno)}));
    if (turnCode % 2 != 0) area.transpose();

    TJPEGDecompressor d;
    d.Info.err = Vexa::Exif::InitJPEGErrors(d.Errors);
    if (!StartDecompress(&d, file.get(), area.width(), area.height()))
        throw EInvalidGraphic(d.Errors.Message);

    const qint64 width = d.Info.output_width, height = d.Info.output_height;
    if (width * height * 4 > MaxDecodedBytes)
        throw EInvalidGraphic("JPEG picture too large for the preview");
    QImage image(int(width), int(height), QImage::Format_RGBX8888);
    if (image.isNull()) throw EInvalidGraphic("out of memory for the preview");
    std::vector<JSAMPROW> rows(static_cast<size_t>(height));
    for (int y = 0; y < int(height); ++y)
        rows[size_t(y)] = image.scanLine(y);
    if (!ReadScanlines(&d, rows.data())) throw EInvalidGraphic(d.Errors.Message);
    if (d.Info.out_color_space == JCS_CMYK) CMYKToRGB(image, d.Info.saw_Adobe_marker);

    TPreviewPicture picture{std::move(image), d.Info.scale_num < d.Info.scale_denom};
    TurnByCode(picture.Image, turnCode);
    return picture;
}

TPreviewPicture ReadByExtension(const std::string& fileName) {
    const QString name = QFile::decodeName(QByteArray::fromStdString(fileName));
    QImageReader reader(name, QFileInfo(name).suffix().toLower().toLatin1());
    QImage image = reader.read();
    if (image.isNull()) throw EInvalidGraphic(reader.errorString().toStdString());
    return {std::move(image), false};
}

// The turns work on whole 32-bit pixels.
QImage As32Bit(const QImage& bitmap) {
    if (bitmap.depth() == 32) return bitmap;
    return bitmap.convertToFormat(bitmap.hasAlphaChannel() ? QImage::Format_ARGB32
                                                           : QImage::Format_RGB32);
}

// Moves every pixel (x, y) of the bitmap to place(x, y, W, H) in a bitmap of newSize.
template <class TPlace> void Remap(QImage& bitmap, QSize newSize, TPlace place) {
    const QImage source = As32Bit(bitmap);
    QImage target(newSize, source.format());
    if (target.isNull()) throw EInvalidGraphic("out of memory for the preview");
    uchar* const bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    const int w = source.width(), h = source.height();
    // Square tiles keep both the rows read and the columns written in the cache.
    constexpr int Tile = 64;
    for (int tileY = 0; tileY < h; tileY += Tile) {
        for (int tileX = 0; tileX < w; tileX += Tile) {
            for (int y = tileY; y < std::min(h, tileY + Tile); ++y) {
                const auto* line = reinterpret_cast<const quint32*>(source.constScanLine(y));
                for (int x = tileX; x < std::min(w, tileX + Tile); ++x) {
                    const QPoint to = place(x, y, w, h);
                    reinterpret_cast<quint32*>(bits + to.y() * stride)[to.x()] = line[x];
                }
            }
        }
    }
    bitmap = std::move(target);
}

} // namespace

TPreviewPicture DecodePreview(const std::string& fileName, int turnCode, QSize area) {
    if (IsJPEGName(fileName)) return DecodeJPEG(fileName, turnCode, area);
    return ReadByExtension(fileName);
}

bool PreviewNeedsSharperDecode(const TPreviewPicture& picture, QSize area) {
    return picture.Reduced && picture.Image.width() < area.width() &&
           picture.Image.height() < area.height();
}

QSize FittedSize(QSize picture, QSize area) {
    if (picture.isEmpty()) return {0, 0};
    return picture.scaled(area, Qt::KeepAspectRatio);
}

QImage FitToArea(const QImage& picture, QSize area) {
    return picture.scaled(FittedSize(picture.size(), area), Qt::IgnoreAspectRatio,
                          Qt::SmoothTransformation);
}

void TurnRight90(QImage& bitmap) {
    Remap(bitmap, bitmap.size().transposed(),
          [](int x, int y, int, int h) { return QPoint(h - 1 - y, x); });
}

void Turn180(QImage& bitmap) {
    Remap(bitmap, bitmap.size(),
          [](int x, int y, int w, int h) { return QPoint(w - 1 - x, h - 1 - y); });
}

void TurnLeft90(QImage& bitmap) {
    Remap(bitmap, bitmap.size().transposed(),
          [](int x, int y, int w, int) { return QPoint(y, w - 1 - x); });
}

void TurnByCode(QImage& bitmap, int turnCode) {
    switch (turnCode) {
    case 1:
        TurnRight90(bitmap);
        break;
    case 2:
        Turn180(bitmap);
        break;
    case 3:
        TurnLeft90(bitmap);
        break;
    default:
        break;
    }
}

QImage BrokenPicture() {
    QImage bitmap(BrokenPictureSize, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter canvas(&bitmap);
    canvas.setPen(Qt::black);
    canvas.setBrush(Qt::white);
    canvas.drawRect(QRect(QPoint(0, 0), BrokenPictureSize - QSize(1, 1)));
    QFont font = canvas.font();
    font.setPointSize(BrokenPictureFontPoints);
    canvas.setFont(font);
    canvas.drawText(QRect(QPoint(0, 0), BrokenPictureSize), Qt::AlignCenter,
                    QString::fromUtf8(SBrokenPicture));
    return bitmap;
}

} // namespace Quillet
