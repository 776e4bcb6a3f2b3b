#pragma once
// The date check of a folder: the pictures whose capture time is doubtful, each with the
// reason, before a numbering fixes their order for good.

#include "platform/DateTime.h"

#include <functional>
#include <string>
#include <vector>

namespace Quillet {

enum class TDateDoubt {
    ddNoCaptureTime, // neither the metadata nor the name gives a time
    ddNameOtherDay,  // the name's date is another day than the EXIF time
    ddXMPDisagrees,  // the XMP capture time lies more than a minute from the EXIF one
    ddImplausible,   // a time in the future or before 1990
    ddOutOfSeries,   // in a camera's series a higher file number, but an earlier time
};

struct TDateFinding {
    std::string Name; // the file name, as the folder lists it
    TDateDoubt Doubt;
    std::string Text; // the reason as the user reads it, with the times concerned
};

// The name of a doubt for scripts: "noCaptureTime", "nameOtherDay", "xmpDisagrees",
// "implausibleTime", "outOfSeries".
const char* DateDoubtCode(TDateDoubt doubt);

// The doubtful pictures of folderPath (ending in "/") in the list's name order, a picture
// once for each reason. now is the present, after which no picture can have been taken.
// A camera's series are the pictures of one Make, Model and BodySerialNumber, ordered by
// the last number in their names. progress is called after each picture read, with the
// number read so far (the folder is read twice: the list's scan, then the metadata).
std::vector<TDateFinding> CheckFolderDates(const std::string& folderPath, TDateTime now,
                                           const std::function<void(int read)>& progress = {});

} // namespace Quillet
