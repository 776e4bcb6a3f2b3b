#pragma once
// The user's folders after the XDG base directory rules.

#include <string>

namespace Quillet {

// $XDG_DATA_HOME, or ~/.local/share when it is unset, empty or not absolute.
std::string UserDataFolder();
// $XDG_STATE_HOME, or ~/.local/state when it is unset, empty or not absolute.
std::string UserStateFolder();
// $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or not absolute.
std::string UserConfigFolder();
// $XDG_CACHE_HOME, or ~/.cache when it is unset, empty or not absolute.
std::string UserCacheFolder();

} // namespace Quillet
