#include "Preview.h"

#include "PictureKind.h"
#include "containers/PictureContainers.h"
#include "exif/Exif.h"
#include "exif/JPEGErrorManager.h"
#include "exif/JPEGImage.h"
#include "platform/Exception.h"
#include "platform/Messages.h"
#include "platform/TextFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QPainter>

#include <libheif/heif.h>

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
// The most memory a decoded picture may take, for every decoder.
constexpr qint64 MaxDecodedBytes = 256LL * 1024 * 1024;
// The largest embedded JPEG of a RAW file that is read into memory.
constexpr int64_t MaxRawPreviewBytes = 64LL * 1024 * 1024;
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

TPreviewPicture DecodeJPEGStream(FILE* file, TPictureView view, QSize area) {
    if (view.QuarterTurns % 2 != 0) area.transpose();

    TJPEGDecompressor d;
    d.Info.err = Vexa::Exif::InitJPEGErrors(d.Errors);
    if (!StartDecompress(&d, file, area.width(), area.height()))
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
    ApplyView(picture.Image, view);
    return picture;
}

std::unique_ptr<FILE, TFileCloser> OpenFile(const std::string& fileName) {
    std::unique_ptr<FILE, TFileCloser> file(std::fopen(fileName.c_str(), "rb"));
    if (!file)
        throw EFOpenError(Format(Messages::SFOpenError, {fileName, GermanSystemErrorText(errno)}));
    return file;
}

TPreviewPicture DecodeJPEG(const std::string& fileName, TPictureView view, QSize area) {
    return DecodeJPEGStream(OpenFile(fileName).get(), view, area);
}

// A RAW shows its largest embedded JPEG that decodes; many hold a small thumbnail beside a
// large preview, and some a lossless JPEG that libjpeg refuses.
TPreviewPicture DecodeRawPreview(const std::string& fileName,
                                 Vexa::Exif::TPictureContainer container, TPictureView view,
                                 QSize area) {
    OpenFile(fileName); // the open error names the real cause
    std::string lastError = "no embedded JPEG picture";
    try {
        TBufferedFileStream file(fileName);
        for (const Vexa::Exif::TFileRange& range : Vexa::Exif::FindRawPreviews(file, container)) {
            if (range.Length > MaxRawPreviewBytes) continue;
            std::vector<uint8_t> bytes(static_cast<size_t>(range.Length));
            file.SetPosition(range.Offset);
            file.ReadBuffer(bytes.data(), range.Length);
            std::unique_ptr<FILE, TFileCloser> memory(fmemopen(bytes.data(), bytes.size(), "rb"));
            if (!memory) continue;
            try {
                return DecodeJPEGStream(memory.get(), view, area);
            } catch (const EInvalidGraphic& e) {
                lastError = e.what();
            }
        }
    } catch (const EInvalidGraphic&) {
        throw;
    } catch (const Exception& e) {
        lastError = e.what();
    }
    throw EInvalidGraphic(lastError);
}

struct THEIFContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct THEIFHandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct THEIFImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct THEIFOptionsFree {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

void CheckHEIF(const heif_error& error) {
    if (error.code != heif_error_Ok) throw EInvalidGraphic(error.message);
}

using THEIFContext = std::unique_ptr<heif_context, THEIFContextFree>;
using THEIFHandle = std::unique_ptr<heif_image_handle, THEIFHandleRelease>;

THEIFContext OpenHEIF(const std::string& fileName) {
    OpenFile(fileName); // the open error names the real cause
    THEIFContext context(heif_context_alloc());
    if (!context) throw EInvalidGraphic("out of memory for the preview");
    heif_context_set_maximum_image_size_limit(context.get(), int(MaxDecodedBytes / 4));
    CheckHEIF(heif_context_read_from_file(context.get(), fileName.c_str(), nullptr));
    return context;
}

THEIFHandle PrimaryHEIFImage(heif_context* context) {
    heif_image_handle* handleOut = nullptr;
    CheckHEIF(heif_context_get_primary_image_handle(context, &handleOut));
    return THEIFHandle(handleOut);
}

// The size of an image as it is shown, its transformations applied.
QSize HEIFSize(heif_image_handle* handle) {
    return {heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)};
}

// libheif applies irot, imir and clap while it decodes: the picture comes upright.
QImage DecodeHEIFImage(heif_image_handle* handle) {
    const qint64 width = heif_image_handle_get_width(handle);
    const qint64 height = heif_image_handle_get_height(handle);
    if (width <= 0 || height <= 0 || width * height * 4 > MaxDecodedBytes)
        throw EInvalidGraphic("HEIF picture too large for the preview");
    std::unique_ptr<heif_decoding_options, THEIFOptionsFree> options(heif_decoding_options_alloc());
    heif_image* imageOut = nullptr;
    CheckHEIF(heif_decode_image(handle, &imageOut, heif_colorspace_RGB,
                                heif_chroma_interleaved_RGBA, options.get()));
    std::unique_ptr<heif_image, THEIFImageRelease> decoded(imageOut);
    int stride = 0;
    const uint8_t* pixels =
        heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (!pixels || w <= 0 || h <= 0 || stride < w * 4) throw EInvalidGraphic("HEIF picture empty");
    QImage image(w, h, QImage::Format_RGBA8888);
    if (image.isNull()) throw EInvalidGraphic("out of memory for the preview");
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), pixels + qsizetype(y) * stride, size_t(w) * 4);
    return image;
}

TPreviewPicture DecodeHEIF(const std::string& fileName) {
    const THEIFContext context = OpenHEIF(fileName);
    return {DecodeHEIFImage(PrimaryHEIFImage(context.get()).get()), false};
}

// A copy of the picture's shape: its height within a pixel of the picture's aspect.
bool HasShapeOf(QSize copy, QSize picture) {
    if (copy.isEmpty() || picture.isEmpty()) return false;
    const qint64 skew =
        qint64(copy.height()) * picture.width() - qint64(copy.width()) * picture.height();
    return std::abs(skew) <= std::max(picture.width(), picture.height());
}

bool LargeEnough(QSize copy, int minSide) {
    return std::max(copy.width(), copy.height()) >= minSide;
}

// The smallest thumbnail item of the primary image that serves.
std::optional<QImage> DecodeHEIFThumbnail(const std::string& fileName, int minSide) {
    const THEIFContext context = OpenHEIF(fileName);
    const THEIFHandle primary = PrimaryHEIFImage(context.get());
    const int count = heif_image_handle_get_number_of_thumbnails(primary.get());
    std::vector<heif_item_id> ids(size_t(std::max(count, 0)));
    heif_image_handle_get_list_of_thumbnail_IDs(primary.get(), ids.data(), count);
    THEIFHandle best;
    for (const heif_item_id id : ids) {
        heif_image_handle* thumbnailOut = nullptr;
        if (heif_image_handle_get_thumbnail(primary.get(), id, &thumbnailOut).code != heif_error_Ok)
            continue;
        THEIFHandle thumbnail(thumbnailOut);
        const QSize size = HEIFSize(thumbnail.get());
        if (!LargeEnough(size, minSide) || !HasShapeOf(size, HEIFSize(primary.get()))) continue;
        if (!best || size.width() < HEIFSize(best.get()).width()) best = std::move(thumbnail);
    }
    if (!best) return std::nullopt;
    return DecodeHEIFImage(best.get());
}

// The frame size of a JPEG file from its header.
std::optional<QSize> JPEGSize(FILE* file) {
    TJPEGDecompressor d;
    d.Info.err = Vexa::Exif::InitJPEGErrors(d.Errors);
    if (setjmp(d.Errors.Jump)) return std::nullopt;
    jpeg_create_decompress(&d.Info);
    d.Created = true;
    jpeg_stdio_src(&d.Info, file);
    jpeg_read_header(&d.Info, TRUE);
    return QSize(int(d.Info.image_width), int(d.Info.image_height));
}

std::optional<QImage> DecodeExifThumbnail(const std::string& fileName, TPictureView view,
                                          int minSide) {
    Vexa::Exif::TExifData exif;
    exif.LoadFromJPEG(fileName);
    if (!exif.HasThumbnailPicture()) return std::nullopt;
    const Vexa::Exif::TJPEGImage& thumbnail = exif.Thumbnail();
    const QSize size(thumbnail.Width(), thumbnail.Height());
    const auto pictureSize = JPEGSize(OpenFile(fileName).get());
    if (!pictureSize || !LargeEnough(size, minSide) || !HasShapeOf(size, *pictureSize))
        return std::nullopt;
    std::vector<uint8_t> bytes = thumbnail.Data();
    std::unique_ptr<FILE, TFileCloser> memory(fmemopen(bytes.data(), bytes.size(), "rb"));
    if (!memory) return std::nullopt;
    return DecodeJPEGStream(memory.get(), view, QSize(minSide, minSide)).Image;
}

} // namespace

std::optional<QImage> DecodeEmbeddedPicture(const std::string& fileName, TPictureView view,
                                            int minSide) {
    const TPictureKind* kind = PictureKindOf(fileName);
    try {
        if (kind && kind->Preview == TPreviewDecoder::pdJPEG)
            return DecodeExifThumbnail(fileName, view, minSide);
        if (kind && kind->Preview == TPreviewDecoder::pdHEIF)
            return DecodeHEIFThumbnail(fileName, minSide);
    } catch (const std::exception&) {
        // The picture itself says what is wrong with it, when it is decoded.
    }
    return std::nullopt;
}

namespace {

TPreviewPicture ReadByExtension(const std::string& fileName) {
    const QString name = QFile::decodeName(QByteArray::fromStdString(fileName));
    // Qt's readers refuse more than 128 MB of their own, a 16-bit PNG of 18 megapixels; the
    // preview's ceiling holds for them as for every decoder here.
    static const bool limited = [] {
        QImageReader::setAllocationLimit(int(MaxDecodedBytes / (1024 * 1024)));
        return true;
    }();
    (void)limited;
    QImageReader reader(name, QFileInfo(name).suffix().toLower().toLatin1());
    // The turn comes from our own reading of the file's EXIF data, for every kind alike.
    reader.setAutoTransform(false);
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

TPreviewPicture DecodePreview(const std::string& fileName, TPictureView view, QSize area) {
    const TPictureKind* kind = PictureKindOf(fileName);
    switch (kind ? kind->Preview : TPreviewDecoder::pdImageReader) {
    case TPreviewDecoder::pdJPEG:
        return DecodeJPEG(fileName, view, area);
    case TPreviewDecoder::pdHEIF:
        return DecodeHEIF(fileName);
    case TPreviewDecoder::pdRawPreview:
        return DecodeRawPreview(fileName, kind->Container, view, area);
    case TPreviewDecoder::pdImageReader:
        break;
    }
    TPreviewPicture picture = ReadByExtension(fileName);
    // BMP, GIF and PCX carry no orientation: they show as stored.
    if (kind && kind->Container != Vexa::Exif::TPictureContainer::pcNone)
        ApplyView(picture.Image, view);
    return picture;
}

TPictureView PreviewView(const TZusatz& zusatz) {
    return OrientationToView(zusatz.Orientation);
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

void TurnClockwise(QImage& bitmap, int quarterTurns) {
    switch (quarterTurns) {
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

void ApplyView(QImage& bitmap, TPictureView view) {
    if (view.Mirrored) bitmap = bitmap.mirrored(true, false);
    TurnClockwise(bitmap, view.QuarterTurns);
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
