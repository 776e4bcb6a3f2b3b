// quillet-cli settime: a new capture time for pictures, as "Aufnahmezeit" gives it; moves
// a series by an amount or onto another camera's clock, sets zones, and takes dates from
// file names.

#include "CliCommand.h"
#include "CliTexts.h"
#include "ProgressLine.h"
#include "core/CaptureTimeEdit.h"
#include "core/CaptureTimeShift.h"
#include "platform/Exception.h"
#include "platform/TextConv.h"

#include <cstdio>

namespace Quillet::Cli {

namespace {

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
        std::string reason = result.Outcome == TShiftOutcome::soFailed ? ErrorText(result.Error)
                                                                       : ShiftResultText(result);
        if (reason.empty() && result.FileTime != TFileTimeResult::ftSet)
            reason = MessageLines(FileTimeRefusalText(result.FileTime));
        if (!reason.empty()) {
            progress.Finish();
            ReportFileError(files[i], reason);
            anyFailed = true;
        }
        progress.Show(
            Format(CountForm(int64_t(files.size()), Texts::SFilesDoneOne, Texts::SFilesDone),
                   {std::to_string(i + 1), std::to_string(files.size())}));
    });
    return anyFailed ? ecFileFailed : ecSuccess;
}

int SetTime(const std::vector<std::string>& operands) {
    if (operands.size() < 2)
        return UsageError("settime", Format(Texts::SExpectedForms, {"DATEI... ZEIT"}));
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
        ReportFileError(sameMomentName, Texts::SNoCamera);
        return ecFileFailed;
    }
    const auto amount = SyncAmount(reference, sameMoment);
    if (!amount) {
        ReportFileError(reference.CaptureTime == 0 ? referenceName : sameMomentName,
                        Quillet::Texts::SNoExifCaptureTime);
        return ecFileFailed;
    }
    std::printf("%s: %s\n", BytesToDisplayText(sameMoment.Camera.Name()).c_str(),
                TimeShiftText(*amount).c_str());
    std::vector<std::string> moving;
    bool anyUnmoved = false;
    for (const std::string& file : files) {
        const TShiftCandidate candidate = ReadShiftCandidate(file);
        if (!candidate.Camera.SameAs(sameMoment.Camera)) {
            std::printf("%s: %s\n", TextValue(file).c_str(), Texts::SOtherCamera);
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
            std::printf("%s: %s -> %s\n", TextValue(file).c_str(),
                        TimeText(candidate.CaptureTime).c_str(), TimeText(*shifted).c_str());
        else
            std::printf("%s: %s\n", TextValue(file).c_str(),
                        refusal.empty() ? Quillet::Texts::SNoExifCaptureTime : refusal.c_str());
        anyUnmoved = anyUnmoved || !shifted;
    }
    std::fflush(stdout);
    if (dryRun) return anyUnmoved ? ecFileFailed : ecSuccess;
    return ShiftFiles(moving, *amount);
}

int SetZone(int zoneMinutes, const std::vector<std::string>& files, bool dryRun) {
    return ForEachFile(files, [&](const std::string& file) {
        if (!dryRun) SettleSavesBeside(file);
        if (!SetCaptureTimeZone(file, zoneMinutes, dryRun))
            throw Exception(Texts::SNoZoneWithoutTime);
        if (dryRun)
            std::printf("%s: %s\n", TextValue(file).c_str(), ZoneOffsetText(zoneMinutes).c_str());
    });
}

int FromName(const std::vector<std::string>& files, bool dryRun) {
    return ForEachFile(files, [&](const std::string& file) {
        if (!dryRun) SettleSavesBeside(file);
        const TFromNameResult result = CaptureTimeFromName(file, dryRun);
        switch (result.Outcome) {
        case TFromNameOutcome::fnDated:
            if (dryRun)
                std::printf("%s: %s\n", TextValue(file).c_str(), TimeText(result.Value).c_str());
            ThrowIfRefused(result.FileTime, file);
            return;
        case TFromNameOutcome::fnHasExifTime:
            std::fflush(stdout);
            ReportFileError(file, Texts::SHasExifTime);
            return;
        case TFromNameOutcome::fnNoNameDate:
            throw Exception(Texts::SNoNameDate);
        }
    });
}

int Run(const TParsedArgs& args) {
    const char* const modes[] = {"--shift", "--sync", "--zone", "--from-name"};
    std::string mode;
    for (const char* option : modes) {
        if (!args.Has(option)) continue;
        if (!mode.empty())
            return UsageError(
                "settime", Format(Texts::SOnlyOneMode, {"--shift, --sync, --zone, --from-name"}));
        mode = option;
    }
    const bool dryRun = args.Has("--dry-run");
    if (dryRun && (mode.empty() || mode == "--shift"))
        return UsageError(
            "settime", Format(Texts::SGoesOnlyWith, {"--dry-run", "--sync, --zone, --from-name"}));
    const std::vector<std::string>& operands = args.Operands;
    if (mode.empty()) return SetTime(operands);
    if (operands.empty()) return UsageError("settime", Texts::SNoFileGiven);
    if (mode == "--shift") {
        const auto amount = ParseTimeShift(args.Value("--shift"));
        if (!amount)
            return UsageError("settime", Format(Texts::SBadShift, {args.Value("--shift")}));
        return ShiftFiles(operands, *amount);
    }
    if (mode == "--sync")
        return Sync(args.Value("--sync", 0), args.Value("--sync", 1), operands, dryRun);
    if (mode == "--zone") {
        const auto zone = ParseZoneOffset(args.Value("--zone"));
        if (!zone) return UsageError("settime", Format(Texts::SBadZone, {args.Value("--zone")}));
        return SetZone(*zone, operands, dryRun);
    }
    return FromName(operands, dryRun);
}

} // namespace

QUILLET_CLI_COMMAND(SetTime, "settime", Run);

} // namespace Quillet::Cli
