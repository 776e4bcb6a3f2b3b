#include "FolderScan.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <exception>
#include <initializer_list>

namespace Quillet {

namespace {

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), [](char s, char t) {
        return s == ((t >= 'A' && t <= 'Z') ? char(t - 'A' + 'a') : t);
    });
}

bool EndsWithAny(std::string_view name, std::initializer_list<std::string_view> suffixes) {
    return std::any_of(suffixes.begin(), suffixes.end(),
                       [name](std::string_view s) { return EndsWithIgnoringCase(name, s); });
}

} // namespace

bool IsPictureName(std::string_view name) {
    return EndsWithAny(name, {".bmp", ".gif", ".pcx", ".jpg", ".jpeg", ".png"});
}

bool IsJPEGName(std::string_view name) {
    return EndsWithAny(name, {".jpg", ".jpeg"});
}

TDateTime DosPrecisionFileTime(time_t seconds) {
    return UnixToLocalDateTime(seconds & ~time_t(1));
}

std::unique_ptr<TZusatz> ReadZusatz(const std::string& fullName, TDateTime fileTime,
                                    const TCaptureInfoReader& readCaptureInfo) {
    auto zusatz = std::make_unique<TZusatz>();
    zusatz->CaptureTime = fileTime;
    if (!IsJPEGName(fullName)) return zusatz;
    try {
        const TJPEGCaptureInfo info = readCaptureInfo(fullName);
        if (!info.Empty) {
            zusatz->CaptureTime = info.DateTimeOriginal;
            zusatz->TurnCode = OrientationToTurnCode(info.Orientation);
        }
    } catch (const std::exception&) {
        // A damaged or unreadable EXIF block lists the picture with its file time.
        zusatz->CaptureTime = fileTime;
    }
    return zusatz;
}

std::vector<TScannedPicture> ScanPictureFolder(const std::string& folderPath,
                                               const TCaptureInfoReader& readCaptureInfo,
                                               const TScanProgress& progress) {
    std::vector<TScannedPicture> pictures;
    for (const TFolderFile& file : ListFolderFiles(folderPath)) {
        const std::string& name = file.Name;
        if (!IsPictureName(name)) continue;
        const std::string fullName = folderPath + name;
        pictures.push_back({name, ReadZusatz(fullName, DosPrecisionFileTime(file.LastWriteSeconds),
                                             readCaptureInfo)});
        if (progress) progress(static_cast<int>(pictures.size()));
    }
    return pictures;
}

} // namespace Quillet
