#pragma once
// The single-file commands: extension case, a new name for one file, the trash and the
// clipboard.

#include "platform/Trash.h"

#include <QLocale>
#include <QMimeData>

#include <memory>
#include <string>
#include <string_view>

namespace Quillet {

namespace Texts {
inline constexpr const char* SButton1HintUpper = "Dateierweiterung groß";
// The hint after an upper-case change; its spelling is the one users have always seen.
inline constexpr const char* SButton1HintLower = "Dateiwerweiterung klein";
inline constexpr const char* SDeleteQuestion = "Soll das Bild wirklich gelöscht werden?";
inline constexpr const char* SDeleteFailed =
    "Dieses Bild konnte nicht gelöscht werden.\n\rWahrscheinlich wird es gerade von einem "
    "anderen Programm benutzt.";
} // namespace Texts

// name with the part from its last dot in lower or upper case (the locale's rules).
std::string ChangeExtensionCase(const std::string& name, bool upper,
                                const QLocale& locale = QLocale());

// What the single-rename field shows for a name: the part before its first dot.
std::string SingleRenameFieldText(std::string_view name);
// The new name from the typed text: trimmed, cut before its first dot, "x" when empty,
// then the old name's extension.
std::string SingleRenameTarget(std::string_view typed, std::string_view oldName);

// The clipboard contents that file managers paste as a copy of the one file.
std::unique_ptr<QMimeData> FileClipboardData(const std::string& fullName);

} // namespace Quillet
