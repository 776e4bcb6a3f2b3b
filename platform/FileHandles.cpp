#include "FileHandles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>
#include <vector>

namespace Quillet {

namespace {

// The piece that a copy through this process's memory moves at a time. The kernel copies are
// asked for all that is left: one call moves a photo's picture data.
constexpr size_t BufferedCopyChunk = 1 << 20;

// Errors by which a file system declines a kernel copy; the next way is tried then.
bool Declined(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == ENOTSUP || error == EBADF;
}

} // namespace

void TFd::Reset(int fd) {
    if (FFd >= 0) ::close(FFd);
    FFd = fd;
}

void WriteAllAt(int fd, const void* data, size_t size, int64_t offset) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, bytes, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw errno;
        }
        if (n == 0) throw ENOSPC;
        bytes += n;
        offset += n;
        size -= static_cast<size_t>(n);
    }
}

int64_t CopyFileBytes(int from, int64_t fromOffset, int to, int64_t toOffset, int64_t count) {
    int64_t done = 0;
    bool kernelCopy = true, sendFile = true;
    std::vector<uint8_t> buffer;
    while (done < count) {
        const size_t left = static_cast<size_t>(std::min<int64_t>(count - done, SSIZE_MAX));
        ssize_t n;
        if (kernelCopy) {
            loff_t in = fromOffset + done, out = toOffset + done;
            n = ::copy_file_range(from, &in, to, &out, left, 0);
            if (n < 0 && errno != EINTR && Declined(errno)) {
                kernelCopy = false;
                continue;
            }
        } else if (sendFile) {
            // sendfile writes at the target's own position.
            if (::lseek(to, toOffset + done, SEEK_SET) < 0) throw errno;
            off_t in = fromOffset + done;
            n = ::sendfile(to, from, &in, left);
            if (n < 0 && errno != EINTR && Declined(errno)) {
                sendFile = false;
                continue;
            }
        } else {
            const size_t chunk = std::min(left, BufferedCopyChunk);
            buffer.resize(chunk);
            n = ::pread(from, buffer.data(), chunk, fromOffset + done);
            if (n > 0) WriteAllAt(to, buffer.data(), static_cast<size_t>(n), toOffset + done);
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            throw errno;
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

void SyncFolder(const std::string& folder) {
    TFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) return;
    if (::fsync(dir.Get()) != 0 && errno != EINVAL && errno != ENOTSUP) throw errno;
}

} // namespace Quillet
