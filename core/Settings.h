#pragma once
// The settings file beside the program, and the folder names its "Root" key may hold.

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace Quillet {

// The value of key in [section] of an INI file; section and key names match in any case,
// quotes around a value are removed. Nothing when the file, section or key is missing.
std::optional<std::string> ReadIniValue(const std::string& fileName, std::string_view section,
                                        std::string_view key);

// The folder a root setting stands for: the special names (rsDesktop, rsPersonal, rsDrives
// and the others) give the matching folder of this desktop; any other text is a path.
QString RootFolderFor(const QString& rootSetting);

} // namespace Quillet
