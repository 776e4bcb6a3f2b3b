#include "FileSystem.h"

#include <cstdlib>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdio>

namespace Quillet {

namespace {

struct TDirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

bool LastWriteTime(const std::string& path, TFileTime& time) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    time = {info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
    return true;
}

bool SetLastWriteTime(const std::string& path, TFileTime time) {
    const timespec times[2] = {{0, UTIME_OMIT}, {time.Seconds, time.Nanoseconds}};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool IsWritable(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

std::string FileSystemName(const std::string& path) {
    struct statfs info {};
    if (::statfs(path.c_str(), &info) != 0) return {};
    // The magic numbers of <linux/magic.h>, and exFAT's, which it lacks.
    static const struct {
        unsigned long Magic;
        const char* Name;
    } names[] = {{0xEF53, "ext4"},        {0x4D44, "vfat"},      {0x2011BAB0, "exfat"},
                 {0x5346544E, "ntfs"},    {0x7366746E, "ntfs3"}, {0x65735546, "fuse"},
                 {0x9123683E, "btrfs"},   {0x58465342, "xfs"},   {0x01021994, "tmpfs"},
                 {0x794C7630, "overlay"}, {0x6969, "nfs"},       {0xFE534D42, "smb2"},
                 {0xFF534D42, "cifs"},    {0xF2F52010, "f2fs"},  {0x9660, "iso9660"},
                 {0x15013346, "udf"},     {0x482B, "hfsplus"}};
    const auto magic = static_cast<unsigned long>(info.f_type);
    for (const auto& known : names)
        if (known.Magic == magic) return known.Name;
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%lX", magic);
    return hex;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string RealPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string result = resolved;
    std::free(resolved);
    return result;
}

bool TFileIdentity::Matches(const TFileIdentity& other) const {
    if (!Exists || !other.Exists) return false;
    return Inode == other.Inode && Size == other.Size && MTimeSeconds == other.MTimeSeconds &&
           MTimeNanoseconds == other.MTimeNanoseconds;
}

TFileIdentity FileIdentityOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    return {info.st_ino, static_cast<unsigned long long>(info.st_size), info.st_mtim.tv_sec,
            info.st_mtim.tv_nsec, true};
}

std::vector<TFolderFile> ListFolderFiles(const std::string& folder) {
    std::vector<TFolderFile> files;
    std::unique_ptr<DIR, TDirCloser> dir(opendir(folder.c_str()));
    if (!dir) return files;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;
        struct stat info {};
        if (stat((folder + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        files.push_back({name, info.st_mtim.tv_sec});
    }
    return files;
}

} // namespace Quillet
