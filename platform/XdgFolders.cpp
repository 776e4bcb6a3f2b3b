#include "XdgFolders.h"

#include <cstdlib>

namespace Quillet {

std::string XdgConfigHome() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && *configHome == '/') return configHome;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.config";
}

} // namespace Quillet
