#include "FileOps.h"

#include "Exception.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace Quillet {

namespace {

constexpr std::string_view TempInfix = ".quillet-";
constexpr std::string_view TempSuffix = ".tmp";
constexpr int TempRandomLength = 6;
constexpr int TempNameAttempts = 100;

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RandomSuffix() {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, sizeof alphabet - 2);
    std::string text;
    for (int i = 0; i < TempRandomLength; ++i) text += alphabet[pick(engine)];
    return text;
}

// Closes a descriptor once; reports close errors, which on NFS can be write errors.
class TFd {
public:
    explicit TFd(int fd = -1) : FFd(fd) {}
    ~TFd() {
        if (FFd >= 0) ::close(FFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    void Reset(int fd) {
        if (FFd >= 0) ::close(FFd);
        FFd = fd;
    }
    int Close() {
        const int result = ::close(FFd);
        FFd = -1;
        return result;
    }

private:
    int FFd;
};

void WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw errno;
        }
        if (n == 0) throw ENOSPC;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Copies the user.* extended attributes; file systems without them are skipped.
void CopyUserXattrs(const std::string& from, int toFd) {
    const ssize_t listSize = ::listxattr(from.c_str(), nullptr, 0);
    if (listSize <= 0) return;
    std::vector<char> names(static_cast<size_t>(listSize));
    const ssize_t got = ::listxattr(from.c_str(), names.data(), names.size());
    if (got <= 0) return;
    for (size_t i = 0; i < static_cast<size_t>(got);) {
        const std::string name(names.data() + i);
        i += name.size() + 1;
        if (name.rfind("user.", 0) != 0) continue;
        const ssize_t valueSize = ::getxattr(from.c_str(), name.c_str(), nullptr, 0);
        if (valueSize < 0) continue;
        std::vector<char> value(static_cast<size_t>(valueSize));
        if (::getxattr(from.c_str(), name.c_str(), value.data(), value.size()) != valueSize) continue;
        if (::fsetxattr(toFd, name.c_str(), value.data(), value.size(), 0) != 0 && errno != ENOTSUP)
            throw errno;
    }
}

void SyncFolder(const std::string& folder) {
    TFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) return;
    // Some file systems cannot flush a folder; the rename itself has happened then.
    if (::fsync(dir.Get()) != 0 && errno != EINVAL && errno != ENOTSUP) throw errno;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// On a file system that ignores case, the target of a change of case "exists" as the very
// file to rename. FUSE file systems (FAT, exFAT) may give each spelling its own inode
// number; then the listing decides: the old spelling is there and the new one is not.
bool IsCaseOnlyChange(const std::string& folder, const std::string& oldName,
                      const std::string& newName) {
    if (SameFile(folder + oldName, folder + newName)) return true;
    if (oldName == newName || !EqualIgnoringAsciiCase(oldName, newName)) return false;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    bool oldListed = false, newListed = false;
    while (const dirent* entry = ::readdir(dir)) {
        oldListed = oldListed || oldName == entry->d_name;
        newListed = newListed || newName == entry->d_name;
    }
    ::closedir(dir);
    return oldListed && !newListed;
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool ValidName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

bool IsOwnTemporaryFileName(std::string_view name) {
    // ".<name>.quillet-XXXXXX.tmp"
    const size_t fixed = 1 + TempInfix.size() + TempRandomLength + TempSuffix.size();
    if (name.size() <= fixed || name[0] != '.') return false;
    if (name.substr(name.size() - TempSuffix.size()) != TempSuffix) return false;
    const auto random = name.substr(name.size() - TempSuffix.size() - TempRandomLength, TempRandomLength);
    const auto infix = name.substr(name.size() - TempSuffix.size() - TempRandomLength - TempInfix.size(),
                                   TempInfix.size());
    if (infix != TempInfix) return false;
    for (const char c : random)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

void SafeReplaceFile(const std::string& path, const void* data, size_t size) {
    std::string target = path;
    struct stat linkInfo;
    if (::lstat(path.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (!resolved) throw EOSError(path, errno);
        target = resolved;
        std::free(resolved);
    }
    struct stat info;
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) throw EOSError(target, errno);
    if (exists && !S_ISREG(info.st_mode)) throw EOSError(target, EINVAL);
    if (exists && info.st_nlink > 1)
        throw Exception(target + ": die Datei hat mehrere harte Verknüpfungen und wird nicht überschrieben");

    const std::string folder = FolderOf(target);
    std::string temp;
    TFd fd;
    for (int attempt = 0; attempt < TempNameAttempts && fd.Get() < 0; ++attempt) {
        temp = folder + "/." + NameOf(target) + std::string(TempInfix) + RandomSuffix() + std::string(TempSuffix);
        fd.Reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd.Get() < 0 && errno != EEXIST) throw EOSError(target + ": temporäre Datei anlegen", errno);
    }
    if (fd.Get() < 0) throw EOSError(target + ": temporäre Datei anlegen", EEXIST);

    const char* step = "schreiben";
    try {
        WriteAll(fd.Get(), static_cast<const uint8_t*>(data), size);
        step = "Rechte übernehmen";
        const mode_t mode = exists ? (info.st_mode & 07777) : (0666 & ~CurrentUmask());
        if (::fchmod(fd.Get(), mode) != 0) throw errno;
        if (exists && (info.st_uid != ::geteuid() || info.st_gid != ::getegid())) {
            // Only root may give a file away; others keep their own ownership.
            if (::fchown(fd.Get(), info.st_uid, info.st_gid) != 0 && errno != EPERM) throw errno;
        }
        step = "erweiterte Attribute übernehmen";
        if (exists) CopyUserXattrs(target, fd.Get());
        step = "auf den Datenträger schreiben";
        if (::fsync(fd.Get()) != 0) throw errno;
        if (fd.Close() != 0) throw errno;
        step = "umbenennen";
        if (::rename(temp.c_str(), target.c_str()) != 0) throw errno;
    } catch (int error) {
        ::unlink(temp.c_str());
        throw EOSError(target + ": " + step, error);
    }
    try {
        SyncFolder(folder);
    } catch (int error) {
        throw EOSError(folder + ": Ordner auf den Datenträger schreiben", error);
    }
}

int RemoveStaleTemporaryFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsOwnTemporaryFileName(entry->d_name)) continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat info;
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

bool MoveFileNoReplace(const std::string& folder, const std::string& oldName, const std::string& newName,
                       int* error) {
    auto fail = [error](int code) {
        if (error) *error = code;
        return false;
    };
    if (!ValidName(oldName) || !ValidName(newName)) return fail(EINVAL);
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    const std::string from = base + oldName;
    const std::string to = base + newName;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    int code = errno;
    auto caseOnly = [&] {
        return IsCaseOnlyChange(base, oldName, newName) && ::rename(from.c_str(), to.c_str()) == 0;
    };
    if (code == EEXIST) return caseOnly() ? true : fail(EEXIST);
    if (code != EINVAL && code != ENOSYS && code != EOPNOTSUPP) return fail(code);

    // The file system refuses the no-replace flag: a hard link cannot replace either.
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return true;
        code = errno;
        ::unlink(to.c_str());
        return fail(code);
    }
    code = errno;
    if (code == EEXIST) return caseOnly() ? true : fail(EEXIST);
    if (code != EPERM && code != EOPNOTSUPP) return fail(code);

    // No hard links either (FAT): claim the name with an exclusive placeholder first.
    const int placeholder = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (placeholder < 0) {
        code = errno;
        if (code == EEXIST) return caseOnly() ? true : fail(EEXIST);
        return fail(code);
    }
    ::close(placeholder);
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    code = errno;
    ::unlink(to.c_str());
    return fail(code);
}

} // namespace Quillet
