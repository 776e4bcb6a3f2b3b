#pragma once
// Moves the capture times of a picture by a fixed amount, for a camera whose clock was off:
// the EXIF dates of a JPEG file and, as a new capture time does, its modification time.

#include "platform/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// What a picture offers the shift of a series: its camera and whether it has a capture
// time in its EXIF data that can be moved.
struct TShiftCandidate {
    std::string Camera; // EXIF Make and Model, joined by a blank; empty when unknown
    bool Dated = false;
};
// Never raises: a file that cannot be read is an undated picture of no known camera.
TShiftCandidate ReadShiftCandidate(const std::string& path);

enum class TShiftOutcome { soShifted, soNoCaptureTime, soFileTimeNotTaken };
struct TShiftResult {
    TShiftOutcome Outcome = TShiftOutcome::soNoCaptureTime;
    TDateTime CaptureTime = 0; // the new capture time, as a folder scan will read it
};

// Moves DateTimeOriginal, DateTime and DateTimeDigitized of the JPEG file at path by
// seconds, each one that holds a valid time; sub-second tags stay as they are. The file is
// written through the safe save, then its modification time becomes the new capture time.
// A picture without any of the three is left untouched (soNoCaptureTime). When the
// modification time is refused (years outside 1980 to 2107) the file keeps its former one
// (soFileTimeNotTaken). Raises the engine's error when the file cannot be read or written,
// and EConvertError with SShiftOutOfRange when a time would leave the calendar; then
// nothing has changed.
TShiftResult ShiftCaptureTime(const std::string& path, int64_t seconds);

} // namespace Quillet
