/*
 * Turns parsed PCX files into QImages and QImages back into PCX data. Loading has TPCXFile check
 * the stream, picks one of three decoders by the total bits, and stores the file and its bitmap
 * only once decoding has succeeded. Saving goes the other way: Encode builds a new TPCXFile from
 * the bitmap, and SaveToFile and SaveToClipboardFormat both run through SaveToStream to get there.
 * Assigning or resizing changes the bitmap alone, so the kept file matches it only after a load or
 * a save.
 */
#include "PCXImage.h"

#include "PCXConsts.h"
#include "platform/FileOps.h"

#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QVariant>

#include <array>
#include <cstring>

namespace Quillet::Formats {

namespace {

constexpr int TrueColorPlanes = 3;

// A size of 0 gives a null bitmap, which the callers handle as an empty picture; only a null
// bitmap of a positive size means that Qt could not allocate it.
QImage NewBitmap(int width, int height, QImage::Format format) {
    QImage bitmap(width, height, format);
    if (bitmap.isNull() && width > 0 && height > 0)
        throw EPCXError(TErrorCode::erPCXImageTooLarge, SPCXImageTooLarge);
    return bitmap;
}

QList<QRgb> MakePalette(const TPCXFile& file) {
    QList<QRgb> palette;
    for (const TPCXColor& color : file.Palette())
        palette.append(qRgb(color.Red, color.Green, color.Blue));
    return palette;
}

QImage NewBitmapFor(const TPCXFile& file) {
    const QSize size = TPCXImage::BitmapSize(file);
    return NewBitmap(size.width(), size.height(), TPCXImage::BitmapFormat(file));
}

QImage DecodeIndexed(const TPCXFile& file) {
    // The decoder comes before the bitmap because its constructor refuses data that is too short,
    // so nothing is allocated for a truncated file. The other two decoding functions keep the same
    // order.
    TPCXDecoder decoder(file);
    QImage bitmap = NewBitmapFor(file);
    if (bitmap.isNull()) return bitmap;
    bitmap.setColorTable(MakePalette(file));
    for (int y = 0; y < file.Height; ++y) {
        decoder.DecodeScanLine();
        // Copies RowBytes, not the stored row length, which may be longer than the bitmap's scan
        // line. One-bit rows need no conversion: Format_Mono also has the leftmost pixel in the
        // highest bit.
        std::memcpy(bitmap.scanLine(y), decoder.Plane(0), size_t(decoder.RowBytes()));
    }
    return bitmap;
}

// The sample of pixel x in a row of samples of 1, 2 or 4 bits, the leftmost in the
// highest bits of a byte.
uint8_t SampleAt(const uint8_t* row, int x, int bits) {
    // With 2 bits, pixel 5 starts at bit 10: byte 1, shifted right by 8 - 2 - 2 = 4 and masked
    // with 3. A sample never crosses a byte, as 1, 2 and 4 divide 8.
    const int bit = x * bits;
    return static_cast<uint8_t>((row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1));
}

// Pictures of 4 to 16 colours become 8-bit bitmaps: plane p gives bit p of the index.
QImage DecodeSixteenColor(const TPCXFile& file) {
    TPCXDecoder decoder(file);
    QImage bitmap = NewBitmapFor(file);
    if (bitmap.isNull()) return bitmap;
    bitmap.setColorTable(MakePalette(file));
    const int bits = file.BitsPerPixel();
    const int planes = file.DataPlanes();
    for (int y = 0; y < file.Height; ++y) {
        decoder.DecodeScanLine();
        uint8_t* pixel = bitmap.scanLine(y);
        for (int x = 0; x < file.Width; ++x) {
            uint8_t index = 0;
            // Samples 1, 0, 1 from three one-bit planes give index 1 + 4 = 5. A packed picture has
            // one plane, so its 2-bit or 4-bit sample is the index itself.
            for (int p = 0; p < planes; ++p)
                index |= static_cast<uint8_t>(SampleAt(decoder.Plane(p), x, bits) << p);
            pixel[x] = index;
        }
    }
    return bitmap;
}

QImage DecodeTrueColor(const TPCXFile& file) {
    TPCXDecoder decoder(file);
    QImage bitmap = NewBitmapFor(file);
    if (bitmap.isNull()) return bitmap;
    for (int y = 0; y < file.Height; ++y) {
        decoder.DecodeScanLine();
        // The pointers refer to the decoder's scan line buffer, whose contents the next
        // DecodeScanLine replaces, so the three planes are interleaved before going on.
        const uint8_t* red = decoder.Plane(0);
        const uint8_t* green = decoder.Plane(1);
        const uint8_t* blue = decoder.Plane(2);
        uint8_t* pixel = bitmap.scanLine(y);
        for (int x = 0; x < file.Width; ++x) {
            *pixel++ = red[x];
            *pixel++ = green[x];
            *pixel++ = blue[x];
        }
    }
    return bitmap;
}

// Colour i takes bytes 1 + 3i to 3 + 3i after the signature; colour 255 ends at byte 768, the last
// of the block. Entries that the bitmap's colour table lacks stay black.
void StorePalette(TPCXFile& file, const QImage& bitmap, int count) {
    const auto colors = bitmap.colorTable();
    file.PaletteBlock.fill(0);
    file.PaletteBlock[0] = PCXPaletteSignature;
    for (int i = 0; i < count && i < colors.size(); ++i) {
        file.PaletteBlock[1 + 3 * i] = static_cast<uint8_t>(qRed(colors[i]));
        file.PaletteBlock[2 + 3 * i] = static_cast<uint8_t>(qGreen(colors[i]));
        file.PaletteBlock[3 + 3 * i] = static_cast<uint8_t>(qBlue(colors[i]));
    }
}

void EncodeMonochrome(TPCXFile& file, const QImage& bitmap) {
    const int n = (bitmap.width() + 7) / 8;
    file.FillHeader(1, 1, n, bitmap.width(), bitmap.height());
    // The bits past the width are undefined in a QImage; they are written as 0.
    const int usedBits = bitmap.width() % 8;
    // For a width of 10, n is 2 and 2 bits of the last byte are used, so the mask is 0xC0. A width
    // of 16 uses the last byte whole.
    const uint8_t lastByteMask = usedBits ? static_cast<uint8_t>(0xFF << (8 - usedBits)) : 0xFF;
    std::vector<uint8_t> row(static_cast<size_t>(n));
    for (int y = 0; y < bitmap.height(); ++y) {
        std::memcpy(row.data(), bitmap.constScanLine(y), row.size());
        // Needs a width of at least 1, which Encode ensures by refusing a null bitmap. The mask is
        // applied to a copy, as the bitmap is const.
        row.back() &= lastByteMask;
        EncodeRow(row.data(), n, file.Data);
    }
    StorePalette(file, bitmap, 2);
}

void EncodeIndexed(TPCXFile& file, const QImage& bitmap) {
    file.FillHeader(8, 1, bitmap.width(), bitmap.width(), bitmap.height());
    for (int y = 0; y < bitmap.height(); ++y)
        EncodeRow(bitmap.constScanLine(y), bitmap.width(), file.Data);
    StorePalette(file, bitmap, 256);
}

void EncodeTrueColor(TPCXFile& file, const QImage& bitmap) {
    const int width = bitmap.width();
    // FillHeader raises for sizes that do not fit the header, so it runs before the conversion
    // allocates a second bitmap. RGB888 has no alpha, so transparency is not saved.
    file.FillHeader(8, TrueColorPlanes, width, width, bitmap.height());
    const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) throw EPCXError(TErrorCode::erPCXBitmapTooLarge, SPCXBitmapTooLarge);
    std::array<std::vector<uint8_t>, TrueColorPlanes> planes;
    for (auto& plane : planes)
        plane.resize(size_t(width));
    for (int y = 0; y < rgb.height(); ++y) {
        const uint8_t* pixel = rgb.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            planes[0][x] = *pixel++;
            planes[1][x] = *pixel++;
            planes[2][x] = *pixel++;
        }
        // Each plane row is encoded by its own call, in the order red, green, blue that
        // DecodeTrueColor expects.
        for (const auto& plane : planes)
            EncodeRow(plane.data(), width, file.Data);
    }
}

} // namespace

QSize TPCXImage::BitmapSize(const TPCXFile& file) {
    // The padding bits that fill a monochrome row up to whole bytes are no pixels.
    return {file.Width, file.Height};
}

QImage::Format TPCXImage::BitmapFormat(const TPCXFile& file) {
    switch (file.TotalBits) {
    case 1:
        return QImage::Format_Mono;
    case 24:
        return QImage::Format_RGB888;
    // Covers 2 to 4 bits as well as 8: DecodeSixteenColor writes one index byte per pixel.
    default:
        return QImage::Format_Indexed8;
    }
}

void TPCXImage::SetWidth(int value) {
    if (value >= 0) ResizeBitmap({value, FBitmapSize.height()});
}

void TPCXImage::SetHeight(int value) {
    if (value >= 0) ResizeBitmap({FBitmapSize.width(), value});
}

// The size is kept even while one side is missing. On an empty image, SetWidth(5) leaves the
// bitmap null, and SetHeight(3) then creates a black one of 5 x 3.
void TPCXImage::ResizeBitmap(QSize size) {
    FBitmapSize = size;
    if (size.isEmpty()) {
        FBitmap = QImage();
    } else if (FBitmap.isNull()) {
        FBitmap = NewBitmap(size.width(), size.height(), QImage::Format_RGB888);
        FBitmap.fill(0);
    } else {
        // Areas outside the old bitmap are filled with 0.
        FBitmap = FBitmap.copy(0, 0, size.width(), size.height());
    }
}

void TPCXImage::SetBitmap(QImage bitmap) {
    FBitmap = std::move(bitmap);
    FBitmapSize = FBitmap.size();
}

TPixelFormat TPCXImage::PixelFormat() const {
    switch (FPCXFile.TotalBits) {
    case 1:
        return TPixelFormat::pf1bit;
    case 8:
        return TPixelFormat::pf8bit;
    case 24:
        return TPixelFormat::pf24bit;
    // Reached for 16-colour files too, whose TotalBits is 2 to 4, although their bitmap has 8 bits
    // a pixel.
    default:
        return TPixelFormat::pfDevice;
    }
}

// The held type must match exactly; nothing is converted. The bitmap changes, but Width, Height
// and PixelFormat go on describing the last file until the next save.
void TPCXImage::Assign(const QVariant& source) {
    if (source.metaType() == QMetaType::fromType<QImage>())
        SetBitmap(source.value<QImage>());
    else if (source.metaType() == QMetaType::fromType<QPixmap>())
        SetBitmap(source.value<QPixmap>().toImage());
    else
        throw EPCXError(TErrorCode::erPCXAssignError, SPCXAssignError);
}

void TPCXImage::AssignTo(QVariant& dest) const {
    if (dest.metaType() == QMetaType::fromType<QImage>())
        dest = FBitmap;
    else if (dest.metaType() == QMetaType::fromType<QPixmap>())
        dest = QPixmap::fromImage(FBitmap);
    else
        throw EPCXError(TErrorCode::erPCXAssignToError, SPCXAssignToError);
}

void TPCXImage::Draw(QPainter& painter, const QRect& rect) const {
    if (!Empty()) painter.drawImage(rect, FBitmap);
}

void TPCXImage::LoadFromFile(const std::string& fileName) {
    TFileStream stream(fileName, TFileMode::fmOpenRead);
    LoadFromStream(stream);
}

void TPCXImage::LoadFromStream(TStream& stream) {
    TPCXFile file;
    file.LoadFromStream(stream);
    QImage bitmap = file.TotalBits == 24    ? DecodeTrueColor(file)
                    : file.IsSixteenColor() ? DecodeSixteenColor(file)
                                            : DecodeIndexed(file);
    // The coded data of a true-colour picture is large and no longer needed.
    if (file.TotalBits == 24) file.Data = {};
    // Everything that can refuse the file has run on local objects by now, so a failed load leaves
    // both members untouched.
    FPCXFile = std::move(file);
    SetBitmap(std::move(bitmap));
}

// The bitmap's format decides the depth, not the file it came from: a 16-colour file was loaded as
// Indexed8 and is written with 8 bits. The result replaces FPCXFile only when encoding has
// succeeded.
void TPCXImage::Encode() {
    if (FBitmap.isNull()) throw EPCXError(TErrorCode::erPCXBitmapEmpty, SPCXBitmapEmpty);
    TPCXFile file;
    switch (FBitmap.format()) {
    case QImage::Format_Mono:
        EncodeMonochrome(file, FBitmap);
        break;
    case QImage::Format_MonoLSB:
        // MonoLSB has the leftmost pixel in the lowest bit, PCX in the highest.
        EncodeMonochrome(file, FBitmap.convertToFormat(QImage::Format_Mono));
        break;
    case QImage::Format_Indexed8:
        EncodeIndexed(file, FBitmap);
        break;
    default:
        EncodeTrueColor(file, FBitmap);
        break;
    }
    FPCXFile = std::move(file);
}

void TPCXImage::SaveToStream(TStream& stream) {
    Encode();
    FPCXFile.SaveToStream(stream);
}

void TPCXImage::SaveToFile(const std::string& fileName) {
    // The whole file is built in memory first, so a failed encoding never reaches the file on
    // disk. The coded data can then be dropped, since each save encodes anew.
    TMemoryStream bytes;
    SaveToStream(bytes);
    FPCXFile.Data = {};
    SafeReplaceFile(fileName, bytes.Memory(), bytes.Bytes().size());
}

void TPCXImage::LoadFromClipboardFormat(const QMimeData& data) {
    // PCX bytes take precedence, and if they are damaged the error is raised without trying the
    // plain image.
    if (data.hasFormat(SPCXMimeType)) {
        const QByteArray bytes = data.data(SPCXMimeType);
        TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        LoadFromStream(stream);
    } else if (data.hasImage()) {
        Assign(data.imageData());
    } else {
        throw EPCXError(TErrorCode::erPCXClipboardLoadFailed, SPCXClipboardLoadFailed);
    }
}

void TPCXImage::SaveToClipboardFormat(QMimeData& data) {
    if (Empty()) return;
    TMemoryStream bytes;
    // Encoding comes before the first change to data, so an error leaves the caller's object as it
    // was.
    SaveToStream(bytes);
    data.setImageData(FBitmap);
    data.setData(SPCXMimeType, QByteArray(reinterpret_cast<const char*>(bytes.Memory()),
                                          qsizetype(bytes.Size())));
}

} // namespace Quillet::Formats
