#pragma once
// Which files are pictures and which of them the tag commands can write (JPEG files),
// both told by the name's extension.

#include <string_view>

namespace Quillet {

// True for the extensions the list shows (.bmp .gif .pcx .jpg .jpeg .png), in any case.
bool IsPictureName(std::string_view name);
// True when the name ends in ".jpg" or ".jpeg" in any letter case.
bool IsJPEGName(std::string_view name);

} // namespace Quillet
