#pragma once
// Moves the capture times of a picture by a fixed amount, for a camera whose clock was off:
// the EXIF dates of a JPEG file and, as a new capture time does, its modification time.

#include "CaptureTimeEdit.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillet {

namespace Texts {
inline constexpr const char* SNoExifCaptureTime = "keine EXIF-Aufnahmezeit; nicht verschoben";
inline constexpr const char* SShiftOutOfRange =
    "die verschobene Aufnahmezeit läge außerhalb der Jahre 1 bis 9999";
} // namespace Texts

// Parses an amount typed as "[+|-][D:]H:MM:SS" (minutes and seconds below 60) into
// seconds; nullopt for anything else.
std::optional<int64_t> ParseTimeShift(std::string_view text);
// The amount as "+H:MM:SS" or "-D:HH:MM:SS".
std::string TimeShiftText(int64_t seconds);

// value moved by seconds through the calendar, the milliseconds kept; nullopt when the
// result leaves the years 1 to 9999.
std::optional<TDateTime> ShiftDateTime(TDateTime value, int64_t seconds);

// A camera as a series tells cameras apart: EXIF Make and Model, and the body's serial
// number (BodySerialNumber) where the picture has one.
struct TCameraIdentity {
    std::string Make, Model, Serial;
    bool Known() const { return !Make.empty() || !Model.empty(); }
    // Same Make and Model, and the same serial number where both have one.
    bool SameAs(const TCameraIdentity& other) const;
    // The camera as CameraName names it.
    std::string Name() const;
};

// What a picture offers the shift of a series: its camera and whether it has a capture
// time in EXIF data that the shift can write.
struct TShiftCandidate {
    TCameraIdentity Camera;
    bool Dated = false;
    TDateTime CaptureTime = 0; // its metadata's capture time (MetadataCaptureTime), or zero
};
// Never raises: a file that cannot be read is an undated picture of no known camera.
TShiftCandidate ReadShiftCandidate(const std::string& path);

// The pictures a shift of a series moves: those with an EXIF capture time, and with a
// known camera only that camera's.
std::vector<size_t> ShiftSelection(const std::vector<TShiftCandidate>& candidates,
                                   const TCameraIdentity* camera);

// The amount that puts sameMoment's camera on reference's clock when the two pictures were
// taken at one moment: reference's capture time minus sameMoment's, as local times.
// nullopt when either has no EXIF capture time.
std::optional<int64_t> SyncAmount(const TShiftCandidate& reference,
                                  const TShiftCandidate& sameMoment);

enum class TShiftOutcome { soShifted, soNoCaptureTime, soFailed };
struct TShiftResult {
    TShiftOutcome Outcome = TShiftOutcome::soNoCaptureTime;
    TDateTime CaptureTime = 0; // the new capture time, as a folder scan will read it
    TFileTimeResult FileTime = TFileTimeResult::ftSet; // soShifted: the file time taken?
    std::exception_ptr Error; // soFailed: what was raised, for each face to put in its words
};

// Moves DateTimeOriginal, DateTime and DateTimeDigitized of the JPEG file at path by
// seconds, each one that holds a valid time; sub-second tags stay as they are. The file is
// written through the safe save, then its modification time becomes the new capture time.
// A picture without any of the three is left untouched (soNoCaptureTime), and so is one of a
// kind that takes only a file time; a kind whose metadata is only read, or one whose own
// time a file time would not change, raises EPictureNotEditable naming it. When the
// modification time is refused (FileTime) the file keeps its former one where it may. Raises the
// engine's error when the file cannot be read or written, and EConvertError with SShiftOutOfRange
// when a time would leave the calendar; then nothing has changed.
TShiftResult ShiftCaptureTime(const std::string& path, int64_t seconds);

// Moves every picture of paths in turn, as ShiftCaptureTime does. One picture's failure
// stops no other: it is reported as soFailed with the error's message. done is called after
// each picture with its index and result.
using TShiftDone = std::function<void(size_t index, const TShiftResult& result)>;
void ShiftCaptureTimes(const std::vector<std::string>& paths, int64_t seconds,
                       const TShiftDone& done);

// Why a picture was not moved, as a message line; empty for one that was.
std::string ShiftResultText(const TShiftResult& result);

} // namespace Quillet
