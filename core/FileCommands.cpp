#include "FileCommands.h"

#include "Renaming.h"
#include "platform/TextConv.h"

#include <QDateTime>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quillet {

namespace {

constexpr const char* GnomeCopiedFilesType = "x-special/gnome-copied-files";

// Tries for a free name in a trash before giving up.
constexpr int TrashNameAttempts = 1000;
// The longest file name (in bytes) that Linux file systems take.
constexpr size_t MaxFileNameBytes = 255;
// The sticky bit that a shared .Trash folder of a mount must carry.
constexpr mode_t StickyBit = S_ISVTX;

std::filesystem::path UserDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome == '/') return dataHome;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/") / ".local" / "share";
}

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
std::string TrashFolderFor(const std::string& fullName, dev_t device) {
    const std::filesystem::path dataFolder = UserDataFolder();
    std::error_code ignored;
    std::filesystem::create_directories(dataFolder, ignored);
    struct stat info {};
    if (StatOf(dataFolder.string(), info) && info.st_dev == device) {
        const std::string trash = (dataFolder / "Trash").string();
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

std::string SystemReason(int error) {
    return std::strerror(error);
}

std::string TrashInfoText(const std::string& fullName) {
    const QByteArray path = QByteArray::fromStdString(fullName).toPercentEncoding("/");
    const QString date = QDateTime::currentDateTime().toString(Qt::ISODate);
    return "[Trash Info]\nPath=" + path.toStdString() + "\nDeletionDate=" + date.toStdString() +
           "\n";
}

} // namespace

std::string ChangeExtensionCase(const std::string& name, bool upper, const QLocale& locale) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return name;
    const std::string extension = name.substr(dot);
    std::string changed;
    if (IsValidUtf8(extension)) {
        const QString text = QString::fromStdString(extension);
        changed = (upper ? locale.toUpper(text) : locale.toLower(text)).toStdString();
    } else {
        // Bytes of an unknown code page: only the ASCII letters change.
        changed = extension;
        for (char& c : changed) {
            if (upper && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            if (!upper && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        }
    }
    return name.substr(0, dot) + changed;
}

std::string SingleRenameFieldText(std::string_view name) {
    return std::string(name.substr(0, name.find('.')));
}

std::string SingleRenameTarget(std::string_view typed, std::string_view oldName) {
    const std::string trimmed = TrimPattern(typed);
    const std::string_view name = std::string_view(trimmed).substr(0, trimmed.find('.'));
    return (name.empty() ? std::string("x") : std::string(name)) + ExtensionOf(oldName);
}

bool MoveFileToTrash(const std::string& fullName, int* error) {
    // Notes the system's reason of the step that failed, before any tidying can change it.
    const auto fail = [error](int code) {
        if (error) *error = code;
        return false;
    };
    struct stat file {};
    if (!StatOf(fullName, file)) return fail(errno);
    const std::string trash = TrashFolderFor(fullName, file.st_dev);
    if (trash.empty() || !MakeFolder(trash + "/files") || !MakeFolder(trash + "/info"))
        return fail(errno);
    const std::string name = std::filesystem::path(fullName).filename().string();
    const std::string info = TrashInfoText(fullName);
    for (int attempt = 0; attempt < TrashNameAttempts; ++attempt) {
        const std::string trashName = attempt == 0 ? name : name + "." + std::to_string(attempt);
        // The info file claims the name; only then does the file move.
        const std::string infoFile = trash + "/info/" + trashName + ".trashinfo";
        const int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fail(errno);
        }
        const bool written = ::write(fd, info.data(), info.size()) == ssize_t(info.size());
        int code = written ? 0 : (errno ? errno : EIO);
        if (::close(fd) != 0 && code == 0) code = errno;
        if (code == 0 && MoveIntoTrash(fullName, trash + "/files/" + trashName)) return true;
        if (code == 0) code = errno;
        ::unlink(infoFile.c_str());
        return fail(code);
    }
    return fail(EEXIST);
}

std::string SingleRenameFailureText(const std::string& newName, int error) {
    if (newName.find('/') != std::string::npos) return Texts::SNameHasSlash;
    if (newName.size() > MaxFileNameBytes) return Texts::SNameTooLong;
    if (error == EEXIST) return Texts::SNameTaken;
    return Texts::SRenameFailed + SystemReason(error);
}

std::string DeleteFailureText(int error) {
    // Without a reason of the system the old guess stands.
    if (error == 0) return Texts::SDeleteFailed;
    return Texts::SDeleteFailedBecause + SystemReason(error);
}

std::unique_ptr<QMimeData> FileClipboardData(const std::string& fullName) {
    const QString path = QFile::decodeName(QByteArray::fromStdString(fullName));
    const QUrl url = QUrl::fromLocalFile(path);
    auto data = std::make_unique<QMimeData>();
    data->setUrls({url});
    data->setData(QString::fromLatin1(GnomeCopiedFilesType), "copy\n" + url.toEncoded());
    data->setText(path);
    return data;
}

} // namespace Quillet
