#pragma once
// The per-user base folders of the XDG Base Directory convention.

#include <string>

namespace Quillet {

// $XDG_CONFIG_HOME when it is an absolute path (the convention ignores any other value),
// else $HOME/.config.
std::string XdgConfigHome();

} // namespace Quillet
