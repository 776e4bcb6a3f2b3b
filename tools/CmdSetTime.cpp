// quillet-cli settime: a new capture time for a picture, as "Aufnahmezeit" gives it.

#include "CliCommand.h"
#include "core/CaptureTimeEdit.h"
#include "core/PictureKind.h"

#include <QLocale>
#include <QString>

#include <cstdio>
#include <exception>

namespace Quillet::Cli {

namespace {

// Message texts break their lines with LF CR; a terminal wants LF alone.
std::string TerminalLines(std::string text) {
    std::string result;
    for (char c : text)
        if (c != '\r') result += c;
    return result;
}

int Run(const std::vector<std::string>& args);
const TCliCommand Command{
    "settime", "give a picture a new capture time",
    "Usage: quillet-cli settime FILE TIME\n\n"
    "Sets the capture time of FILE to TIME, given as \"YYYY-MM-DD HH:MM:SS\" or in the\n"
    "locale's form (for German \"31.12.2024 18:30:00\"). A JPEG file gets the time in its\n"
    "EXIF DateTime and DateTimeOriginal; every file gets it as its modification time\n"
    "(years 1980 to 2107, in steps of two seconds).\n",
    Run};

int Run(const std::vector<std::string>& args) {
    if (args.size() != 2) return UsageError(Command, "expected FILE and TIME");
    const std::string& fileName = args[0];
    TDateTime value;
    if (!TryParseCaptureTime(QString::fromStdString(args[1]), QLocale(), value)) {
        ReportFileError(fileName, SNonsenseTime);
        return ecUsage;
    }
    try {
        RemoveStaleSavesBeside(fileName);
        if (!ApplyCaptureTime(fileName, value)) {
            ReportFileError(fileName, TerminalLines(SFileTimeNotTaken));
            return ecFileFailed;
        }
    } catch (const std::exception& e) {
        ReportFileError(fileName, e.what());
        return ecFileFailed;
    }
    return ecSuccess;
}

} // namespace

QUILLET_CLI_COMMAND(SetTime, Command);

} // namespace Quillet::Cli
