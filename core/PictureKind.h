#pragma once
// What the tag commands share: which pictures they can write (JPEG files, told by their
// extension), and tidying up after a save that was interrupted.

#include <string>
#include <vector>

namespace Quillet {

// True when the name ends in ".jpg" or ".jpeg" in any letter case.
bool IsJPEGFileName(const std::string& fileName);

// Settles what an interrupted save left beside the picture at path, as a folder scan does;
// files of any other name stay. Returns the visible names of rescued redo copies.
std::vector<std::string> RemoveStaleSavesBeside(const std::string& path);

} // namespace Quillet
