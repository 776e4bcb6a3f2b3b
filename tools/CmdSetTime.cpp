// quillet-cli settime: a new capture time for pictures, as "Aufnahmezeit" gives it; moves
// a series by an amount or onto another camera's clock, sets zones, and takes dates from
// file names.

#include "CliCommand.h"
#include "ProgressLine.h"
#include "core/CaptureTimeEdit.h"
#include "core/CaptureTimeShift.h"
#include "platform/Exception.h"
#include "platform/TextConv.h"

#include <cstdio>

namespace Quillet::Cli {

namespace {

inline constexpr const char* SOtherCamera = "andere Kamera; übersprungen";
inline constexpr const char* SNoCamera =
    "nennt keine Kamera (EXIF Make und Model fehlen); keine Verschiebung bestimmbar";
inline constexpr const char* SNoZoneWithoutTime = "keine EXIF-Aufnahmezeit; keine Zone gesetzt";
inline constexpr const char* SNoNameDate = "kein Datum im Namen; nicht geändert";
inline constexpr const char* SHasExifTime = "hat eine EXIF-Aufnahmezeit; nicht geändert";

int Run(const std::vector<std::string>& args);
const TCliCommand Command{
    "settime",
    "Usage: quillet-cli settime FILE... TIME\n"
    "       quillet-cli settime --shift [+|-][D:]H:MM:SS FILE...\n"
    "       quillet-cli settime [--dry-run] --sync REFERENCE SAME_MOMENT FILE...\n"
    "       quillet-cli settime [--dry-run] --zone +HH:MM FILE...\n"
    "       quillet-cli settime [--dry-run] --from-name FILE...\n\n"
    "Sets the capture time of each FILE to TIME, given as \"YYYY-MM-DD HH:MM:SS\" or in the\n"
    "German form \"31.12.2024 18:30:00\", whatever the locale. A JPEG file gets the time in\n"
    "its EXIF DateTime and DateTimeOriginal; every file gets it as its modification time\n"
    "(years 1980 to 2107, in steps of two seconds). A zone after the time\n"
    "(\"2024-07-14 10:21:37+02:00\") also goes into OffsetTime and OffsetTimeOriginal and the\n"
    "XMP dates; without one the zone tags stay as they are. A file that fails is named on\n"
    "stderr, the others are still set (exit status 1). Arguments after \"--\" are never\n"
    "options.\n\n"
    "--shift moves the EXIF DateTimeOriginal, DateTime and DateTimeDigitized of every JPEG\n"
    "FILE by the amount (\"-1:00:00\" an hour back, \"+2:03:00:00\" two days and three hours\n"
    "on), keeping the sub-second and zone tags, and sets the modification time to the new\n"
    "capture time. A file without an EXIF capture time is named on stderr and left untouched.\n\n"
    "--sync: SAME_MOMENT was taken at the same moment as REFERENCE by another camera. Every\n"
    "FILE of SAME_MOMENT's camera (same Make and Model, and the same BodySerialNumber where\n"
    "both have one) is shifted as --shift does by REFERENCE's capture time minus\n"
    "SAME_MOMENT's; files of other cameras are named as skipped on stdout and left as they\n"
    "are.\n\n"
    "--zone sets OffsetTime, OffsetTimeOriginal and OffsetTimeDigitized of each EXIF time a\n"
    "JPEG FILE has, and the zones of their XMP dates; the times stay.\n\n"
    "--from-name gives each FILE without an EXIF capture time the date and time its name\n"
    "carries (\"IMG_20240714_102137.jpg\", \"IMG-20240716-WA0003.jpg\", \"Screenshot 2024-07-18\n"
    "at 11.12.13.png\"), as TIME would. A file with an EXIF capture time is named and left\n"
    "alone; a file whose name holds no date is named, and the exit status is 1.\n\n"
    "--dry-run prints what --sync, --zone or --from-name would change and changes nothing.\n",
    Run};

std::string TimeText(TDateTime value) {
    return IsoDateTimeText(value, ' ', false);
}

// A file time the system refused fails the file, with the reason; a time its file system
// cannot hold left the file as it was.
void ThrowIfRefused(TFileTimeResult result, const std::string& file) {
    if (result == TFileTimeResult::ftRefused) throw Exception(FileTimeNotHeldText(file));
    if (const char* refusal = FileTimeRefusalText(result)) throw Exception(MessageLines(refusal));
}

// Moves the capture times of files by seconds, each file named on stderr with the reason
// it was not moved or kept its file time.
int ShiftFiles(const std::vector<std::string>& files, int64_t seconds) {
    for (const std::string& fileName : files)
        SettleSavesBeside(fileName);
    TProgressLine progress;
    bool anyFailed = false;
    ShiftCaptureTimes(files, seconds, [&](size_t i, const TShiftResult& result) {
        std::string reason = ShiftResultText(result);
        if (reason.empty() && result.FileTime != TFileTimeResult::ftSet)
            reason = MessageLines(FileTimeRefusalText(result.FileTime));
        if (!reason.empty()) {
            progress.Finish();
            ReportFileError(files[i], reason);
            anyFailed = true;
        }
        progress.Show(std::to_string(i + 1) + "/" + std::to_string(files.size()) + " files");
    });
    return anyFailed ? ecFileFailed : ecSuccess;
}

int SetTime(const std::vector<std::string>& operands) {
    if (operands.size() < 2) return UsageError(Command, "expected FILE and TIME");
    const std::string& timeText = operands.back();
    TTypedCaptureTime typed;
    if (!TryParseCaptureTime(timeText, typed)) {
        ReportFileError(timeText, SNonsenseTime);
        return ecUsage;
    }
    return ForEachFile({operands.begin(), operands.end() - 1}, [&typed](const std::string& file) {
        SettleSavesBeside(file);
        ThrowIfRefused(ApplyCaptureTime(file, typed.Value, typed.ZoneMinutes), file);
    });
}

// The files of SAME_MOMENT's camera move onto REFERENCE's clock.
int Sync(const std::string& referenceName, const std::string& sameMomentName,
         const std::vector<std::string>& files, bool dryRun) {
    const TShiftCandidate reference = ReadShiftCandidate(referenceName);
    const TShiftCandidate sameMoment = ReadShiftCandidate(sameMomentName);
    if (!sameMoment.Camera.Known()) {
        ReportFileError(sameMomentName, SNoCamera);
        return ecFileFailed;
    }
    const auto amount = SyncAmount(reference, sameMoment);
    if (!amount) {
        ReportFileError(reference.CaptureTime == 0 ? referenceName : sameMomentName,
                        Texts::SNoExifCaptureTime);
        return ecFileFailed;
    }
    std::printf("%s: %s\n", BytesToDisplayText(sameMoment.Camera.Name()).c_str(),
                TimeShiftText(*amount).c_str());
    std::vector<std::string> moving;
    bool anyUnmoved = false;
    for (const std::string& file : files) {
        const TShiftCandidate candidate = ReadShiftCandidate(file);
        if (!candidate.Camera.SameAs(sameMoment.Camera)) {
            std::printf("%s: %s\n", file.c_str(), SOtherCamera);
            continue;
        }
        moving.push_back(file);
        if (!dryRun) continue;
        // The dry run fails a file where the shift would.
        std::string refusal;
        try {
            CaptureTimeEditOf(file);
        } catch (const EPictureNotEditable& e) {
            refusal = e.Message();
        }
        const auto shifted = refusal.empty() && candidate.Dated && candidate.CaptureTime != 0
                                 ? ShiftDateTime(candidate.CaptureTime, *amount)
                                 : std::nullopt;
        if (shifted)
            std::printf("%s: %s -> %s\n", file.c_str(), TimeText(candidate.CaptureTime).c_str(),
                        TimeText(*shifted).c_str());
        else
            std::printf("%s: %s\n", file.c_str(),
                        refusal.empty() ? Texts::SNoExifCaptureTime : refusal.c_str());
        anyUnmoved = anyUnmoved || !shifted;
    }
    std::fflush(stdout);
    if (dryRun) return anyUnmoved ? ecFileFailed : ecSuccess;
    return ShiftFiles(moving, *amount);
}

int SetZone(int zoneMinutes, const std::vector<std::string>& files, bool dryRun) {
    return ForEachFile(files, [&](const std::string& file) {
        if (!dryRun) SettleSavesBeside(file);
        if (!SetCaptureTimeZone(file, zoneMinutes, dryRun)) throw Exception(SNoZoneWithoutTime);
        if (dryRun) std::printf("%s: %s\n", file.c_str(), ZoneOffsetText(zoneMinutes).c_str());
    });
}

int FromName(const std::vector<std::string>& files, bool dryRun) {
    return ForEachFile(files, [&](const std::string& file) {
        if (!dryRun) SettleSavesBeside(file);
        const TFromNameResult result = CaptureTimeFromName(file, dryRun);
        switch (result.Outcome) {
        case TFromNameOutcome::fnDated:
            if (dryRun) std::printf("%s: %s\n", file.c_str(), TimeText(result.Value).c_str());
            ThrowIfRefused(result.FileTime, file);
            return;
        case TFromNameOutcome::fnHasExifTime:
            std::fflush(stdout);
            ReportFileError(file, SHasExifTime);
            return;
        case TFromNameOutcome::fnNoNameDate:
            throw Exception(SNoNameDate);
        }
    });
}

int Run(const std::vector<std::string>& args) {
    enum class TMode { mTime, mShift, mSync, mZone, mFromName } mode = TMode::mTime;
    bool dryRun = false;
    std::vector<std::string> values; // the option's own arguments
    size_t next = 0;
    const auto take = [&](size_t count) {
        if (args.size() - next < count) return false;
        values.assign(args.begin() + next, args.begin() + next + count);
        next += count;
        return true;
    };
    // Options come first; the first argument that is none begins the files.
    bool options = true;
    for (; next < args.size() && args[next].starts_with("--");) {
        const std::string option = args[next++];
        if (option == "--") {
            options = false;
            break;
        }
        if (mode != TMode::mTime && option != "--dry-run")
            return UsageError(Command, "only one of --shift, --sync, --zone, --from-name");
        if (option == "--dry-run") {
            dryRun = true;
        } else if (option == "--shift") {
            mode = TMode::mShift;
            // A negative amount looks like an option: it is taken as the amount.
            if (!take(1)) return UsageError(Command, "--shift needs an amount [+|-][D:]H:MM:SS");
        } else if (option == "--sync") {
            mode = TMode::mSync;
            if (!take(2)) return UsageError(Command, "--sync needs REFERENCE and SAME_MOMENT");
        } else if (option == "--zone") {
            mode = TMode::mZone;
            if (!take(1)) return UsageError(Command, "--zone needs a zone +HH:MM");
        } else if (option == "--from-name") {
            mode = TMode::mFromName;
        } else {
            return UsageError(Command, "unknown option '" + option + "'");
        }
    }
    std::vector<std::string> operands;
    for (; next < args.size(); ++next) {
        if (options && args[next] == "--")
            options = false;
        else if (options && args[next].starts_with("--"))
            return UsageError(Command, "unknown option '" + args[next] + "'");
        else
            operands.push_back(args[next]);
    }
    if (dryRun && (mode == TMode::mTime || mode == TMode::mShift))
        return UsageError(Command, "--dry-run goes with --sync, --zone and --from-name");
    if (mode == TMode::mTime) return SetTime(operands);
    if (operands.empty()) return UsageError(Command, "no file given");
    switch (mode) {
    case TMode::mShift: {
        const auto amount = ParseTimeShift(values[0]);
        if (!amount) return UsageError(Command, "--shift needs an amount [+|-][D:]H:MM:SS");
        return ShiftFiles(operands, *amount);
    }
    case TMode::mSync:
        return Sync(values[0], values[1], operands, dryRun);
    case TMode::mZone: {
        const auto zone = ParseZoneOffset(values[0]);
        if (!zone) return UsageError(Command, "--zone needs a zone +HH:MM (-12:00 to +14:00)");
        return SetZone(*zone, operands, dryRun);
    }
    case TMode::mFromName:
        return FromName(operands, dryRun);
    case TMode::mTime:
        break;
    }
    return ecSuccess;
}

} // namespace

QUILLET_CLI_COMMAND(SetTime, Command);

} // namespace Quillet::Cli
