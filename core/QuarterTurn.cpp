#include "QuarterTurn.h"

namespace Quillet {

namespace {

void SaveTurnCode(Vexa::Exif::TExifData& exif, const std::string& path, int turnCode) {
    exif.SetOrientation(TTiffOrientation(TurnCodeToOrientation(turnCode)));
    exif.SaveToJPEG(path, true);
}

} // namespace

void WriteTurnCode(const std::string& path, int turnCode) {
    Vexa::Exif::TExifData exif;
    exif.LoadFromJPEG(path);
    SaveTurnCode(exif, path, turnCode);
}

int TurnJPEGFile(const std::string& path, int quarterTurns) {
    Vexa::Exif::TExifData exif;
    exif.LoadFromJPEG(path);
    const int from = OrientationToTurnCode(exif.Orientation());
    const int turnCode = (((from + quarterTurns) % 4) + 4) % 4;
    SaveTurnCode(exif, path, turnCode);
    return turnCode;
}

} // namespace Quillet
