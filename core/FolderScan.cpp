#include "FolderScan.h"

#include "NameDate.h"
#include "Sorting.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <exception>

namespace Quillet {

namespace {

// Without a capture time in its metadata a picture takes the date its name carries (a
// phone's or messenger's copy), and only then its file time, the day it was copied.
void TakeFallbackTime(TZusatz& zusatz, const std::string& fullName, TDateTime fileTime) {
    const auto nameDate = DateFromName(fullName);
    zusatz.CaptureTime = nameDate ? nameDate->Value : fileTime;
    zusatz.TimeSource = nameDate ? TTimeSource::tsName : TTimeSource::tsFileTime;
}

} // namespace

TDateTime DosPrecisionFileTime(time_t seconds) {
    return UnixToLocalDateTime(seconds & ~time_t(1));
}

std::unique_ptr<TZusatz> ReadZusatz(const std::string& fullName, TDateTime fileTime,
                                    const TCaptureInfoReader& readCaptureInfo) {
    auto zusatz = std::make_unique<TZusatz>();
    TakeFallbackTime(*zusatz, fullName, fileTime);
    if (!IsJPEGName(fullName)) return zusatz;
    try {
        const TJPEGCaptureInfo info = readCaptureInfo(fullName);
        if (!info.Empty) {
            // Without a capture time in its EXIF data a photo is dated like one without EXIF
            // data, never with the zero date of 1899.
            if (info.DateTimeOriginal != 0) {
                zusatz->CaptureTime = info.DateTimeOriginal;
                zusatz->TimeSource = TTimeSource::tsMetadata;
            }
            zusatz->TurnCode = OrientationToTurnCode(info.Orientation);
        }
    } catch (const std::exception&) {
        // A damaged or unreadable EXIF block lists the picture as one without it.
        TakeFallbackTime(*zusatz, fullName, fileTime);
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
