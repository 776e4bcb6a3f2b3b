#include "CaptureInfo.h"

#include "FolderScan.h"

#include <sys/stat.h>

namespace Quillet {

TJPEGCaptureInfo ReadJPEGCaptureInfo(const std::string& fileName) {
    // Without the EXIF engine a JPEG counts as taken at its file time and stored upright.
    struct stat info {};
    if (stat(fileName.c_str(), &info) != 0) return {};
    return {false, DosPrecisionFileTime(info.st_mtim.tv_sec), ovTopLeft};
}

int OrientationToTurnCode(int orientation) {
    switch (orientation) {
    case ovRightTop:
        return 1;
    case ovBottomRight:
        return 2;
    case ovLeftBottom:
        return 3;
    default:
        return 0;
    }
}

} // namespace Quillet
