#pragma once
// The folder scan that fills the picture list: which files are pictures, and the
// capture time and turn of each.

#include "CaptureInfo.h"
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

// A file time as local date-time with the seconds rounded down to an even number, the
// precision of the file times the program has always shown.
TDateTime DosPrecisionFileTime(time_t seconds);

using TCaptureInfoReader = std::function<TCaptureInfo(const std::string& fileName)>;

// The entry's record for one picture file. A kind with EXIF data takes its capture time and
// turn from it; without EXIF data, without a capture time in it, or when reading fails, the
// picture takes the date its name carries (DateFromName), else the file time.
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
