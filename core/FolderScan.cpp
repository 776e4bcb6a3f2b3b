#include "FolderScan.h"

#include "Sorting.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <exception>

namespace Quillet {

namespace {

struct TDirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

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
            // Without a capture time in its EXIF data a photo is dated like one without EXIF
            // data, never with the zero date of 1899.
            if (info.DateTimeOriginal != 0) zusatz->CaptureTime = info.DateTimeOriginal;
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
    std::unique_ptr<DIR, TDirCloser> dir(opendir(folderPath.c_str()));
    if (!dir) return pictures;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.' || !IsPictureName(name)) continue;
        const std::string fullName = folderPath + name;
        struct stat info {};
        if (stat(fullName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        pictures.push_back({name, ReadZusatz(fullName, DosPrecisionFileTime(info.st_mtim.tv_sec),
                                             readCaptureInfo)});
        if (progress) progress(static_cast<int>(pictures.size()));
    }
    // The file system's own order means nothing on Linux (a hash order on ext4); a folder
    // lists in name order, as users know it from their file manager.
    const auto byName = [](const TScannedPicture& a, const TScannedPicture& b) {
        return a.Name < b.Name;
    };
    std::sort(pictures.begin(), pictures.end(), byName);
    const TNameOrder order;
    std::stable_sort(pictures.begin(), pictures.end(),
                     [&order](const TScannedPicture& a, const TScannedPicture& b) {
                         return order(a.Name, b.Name);
                     });
    return pictures;
}

} // namespace Quillet
