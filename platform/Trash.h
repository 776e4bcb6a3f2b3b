#pragma once
// The desktop's trash after freedesktop.org.

#include <string>

namespace Quillet {

// Moves a file to the user's trash below dataFolder (see UserDataFolder); a file on another
// mount goes to that mount's trash folder. False when no trash takes it; the file then
// stays. (Qt's own move to the trash loops forever on a write-protected card.)
bool MoveFileToTrash(const std::string& fullName, const std::string& dataFolder);

} // namespace Quillet
