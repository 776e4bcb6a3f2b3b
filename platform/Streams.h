#pragma once
// Seekable byte streams: the abstract TStream, memory streams and file streams.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace Quillet {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;

    // Reads up to count bytes; returns how many were read.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes up to count bytes; returns how many were written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Moves the position and returns the new one.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual void SetSize(int64_t newSize) = 0;

    virtual int64_t Size();
    int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

    // Reads exactly count bytes or raises EReadError.
    void ReadBuffer(void* buffer, int64_t count);
    // Writes exactly count bytes or raises EWriteError.
    void WriteBuffer(const void* buffer, int64_t count);
    // Copies count bytes from source's position; count 0 copies the whole source
    // from its beginning. Returns the bytes copied.
    int64_t CopyFrom(TStream& source, int64_t count);
};

// A stream whose bytes lie in one block of memory.
class TCustomMemoryStream : public TStream {
public:
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return FSize; }
    const uint8_t* Memory() const { return FMemory; }

protected:
    void SetPointer(const uint8_t* memory, int64_t size) {
        FMemory = memory;
        FSize = size;
    }
    int64_t FPosition = 0;

private:
    const uint8_t* FMemory = nullptr;
    int64_t FSize = 0;
};

// A growable stream that owns its memory.
class TMemoryStream : public TCustomMemoryStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes);
    TMemoryStream(const TMemoryStream&) = delete;
    TMemoryStream& operator=(const TMemoryStream&) = delete;

    int64_t Write(const void* buffer, int64_t count) override;
    void SetSize(int64_t newSize) override;
    void Clear();
    uint8_t* Memory() { return FData.data(); }
    const uint8_t* Memory() const { return FData.data(); }

    // The stream's bytes, 0 to Size.
    const std::vector<uint8_t>& Bytes() const { return FData; }
    // Hands the bytes out and leaves the stream empty.
    std::vector<uint8_t> TakeBytes();

    void LoadFromStream(TStream& source);
    void SaveToStream(TStream& target);
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName);

private:
    void Sync() { SetPointer(FData.data(), static_cast<int64_t>(FData.size())); }
    std::vector<uint8_t> FData;
};

// A memory stream built over a byte vector.
using TBytesStream = TMemoryStream;

enum class TFileMode { fmOpenRead, fmOpenReadWrite, fmCreate };

// A stream over a file of the file system.
class TFileStream : public TStream {
public:
    TFileStream(const std::string& fileName, TFileMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t newSize) override;
    const std::string& FileName() const { return FFileName; }
    int Handle() const { return FHandle; }

private:
    std::string FFileName;
    int FHandle = -1;
    // Reads and writes go to this offset with pread and pwrite: a parser that asks for its
    // position after every few bytes costs no lseek call.
    int64_t FPosition = 0;
};

// A read-only file stream that fetches the file in blocks and serves reads and seeks from
// memory. Parsing a JPEG head reads many small pieces; through this stream it costs a read
// call per block (64 KiB covers the head of a typical camera file) and no lseek. A reader
// that seeks over most of what it passes, such as the folder scan, asks for a smaller fetch
// after a seek: then fetches start at that size (or at what a read asks for) and double
// while they follow one another, up to the block size.
class TBufferedFileStream : public TStream {
public:
    static constexpr int64_t DefaultBlockSize = 64 * 1024;

    // A fetchAfterSeek of 0 fetches whole blocks.
    explicit TBufferedFileStream(const std::string& fileName, int64_t blockSize = DefaultBlockSize,
                                 int64_t fetchAfterSeek = 0);

    int64_t Read(void* buffer, int64_t count) override;
    // Read-only: writes nothing and raises EWriteError through WriteBuffer.
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t newSize) override;
    int64_t Size() override { return FSize; }
    const std::string& FileName() const { return FFile.FileName(); }
    // The open file, for calls on it that bypass the block (a kernel copy, fstat).
    int Handle() const { return FFile.Handle(); }
    // The file's status when it was opened; Size is its size then.
    const struct stat& Info() const { return FInfo; }

    // The count bytes at the position, in place in the block (fetched there when it does not
    // hold them yet), so that a parser can read them without a copy. nullptr when the file
    // ends before them or count exceeds the block size. Valid until the next Read or Peek.
    const uint8_t* Peek(int64_t count);

private:
    // Reads up to count bytes at the file offset position, retrying short reads.
    int64_t ReadAt(int64_t position, uint8_t* buffer, int64_t count);
    // Fills the block from the position on with at least count bytes where the file holds
    // them; false when it holds nothing there.
    bool LoadBlock(int64_t position, int64_t count);

    TFileStream FFile;
    const int64_t FBlockSize;
    const int64_t FFetchAfterSeek;
    struct stat FInfo {};
    int64_t FSize = 0;
    int64_t FPosition = 0;
    int64_t FBlockStart = 0; // file offset of FBlock[0]
    int64_t FBlockLength = 0;
    int64_t FReadSize = 0;             // of the last fetch
    std::unique_ptr<uint8_t[]> FBlock; // left uninitialised: a read fills it
};

// Persistence through a stream, for objects that can load and save their bytes.
class IStreamPersist {
public:
    virtual ~IStreamPersist() = default;
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) const = 0;
};

} // namespace Quillet
