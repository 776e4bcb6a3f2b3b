#pragma once
// Which pictures the tag commands can write: JPEG files, told by their extension.

#include <string>

namespace Quillet {

// True when the name ends in ".jpg" or ".jpeg" in any letter case.
bool IsJPEGFileName(const std::string& fileName);

} // namespace Quillet
