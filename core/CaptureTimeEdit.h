#pragma once
// A new capture time for one picture: the user's text, the EXIF dates of a JPEG file and
// the file's modification time.

#include "platform/DateTime.h"

#include <string>
#include <string_view>

namespace Quillet {

inline constexpr const char* SNonsenseTime = "Sinnlose Zeit eingegeben!";
inline constexpr const char* SOnlyForJPEGTime =
    "Die Aufnahmezeit lässt sich nur bei jpg-Bildern ändern.";
// Line breaks are a line feed followed by a carriage return, as in every message text.
inline constexpr const char* SFileTimeNotTaken =
    " Leider konnte das neue Datum nicht in die Datei übernommen werden,\n\r"
    " da es zu weit in der Vergangenheit/Zukunft liegt.\n\r"
    " Temporär wurde das Datum aber in diesem Programm übernommen.";

// Parses a capture time in the form of ISO 8601 that every locale reads alike:
// "yyyy-MM-dd", "yyyy-MM-dd HH:mm" or "yyyy-MM-dd HH:mm:ss", also with "T" between date and
// time, and ASCII blanks and control characters around the parts. The time is taken as
// typed, also one that daylight saving skips. The locale's own forms: TryParseCaptureTime.
bool TryParseIsoCaptureTime(std::string_view text, TDateTime& value);

// Sets the file's modification time to value (local time), rounded down to an even second;
// access time stays. False when the year lies outside 1980 to 2107, the file is not
// writable or the file system refuses the time.
bool SetFileModificationTime(const std::string& path, TDateTime value);

// Gives the picture at path the new capture time: for a JPEG file DateTime and
// DateTimeOriginal written through a safe rewrite, then for every kind the modification
// time. Returns false when the modification time could not be set; the file then keeps
// its former modification time. Raises the engine's error when the JPEG file cannot be
// read or written; then nothing has changed. A HEIF, AVIF, WebP, TIFF or RAW file is refused
// with SOnlyForJPEGTime and its kind: its capture time is in EXIF data that is only read.
bool ApplyCaptureTime(const std::string& path, TDateTime value);

} // namespace Quillet
