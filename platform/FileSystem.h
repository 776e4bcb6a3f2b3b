#pragma once
// What core asks the file system about a file or folder: its times, its identity, whether
// it may be written, and the files of a folder.

#include <ctime>
#include <string>
#include <vector>

namespace Quillet {

struct TFileTime {
    time_t Seconds = 0;
    long Nanoseconds = 0;
};

// The last-write time of the file at path (a link followed). False with errno set when the
// file cannot be reached.
bool LastWriteTime(const std::string& path, TFileTime& time);
// Sets the last-write time of the file at path and leaves its access time.
bool SetLastWriteTime(const std::string& path, TFileTime time);
// True when the user may write the file at path.
bool IsWritable(const std::string& path);
// The name of the kind of file system that holds path, as mount names it ("ext4", "vfat",
// "exfat"); "fuse" for one in user space, the kind's number in hex when it is none we know.
std::string FileSystemName(const std::string& path);

// True for a folder, or a link to one.
bool IsFolder(const std::string& path);
// True for a regular file under this name; a symbolic link is not one.
bool IsRegularFile(const std::string& path);
// The absolute path with every link and "." or ".." resolved; empty when it does not exist.
std::string RealPath(const std::string& path);

// What tells a file from others across renames: its inode number, size and modification
// time, all kept by a rename. (FAT through FUSE numbers files anew on each mount; a file
// there that is not found again keeps its name, which loses nothing.)
struct TFileIdentity {
    unsigned long long Inode = 0, Size = 0;
    long long MTimeSeconds = 0, MTimeNanoseconds = 0;
    bool Exists = false;
    bool Matches(const TFileIdentity& other) const;
};

// The identity of the regular file at path; Exists is false for anything else, links too.
TFileIdentity FileIdentityOf(const std::string& path);

struct TFolderFile {
    std::string Name; // the bare file name, as the file system spells it
    time_t LastWriteSeconds = 0;
};

// The regular files of folder (ending in "/") and links to them, in the order the file
// system lists them. Hidden files (a name beginning with ".") are left out. A folder that
// cannot be read yields an empty list.
std::vector<TFolderFile> ListFolderFiles(const std::string& folder);

} // namespace Quillet
