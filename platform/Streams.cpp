#include "Streams.h"

#include "Checked.h"
#include "Exception.h"
#include "Messages.h"
#include "SeekTarget.h"
#include "TextFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quillet {

int64_t TStream::Size() {
    const int64_t position = Seek(0, TSeekOrigin::soCurrent);
    const int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(position, TSeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
    if (count < 0 || Read(buffer, count) != count) throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count < 0 || Write(buffer, count) != count) throw EWriteError();
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    constexpr int64_t bufferSize = 1 << 16;
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min(count, bufferSize)));
    int64_t left = count;
    while (left > 0) {
        const int64_t chunk = std::min(left, bufferSize);
        source.ReadBuffer(buffer.data(), chunk);
        WriteBuffer(buffer.data(), chunk);
        left -= chunk;
    }
    return count;
}

bool SeekTarget(int64_t position, int64_t size, int64_t offset, TSeekOrigin origin,
                int64_t& target) {
    const int64_t base = origin == TSeekOrigin::soBeginning ? 0
                         : origin == TSeekOrigin::soCurrent ? position
                                                            : size;
    return !__builtin_add_overflow(base, offset, &target) && target >= 0;
}

int64_t TCustomMemoryStream::Read(void* buffer, int64_t count) {
    if (count <= 0 || FPosition >= FSize) return 0;
    const int64_t n = std::min(count, FSize - FPosition);
    std::memcpy(buffer, FMemory + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t target;
    if (!SeekTarget(FPosition, FSize, offset, origin, target)) target = 0;
    FPosition = target;
    return FPosition;
}

TMemoryStream::TMemoryStream(std::vector<uint8_t> bytes) : FData(std::move(bytes)) {
    Sync();
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const int64_t size = static_cast<int64_t>(FData.size());
    // A position past the end leaves zeros up to it; what lies beyond the end is appended,
    // not zeroed first and then overwritten.
    if (FPosition > size) FData.resize(static_cast<size_t>(FPosition));
    const int64_t overwritten = std::clamp<int64_t>(size - FPosition, 0, count);
    if (overwritten > 0)
        std::memcpy(FData.data() + FPosition, bytes, static_cast<size_t>(overwritten));
    FData.insert(FData.end(), bytes + overwritten, bytes + count);
    FPosition += count;
    Sync();
    return count;
}

void TMemoryStream::SetSize(int64_t newSize) {
    FData.resize(static_cast<size_t>(std::max<int64_t>(newSize, 0)));
    Sync();
    if (FPosition > newSize) FPosition = std::max<int64_t>(newSize, 0);
}

void TMemoryStream::Clear() {
    FData.clear();
    FData.shrink_to_fit();
    FPosition = 0;
    Sync();
}

std::vector<uint8_t> TMemoryStream::TakeBytes() {
    std::vector<uint8_t> bytes = std::move(FData);
    FData.clear();
    FPosition = 0;
    Sync();
    return bytes;
}

void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    const int64_t size = source.Size();
    SetSize(size);
    if (size > 0) source.ReadBuffer(FData.data(), size);
    FPosition = 0;
}

void TMemoryStream::SaveToStream(TStream& target) {
    if (!FData.empty()) target.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, TFileMode::fmOpenRead);
    LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
    TFileStream file(fileName, TFileMode::fmCreate);
    SaveToStream(file);
}

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : FFileName(fileName) {
    int flags = O_CLOEXEC;
    switch (mode) {
    case TFileMode::fmOpenRead:
        flags |= O_RDONLY;
        break;
    case TFileMode::fmOpenReadWrite:
        flags |= O_RDWR;
        break;
    case TFileMode::fmCreate:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    }
    do {
        FHandle = ::open(fileName.c_str(), flags, 0666);
    } while (FHandle < 0 && errno == EINTR);
    if (FHandle < 0) {
        const char* pattern =
            mode == TFileMode::fmCreate ? Messages::SFCreateError : Messages::SFOpenError;
        throw EFOpenError(Format(pattern, {fileName, GermanSystemErrorText(errno)}));
    }
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) ::close(FHandle);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    int64_t done = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (done < count) {
        const ssize_t n =
            ::pread(FHandle, bytes + done, static_cast<size_t>(count - done), FPosition + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    FPosition += done;
    return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    int64_t done = 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    while (done < count) {
        const ssize_t n =
            ::pwrite(FHandle, bytes + done, static_cast<size_t>(count - done), FPosition + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    FPosition += done;
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t size = 0;
    if (origin == TSeekOrigin::soEnd) {
        struct stat info {};
        if (::fstat(FHandle, &info) != 0) throw EOSError("lseek " + FFileName, errno);
        size = info.st_size;
    }
    int64_t target;
    if (!SeekTarget(FPosition, size, offset, origin, target))
        throw EOSError("lseek " + FFileName, EINVAL);
    FPosition = target;
    return FPosition;
}

void TFileStream::SetSize(int64_t newSize) {
    if (::ftruncate(FHandle, newSize) != 0) throw EOSError("ftruncate " + FFileName, errno);
}

TBufferedFileStream::TBufferedFileStream(const std::string& fileName, int64_t blockSize,
                                         int64_t fetchAfterSeek)
    : FFile(fileName, TFileMode::fmOpenRead), FBlockSize(std::max<int64_t>(blockSize, 1)),
      FFetchAfterSeek(fetchAfterSeek > 0 ? std::min(fetchAfterSeek, FBlockSize) : FBlockSize) {
    if (::fstat(FFile.Handle(), &FInfo) != 0) throw EOSError("fstat " + fileName, errno);
    FSize = FInfo.st_size;
}

int64_t TBufferedFileStream::ReadAt(int64_t position, uint8_t* buffer, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(FFile.Handle(), buffer + done, static_cast<size_t>(count - done),
                                  position + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t TBufferedFileStream::Read(void* buffer, int64_t count) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    // The size from open bounds every read: asking past the end would cost a call for nothing.
    while (done < count && FPosition < FSize) {
        const int64_t blockEnd = FBlockStart + FBlockLength;
        if (FPosition >= FBlockStart && FPosition < blockEnd) {
            const int64_t n = std::min(count - done, blockEnd - FPosition);
            std::memcpy(bytes + done, FBlock.get() + (FPosition - FBlockStart),
                        static_cast<size_t>(n));
            done += n;
            FPosition += n;
            continue;
        }
        const int64_t wanted = std::min(count - done, FSize - FPosition);
        if (wanted >= FBlockSize) {
            // A large piece goes straight to the caller: copying it through the block gains
            // nothing.
            const int64_t n = ReadAt(FPosition, bytes + done, wanted);
            done += n;
            FPosition += n;
            break;
        }
        if (!LoadBlock(FPosition, wanted)) break; // the file shrank since it was opened
    }
    return done;
}

bool TBufferedFileStream::LoadBlock(int64_t position, int64_t count) {
    if (!FBlock) FBlock.reset(new uint8_t[static_cast<size_t>(FBlockSize)]);
    const bool follows = FBlockLength > 0 && position == FBlockStart + FBlockLength;
    FReadSize = follows ? std::min(FReadSize * 2, FBlockSize) : FFetchAfterSeek;
    FBlockStart = position;
    FBlockLength = ReadAt(position, FBlock.get(),
                          std::min({std::max(count, FReadSize), FBlockSize, FSize - position}));
    return FBlockLength > 0;
}

const uint8_t* TBufferedFileStream::Peek(int64_t count) {
    if (count > FBlockSize || !RangeInside(FPosition, count, FSize)) return nullptr;
    const auto held = [&] {
        return FBlock && FPosition >= FBlockStart &&
               FPosition + count <= FBlockStart + FBlockLength;
    };
    if (!held()) {
        LoadBlock(FPosition, count);
        if (!held()) return nullptr; // the file shrank since it was opened
    }
    return FBlock.get() + (FPosition - FBlockStart);
}

int64_t TBufferedFileStream::Write(const void*, int64_t) {
    return 0;
}

int64_t TBufferedFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t target;
    if (!SeekTarget(FPosition, FSize, offset, origin, target))
        throw EOSError("lseek " + FFile.FileName(), EINVAL);
    FPosition = target;
    return FPosition;
}

void TBufferedFileStream::SetSize(int64_t) {
    throw EWriteError();
}

} // namespace Quillet
