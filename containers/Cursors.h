#pragma once
// Cursors over the three structures that picture files are built from: PNG chunks, RIFF
// chunks (WebP) and ISO base media boxes (HEIF, AVIF, CR3, MP4/MOV). Each step yields the
// type and where the header and the payload lie in the file, so that a reader copies only
// the payload it needs and a writer knows the bytes it must replace.
//
// Nothing read is trusted: every size is checked against the range that holds it before
// it is used, nesting and counts are capped, and a structure that lies about its sizes
// raises EInvalidPictureContainer.

#include "exif/Exif.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vexa::Exif {

class EInvalidPictureContainer : public EVexaExifException {
public:
    explicit EInvalidPictureContainer(const std::string& what);
};

// Boxes inside boxes deeper than this are not followed.
inline constexpr int MaxBoxDepth = 8;
// At most this many boxes, chunks, items, properties or directory entries are walked.
inline constexpr int MaxContainerEntries = 20000;

// A byte range of a file.
struct TFileRange {
    int64_t Offset = 0;
    int64_t Length = 0;
    int64_t End() const { return Offset + Length; }
    bool operator==(const TFileRange&) const = default;
};

// One chunk or box: its four-character type and where its parts lie in the file.
struct TChunk {
    std::array<char, 4> Type{};
    // The whole chunk: header, payload and what follows the payload (a PNG chunk's CRC, the
    // pad byte of an odd-sized RIFF chunk).
    TFileRange Whole;
    // The length and type fields; an ISO box's 64-bit size and uuid type as well.
    TFileRange Header;
    TFileRange Payload;
    bool Is(std::string_view type) const;
};

// The PNG chunks after the file's signature, in file order.
class TPNGChunkCursor {
public:
    // Raises when the file does not start with the PNG signature.
    explicit TPNGChunkCursor(TStream& file);
    // The next chunk; nothing at the end of the file, where the rest is too short for a
    // chunk (a file cut short keeps what came before), or after MaxContainerEntries chunks.
    // Raises for a chunk whose length runs past the end of the file.
    std::optional<TChunk> Next();

private:
    TStream& FFile;
    int64_t FOffset;
    int FCount = 0;
};

// The chunks of a RIFF form such as WebP, in file order.
class TRIFFChunkCursor {
public:
    // Raises when the file is no RIFF form of this type ("WEBP"); fileKind names the kind
    // in that error.
    TRIFFChunkCursor(TStream& file, std::string_view formType, std::string_view fileKind);
    // The chunks as the RIFF header counts them: its size may fall short of the file
    // (trailing bytes) but never beyond it.
    TFileRange Chunks() const { return FChunks; }
    // The next chunk; nothing at the end of the form or after MaxContainerEntries chunks.
    // Raises for a chunk whose length runs past the form.
    std::optional<TChunk> Next();

private:
    TStream& FFile;
    TFileRange FChunks;
    int64_t FOffset;
    int FCount = 0;
};

// An ISO base media box. A uuid box's extended type is part of its header.
struct TBox : TChunk {
    std::array<uint8_t, 16> UserType{};
    bool IsUUID(std::string_view userType) const;
};

// Version and flags of a full box, and the payload behind them.
struct TFullBoxHeader {
    uint8_t Version = 0;
    uint32_t Flags = 0;
    TFileRange Rest;
};

// How a walk meets a box that runs past its parent: inside a box that is damage; at the top
// of a file it is a cut or padded end, and the boxes before it still count.
enum class TOverrun { orFail, orStop };

// The boxes of one level, in file order: 32-bit sizes, 64-bit sizes (size 1), and size 0
// for a box that runs to the end of its parent.
class TBoxCursor {
public:
    // The top-level boxes of a file; a box that runs past the end stops the walk.
    static TBoxCursor OfFile(TStream& file);
    // The boxes inside parent; a box that runs past it raises.
    TBoxCursor(TStream& file, TFileRange parent, TOverrun overrun = TOverrun::orFail,
               int depth = 0);

    // The next box; nothing at the end of the level. Raises after MaxContainerEntries boxes.
    std::optional<TBox> Next();
    // The first box of this type from here on; nothing when none follows.
    std::optional<TBox> Find(std::string_view type);
    // The boxes inside box, after skip bytes of its payload (4 for a full box's version and
    // flags, or what a box type keeps before its children). Raises below MaxBoxDepth levels
    // or where skip is more than the payload.
    TBoxCursor Children(const TBox& box, int64_t skip = 0) const;

private:
    TStream& FFile;
    TFileRange FParent;
    TOverrun FOverrun;
    int FDepth;
    int64_t FOffset;
    int FCount = 0;
};

// The version and flags at the start of a full box's payload.
TFullBoxHeader ReadFullBoxHeader(TStream& file, const TBox& box);

// Bytes copied from one range of a file, read at their file offsets: a box read once into
// memory whose children still report file ranges.
class TFilePiece : public TStream {
public:
    TFilePiece(TStream& file, TFileRange range, int64_t limit);
    TFileRange Range() const { return FRange; }
    // The bytes of range in memory; raises where range is not inside the piece.
    const uint8_t* Bytes(TFileRange range) const;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, Quillet::TSeekOrigin origin) override;
    void SetSize(int64_t newSize) override;
    int64_t Size() override { return FRange.End(); }

private:
    TFileRange FRange;
    std::vector<uint8_t> FBytes;
    int64_t FPosition = 0;
};

} // namespace Vexa::Exif
