#pragma once
// Small helpers over file descriptors for the saves of FileOps: an owning descriptor, writes
// and copies that finish or raise, and the flush of a folder. Failures are thrown as the
// errno value, for the caller to turn into a message that names the file and the step.

#include <cstdint>
#include <string>

#include <sys/types.h>

namespace Quillet {

// Closes a descriptor once.
class TFd {
public:
    explicit TFd(int fd = -1) : FFd(fd) {}
    ~TFd() { Reset(-1); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    void Reset(int fd);
    // Gives the descriptor up without closing it.
    int Release() {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }

private:
    int FFd;
};

// Writes all of data at offset; throws errno (ENOSPC for a write that makes no progress).
void WriteAllAt(int fd, const void* data, size_t size, int64_t offset);

// Copies count bytes from `from` at fromOffset to `to` at toOffset, through the kernel
// (copy_file_range, then sendfile) where the file systems allow, else through a buffer.
// Returns the bytes copied, less than count only when the source ended early.
int64_t CopyFileBytes(int from, int64_t fromOffset, int to, int64_t toOffset, int64_t count);

// Flushes a folder's entries to disk; file systems that cannot flush a folder are let be.
void SyncFolder(const std::string& folder);

} // namespace Quillet
