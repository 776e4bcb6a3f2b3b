#pragma once
// The thumbnails of the desktop's shared cache (ThumbnailCache.h): made upright by the
// preview's own decoders and orientation rule, from the picture's own small copy where it
// serves, and stored for every program of the desktop.

#include "Orientation.h"
#include "ThumbnailCache.h"

#include <QImage>

#include <string>

namespace Quillet {

namespace Texts {
inline constexpr const char* SThumbnailFailedBefore =
    "ließ sich schon früher nicht lesen und ist seither unverändert";
} // namespace Texts

// The picture as the preview shows it, in at most side x side pixels with its aspect kept and
// never enlarged: its own small copy where one is large enough (DecodeEmbeddedPicture), else
// the decode of the preview at the smallest scale that covers the square. Raises as
// DecodePreview does.
QImage MakeThumbnail(const std::string& fileName, TPictureView view, int side);

enum class TThumbnailOutcome {
    toMade,  // made now and stored
    toFresh, // the cache held a fresh entry already, of this program or another
    toFailed // no thumbnail: the picture cannot be read or decoded, or the cache not written
};

struct TCachedThumbnail {
    TThumbnailOutcome Outcome = TThumbnailOutcome::toFailed;
    // The entry in the cache; empty when there is none.
    std::string Path;
    // What was made now; null for an entry that was there already.
    QImage Image;
    // Why there is no thumbnail, for toFailed.
    std::string Error;
};

// The picture's entry of that size in the cache at root: a fresh one as it is, else one
// made now and stored. A picture that cannot be decoded gets an entry in this program's
// failure folder, and is not tried again while that entry is fresh; an unreadable picture
// leaves the cache alone. Never raises.
TCachedThumbnail CacheThumbnail(const std::string& root, const std::string& fileName,
                                TPictureView view, TThumbnailSize size);

// The PNG bytes of an entry: the picture as 8-bit RGBA (none for a failure entry) with
// Thumb::URI, Thumb::MTime, Thumb::Size and, where known, Thumb::Mimetype.
std::vector<unsigned char> ThumbnailPNG(const QImage& picture, const TThumbnailSource& source,
                                        const std::string& mimeType);

} // namespace Quillet
