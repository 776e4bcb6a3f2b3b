#include "PrivateFiles.h"

#include "Exception.h"
#include "FileHandles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Quillet {

namespace {

constexpr mode_t PrivateFolderMode = 0700;
constexpr mode_t PrivateFileMode = 0600;
constexpr const char* TemporaryPattern = ".quillet-XXXXXX";

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

} // namespace

void CreatePrivateFolders(const std::string& folder) {
    std::string path;
    size_t start = 0;
    while (start < folder.size()) {
        const size_t slash = folder.find('/', start);
        const size_t end = slash == std::string::npos ? folder.size() : slash;
        path = folder.substr(0, end);
        start = end + 1;
        if (path.empty()) continue;
        if (::mkdir(path.c_str(), PrivateFolderMode) != 0 && errno != EEXIST)
            throw EOSError(path, "Ordner anlegen", errno);
    }
}

std::string WritePrivateTemporaryFile(const std::string& folder,
                                      const std::vector<unsigned char>& bytes) {
    std::string name = folder + TemporaryPattern;
    // mkstemp creates the file with mode 0600 whatever the umask.
    TFd fd(::mkstemp(name.data()));
    if (fd.Get() < 0) throw EOSError(folder, "temporäre Datei anlegen", errno);
    try {
        WriteAllAt(fd.Get(), bytes.data(), bytes.size(), 0);
        if (::fchmod(fd.Get(), PrivateFileMode) != 0) throw errno;
    } catch (int error) {
        ::unlink(name.c_str());
        throw EOSError(name, "schreiben", error);
    }
    return name;
}

void MovePrivateFile(const std::string& from, const std::string& path) {
    if (::rename(from.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(from.c_str());
        throw EOSError(path, "umbenennen", error);
    }
}

void WritePrivateFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    MovePrivateFile(WritePrivateTemporaryFile(FolderOf(path), bytes), path);
}

bool ReadableFileFacts(const std::string& path, unsigned long long& size, long long& mtime) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || ::access(path.c_str(), R_OK) != 0) return false;
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    size = static_cast<unsigned long long>(info.st_size);
    mtime = static_cast<long long>(info.st_mtim.tv_sec);
    return true;
}

bool ReadSmallFile(const std::string& path, size_t maxSize, std::vector<unsigned char>& bytes) {
    TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<unsigned long long>(info.st_size) > maxSize)
        return false;
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace Quillet
