#include "CaptureInfo.h"

#include "CameraName.h"
#include "CaptureTime.h"
#include "PictureKind.h"
#include "containers/PictureContainers.h"

namespace Quillet {

TCaptureInfo ReadCaptureInfo(const std::string& fileName) {
    using Vexa::Exif::TPictureContainer;
    const TPictureKind* kind = PictureKindOf(fileName);
    if (!kind || kind->Container == TPictureContainer::pcNone) return {};
    const Vexa::Exif::TCaptureValues values =
        Vexa::Exif::ReadCaptureValues(fileName, kind->Container);
    std::string camera = CameraName(values.Make, values.Model);
    if (values.DateTimeOriginal != 0)
        return {false, values.DateTimeOriginal, values.Orientation, std::move(camera)};
    // Most photos stop above; a copy without DateTimeOriginal may still be dated by its
    // XMP packet or its IFD0 DateTime, which only the whole block holds.
    Vexa::Exif::TExifData exif;
    LoadPictureExif(exif, fileName);
    const TDateTime captureTime = MetadataCaptureTime(exif);
    return {values.Empty && captureTime == 0, captureTime, values.Orientation, std::move(camera)};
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
