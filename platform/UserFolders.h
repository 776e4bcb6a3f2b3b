#pragma once
// The user's folders after the XDG base directory rules.

#include <string>

namespace Quillet {

// $XDG_DATA_HOME, or ~/.local/share when it is unset, empty or not absolute.
std::string UserDataFolder();
// $XDG_STATE_HOME, or ~/.local/state when it is unset, empty or not absolute.
std::string UserStateFolder();

} // namespace Quillet
