#pragma once
// The platform layer's own message texts.

namespace Quillet::Messages {

inline constexpr const char* SReadError = "Stream-Lesefehler";
inline constexpr const char* SWriteError = "Stream-Schreibfehler";
inline constexpr const char* SRangeError = "Fehler bei Bereichsprüfung";
inline constexpr const char* SInvalidInteger = "'%s' ist kein gültiger Integerwert";
inline constexpr const char* SInvalidFloat = "'%s' ist kein gültiger Gleitkommawert";
inline constexpr const char* SAssignError = "%s kann nicht zu %s zugewiesen werden";
inline constexpr const char* SInvalidDateTime = "'%s' ist kein gültiges Datum und Uhrzeit";
inline constexpr const char* SFOpenError = "Datei %s kann nicht geöffnet werden. %s";
inline constexpr const char* SFCreateError = "Datei %s kann nicht erstellt werden. %s";

// The common reasons of a failed system call.
inline constexpr const char* SNoAccess = "Keine Berechtigung";
inline constexpr const char* SNotPermitted = "Nicht erlaubt";
inline constexpr const char* SReadOnlyFileSystem = "Der Datenträger ist schreibgeschützt";
inline constexpr const char* SNoSpace = "Kein Speicherplatz mehr auf dem Datenträger";
inline constexpr const char* SQuotaExceeded = "Der zugeteilte Speicherplatz ist aufgebraucht";
inline constexpr const char* SFileExists = "Die Datei existiert bereits";
inline constexpr const char* SNoSuchFile = "Datei oder Ordner nicht gefunden";
inline constexpr const char* SBusy = "Die Datei oder der Datenträger ist belegt";
inline constexpr const char* SInputOutputError = "Lese- oder Schreibfehler des Datenträgers";
inline constexpr const char* SNameTooLong = "Der Name ist zu lang";
inline constexpr const char* SOtherFileSystem = "Nicht über Datenträgergrenzen hinweg möglich";
inline constexpr const char* SInvalidArgument = "Ungültiger Wert";

} // namespace Quillet::Messages
