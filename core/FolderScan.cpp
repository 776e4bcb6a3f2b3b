#include "FolderScan.h"

#include "Companions.h"
#include "Sorting.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <optional>
#include <set>

namespace Quillet {

std::unique_ptr<TZusatz> ReadZusatz(const std::string& fullName, TDateTime fileTime,
                                    const TCaptureInfoReader& readCaptureInfo) {
    const std::optional<TCaptureInfo> info = ReadCaptureInfoQuietly(fullName, readCaptureInfo);
    auto zusatz = std::make_unique<TZusatz>();
    const TCaptureTime captureTime = ChooseCaptureTime(info, fullName, fileTime);
    zusatz->CaptureTime = captureTime.Value;
    zusatz->TimeSource = captureTime.Source;
    if (info && !info->Empty) zusatz->Orientation = static_cast<int32_t>(info->Orientation);
    if (info) zusatz->Camera = info->Camera;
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
