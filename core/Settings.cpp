#include "Settings.h"

#include "platform/FileOps.h"
#include "platform/TextConv.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

namespace Quillet {

namespace {

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

std::string_view Unquoted(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

QString Location(QStandardPaths::StandardLocation location) {
    return QStandardPaths::writableLocation(location);
}

QString HomeSub(const char* sub) {
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(sub);
}

} // namespace

std::string UserSettingsFile(const std::string& configHome) {
    return (std::filesystem::path(configHome) / "quillet" / "quillet.ini").string();
}

std::string SettingsFileFor(const std::string& programFile, const std::string& configHome) {
    const std::string userFile = UserSettingsFile(configHome);
    std::error_code ignored;
    if (!configHome.empty() && std::filesystem::is_regular_file(userFile, ignored)) return userFile;
    return std::filesystem::path(programFile).replace_extension(".ini").string();
}

std::optional<std::string> ReadIniValue(const std::string& fileName, std::string_view section,
                                        std::string_view key) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return std::nullopt;
    std::string line;
    bool inSection = false;
    bool firstLine = true;
    while (std::getline(in, line)) {
        std::string_view text = line;
        if (firstLine && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        firstLine = false;
        text = Trimmed(text);
        if (text.empty() || text.front() == ';' || text.front() == '#') continue;
        if (text.front() == '[') {
            const auto close = text.find(']');
            inSection = close != std::string_view::npos &&
                        SameIgnoringCase(Trimmed(text.substr(1, close - 1)), section);
            continue;
        }
        const auto equals = text.find('=');
        if (!inSection || equals == std::string_view::npos) continue;
        if (SameIgnoringCase(Trimmed(text.substr(0, equals)), key))
            return BytesToDisplayText(Unquoted(Trimmed(text.substr(equals + 1))));
    }
    return std::nullopt;
}

void WriteIniValue(const std::string& fileName, std::string_view section, std::string_view key,
                   std::string_view value) {
    std::vector<std::string> lines;
    {
        std::ifstream in(fileName, std::ios::binary);
        for (std::string line; std::getline(in, line);)
            lines.push_back(std::move(line));
    }
    const std::string entry = std::string(key) + "=" + std::string(value);
    // Where the entry goes: over the key's line, else after the section's last line.
    std::optional<size_t> keyLine, sectionEnd;
    bool inSection = false;
    for (size_t i = 0; i < lines.size() && !keyLine; ++i) {
        const std::string_view text = Trimmed(lines[i]);
        if (!text.empty() && text.front() == '[') {
            const auto close = text.find(']');
            inSection = close != std::string_view::npos &&
                        SameIgnoringCase(Trimmed(text.substr(1, close - 1)), section);
            if (inSection) sectionEnd = i + 1;
            continue;
        }
        if (!inSection) continue;
        const auto equals = text.find('=');
        if (equals != std::string_view::npos &&
            SameIgnoringCase(Trimmed(text.substr(0, equals)), key))
            keyLine = i;
        else if (!text.empty())
            sectionEnd = i + 1;
    }
    if (keyLine) {
        lines[*keyLine] = entry;
    } else if (sectionEnd) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), entry);
    } else {
        if (!lines.empty() && !Trimmed(lines.back()).empty()) lines.emplace_back();
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(entry);
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    SafeReplaceFile(fileName, text.data(), text.size());
}

QString RootFolderFor(const QString& rootSetting) {
    static const std::pair<const char*, QString (*)()> specialFolders[] = {
        {"rsDesktop", [] { return Location(QStandardPaths::DesktopLocation); }},
        {"rsInternet", [] { return QDir::homePath(); }},
        {"rsPrograms", [] { return Location(QStandardPaths::ApplicationsLocation); }},
        {"rsControls", [] { return QDir::homePath(); }},
        {"rsPrinters", [] { return QDir::homePath(); }},
        {"rsPersonal", [] { return Location(QStandardPaths::DocumentsLocation); }},
        {"rsFavorites", [] { return QDir::homePath(); }},
        {"rsStartUp",
         [] { return Location(QStandardPaths::GenericConfigLocation) + "/autostart"; }},
        {"rsRecent", [] { return QDir::homePath(); }},
        {"rsSendTo", [] { return QDir::homePath(); }},
        {"rsBitBucket",
         [] { return Location(QStandardPaths::GenericDataLocation) + "/Trash/files"; }},
        {"rsStartMenu", [] { return Location(QStandardPaths::ApplicationsLocation); }},
        {"rsDesktopDirectory", [] { return Location(QStandardPaths::DesktopLocation); }},
        {"rsDrives", [] { return QStringLiteral("/"); }},
        {"rsNetWork", [] { return QDir::homePath(); }},
        {"rsNetHood", [] { return QDir::homePath(); }},
        {"rsFonts", [] { return Location(QStandardPaths::FontsLocation); }},
        {"rsTemplates", [] { return HomeSub("Templates"); }},
        {"rsCommonStartMenu", [] { return QStringLiteral("/usr/share/applications"); }},
        {"rsCommonPrograms", [] { return QStringLiteral("/usr/share/applications"); }},
        {"rsCommonStartUp", [] { return QStringLiteral("/etc/xdg/autostart"); }},
        {"rsCommonDesktopDirectory", [] { return Location(QStandardPaths::DesktopLocation); }},
        {"rsAppData", [] { return Location(QStandardPaths::GenericConfigLocation); }},
        {"rsPrintHood", [] { return QDir::homePath(); }},
        {"rsAltStartUp",
         [] { return Location(QStandardPaths::GenericConfigLocation) + "/autostart"; }},
        {"rsCommonAltStartUp", [] { return QStringLiteral("/etc/xdg/autostart"); }},
        {"rsCommonFavorites", [] { return QDir::homePath(); }},
        {"rsInternetCache", [] { return Location(QStandardPaths::GenericCacheLocation); }},
        {"rsCookies", [] { return QDir::homePath(); }},
        {"rsHistory", [] { return QDir::homePath(); }},
    };
    for (const auto& [name, folder] : specialFolders)
        if (rootSetting.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return folder();
    return rootSetting;
}

} // namespace Quillet
