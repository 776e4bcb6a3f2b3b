#include "Trash.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quillet {

namespace {

// Tries for a free name in a trash before giving up.
constexpr int TrashNameAttempts = 1000;
// The sticky bit that a shared .Trash folder of a mount must carry.
constexpr mode_t StickyBit = S_ISVTX;

bool StatOf(const std::string& path, struct stat& info) {
    return ::lstat(path.c_str(), &info) == 0;
}

// The top folder of the mount that holds path.
std::string MountTop(const std::string& path, dev_t device) {
    std::filesystem::path top = std::filesystem::path(path).parent_path();
    while (top.has_relative_path()) {
        struct stat info {};
        if (!StatOf(top.parent_path().string(), info) || info.st_dev != device) break;
        top = top.parent_path();
    }
    return top.string();
}

bool MakeFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// The trash that takes a file of this device: the user's own on the home device, else
// the mount's shared .Trash/UID (a real folder with the sticky bit) or its .Trash-UID.
std::string TrashFolderFor(const std::string& fullName, dev_t device,
                           const std::string& dataFolder) {
    std::error_code ignored;
    std::filesystem::create_directories(dataFolder, ignored);
    struct stat info {};
    if (StatOf(dataFolder, info) && info.st_dev == device) {
        const std::string trash = dataFolder + "/Trash";
        return MakeFolder(trash) ? trash : std::string();
    }
    const std::string top = MountTop(fullName, device);
    const std::string uid = std::to_string(::getuid());
    const std::string shared = top + "/.Trash";
    if (StatOf(shared, info) && S_ISDIR(info.st_mode) && (info.st_mode & StickyBit)) {
        const std::string own = shared + "/" + uid;
        if (MakeFolder(own)) return own;
    }
    const std::string own = top + "/.Trash-" + uid;
    return MakeFolder(own) ? own : std::string();
}

// Moves within one file system without replacing; a file is never copied into a trash.
bool MoveIntoTrash(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    struct stat info {};
    return !StatOf(to, info) && ::rename(from.c_str(), to.c_str()) == 0;
}

// The path as a URL path: every byte but the unreserved ones and "/" as %XX.
std::string PercentEncodedPath(const std::string& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
            c == '/') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0xF];
        }
    }
    return encoded;
}

// Now as local time in ISO 8601 without a zone, as the trash info file wants it.
std::string LocalDeletionDate() {
    const time_t now = std::time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

std::string TrashInfoText(const std::string& fullName) {
    return "[Trash Info]\nPath=" + PercentEncodedPath(fullName) +
           "\nDeletionDate=" + LocalDeletionDate() + "\n";
}

} // namespace

bool MoveFileToTrash(const std::string& fullName, const std::string& dataFolder) {
    struct stat file {};
    if (!StatOf(fullName, file)) return false;
    const std::string trash = TrashFolderFor(fullName, file.st_dev, dataFolder);
    if (trash.empty() || !MakeFolder(trash + "/files") || !MakeFolder(trash + "/info"))
        return false;
    const std::string name = std::filesystem::path(fullName).filename().string();
    const std::string info = TrashInfoText(fullName);
    for (int attempt = 0; attempt < TrashNameAttempts; ++attempt) {
        const std::string trashName = attempt == 0 ? name : name + "." + std::to_string(attempt);
        // The info file claims the name; only then does the file move.
        const std::string infoFile = trash + "/info/" + trashName + ".trashinfo";
        const int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        const bool written = ::write(fd, info.data(), info.size()) == ssize_t(info.size());
        const bool closed = ::close(fd) == 0;
        if (written && closed && MoveIntoTrash(fullName, trash + "/files/" + trashName))
            return true;
        ::unlink(infoFile.c_str());
        return false;
    }
    return false;
}

} // namespace Quillet
