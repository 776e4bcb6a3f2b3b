#include "FileOps.h"

#include "Exception.h"
#include "FileAttributes.h"
#include "FileHandles.h"
#include "TextConv.h"
#include "TextFormat.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quillet {

namespace {

// ".<name>.quillet-XXXXXX.tmp": a save's new content while it is written. A complete one
// that is to be copied over its file in place is renamed to ".<name>.quillet-D-I.redo",
// D and I being the device and inode number (hexadecimal) of the file it is meant for.
constexpr std::string_view TempInfix = ".quillet-";
constexpr std::string_view TempSuffix = ".tmp";
constexpr std::string_view RedoSuffix = ".redo";
constexpr int TempRandomLength = 6;
constexpr int TempNameAttempts = 100;
constexpr int RescueNameAttempts = 100;
constexpr const char* RescueMark = " (gerettet";
// The block in which the head of a file to rewrite is read: one read holds the head of a
// camera photo whose EXIF segment fills its 64 KiB, with the segments around it. A save walks
// the head more than once, so a head that needs two blocks costs two reads per walk.
constexpr int64_t HeadBlockSize = 128 * 1024;

// A failure that leaves the original untouched because it is no longer the file that was
// read.
struct TChangedMeanwhile {};

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string RandomSuffix() {
    static constexpr char alphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, sizeof alphabet - 2);
    std::string text;
    for (int i = 0; i < TempRandomLength; ++i)
        text += alphabet[pick(engine)];
    return text;
}

bool IsTemporaryName(std::string_view name) {
    const size_t fixed = 1 + TempInfix.size() + TempRandomLength + TempSuffix.size();
    if (name.size() <= fixed || name[0] != '.') return false;
    if (name.substr(name.size() - TempSuffix.size()) != TempSuffix) return false;
    const auto random =
        name.substr(name.size() - TempSuffix.size() - TempRandomLength, TempRandomLength);
    const auto infix = name.substr(
        name.size() - TempSuffix.size() - TempRandomLength - TempInfix.size(), TempInfix.size());
    if (infix != TempInfix) return false;
    return std::all_of(random.begin(), random.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

std::string RedoCopyName(const std::string& name, const struct stat& info) {
    char ids[48];
    std::snprintf(ids, sizeof ids, "%llx-%llx", static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    return "." + name + std::string(TempInfix) + ids + std::string(RedoSuffix);
}

struct TRedoTarget {
    std::string Name;
    unsigned long long Device = 0, Inode = 0;
};

std::optional<TRedoTarget> ParseRedoCopyName(std::string_view name) {
    if (name.size() <= RedoSuffix.size() || name[0] != '.' ||
        name.substr(name.size() - RedoSuffix.size()) != RedoSuffix)
        return std::nullopt;
    name.remove_suffix(RedoSuffix.size());
    const auto infix = name.rfind(TempInfix);
    if (infix == std::string_view::npos || infix < 2) return std::nullopt;
    const std::string ids(name.substr(infix + TempInfix.size()));
    TRedoTarget target;
    int used = 0;
    if (ids.empty() || !std::isxdigit(static_cast<unsigned char>(ids[0])) ||
        std::sscanf(ids.c_str(), "%llx-%llx%n", &target.Device, &target.Inode, &used) != 2 ||
        used != static_cast<int>(ids.size()) ||
        !std::all_of(ids.begin(), ids.end(), [](char c) { return std::isxdigit(c) || c == '-'; }))
        return std::nullopt;
    target.Name = std::string(name.substr(1, infix - 1));
    return target;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Size, modification time and links too: what a change by another program touches.
bool Unchanged(const struct stat& a, const struct stat& b) {
    return SameFile(a, b) && a.st_size == b.st_size && a.st_nlink == b.st_nlink &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The symbolic link's target, or the path itself for anything else, with the status of what
// it names. Raises EOSError when nothing is there.
std::string ResolveLink(const std::string& path, struct stat& info) {
    if (::lstat(path.c_str(), &info) != 0) throw EOSError(path, errno);
    if (!S_ISLNK(info.st_mode)) return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) throw EOSError(path, errno);
    std::string target = resolved;
    std::free(resolved);
    if (::stat(target.c_str(), &info) != 0) throw EOSError(target, errno);
    return target;
}

// A new, exclusively created file beside target, locked for as long as it is open, so that
// the tidy-up of another process never takes it away.
struct TTempFile {
    std::string Path;
    TFd Fd;
};

void CreateLockedTempFile(const std::string& target, TTempFile& temp) {
    const std::string folder = FolderOf(target), name = NameOf(target);
    for (int attempt = 0; attempt < TempNameAttempts; ++attempt) {
        temp.Path = Join(folder, "." + name + std::string(TempInfix) + RandomSuffix() +
                                     std::string(TempSuffix));
        temp.Fd.Reset(::open(temp.Path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (temp.Fd.Get() < 0) {
            if (errno == EEXIST) continue;
            throw EOSError(target, "temporäre Datei anlegen", errno);
        }
        // A tidy-up takes the lock only for a moment; one that got it first may have
        // removed the new file, and then another name is taken.
        struct stat info;
        if (::flock(temp.Fd.Get(), LOCK_EX) != 0 || ::fstat(temp.Fd.Get(), &info) != 0)
            throw EOSError(target, "temporäre Datei sperren", errno);
        if (info.st_nlink > 0) return;
    }
    throw EOSError(target, "temporäre Datei anlegen", EEXIST);
}

// The original opened for being overwritten, still the file expected, with room for size
// bytes reserved where the file system can, so that a full disk stops the save before the
// first byte is overwritten. Throws errno; ESTALE when path names another file now.
int OpenForOverwrite(const std::string& path, const struct stat& expected, int64_t size) {
    TFd fd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0) throw errno;
    if (!SameFile(info, expected)) throw ESTALE;
    if (size > info.st_size && ::fallocate(fd.Get(), FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        throw errno;
    return fd.Release();
}

// Copies the complete redo copy over the original: same inode, new size, flushed.
void Overwrite(int original, int redo, int64_t size) {
    if (CopyFileBytes(redo, 0, original, 0, size) != size) throw EIO;
    if (::ftruncate(original, size) != 0 || ::fsync(original) != 0) throw errno;
}

int64_t SizeOf(int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0) throw errno;
    return info.st_size;
}

// Finishes the in-place save that the redo copy redoFd (already locked) was made for.
void RedoInPlace(int redoFd, const std::string& redoPath, const std::string& target,
                 const struct stat& targetInfo) {
    const int64_t size = SizeOf(redoFd);
    TFd original(OpenForOverwrite(target, targetInfo, size));
    Overwrite(original.Get(), redoFd, size);
    if (::unlink(redoPath.c_str()) != 0) throw errno;
    SyncFolder(FolderOf(redoPath));
}

// Opens an own file of the folder for settling it, or -1 when a living save holds it or
// the name no longer names what was opened.
int OpenUnheld(const std::string& path) {
    TFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0 || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return -1;
    struct stat held, named;
    if (::fstat(fd.Get(), &held) != 0 || ::lstat(path.c_str(), &named) != 0 ||
        !S_ISREG(held.st_mode) || !SameFile(held, named))
        return -1;
    return fd.Release();
}

// Finishes an interrupted in-place save of the file at target before it is read again.
void FinishInterruptedSaveOf(const std::string& target, const struct stat& info) {
    const std::string redoPath = Join(FolderOf(target), RedoCopyName(NameOf(target), info));
    struct stat redoInfo;
    if (::lstat(redoPath.c_str(), &redoInfo) != 0) return;
    TFd redo(OpenUnheld(redoPath));
    if (redo.Get() < 0) throw Exception(target + ": " + Texts::SFileBeingSaved);
    try {
        RedoInPlace(redo.Get(), redoPath, target, info);
    } catch (int error) {
        throw EOSError(target, "unterbrochene Speicherung beenden", error);
    }
}

// Renames a redo copy whose file is gone to a visible name beside the pictures.
std::optional<std::string> RescueRedoCopy(const std::string& folder, const std::string& redoName,
                                          const std::string& fileName) {
    const auto dot = fileName.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? fileName.substr(0, dot) : fileName;
    const std::string extension = hasExtension ? fileName.substr(dot) : std::string();
    for (int n = 1; n <= RescueNameAttempts; ++n) {
        const std::string name =
            stem + RescueMark + (n > 1 ? " " + std::to_string(n) : "") + ")" + extension;
        int error = 0;
        if (MoveFileNoReplace(folder, redoName, name, &error)) return name;
        if (error != EEXIST) return std::nullopt;
    }
    return std::nullopt;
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
    const std::vector<std::string> names = FolderEntryNames(folder);
    return std::find(names.begin(), names.end(), oldName) != names.end() &&
           std::find(names.begin(), names.end(), newName) == names.end();
}

bool ValidName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

void CreateNewFile(const std::string& target, const void* data, size_t size) {
    TTempFile temp;
    CreateLockedTempFile(target, temp);
    const char* step = "schreiben";
    try {
        WriteAllAt(temp.Fd.Get(), data, size, 0);
        step = "Rechte setzen";
        if (::fchmod(temp.Fd.Get(), 0666 & ~CurrentUmask()) != 0) throw errno;
        step = "auf den Datenträger schreiben";
        if (::fsync(temp.Fd.Get()) != 0) throw errno;
        step = "umbenennen";
        if (::rename(temp.Path.c_str(), target.c_str()) != 0) throw errno;
    } catch (int error) {
        ::unlink(temp.Path.c_str());
        throw EOSError(target, step, error);
    }
}

} // namespace

TFileToReplace::TFileToReplace(const std::string& path) {
    struct stat info;
    FPath = ResolveLink(path, info);
    if (!S_ISREG(info.st_mode)) throw EOSError(FPath, EINVAL);
    if ((info.st_mode & 0222) == 0) throw EOSError(FPath, EACCES);
    if (::faccessat(AT_FDCWD, FPath.c_str(), W_OK, AT_EACCESS) != 0) throw EOSError(FPath, errno);
    FinishInterruptedSaveOf(FPath, info);
    // What was checked above may have been replaced since: the open file is checked again,
    // and it is the one that the save compares with the name before the original is touched.
    FContent = std::make_unique<TBufferedFileStream>(FPath, HeadBlockSize);
    if (!S_ISREG(Info().st_mode)) throw EOSError(FPath, EINVAL);
}

void SafeReplaceFile(TFileToReplace& original, const void* head, size_t headSize,
                     int64_t keepFrom) {
    const std::string& target = original.Path();
    const std::string folder = FolderOf(target);
    const struct stat& info = original.Info();
    const int source = original.Content().Handle();
    const int64_t tail = std::max<int64_t>(0, info.st_size - keepFrom);
    const int64_t newSize = static_cast<int64_t>(headSize) + tail;

    TTempFile temp;
    CreateLockedTempFile(target, temp);
    // Where a rename would split the file from its other names, or lose an owner, ACL or
    // attribute, the new content is copied over the original instead. (In a sticky folder
    // the rename is forbidden exactly where the owner cannot be given, so this covers it.)
    bool inPlace = info.st_nlink > 1;
    TFd overwritten;
    const char* step = "schreiben";
    try {
        WriteAllAt(temp.Fd.Get(), head, headSize, 0);
        if (tail > 0 && CopyFileBytes(source, keepFrom, temp.Fd.Get(),
                                      static_cast<int64_t>(headSize), tail) != tail)
            throw TChangedMeanwhile{};
        step = "Besitzer, Rechte und Attribute übernehmen";
        if (!inPlace) inPlace = !CopyFileAttributes(source, info, temp.Fd.Get());
        step = "auf den Datenträger schreiben";
        if (::fsync(temp.Fd.Get()) != 0) throw errno;
        struct stat held, named;
        if (::fstat(source, &held) != 0 || ::stat(target.c_str(), &named) != 0 ||
            !Unchanged(held, info) || !SameFile(named, info))
            throw TChangedMeanwhile{};
        if (!inPlace) {
            step = "umbenennen";
            if (::rename(temp.Path.c_str(), target.c_str()) != 0) throw errno;
        } else {
            // The complete new content is made durable under a name that says which file it
            // is for before the first byte of that file is overwritten.
            step = "Wiederherstellungskopie anlegen";
            const std::string redoPath = Join(folder, RedoCopyName(NameOf(target), info));
            if (::renameat2(AT_FDCWD, temp.Path.c_str(), AT_FDCWD, redoPath.c_str(),
                            RENAME_NOREPLACE) != 0) {
                if (errno == EEXIST) throw Exception(target + ": " + Texts::SFileBeingSaved);
                throw errno;
            }
            temp.Path = redoPath;
            SyncFolder(folder);
            step = "zum Überschreiben öffnen";
            overwritten.Reset(OpenForOverwrite(target, info, newSize));
        }
    } catch (int error) {
        ::unlink(temp.Path.c_str());
        if (error == ESTALE) throw Exception(target + ": " + Texts::SFileChangedMeanwhile);
        throw EOSError(target, step, error);
    } catch (const TChangedMeanwhile&) {
        ::unlink(temp.Path.c_str());
        throw Exception(target + ": " + Texts::SFileChangedMeanwhile);
    } catch (...) {
        ::unlink(temp.Path.c_str());
        throw;
    }
    if (inPlace) {
        try {
            Overwrite(overwritten.Get(), temp.Fd.Get(), newSize);
        } catch (int error) {
            throw EOSError(target, Format(Texts::SRedoCopyKept, {NameOf(temp.Path)}), error);
        }
        ::unlink(temp.Path.c_str());
    }
    try {
        SyncFolder(folder);
    } catch (int error) {
        throw EOSError(folder, "Ordner auf den Datenträger schreiben", error);
    }
}

void SafeReplaceFile(const std::string& path, const void* data, size_t size) {
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0) {
        TFileToReplace original(path);
        SafeReplaceFile(original, data, size, original.Info().st_size);
        return;
    }
    if (errno != ENOENT) throw EOSError(path, errno);
    CreateNewFile(path, data, size);
    try {
        SyncFolder(FolderOf(path));
    } catch (int error) {
        throw EOSError(FolderOf(path), "Ordner auf den Datenträger schreiben", error);
    }
}

bool IsOwnTemporaryFileName(std::string_view name) {
    return IsTemporaryName(name) || ParseRedoCopyName(name).has_value();
}

std::vector<std::string> FinishInterruptedSaves(const std::string& folder) {
    std::vector<std::string> own = FolderEntryNames(folder);
    std::erase_if(own, [](const std::string& name) { return !IsOwnTemporaryFileName(name); });
    std::vector<std::string> rescued;
    for (const std::string& name : own) {
        const std::string path = Join(folder, name);
        TFd fd(OpenUnheld(path));
        if (fd.Get() < 0) continue;
        const auto redo = ParseRedoCopyName(name);
        if (!redo) {
            ::unlink(path.c_str());
            continue;
        }
        const std::string target = Join(folder, redo->Name);
        struct stat info;
        const bool found = ::lstat(target.c_str(), &info) == 0;
        if (found && S_ISREG(info.st_mode) && info.st_dev == redo->Device &&
            info.st_ino == redo->Inode) {
            // A user who may not write the file leaves it to one who may.
            try {
                RedoInPlace(fd.Get(), path, target, info);
            } catch (int) {
            }
        } else if (found || errno == ENOENT) {
            if (auto visible = RescueRedoCopy(folder, name, redo->Name))
                rescued.push_back(*visible);
        }
    }
    return rescued;
}

std::string RescuedSavesMessage(const std::vector<std::string>& names) {
    std::string text = Texts::SRescuedSaves;
    for (const auto& name : names)
        text += "\n\r" + BytesToDisplayText(name);
    return text;
}

void RequireWritableFolder(const std::string& folder) {
    if (::faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        throw EOSError(folder, errno);
}

bool MoveFileNoReplace(const std::string& folder, const std::string& oldName,
                       const std::string& newName, int* error) {
    auto fail = [error](int code) {
        if (error) *error = code;
        return false;
    };
    if (!ValidName(oldName) || !ValidName(newName)) return fail(EINVAL);
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    const std::string from = base + oldName;
    const std::string to = base + newName;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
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

std::vector<std::string> FolderEntryNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

bool RemoveFile(const std::string& path, int* error) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    if (error) *error = errno;
    return false;
}

} // namespace Quillet
