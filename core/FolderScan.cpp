#include "FolderScan.h"

#include "Companions.h"
#include "NameDate.h"
#include "Sorting.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <set>

namespace Quillet {

namespace {

// The one place where a picture's capture time is chosen from what its file gives: its
// metadata; without a capture time there (never the zero date of 1899), the date its name
// carries (a phone's or messenger's copy); only then its file time, the day it was copied.
void ChooseCaptureTime(TZusatz& zusatz, const std::optional<TCaptureInfo>& info,
                       const std::string& fullName, TDateTime fileTime) {
    if (info && !info->Empty && info->DateTimeOriginal != 0) {
        zusatz.CaptureTime = info->DateTimeOriginal;
        zusatz.TimeSource = TTimeSource::tsMetadata;
        return;
    }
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
    std::optional<TCaptureInfo> info;
    const TPictureKind* kind = PictureKindOf(fullName);
    if (kind && kind->Container != Vexa::Exif::TPictureContainer::pcNone) {
        try {
            info = readCaptureInfo(fullName);
        } catch (const std::exception&) {
            // A damaged or unreadable EXIF block lists the picture as one without it.
        }
    }
    auto zusatz = std::make_unique<TZusatz>();
    ChooseCaptureTime(*zusatz, info, fullName, fileTime);
    if (info && !info->Empty) zusatz->Orientation = static_cast<int32_t>(info->Orientation);
    return zusatz;
}

std::set<std::string, std::less<>> ListedPictureNames(const std::vector<std::string>& names) {
    const auto stem = [](std::string_view name) { return name.substr(0, name.rfind('.')); };
    std::set<std::string_view> pictureStems;
    for (const std::string& name : names)
        if (IsPictureName(name) && !PictureKindOf(name)->Raw) pictureStems.insert(stem(name));
    std::set<std::string, std::less<>> listed;
    for (const std::string& name : names)
        if (IsPictureName(name) && !(PictureKindOf(name)->Raw && pictureStems.count(stem(name))))
            listed.insert(name);
    return listed;
}

std::vector<TScannedPicture> ScanPictureFolder(const std::string& folderPath,
                                               const TCaptureInfoReader& readCaptureInfo,
                                               const TScanProgress& progress) {
    const std::vector<TFolderFile> files = ListFolderFiles(folderPath);
    std::vector<std::string> allNames;
    for (const TFolderFile& file : files)
        allNames.push_back(file.Name);
    const auto listed = ListedPictureNames(allNames);

    std::vector<TScannedPicture> pictures;
    for (const TFolderFile& file : files) {
        if (!listed.count(file.Name)) continue;
        pictures.push_back(
            {file.Name, ReadZusatz(folderPath + file.Name,
                                   DosPrecisionFileTime(file.LastWriteSeconds), readCaptureInfo)});
        if (progress) progress(static_cast<int>(pictures.size()));
    }
    const auto companions =
        FindCompanions(allNames, [&](std::string_view name) { return listed.count(name) != 0; });
    for (TScannedPicture& picture : pictures)
        if (const auto found = companions.find(picture.Name); found != companions.end())
            picture.Zusatz->Companions = found->second;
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
