#pragma once
// The preview picture: decoding, the quarter turns, and the placeholder for a picture
// that cannot be shown.

#include "Orientation.h"
#include "Zusatz.h"

#include <QImage>
#include <QSize>

#include <optional>
#include <string>

namespace Quillet {

// The preview's size in the window, and so the default size of a preview.
inline constexpr QSize DefaultPreviewArea{567, 351};

// The placeholder's size and text.
inline constexpr QSize BrokenPictureSize{800, 600};
inline constexpr const char* SBrokenPicture = " Fehlerhaftes Bild! ";

struct TPreviewPicture {
    QImage Image;
    // Decoded below full size; a larger area may need a sharper decode.
    bool Reduced = false;
};

// Decodes a picture for a preview area of the given size in device pixels and shows it as
// view says. A JPEG is decoded at the smallest scale whose picture still covers the area, a
// RAW through the largest embedded JPEG that decodes, a HEIF or AVIF by libheif (which
// applies the container's transformations, so view is not applied again), other kinds by
// Qt's reader for their extension (BMP, GIF and PCX, which carry no orientation, unturned). Raises
// EInvalidGraphic or EFOpenError when the file cannot be shown.
TPreviewPicture DecodePreview(const std::string& fileName, TPictureView view, QSize area);

// The picture's own small copy, upright as view says: a JPEG's EXIF thumbnail or a HEIF's
// thumbnail item (turned by libheif as its picture is). Nothing when the picture has none
// whose longer side reaches minSide and whose shape is the picture's (a copy with bars or
// cut differently shows something else), or when it does not decode. A RAW's preview is
// its picture already (DecodePreview).
std::optional<QImage> DecodeEmbeddedPicture(const std::string& fileName, TPictureView view,
                                            int minSide);

// The view of a listed picture, as its orientation says.
TPictureView PreviewView(const TZusatz& zusatz);

// True when a picture decoded at reduced scale is too small to fill the area sharply.
bool PreviewNeedsSharperDecode(const TPreviewPicture& picture, QSize area);

// The size at which a picture fills the area keeping its aspect ratio.
QSize FittedSize(QSize picture, QSize area);
// The picture as the preview shows it in an area of the given size.
QImage FitToArea(const QImage& picture, QSize area);

// Quarter turns in place: clockwise, half, counter-clockwise.
void TurnRight90(QImage& bitmap);
void Turn180(QImage& bitmap);
void TurnLeft90(QImage& bitmap);
// Applies quarterTurns quarter turns clockwise (0 to 3).
void TurnClockwise(QImage& bitmap, int quarterTurns);
// Mirrors left to right where the view says so, then turns.
void ApplyView(QImage& bitmap, TPictureView view);

// The picture shown for a file that cannot be decoded: a framed white 800 x 600 bitmap
// reading " Fehlerhaftes Bild! ".
QImage BrokenPicture();

} // namespace Quillet
