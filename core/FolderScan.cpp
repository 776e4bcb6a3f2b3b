#include "FolderScan.h"

#include "Orientation.h"
#include "Sorting.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace Quillet {

namespace {

// The one place where a picture's capture time is chosen from what its file gives.
TDateTime ChooseCaptureTime(const std::optional<TCaptureInfo>& info, TDateTime fileTime) {
    // Without a capture time in its EXIF data a photo is dated like one without EXIF data,
    // never with the zero date of 1899.
    if (info && !info->Empty && info->DateTimeOriginal != 0) return info->DateTimeOriginal;
    return fileTime;
}

} // namespace

TDateTime DosPrecisionFileTime(time_t seconds) {
    return UnixToLocalDateTime(seconds & ~time_t(1));
}

std::unique_ptr<TZusatz> ReadZusatz(const std::string& fullName, TDateTime fileTime,
                                    const TCaptureInfoReader& readCaptureInfo) {
    std::optional<TCaptureInfo> info;
    const TPictureKind* kind = PictureKindOf(fullName);
    if (kind && kind->Container != Vexa::Exif::TPictureContainer::pcNone) {
        try {
            info = readCaptureInfo(fullName);
        } catch (const std::exception&) {
            // A damaged or unreadable EXIF block lists the picture with its file time.
        }
    }
    auto zusatz = std::make_unique<TZusatz>();
    zusatz->CaptureTime = ChooseCaptureTime(info, fileTime);
    if (info && !info->Empty) zusatz->TurnCode = OrientationToTurnCode(info->Orientation);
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
    // The file system's own order means nothing on Linux (a hash order on ext4); a folder
    // lists in name order, as users know it from their file manager.
    const auto byName = [](const TScannedPicture& a, const TScannedPicture& b) {
        return a.Name < b.Name;
    };
    std::sort(pictures.begin(), pictures.end(), byName);
    SortByName(pictures, [](const TScannedPicture& picture) { return picture.Name; });
    return pictures;
}

} // namespace Quillet
