#include "ThumbnailCache.h"

#include "containers/PictureContainers.h"
#include "platform/FileOps.h"
#include "platform/FileSystem.h"
#include "platform/PrivateFiles.h"
#include "platform/Streams.h"
#include "platform/UserFolders.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cstring>
#include <filesystem>

namespace Quillet {

namespace {

constexpr std::string_view SizeNames[] = {"normal", "large", "x-large", "xx-large"};
constexpr int SizeSides[] = {128, 256, 512, 1024};
constexpr TThumbnailSize AllSizes[] = {TThumbnailSize::tsNormal, TThumbnailSize::tsLarge,
                                       TThumbnailSize::tsXLarge, TThumbnailSize::tsXXLarge};
// The failure folder is this program's own, named with its version as the standard asks.
constexpr const char* FailFolder = "fail/quillet-" QUILLET_VERSION "/";
// An xx-large entry of a photo with alpha is some megabytes; anything far beyond is none.
constexpr size_t MaxThumbnailFileSize = 64 * 1024 * 1024;
constexpr std::string_view URIKey = "Thumb::URI";

// The reserved characters that a path keeps unescaped in the desktop's file URIs.
bool KeptInURI(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("-._~!$&'()*+,:=@/", c) != nullptr;
}

// Clean but not resolved, and kept as bytes (a name need not be UTF-8): a picture reached
// through a link has the link's URI, as the file manager that shows the link names it.
std::string AbsolutePath(const std::string& path) {
    std::error_code noWorkingFolder;
    const auto absolute = std::filesystem::absolute(path, noWorkingFolder);
    return noWorkingFolder ? path : absolute.lexically_normal().string();
}

std::string EntryName(const std::string& uri) {
    return ThumbnailKey(uri) + ".png";
}

std::optional<std::map<std::string, std::string>> PNGTexts(std::vector<uint8_t> bytes) {
    try {
        TMemoryStream stream(std::move(bytes));
        return Vexa::Exif::ReadPNGTexts(stream);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<std::vector<unsigned char>> WithThumbnailURI(const std::vector<unsigned char>& png,
                                                           const std::string& uri) {
    try {
        TMemoryStream stream(png);
        Vexa::Exif::TPNGChunkCursor chunks(stream);
        std::vector<uint8_t> out(png.begin(), png.begin() + 8); // the signature
        while (const auto chunk = chunks.Next()) {
            const auto begin = png.begin() + chunk->Whole.Offset;
            const auto payload = png.begin() + chunk->Payload.Offset;
            const bool text = chunk->Is("tEXt") || chunk->Is("zTXt") || chunk->Is("iTXt");
            if (text && chunk->Payload.Length > int64_t(URIKey.size()) &&
                std::equal(URIKey.begin(), URIKey.end(), payload) &&
                payload[std::ptrdiff_t(URIKey.size())] == 0) {
                const auto replaced = Vexa::Exif::PNGTextChunk(URIKey, uri);
                out.insert(out.end(), replaced.begin(), replaced.end());
            } else {
                out.insert(out.end(), begin, begin + chunk->Whole.Length);
            }
        }
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

std::vector<std::string> EntryFolders(const std::string& root) {
    std::vector<std::string> folders;
    for (const TThumbnailSize size : AllSizes)
        folders.push_back(root + std::string(ThumbnailSizeName(size)) + "/");
    folders.push_back(root + FailFolder);
    return folders;
}

// Moves the entries of one folder: all leave their old names before any takes its new one,
// so that pictures that swapped names swap their entries.
void MoveEntriesIn(const std::string& folder, const std::vector<std::string>& oldURIs,
                   const std::vector<std::string>& newURIs) {
    std::vector<std::pair<std::string, std::string>> staged; // temporary file -> entry
    for (size_t i = 0; i < oldURIs.size(); ++i) {
        const std::string oldPath = folder + EntryName(oldURIs[i]);
        std::vector<unsigned char> bytes;
        if (!ReadSmallFile(oldPath, MaxThumbnailFileSize, bytes)) continue;
        const auto texts = PNGTexts(bytes);
        if (!texts || !texts->count(std::string(URIKey)) ||
            texts->at(std::string(URIKey)) != oldURIs[i])
            continue;
        const auto moved = WithThumbnailURI(bytes, newURIs[i]);
        if (!moved) continue;
        try {
            staged.emplace_back(WritePrivateTemporaryFile(folder, *moved),
                                folder + EntryName(newURIs[i]));
        } catch (const std::exception&) {
            continue;
        }
        RemoveFile(oldPath);
    }
    for (const auto& [temporary, entry] : staged)
        try {
            MovePrivateFile(temporary, entry);
        } catch (const std::exception&) {
            // The picture's entry is made anew when it is shown.
        }
}

} // namespace

int ThumbnailSide(TThumbnailSize size) {
    return SizeSides[static_cast<int>(size)];
}

std::string_view ThumbnailSizeName(TThumbnailSize size) {
    return SizeNames[static_cast<int>(size)];
}

std::optional<TThumbnailSize> ThumbnailSizeNamed(std::string_view name) {
    for (const TThumbnailSize size : AllSizes)
        if (ThumbnailSizeName(size) == name) return size;
    return std::nullopt;
}

std::string DefaultThumbnailRoot() {
    return UserCacheFolder() + "/thumbnails/";
}

std::string FileURI(const std::string& absolutePath) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : absolutePath) {
        const auto byte = static_cast<unsigned char>(c);
        if (KeptInURI(byte)) {
            uri += c;
        } else {
            uri += '%';
            uri += Hex[byte >> 4];
            uri += Hex[byte & 15];
        }
    }
    return uri;
}

std::string ThumbnailKey(const std::string& uri) {
    return QCryptographicHash::hash(QByteArray::fromStdString(uri), QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

std::string ThumbnailPath(const std::string& root, TThumbnailSize size, const std::string& uri) {
    return root + std::string(ThumbnailSizeName(size)) + "/" + EntryName(uri);
}

std::string FailedThumbnailPath(const std::string& root, const std::string& uri) {
    return root + FailFolder + EntryName(uri);
}

std::optional<TThumbnailSource> ThumbnailSourceOf(const std::string& fileName) {
    const std::string path = AbsolutePath(fileName);
    TThumbnailSource source{FileURI(path), 0, 0};
    if (!ReadableFileFacts(path, source.Size, source.MTime)) return std::nullopt;
    return source;
}

bool IsFreshThumbnail(const std::string& path, const TThumbnailSource& source) {
    std::vector<unsigned char> bytes;
    if (!ReadSmallFile(path, MaxThumbnailFileSize, bytes)) return false;
    const auto texts = PNGTexts(std::move(bytes));
    if (!texts) return false;
    const auto text = [&](const char* key) {
        const auto it = texts->find(key);
        return it == texts->end() ? std::optional<std::string>() : it->second;
    };
    const auto uri = text("Thumb::URI"), mtime = text("Thumb::MTime"), size = text("Thumb::Size");
    // Some writers give the time with a fraction of a second; the standard's unit is whole
    // seconds.
    const auto wholeSeconds = [](const std::string& value) {
        return value.substr(0, value.find('.'));
    };
    return uri == source.URI && mtime && wholeSeconds(*mtime) == std::to_string(source.MTime) &&
           (!size || *size == std::to_string(source.Size));
}

void StoreThumbnail(const std::string& path, const std::vector<unsigned char>& png) {
    CreatePrivateFolders(path.substr(0, path.rfind('/')));
    WritePrivateFile(path, png);
}

void MoveThumbnails(const std::string& root, const std::string& folderPath,
                    const std::vector<TRenamedPicture>& moves) noexcept {
    if (moves.empty()) return;
    try {
        std::string base = AbsolutePath(folderPath);
        if (base.empty() || base.back() != '/') base += '/';
        std::vector<std::string> oldURIs, newURIs;
        for (const TRenamedPicture& move : moves) {
            if (move.OldName == move.NewName) continue;
            oldURIs.push_back(FileURI(base + move.OldName));
            newURIs.push_back(FileURI(base + move.NewName));
        }
        for (const std::string& entries : EntryFolders(root))
            if (IsFolder(entries)) MoveEntriesIn(entries, oldURIs, newURIs);
    } catch (const std::exception&) {
        // A cache that cannot follow makes its thumbnails anew.
    }
}

void MoveThumbnails(const std::string& folderPath,
                    const std::vector<TRenamedPicture>& moves) noexcept {
    MoveThumbnails(DefaultThumbnailRoot(), folderPath, moves);
}

} // namespace Quillet
