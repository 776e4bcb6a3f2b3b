#pragma once
// The settings file, and the folder names its "Root" key may hold.

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace Quillet {

// The settings file to read: the user's configHome/quillet/quillet.ini when it exists, else
// the one beside the program, named like programFile with ".ini" for its extension (which
// need not exist). An installed program's own folder is not the user's to write.
std::string SettingsFileFor(const std::string& programFile, const std::string& configHome);

// The user's own settings file in the config folder configHome: quillet/quillet.ini.
std::string UserSettingsFile(const std::string& configHome);

// The value of key in [section] of an INI file; section and key names match in any case,
// quotes around a value are removed. Nothing when the file, section or key is missing.
std::optional<std::string> ReadIniValue(const std::string& fileName, std::string_view section,
                                        std::string_view key);

// Sets key in [section] of an INI file to value (written as it is), keeping every other
// line; adds the key or the section where missing and creates the file where it is
// missing. Raises EOSError or Exception when the file cannot be written.
void WriteIniValue(const std::string& fileName, std::string_view section, std::string_view key,
                   std::string_view value);

// The folder a root setting stands for: the special names (rsDesktop, rsPersonal, rsDrives
// and the others) give the matching folder of this desktop; any other text is a path.
QString RootFolderFor(const QString& rootSetting);

} // namespace Quillet
