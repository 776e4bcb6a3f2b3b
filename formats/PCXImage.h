#pragma once
// TPCXImage: a PCX picture held as a QImage, the codec behind the "pcx" image plugin.
//
// Reads every kind that TPCXFile reads (see PCXFile.h): a monochrome picture becomes a
// Format_Mono bitmap of the picture's width (the padding bits of its rows are dropped),
// 4 to 256 colours a Format_Indexed8 bitmap with its colour table, true colour
// Format_RGB888. Pictures wider than 4095 pixels, above 64 Mi pixels or whose bitmap Qt
// cannot allocate are refused before decoding; a file whose data ends early is refused,
// not shown in part. Every failure raises EPCXError (or the stream's error for a missing
// file) and leaves the image as it was.
// Writes a Format_Mono bitmap as 1 bit with a palette block, a Format_Indexed8 bitmap as
// 8 bits with its 256-entry palette, and every other bitmap as 24-bit true colour; up to
// 65536 pixels wide and high. Files are replaced only when complete.
// The clipboard is the caller's: LoadFromClipboardFormat and SaveToClipboardFormat work
// on the QMimeData they are given.

#include "PCXFile.h"

#include <QImage>
#include <QSize>
#include <QVariant>

#include <string>

class QMimeData;
class QPainter;
class QRect;

namespace Quillet::Formats {

enum class TPixelFormat { pf1bit, pf8bit, pf24bit, pfDevice };

class TPCXImage {
public:
    // The size of the file last read or written.
    int Width() const { return FPCXFile.Width; }
    int Height() const { return FPCXFile.Height; }
    // Give the bitmap a new width or height; negative values are ignored.
    void SetWidth(int value);
    void SetHeight(int value);
    // The depth of the file last read or written; pfDevice before either.
    TPixelFormat PixelFormat() const;
    // The decoded picture, as wide and high as the file's picture.
    const QImage& Bitmap() const { return FBitmap; }
    const TPCXFile& PCXFile() const { return FPCXFile; }
    bool Empty() const { return FBitmap.isNull(); }

    // Takes a copy of a QImage (with its colour table), or the picture of a QPixmap.
    // Anything else raises EPCXError.
    void Assign(const QVariant& source);
    // Gives a QImage or QPixmap held by dest a copy of the bitmap; anything else raises
    // EPCXError.
    void AssignTo(QVariant& dest) const;
    // Stretches the bitmap into rect.
    void Draw(QPainter& painter, const QRect& rect) const;

    // Loading reads, checks and decodes; on any failure the image keeps its old picture.
    void LoadFromFile(const std::string& fileName);
    void LoadFromStream(TStream& stream);
    // Saving encodes the bitmap. A file is replaced only once all its bytes are written.
    void SaveToFile(const std::string& fileName);
    void SaveToStream(TStream& stream);

    // The size and format of the bitmap that a file decodes to.
    static QSize BitmapSize(const TPCXFile& file);
    static QImage::Format BitmapFormat(const TPCXFile& file);

    // Loads the PCX bytes of data ("image/x-pcx"), or else its plain image; raises
    // EPCXError when it holds neither.
    void LoadFromClipboardFormat(const QMimeData& data);
    // Puts the bitmap as a plain image and its PCX bytes into data; nothing when empty.
    void SaveToClipboardFormat(QMimeData& data);

private:
    void SetBitmap(QImage bitmap);
    void ResizeBitmap(QSize size);
    void Encode();

    QImage FBitmap;
    // Kept apart from FBitmap, which cannot hold a width without a height.
    QSize FBitmapSize;
    TPCXFile FPCXFile;
};

} // namespace Quillet::Formats
