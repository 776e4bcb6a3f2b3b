// quillet-cli rotate: lossless quarter turns of a JPEG file through its EXIF orientation.

#include "CliCommand.h"
#include "core/PictureKind.h"
#include "core/QuarterTurn.h"
#include "platform/FormatSettings.h"

#include <cstdio>
#include <exception>

namespace Quillet::Cli {

namespace {

int Run(const std::vector<std::string>& args);
const TCliCommand Command{
    "rotate", "turn a JPEG picture by quarter turns (lossless)",
    "Usage: quillet-cli rotate FILE [N]\n\n"
    "Turns FILE by N quarter turns clockwise (default 1; negative turns counter-clockwise)\n"
    "as \"90° drehen\" does: only the EXIF orientation changes, never the picture data.\n"
    "Prints the new orientation value (1, 6, 3 or 8).\n",
    Run};

int Run(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) return UsageError(Command, "expected FILE [N]");
    const std::string& fileName = args[0];
    int turns = 1;
    if (args.size() == 2 && !TryStrToInt(args[1], turns))
        return UsageError(Command, "N must be a whole number, not '" + args[1] + "'");
    if (!IsJPEGName(fileName)) {
        ReportFileError(fileName, SOnlyForJPEG);
        return ecFileFailed;
    }
    try {
        RemoveStaleSavesBeside(fileName);
        std::printf("%d\n", TurnCodeToOrientation(TurnJPEGFile(fileName, turns % 4)));
    } catch (const std::exception& e) {
        ReportFileError(fileName, e.what());
        return ecFileFailed;
    }
    return ecSuccess;
}

} // namespace

QUILLET_CLI_COMMAND(Rotate, Command);

} // namespace Quillet::Cli
