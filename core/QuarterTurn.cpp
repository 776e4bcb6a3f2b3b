#include "QuarterTurn.h"

namespace Quillet {

namespace {

void SaveOrientation(Vexa::Exif::TExifData& exif, const std::string& path, int orientation) {
    exif.SetOrientation(TTiffOrientation(orientation));
    exif.SaveToJPEG(path, true);
}

} // namespace

void WriteOrientation(const std::string& path, int orientation) {
    Vexa::Exif::TExifData exif;
    exif.LoadFromJPEG(path);
    SaveOrientation(exif, path, orientation);
}

int TurnJPEGFile(const std::string& path, int quarterTurns) {
    Vexa::Exif::TExifData exif;
    exif.LoadFromJPEG(path);
    const int orientation = TurnedOrientation(static_cast<int>(exif.Orientation()), quarterTurns);
    SaveOrientation(exif, path, orientation);
    return orientation;
}

} // namespace Quillet
