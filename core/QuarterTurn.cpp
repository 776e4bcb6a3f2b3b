#include "QuarterTurn.h"

#include "CaptureInfo.h"
#include "exif/Exif.h"

namespace Quillet {

int TurnCodeToOrientation(int turnCode) {
    static constexpr int orientations[4] = {ovTopLeft, ovRightTop, ovBottomRight, ovLeftBottom};
    return orientations[((turnCode % 4) + 4) % 4];
}

namespace {

void SaveTurnCode(Vexa::Exif::TExifData& exif, const std::string& path, int turnCode) {
    exif.SetOrientation(Vexa::Exif::TTiffOrientation(TurnCodeToOrientation(turnCode)));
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
    const int from = OrientationToTurnCode(int(exif.Orientation()));
    const int turnCode = (((from + quarterTurns) % 4) + 4) % 4;
    SaveTurnCode(exif, path, turnCode);
    return turnCode;
}

} // namespace Quillet
