// quillet-cli settime: a new capture time for a picture, as "Aufnahmezeit" gives it.

#include "CliCommand.h"
#include "core/CaptureTimeEdit.h"
#include "core/CaptureTimeShift.h"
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
int RunShift(const std::vector<std::string>& args);
const TCliCommand Command{
    "settime", "give a picture a new capture time",
    "Usage: quillet-cli settime FILE TIME\n"
    "       quillet-cli settime --shift [+|-][D:]H:MM:SS FILE...\n\n"
    "Sets the capture time of FILE to TIME, given as \"YYYY-MM-DD HH:MM:SS\" or in the\n"
    "locale's form (for German \"31.12.2024 18:30:00\"). A JPEG file gets the time in its\n"
    "EXIF DateTime and DateTimeOriginal; every file gets it as its modification time\n"
    "(years 1980 to 2107, in steps of two seconds).\n\n"
    "--shift moves the EXIF DateTimeOriginal, DateTime and DateTimeDigitized of every JPEG\n"
    "FILE by the amount (\"-1:00:00\" an hour back, \"+2:03:00:00\" two days and three hours\n"
    "on), keeping the sub-second tags, and sets the modification time to the new capture\n"
    "time. A file without an EXIF capture time is named on stderr and left untouched.\n",
    Run};

int Run(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "--shift") return RunShift(args);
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

// settime --shift AMOUNT FILE...: every argument after the amount is a file.
int RunShift(const std::vector<std::string>& args) {
    const auto amount = args.size() > 1 ? ParseTimeShift(args[1]) : std::nullopt;
    if (!amount) return UsageError(Command, "--shift needs an amount [+|-][D:]H:MM:SS");
    if (args.size() < 3) return UsageError(Command, "no file given");
    int status = ecSuccess;
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& fileName = args[i];
        try {
            RemoveStaleSavesBeside(fileName);
            switch (ShiftCaptureTime(fileName, *amount).Outcome) {
            case TShiftOutcome::soShifted:
                continue;
            case TShiftOutcome::soNoCaptureTime:
                ReportFileError(fileName, Texts::SNoExifCaptureTime);
                break;
            case TShiftOutcome::soFileTimeNotTaken:
                ReportFileError(fileName, TerminalLines(SFileTimeNotTaken));
                break;
            }
        } catch (const std::exception& e) {
            ReportFileError(fileName, e.what());
        }
        status = ecFileFailed;
    }
    return status;
}

} // namespace

QUILLET_CLI_COMMAND(SetTime, Command);

} // namespace Quillet::Cli
