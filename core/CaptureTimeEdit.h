#pragma once
// A new capture time for one picture: the user's text, the EXIF dates of a JPEG file and
// the file's modification time.

#include "PictureKind.h"
#include "platform/DateTime.h"

#include <optional>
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
// A file time the file system cannot hold (a FAT card keeps 1980 to 2107); %1 names the
// file system. Nothing of the file was changed.
inline constexpr const char* SFileTimeNotHeld =
    "Das Dateisystem %1 kann diese Dateizeit nicht speichern; die Datei bleibt, wie sie war.";
// Only the owner may choose a file's time; another user with write permission may rewrite
// it, which stamps it with the time of the save.
inline constexpr const char* SFileTimeNotOwner =
    " Leider konnte das neue Datum nicht als Dateizeit übernommen werden,\n\r"
    " da die Datei einem anderen Benutzer gehört: nur ihr Besitzer darf die Dateizeit ändern.";

// Parses a capture time in the form of ISO 8601 that every locale reads alike:
// "yyyy-MM-dd", "yyyy-MM-dd HH:mm" or "yyyy-MM-dd HH:mm:ss", also with "T" between date and
// time, and ASCII blanks and control characters around the parts. The time is taken as
// typed, also one that daylight saving skips.
bool TryParseIsoCaptureTime(std::string_view text, TDateTime& value);

// A capture time as the user types it, and the zone typed with it.
struct TTypedCaptureTime {
    TDateTime Value = 0;
    std::optional<int> ZoneMinutes; // east of UTC; none when no zone was typed
};

// Parses a capture time as the user types it, whatever the system's locale: ISO 8601 as
// TryParseIsoCaptureTime reads it, else the German form that the window shows
// ("14.07.2024 10:21:37"; day, month and hour also with one digit, a two-digit year for
// 1950 to 2049, the seconds or the whole time may be left out). Any blank, also a
// non-breaking one, parts date and time; a "T" does too. A zone "+HH:MM" or "-HH:MM" may
// follow the time, with or without a blank before it (UTC-12:00 to UTC+14:00). The text is
// UTF-8.
bool TryParseCaptureTime(std::string_view text, TTypedCaptureTime& typed);
// The same for a time without a zone: a text that names one is refused.
bool TryParseCaptureTime(std::string_view text, TDateTime& value);

// A zone as EXIF's OffsetTime tags and ISO 8601 write it: "+02:00", "-05:30".
std::string ZoneOffsetText(int minutes);
// Reads such a text; nullopt for anything else or an offset outside -12:00 to +14:00.
std::optional<int> ParseZoneOffset(std::string_view text);

// The time in ISO 8601: "yyyy-MM-dd", the separator, "HH:mm:ss", and ".zzz" when asked for
// and the time has milliseconds.
std::string IsoDateTimeText(TDateTime value, char separator, bool withMilliseconds);

// Whether a file took its new modification time, and why not.
enum class TFileTimeResult {
    ftSet,
    ftRefused,  // a time the file system cannot hold
    ftNotOwner, // the file belongs to another user: only its owner may set its times
};
// The message for a refused file time, in the form of the message texts; null for ftSet.
const char* FileTimeRefusalText(TFileTimeResult result);
// SFileTimeNotHeld for the file system of path.
std::string FileTimeNotHeldText(const std::string& path);

// Sets the file's modification time to value (local time), rounded down to an even second;
// access time stays. The file system is asked whether it holds the time (it is read back);
// when it does not, the file keeps its former time and the result is ftRefused. Raises
// EOSError when the user may not write the file.
TFileTimeResult SetFileModificationTime(const std::string& path, TDateTime value);

// How the picture at path takes value as its new capture time (any value when none is
// given): keExif, or keFileTime for a kind that takes it only as its file time. Raises
// EPictureNotEditable, naming the kind and the cause, when it cannot: the kind's metadata is
// only read, or it takes only a file time but its metadata or its name gives the time the
// list shows, which a file time would not change. Raises EOSError when the file's time
// cannot be read.
TKindEdits CaptureTimeEditOf(const std::string& path,
                             std::optional<TDateTime> value = std::nullopt);

// Gives the picture at path the new capture time: for a kind that keeps it in EXIF data
// (a JPEG file) DateTime and DateTimeOriginal written through a safe rewrite (with a zone
// also their zone tags OffsetTime and OffsetTimeOriginal and the zones of their XMP twins),
// then the modification time. When the modification time could not be set the file keeps its
// former one. Raises EPictureNotEditable as CaptureTimeEditOf does, and the engine's error
// when the JPEG file cannot be read or written; then nothing has changed.
TFileTimeResult ApplyCaptureTime(const std::string& path, TDateTime value,
                                 std::optional<int> zoneMinutes = std::nullopt);

// Writes the zone into the zone tag of each EXIF time the JPEG file at path has
// (OffsetTime, OffsetTimeOriginal, OffsetTimeDigitized) and into their XMP twins; the
// times stay. False, and the file untouched, when it has none of the three times; a kind
// whose EXIF data is not written raises EPictureNotEditable (RequireExifEdit). The file
// keeps its modification time where the system lets it. Raises the engine's error when
// the file cannot be read or written; then nothing has changed.
bool SetCaptureTimeZone(const std::string& path, int zoneMinutes, bool dryRun = false);

enum class TFromNameOutcome {
    fnDated,       // the name's date became the capture time
    fnHasExifTime, // left alone: the picture's metadata gives its capture time
    fnNoNameDate,  // left alone: its name holds no date
};
struct TFromNameResult {
    TFromNameOutcome Outcome = TFromNameOutcome::fnNoNameDate;
    TDateTime Value = 0; // fnDated: the name's date
    TFileTimeResult FileTime = TFileTimeResult::ftSet;
};
// Gives a picture without a capture time of its own metadata the date its name carries, as
// ApplyCaptureTime does; with dryRun only tells what it would do, and raises where the real
// run would: EPictureNotEditable for a kind that cannot take the date, the engine's error
// when a JPEG file cannot be read (or written).
TFromNameResult CaptureTimeFromName(const std::string& path, bool dryRun = false);

} // namespace Quillet
