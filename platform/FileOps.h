#pragma once
// File operations that never lose a user's file: the durable replacement of a file's
// content and the move to a new name that never replaces another file.

#include <cstdint>
#include <string>
#include <string_view>

namespace Quillet {

// Replaces the content of the file at path with size bytes of data. The bytes go to a
// temporary file beside the target, created exclusively, written in full and flushed to
// disk; it takes the old file's permission bits, owner (where allowed) and user.* extended
// attributes, is renamed over the old name, and the folder is flushed. A symbolic link is
// followed: its target is rewritten and the link stays. On any failure the old file is
// untouched, the temporary file is removed and EOSError says what failed. A file with
// several hard links is refused, since replacing it would split it from its other names.
void SafeReplaceFile(const std::string& path, const void* data, size_t size);

// True for the names of the temporary files that SafeReplaceFile creates.
bool IsOwnTemporaryFileName(std::string_view name);

// Removes temporary files of SafeReplaceFile that an interrupted save left in folder.
// Returns how many were removed. Files of any other name are never touched.
int RemoveStaleTemporaryFiles(const std::string& folder);

// Moves folder/oldName to folder/newName unless a different file already has that name.
// A change of letter case only, on a file system that ignores case, succeeds. A name
// holding "/" or NUL, or an empty name, fails. Returns false with errno-style error set
// when the move did not happen.
bool MoveFileNoReplace(const std::string& folder, const std::string& oldName,
                       const std::string& newName, int* error = nullptr);

} // namespace Quillet
