#pragma once
// The folder scan that fills the picture list: which files are pictures, and the
// capture time and turn of each.

#include "CaptureInfo.h"
#include "CaptureTime.h"
#include "PictureKind.h"
#include "Zusatz.h"

#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Quillet {

// The entry's record for one picture file: its capture time by ChooseCaptureTime, and the
// turn its metadata gives.
std::unique_ptr<TZusatz> ReadZusatz(const std::string& fullName, TDateTime fileTime,
                                    const TCaptureInfoReader& readCaptureInfo);

struct TScannedPicture {
    std::string Name; // the bare file name, as the file system spells it
    std::unique_ptr<TZusatz> Zusatz;
};

// The names of a folder listing that the list shows: every picture but a RAW whose stem (the
// name without its last extension) is the stem of another picture there; that RAW is the
// picture's companion, not an entry.
std::set<std::string, std::less<>> ListedPictureNames(const std::vector<std::string>& names);

// Called after each picture read, with the number read so far.
using TScanProgress = std::function<void(int picturesRead)>;

// The pictures of folderPath (ending in "/") in name order, the order of "alphab.
// sortieren" (names that rule counts as equal in the order of their bytes). Hidden files and
// everything but regular files (or links to them) are skipped. A folder that cannot be read yields
// an empty list.
std::vector<TScannedPicture>
ScanPictureFolder(const std::string& folderPath,
                  const TCaptureInfoReader& readCaptureInfo = ReadCaptureInfo,
                  const TScanProgress& progress = {});

} // namespace Quillet
