#pragma once
// Which files are pictures and which of them the tag commands can write (JPEG files),
// both told by the name's extension; and tidying up after a save that was interrupted.

#include <string>
#include <string_view>
#include <vector>

namespace Quillet {

// True for the extensions the list shows (.bmp .gif .pcx .jpg .jpeg .png), in any case.
bool IsPictureName(std::string_view name);
// True when the name ends in ".jpg" or ".jpeg" in any letter case.
bool IsJPEGName(std::string_view name);

// Settles what an interrupted save left beside the picture at path, as a folder scan does;
// files of any other name stay. Returns the visible names of rescued redo copies.
std::vector<std::string> RemoveStaleSavesBeside(const std::string& path);

} // namespace Quillet
