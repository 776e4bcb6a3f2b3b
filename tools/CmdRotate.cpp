// quillet-cli rotate: lossless quarter turns of JPEG files through their EXIF orientation.

#include "CliCommand.h"
#include "CliTexts.h"
#include "core/PictureKind.h"
#include "core/QuarterTurn.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"

#include <cstdio>

namespace Quillet::Cli {

namespace {

int Run(const TParsedArgs& args) {
    std::vector<std::string> files = args.Operands;
    std::string turnsText = "1";
    if (args.Has("--turns")) {
        if (files.empty()) return UsageError("rotate", Texts::SNoFileGiven);
        turnsText = args.Value("--turns");
    } else {
        if (files.empty() || files.size() > 2)
            return UsageError("rotate", Format(Texts::SExpectedForms, {"DATEI [N]"}));
        if (files.size() == 2) {
            turnsText = files[1];
            files.pop_back();
        }
    }
    int turns = 0;
    if (!TryStrToInt(turnsText, turns))
        return UsageError("rotate", Format(Texts::SBadTurns, {turnsText}));
    const bool named = files.size() > 1;
    return ForEachFile(files, [turns, named](const std::string& fileName) {
        RequireExifEdit(fileName, SOnlyForJPEG);
        SettleSavesBeside(fileName);
        const int orientation = TurnJPEGFile(fileName, turns);
        if (named)
            std::printf("%s\t%d\n", TextValue(fileName).c_str(), orientation);
        else
            std::printf("%d\n", orientation);
    });
}

} // namespace

QUILLET_CLI_COMMAND(Rotate, "rotate", Run);

} // namespace Quillet::Cli
