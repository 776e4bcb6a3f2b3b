#include "CaptureTimeShift.h"

#include "CameraName.h"
#include "CaptureInfo.h"
#include "CaptureTime.h"
#include "CaptureTimeEdit.h"
#include "exif/Exif.h"
#include "platform/Digits.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace Quillet {

namespace {

using Vexa::Exif::TExifData;

// More days than any two dates of the calendar lie apart; keeps the arithmetic in range.
constexpr int64_t MaxShiftDays = 4000000;
constexpr int64_t SecondsPerDay = 86400;

TDateTime Shifted(TDateTime value, int64_t seconds) {
    const auto shifted = ShiftDateTime(value, seconds);
    if (!shifted) throw EConvertError(Texts::SShiftOutOfRange);
    return *shifted;
}

} // namespace

std::optional<int64_t> ParseTimeShift(std::string_view text) {
    int64_t sign = 1;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        if (text.front() == '-') sign = -1;
        text.remove_prefix(1);
    }
    // One to four numbers: the first two forms name days, the others hours first.
    int64_t parts[4];
    int count = 0;
    size_t at = 0;
    while (count < 4) {
        if (!ReadDigits(text, at, 1, 7, parts[count++])) return std::nullopt;
        if (at == text.size()) break;
        if (text[at++] != ':') return std::nullopt;
    }
    if (at != text.size() || count < 3) return std::nullopt;
    const int64_t days = count == 4 ? parts[0] : 0;
    const int64_t hours = parts[count - 3], minutes = parts[count - 2], seconds = parts[count - 1];
    if (minutes > 59 || seconds > 59 || (count == 4 && hours > 23)) return std::nullopt;
    const int64_t total = ((days * 24 + hours) * 60 + minutes) * 60 + seconds;
    if (total > MaxShiftDays * SecondsPerDay) return std::nullopt;
    return sign * total;
}

std::string TimeShiftText(int64_t seconds) {
    std::string text = seconds < 0 ? "-" : "+";
    const uint64_t magnitude = seconds < 0 ? uint64_t(-seconds) : uint64_t(seconds);
    const uint64_t days = magnitude / SecondsPerDay, rest = magnitude % SecondsPerDay;
    char buffer[48];
    if (days > 0)
        std::snprintf(buffer, sizeof buffer, "%llu:%02llu:%02llu:%02llu",
                      static_cast<unsigned long long>(days),
                      static_cast<unsigned long long>(rest / 3600),
                      static_cast<unsigned long long>(rest / 60 % 60),
                      static_cast<unsigned long long>(rest % 60));
    else
        std::snprintf(buffer, sizeof buffer, "%llu:%02llu:%02llu",
                      static_cast<unsigned long long>(rest / 3600),
                      static_cast<unsigned long long>(rest / 60 % 60),
                      static_cast<unsigned long long>(rest % 60));
    return text + buffer;
}

std::optional<TDateTime> ShiftDateTime(TDateTime value, int64_t seconds) {
    using namespace std::chrono;
    TDateParts date;
    TTimeParts time;
    DecodeDateTime(value, date, time);
    const sys_days day{year{date.Year} / date.Month / date.Day};
    const int64_t at = int64_t(day.time_since_epoch().count()) * SecondsPerDay + time.Hour * 3600 +
                       time.Minute * 60 + time.Second + seconds;
    // Floor division, so times before 1970 fall on the right day.
    int64_t days = at / SecondsPerDay, ofDay = at % SecondsPerDay;
    if (ofDay < 0) {
        --days;
        ofDay += SecondsPerDay;
    }
    const year_month_day shifted{sys_days{std::chrono::days{days}}};
    const int y = int(shifted.year());
    if (y < 1 || y > 9999) return std::nullopt;
    TDateTime result;
    if (!TryEncodeDateTime(y, int(unsigned(shifted.month())), int(unsigned(shifted.day())),
                           int(ofDay / 3600), int(ofDay / 60 % 60), int(ofDay % 60),
                           time.MilliSecond, result))
        return std::nullopt;
    return result;
}

bool TCameraIdentity::SameAs(const TCameraIdentity& other) const {
    return Make == other.Make && Model == other.Model &&
           (Serial.empty() || other.Serial.empty() || Serial == other.Serial);
}

std::string TCameraIdentity::Name() const {
    return CameraName(Make, Model);
}

TShiftCandidate ReadShiftCandidate(const std::string& path) {
    TShiftCandidate candidate;
    const TPictureKind* kind = PictureKindOf(path);
    if (!kind || kind->Container == Vexa::Exif::TPictureContainer::pcNone) return candidate;
    try {
        TExifData exif;
        LoadPictureExif(exif, path);
        candidate.Camera = {exif.CameraMake(), exif.CameraModel(), exif.BodySerialNumber()};
        // Any kind may be the reference of a sync; only a kind we write can be moved.
        candidate.CaptureTime = MetadataCaptureTime(exif);
        candidate.Dated =
            kind->Edits == TKindEdits::keExif &&
            (exif.DateTimeOriginal() != 0 || exif.DateTime() != 0 || exif.DateTimeDigitized() != 0);
    } catch (const std::exception&) {
        // Listed like any other picture the shift cannot move.
    }
    return candidate;
}

std::vector<size_t> ShiftSelection(const std::vector<TShiftCandidate>& candidates,
                                   const TCameraIdentity* camera) {
    std::vector<size_t> selection;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i].Dated && (!camera || candidates[i].Camera.SameAs(*camera)))
            selection.push_back(i);
    return selection;
}

std::optional<int64_t> SyncAmount(const TShiftCandidate& reference,
                                  const TShiftCandidate& sameMoment) {
    if (reference.CaptureTime == 0 || sameMoment.CaptureTime == 0) return std::nullopt;
    return std::llround((reference.CaptureTime - sameMoment.CaptureTime) * SecsPerDay);
}

TShiftResult ShiftCaptureTime(const std::string& path, int64_t seconds) {
    TShiftResult result;
    // A kind that takes only a file time has no EXIF time to move.
    if (CaptureTimeEditOf(path) != TKindEdits::keExif) return result;
    TFileTime before;
    // The caller names the file: the message is the reason alone.
    if (!LastWriteTime(path, before)) throw Exception(SystemErrorText(errno));
    TExifData exif;
    exif.LoadFromJPEG(path);
    // A time in the part that could not be read is no missing time.
    exif.RefuseDamagedBlock();
    const TDateTime original = exif.DateTimeOriginal(), main = exif.DateTime(),
                    digitized = exif.DateTimeDigitized();
    if (original == 0 && main == 0 && digitized == 0) return result;

    // Every new time is known before the first tag changes.
    const TDateTime newOriginal = original != 0 ? Shifted(original, seconds) : 0;
    const TDateTime newMain = main != 0 ? Shifted(main, seconds) : 0;
    const TDateTime newDigitized = digitized != 0 ? Shifted(digitized, seconds) : 0;
    const TDateTime newFileTime =
        original != 0 ? newOriginal
                      : Shifted(UnixToLocalDateTime(before.Seconds, before.Nanoseconds), seconds);

    // A move by whole seconds keeps the milliseconds, so the sub-second tags stay as written.
    if (newMain != 0) exif.SetDateTime(newMain);
    if (newOriginal != 0) exif.SetDateTimeOriginal(newOriginal);
    if (newDigitized != 0) exif.SetDateTimeDigitized(newDigitized);
    // A time the file system cannot hold is known before anything is written: the file
    // stays as it was.
    const TFileTimeResult taken = SetFileModificationTime(path, newFileTime);
    if (taken == TFileTimeResult::ftRefused) {
        result.Outcome = TShiftOutcome::soFailed;
        result.Error = std::make_exception_ptr(Exception(FileTimeNotHeldText(path)));
        return result;
    }
    try {
        exif.SaveToJPEG(path, true);
    } catch (...) {
        SetLastWriteTime(path, before);
        throw;
    }

    // What the list reads now: also for a picture dated by IFD0 DateTime alone.
    result.CaptureTime = MetadataCaptureTime(exif);
    result.Outcome = TShiftOutcome::soShifted;
    result.FileTime =
        taken == TFileTimeResult::ftSet ? SetFileModificationTime(path, newFileTime) : taken;
    // The save gave the file the time of now; a refused new time must not leave that.
    if (result.FileTime != TFileTimeResult::ftSet) SetLastWriteTime(path, before);
    return result;
}

void ShiftCaptureTimes(const std::vector<std::string>& paths, int64_t seconds,
                       const TShiftDone& done) {
    for (size_t i = 0; i < paths.size(); ++i) {
        TShiftResult result;
        try {
            result = ShiftCaptureTime(paths[i], seconds);
        } catch (const std::exception&) {
            result.Outcome = TShiftOutcome::soFailed;
            result.Error = std::current_exception();
        }
        done(i, result);
    }
}

std::string ShiftResultText(const TShiftResult& result) {
    switch (result.Outcome) {
    case TShiftOutcome::soShifted:
        return {};
    case TShiftOutcome::soNoCaptureTime:
        return Texts::SNoExifCaptureTime;
    case TShiftOutcome::soFailed:
        try {
            std::rethrow_exception(result.Error);
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    return {};
}

} // namespace Quillet
