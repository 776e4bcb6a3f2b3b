#pragma once
// Files only their owner may read, such as the desktop's shared thumbnails: folders made
// with mode 0700, files written whole under a temporary name and renamed into place with
// mode 0600, so that a reader never sees half a file and no other user sees any.

#include <string>
#include <vector>

namespace Quillet {

// Creates folder and every missing folder above it with mode 0700; folders that exist keep
// their mode. Raises EOSError naming the folder that could not be made.
void CreatePrivateFolders(const std::string& folder);

// Writes bytes to a new file of mode 0600 in the folder of path and renames it to path,
// replacing what was there. Raises EOSError; the temporary file is then gone.
void WritePrivateFile(const std::string& path, const std::vector<unsigned char>& bytes);

// Writes bytes to a new hidden file of mode 0600 in folder (ending in "/") and returns its
// path, for a caller that renames it into place later. Raises EOSError.
std::string WritePrivateTemporaryFile(const std::string& folder,
                                      const std::vector<unsigned char>& bytes);

// Renames the file at from to path, replacing what was there; the file at from is removed
// when it cannot take the name. Raises EOSError.
void MovePrivateFile(const std::string& from, const std::string& path);

// The size and modification time (whole seconds) of the regular file at path, a link
// followed, when this user may read it; false with errno set otherwise (EISDIR for a folder,
// EINVAL for any other kind of file).
bool ReadableFileFacts(const std::string& path, unsigned long long& size, long long& mtime);

// Reads a whole file of at most maxSize bytes; false when it cannot be read or is larger.
bool ReadSmallFile(const std::string& path, size_t maxSize, std::vector<unsigned char>& bytes);

} // namespace Quillet
