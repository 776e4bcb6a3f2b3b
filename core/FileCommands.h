#pragma once
// The single-file commands: extension case, a new name for one file, the trash and the
// clipboard.

#include "Renaming.h"
#include "platform/Trash.h"

#include <QLocale>
#include <QMimeData>

#include <memory>
#include <string>
#include <string_view>

namespace Quillet {

namespace Texts {
inline constexpr const char* SDeleteQuestion = "Soll das Bild wirklich gelöscht werden?";
inline constexpr const char* SDeleteWithCompanionQuestion =
    "Soll das Bild mit einer zugehörigen Datei wirklich gelöscht werden?";
inline constexpr const char* SDeleteWithCompanionsQuestion =
    "Soll das Bild mit %s zugehörigen Dateien wirklich gelöscht werden?";
// Followed by the files that stayed, one per line.
inline constexpr const char* SDeleteFailed =
    "Dieses Bild konnte nicht gelöscht werden.\n\rWahrscheinlich wird es gerade von einem "
    "anderen Programm benutzt.";
// Followed by the system's reason.
inline constexpr const char* SDeleteFailedBecause =
    "Dieses Bild konnte nicht gelöscht werden.\n\rGrund: ";
inline constexpr const char* SNameTaken =
    "Den Dateinamen gab es schon.\n\rDas Umbenennen war deshalb nicht möglich.";
inline constexpr const char* SNameHasSlash =
    "Ein Dateiname darf keinen Schrägstrich \"/\" enthalten.\n\rDas Umbenennen war deshalb "
    "nicht möglich.";
inline constexpr const char* SNameHidden =
    "Ein Dateiname darf nicht mit einem Punkt beginnen, sonst wäre das Bild versteckt.\n\rDas "
    "Umbenennen war deshalb nicht möglich.";
inline constexpr const char* SNameTooLong =
    "Der neue Name ist länger als 255 Bytes.\n\rDas Umbenennen war deshalb nicht möglich.";
// Followed by the system's reason.
inline constexpr const char* SRenameFailed = "Das Umbenennen war nicht möglich.\n\rGrund: ";
inline constexpr const char* SCompanionNameTaken =
    "Den Namen \"%s\" für die zugehörige Datei \"%s\" gab es schon.\n\rDas Umbenennen war "
    "deshalb nicht möglich.";
} // namespace Texts

// name with the part from its last dot in lower or upper case (the locale's rules).
std::string ChangeExtensionCase(const std::string& name, bool upper,
                                const QLocale& locale = QLocale());

// What the single-rename field shows for a name: the name without its last extension.
std::string SingleRenameFieldText(std::string_view name);
// The bytes of the text typed into the field that showed shownBytes. A name that is not
// valid UTF-8 is shown in Windows-1252, one character per byte: the characters the user
// left as they were keep their bytes, what was typed becomes UTF-8.
std::string SingleRenameTypedBytes(const QString& typed, std::string_view shownBytes);
// Why the typed name cannot be taken ("/" in it, or a leading dot that would hide the
// file), or empty when it can.
std::string SingleRenameRefusal(std::string_view typed);
// The new name from the typed text: trimmed, a typed picture extension at its end
// dropped, "x" when empty, then the old name's extension. Other dots stay.
std::string SingleRenameTarget(std::string_view typed, std::string_view oldName);

// What the user reads when a single file could not take newName (error from the move), or
// could not be deleted: the cause, in the system's words where only it knows it.
std::string SingleRenameFailureText(const std::string& newName, int error);
// The same for a picture renamed with its companions (see RenameGroup), naming the
// companion when its move was the one that failed.
std::string GroupRenameFailureText(const std::string& newName, const TRenameResult& result);
// The question before a picture goes to the trash with that many companions.
std::string DeleteQuestion(size_t companions);
std::string DeleteFailureText(int error);

// The clipboard contents that file managers paste as a copy of the one file.
std::unique_ptr<QMimeData> FileClipboardData(const std::string& fullName);

} // namespace Quillet
