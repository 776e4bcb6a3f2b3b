#include "UserFolders.h"

#include <cstdlib>

namespace Quillet {

namespace {

// The variable when it holds an absolute path (relative ones are to be ignored), else the
// folder below the home folder, or below homeless when there is no home either.
std::string XDGFolder(const char* variable, const char* belowHome, const char* homeless) {
    const char* value = std::getenv(variable);
    if (value && *value == '/') return value;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : homeless) + belowHome;
}

} // namespace

std::string UserDataFolder() {
    return XDGFolder("XDG_DATA_HOME", "/.local/share", "");
}

std::string UserConfigFolder() {
    return XDGFolder("XDG_CONFIG_HOME", "/.config", "");
}

std::string UserCacheFolder() {
    return XDGFolder("XDG_CACHE_HOME", "/.cache", "/tmp");
}

std::string UserStateFolder() {
    return XDGFolder("XDG_STATE_HOME", "/.local/state", "/tmp");
}

} // namespace Quillet
