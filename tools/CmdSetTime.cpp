// quillet-cli settime: a new capture time for pictures, as "Aufnahmezeit" gives it.

#include "CliCommand.h"
#include "TimeArgument.h"
#include "core/CaptureTimeEdit.h"
#include "core/CaptureTimeShift.h"
#include "platform/Exception.h"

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
    "settime",
    "Usage: quillet-cli settime FILE... TIME\n"
    "       quillet-cli settime --shift [+|-][D:]H:MM:SS FILE...\n\n"
    "Sets the capture time of each FILE to TIME, given as \"YYYY-MM-DD HH:MM:SS\" or in the\n"
    "locale's form (for German \"31.12.2024 18:30:00\"). A JPEG file gets the time in its\n"
    "EXIF DateTime and DateTimeOriginal; every file gets it as its modification time\n"
    "(years 1980 to 2107, in steps of two seconds). A file that fails is named on stderr,\n"
    "the others are still set (exit status 1). Arguments after \"--\" are never options.\n\n"
    "--shift moves the EXIF DateTimeOriginal, DateTime and DateTimeDigitized of every JPEG\n"
    "FILE by the amount (\"-1:00:00\" an hour back, \"+2:03:00:00\" two days and three hours\n"
    "on), keeping the sub-second tags, and sets the modification time to the new capture\n"
    "time. A file without an EXIF capture time is named on stderr and left untouched.\n",
    Run};

int Run(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "--shift") return RunShift(args);
    std::vector<std::string> operands;
    bool options = true;
    for (const auto& arg : args) {
        if (options && arg == "--")
            options = false;
        else if (options && arg.rfind("--", 0) == 0)
            return UsageError(Command, "unknown option '" + arg + "'");
        else
            operands.push_back(arg);
    }
    if (operands.size() < 2) return UsageError(Command, "expected FILE and TIME");
    const std::string timeText = operands.back();
    operands.pop_back();
    TDateTime value;
    switch (ReadTimeArgument(timeText, value)) {
    case TTimeArgument::taRead:
        break;
    case TTimeArgument::taNonsense:
        ReportFileError(timeText, SNonsenseTime);
        return ecUsage;
    case TTimeArgument::taForLocaleModule:
        return ecHandOn;
    }
    return ForEachFile(operands, [value](const std::string& fileName) {
        SettleSavesBeside(fileName);
        if (!ApplyCaptureTime(fileName, value)) throw Exception(TerminalLines(SFileTimeNotTaken));
    });
}

// settime --shift AMOUNT FILE...: every argument after the amount is a file.
int RunShift(const std::vector<std::string>& args) {
    const auto amount = args.size() > 1 ? ParseTimeShift(args[1]) : std::nullopt;
    if (!amount) return UsageError(Command, "--shift needs an amount [+|-][D:]H:MM:SS");
    if (args.size() < 3) return UsageError(Command, "no file given");
    return ForEachFile({args.begin() + 2, args.end()}, [&amount](const std::string& fileName) {
        SettleSavesBeside(fileName);
        switch (ShiftCaptureTime(fileName, *amount).Outcome) {
        case TShiftOutcome::soShifted:
            return;
        case TShiftOutcome::soNoCaptureTime:
            throw Exception(Texts::SNoExifCaptureTime);
        case TShiftOutcome::soFileTimeNotTaken:
            throw Exception(TerminalLines(SFileTimeNotTaken));
        }
    });
}

} // namespace

QUILLET_CLI_COMMAND(SetTime, Command);

} // namespace Quillet::Cli
