// quillet-cli rotate: lossless quarter turns of JPEG files through their EXIF orientation.

#include "CliCommand.h"
#include "core/PictureKind.h"
#include "core/QuarterTurn.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"

#include <cstdio>

namespace Quillet::Cli {

namespace {

int Run(const std::vector<std::string>& args);
const TCliCommand Command{
    "rotate",
    "Usage: quillet-cli rotate FILE [N]\n"
    "       quillet-cli rotate --turns N FILE...\n\n"
    "Turns FILE by N quarter turns clockwise (default 1; negative turns counter-clockwise)\n"
    "as \"90° drehen\" does: only the EXIF orientation changes, never the picture data.\n"
    "Prints the new orientation value (1 to 8; a mirrored picture stays mirrored); for\n"
    "several files one line each, FILE, a tab and the value. A file that fails is named on\n"
    "stderr, the others are still turned (exit status 1).\n",
    Run};

int Run(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    std::string turnsText = "1";
    if (!args.empty() && args[0] == "--turns") {
        if (args.size() < 3) return UsageError(Command, "expected --turns N FILE...");
        turnsText = args[1];
        files.assign(args.begin() + 2, args.end());
    } else {
        if (args.empty() || args.size() > 2) return UsageError(Command, "expected FILE [N]");
        files = {args[0]};
        if (args.size() == 2) turnsText = args[1];
    }
    int turns = 0;
    if (!TryStrToInt(turnsText, turns))
        return UsageError(Command, "N must be a whole number, not '" + turnsText + "'");
    const bool named = files.size() > 1;
    return ForEachFile(files, [turns, named](const std::string& fileName) {
        RequireExifEdit(fileName, SOnlyForJPEG);
        SettleSavesBeside(fileName);
        const int orientation = TurnJPEGFile(fileName, turns);
        if (named)
            std::printf("%s\t%d\n", fileName.c_str(), orientation);
        else
            std::printf("%d\n", orientation);
    });
}

} // namespace

QUILLET_CLI_COMMAND(Rotate, Command);

} // namespace Quillet::Cli
