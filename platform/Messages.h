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

} // namespace Quillet::Messages
