#include "CaptureInfo.h"

#include "PictureKind.h"

namespace Quillet {

TCaptureInfo ReadCaptureInfo(const std::string& fileName) {
    const TPictureKind* kind = PictureKindOf(fileName);
    if (!kind) return {};
    return Vexa::Exif::ReadCaptureValues(fileName, kind->Container);
}

} // namespace Quillet
