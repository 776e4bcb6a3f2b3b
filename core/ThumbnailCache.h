#pragma once
// The desktop's shared thumbnail cache (the freedesktop.org thumbnail standard): one PNG per
// picture and size under $XDG_CACHE_HOME/thumbnails, named by the MD5 of the picture's file
// URI, carrying that URI and the picture's modification time. File managers and image
// viewers read and write the same entries, so a folder one of them has shown needs no work.
// The cache is a convenience: nothing here ever fails the work of a caller.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillet {

enum class TThumbnailSize { tsNormal, tsLarge, tsXLarge, tsXXLarge };

// The longest side of a thumbnail of that size: 128, 256, 512, 1024.
int ThumbnailSide(TThumbnailSize size);
// Its folder: "normal", "large", "x-large", "xx-large".
std::string_view ThumbnailSizeName(TThumbnailSize size);
std::optional<TThumbnailSize> ThumbnailSizeNamed(std::string_view name);

// $XDG_CACHE_HOME/thumbnails/ (~/.cache/thumbnails/ without it).
std::string DefaultThumbnailRoot();

// The file URI of an absolute path as the desktop builds it: "file://" and the path's bytes,
// each byte but the ASCII letters, digits and -._~!$&'()*+,:=@/ written as %XX (upper-case
// hex), so a space is %20 and an "ä" in UTF-8 %C3%A4.
std::string FileURI(const std::string& absolutePath);
// The MD5 of the URI as 32 lower-case hex digits: the entry's name without ".png".
std::string ThumbnailKey(const std::string& uri);

// Where the entries of a picture lie in the cache at root (ending in "/").
std::string ThumbnailPath(const std::string& root, TThumbnailSize size, const std::string& uri);
// The entry that records that this program could not make a thumbnail of the picture.
std::string FailedThumbnailPath(const std::string& root, const std::string& uri);

// A picture as its entries describe it.
struct TThumbnailSource {
    std::string URI;
    long long MTime = 0; // seconds, as stat gives them
    unsigned long long Size = 0;
};

// The picture at fileName (made absolute); nullopt with errno set when it is no regular file
// or cannot be read, for which the standard keeps nothing in the cache.
std::optional<TThumbnailSource> ThumbnailSourceOf(const std::string& fileName);

// True when the entry at path is a PNG of source: its Thumb::URI is source's, its
// Thumb::MTime the picture's modification time and its Thumb::Size, where it has one, the
// picture's size. An entry of another program counts as much as one of ours.
bool IsFreshThumbnail(const std::string& path, const TThumbnailSource& source);

// The PNG bytes of an entry with its Thumb::URI given as uri in one tEXt chunk, in the place
// of the one it had; nothing for bytes that are no PNG.
std::optional<std::vector<unsigned char>> WithThumbnailURI(const std::vector<unsigned char>& png,
                                                           const std::string& uri);

// Stores the PNG bytes of an entry at path: written whole under a temporary name beside it,
// mode 0600, then renamed; missing folders are made with mode 0700. Raises EOSError.
void StoreThumbnail(const std::string& path, const std::vector<unsigned char>& png);

// A picture renamed in its folder (folderPath ends in "/").
struct TRenamedPicture {
    std::string OldName;
    std::string NewName;
};

// Moves the entries of every renamed picture, in every size and in this program's failure
// folder, to the picture's new URI: Thumb::URI rewritten, the entry renamed after it. Names
// may be swapped among the moves. An entry of the old URI that is not its own (another
// URI inside) is left alone. Never raises: whatever cannot move stays, and is only made anew.
void MoveThumbnails(const std::string& root, const std::string& folderPath,
                    const std::vector<TRenamedPicture>& moves) noexcept;
// The same in the desktop's cache.
void MoveThumbnails(const std::string& folderPath,
                    const std::vector<TRenamedPicture>& moves) noexcept;

} // namespace Quillet
