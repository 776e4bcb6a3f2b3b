#include "CaptureInfo.h"

#include "PictureKind.h"
#include "containers/PictureContainers.h"

namespace Quillet {

TCaptureInfo ReadCaptureInfo(const std::string& fileName) {
    const TPictureKind* kind = PictureKindOf(fileName);
    if (!kind) return {};
    return Vexa::Exif::ReadCaptureValues(fileName, kind->Container);
}

void LoadPictureExif(Vexa::Exif::TExifData& data, const std::string& fileName) {
    using Vexa::Exif::TPictureContainer;
    const TPictureKind* kind = PictureKindOf(fileName);
    const TPictureContainer container = kind && kind->Container != TPictureContainer::pcNone
                                            ? kind->Container
                                            : TPictureContainer::pcJPEG;
    Vexa::Exif::LoadPictureExif(data, fileName, container);
}

} // namespace Quillet
