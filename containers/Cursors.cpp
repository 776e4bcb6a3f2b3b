// The chunk and box cursors of Cursors.h. Each reads one header at a time through checked
// reads and never more than the header; payloads are the caller's business.

#include "Cursors.h"

#include "ContainerInternal.h"
#include "platform/Checked.h"
#include "platform/SeekTarget.h"

#include <algorithm>

namespace Vexa::Exif {

using namespace ContainerInternal;

// Walks the records of PNG, RIFF and ISO base media files and hands out their places as file
// ranges. A cursor keeps its own FOffset: Next reads the header there, checks the declared size
// against the room left, fills Header, Payload and Whole, and moves FOffset to the end of Whole.
// ReadAt sets the stream position anew, so cursors over one stream can take turns. Children opens
// a nested box cursor on the same stream, one level deeper. TFilePiece is itself a stream that
// answers at the original file offsets, so a box cursor can run over the copy in memory.
EInvalidPictureContainer::EInvalidPictureContainer(const std::string& what)
    : EVexaExifException("Beschädigte Bilddatei: " + what) {}

namespace ContainerInternal {

void Fail(const std::string& what) {
    throw EInvalidPictureContainer(what);
}

void ReadAt(TStream& file, int64_t offset, void* buffer, int64_t count) {
    if (!Quillet::RangeInside(offset, count, file.Size())) Fail("Daten hinter dem Dateiende");
    file.SetPosition(offset);
    file.ReadBuffer(buffer, count);
}

std::vector<uint8_t> CopyRange(TStream& file, TFileRange range, int64_t limit) {
    // The limit is checked before the vector is allocated, so a huge declared length raises
    // instead of claiming that much memory.
    if (range.Length > limit) Fail("Metadaten zu groß");
    // A negative length would turn into an enormous size_t; it is held at 0 here and goes to
    // ReadAt as it stands.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(range.Length, 0)));
    ReadAt(file, range.Offset, bytes.data(), range.Length);
    return bytes;
}

} // namespace ContainerInternal

namespace {

constexpr uint8_t PNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Length and type before a PNG chunk's data, its CRC after it.
constexpr int64_t PNGChunkHeaderSize = 8;
constexpr int64_t PNGChunkCRCSize = 4;
// "RIFF", the form's size and its type; then each chunk's type and length.
constexpr int64_t RIFFHeaderSize = 12;
constexpr int64_t RIFFChunkHeaderSize = 8;
constexpr int64_t BoxHeaderSize = 8;
constexpr int64_t LargeSizeSize = 8;
constexpr int64_t UserTypeSize = 16;
constexpr int64_t FullBoxHeaderSize = 4;

} // namespace

bool TChunk::Is(std::string_view type) const {
    // The length test comes first because memcmp reads four bytes of the argument; a name of
    // another length simply does not match.
    return type.size() == 4 && std::memcmp(Type.data(), type.data(), 4) == 0;
}

bool TBox::IsUUID(std::string_view userType) const {
    return Is("uuid") && userType.size() == UserType.size() &&
           std::memcmp(UserType.data(), userType.data(), UserType.size()) == 0;
}

// ---------------------------------------------------------------------------------------

TPNGChunkCursor::TPNGChunkCursor(TStream& file) : FFile(file), FOffset(sizeof PNGSignature) {
    uint8_t head[sizeof PNGSignature];
    ReadAt(file, 0, head, sizeof head);
    if (std::memcmp(head, PNGSignature, sizeof head) != 0) Fail("keine PNG-Datei");
}

std::optional<TChunk> TPNGChunkCursor::Next() {
    const int64_t size = FFile.Size();
    if (FCount >= MaxContainerEntries) return std::nullopt;
    // Even an empty chunk takes 12 bytes, header and CRC. This test also keeps the room computed
    // for the length check below from going negative.
    if (size - FOffset < PNGChunkHeaderSize + PNGChunkCRCSize) return std::nullopt;
    uint8_t header[PNGChunkHeaderSize];
    ReadAt(FFile, FOffset, header, sizeof header);
    const int64_t length = BigEndian32(header);
    // The length is compared with the room left once header and CRC are taken off. An IHDR at
    // offset 8 with length 13 has its payload at 16, a Whole of 25 bytes and its successor at 33.
    if (length > size - FOffset - PNGChunkHeaderSize - PNGChunkCRCSize)
        Fail("PNG-Block reicht über das Dateiende");
    TChunk chunk;
    std::memcpy(chunk.Type.data(), header + 4, 4);
    chunk.Header = {FOffset, PNGChunkHeaderSize};
    chunk.Payload = {FOffset + PNGChunkHeaderSize, length};
    chunk.Whole = {FOffset, PNGChunkHeaderSize + length + PNGChunkCRCSize};
    FOffset = chunk.Whole.End();
    ++FCount;
    return chunk;
}

// ---------------------------------------------------------------------------------------

TRIFFChunkCursor::TRIFFChunkCursor(TStream& file, std::string_view formType,
                                   std::string_view fileKind)
    : FFile(file), FOffset(RIFFHeaderSize) {
    uint8_t head[RIFFHeaderSize];
    ReadAt(file, 0, head, sizeof head);
    if (std::memcmp(head, "RIFF", 4) != 0 || formType.size() != 4 ||
        std::memcmp(head + 8, formType.data(), 4) != 0)
        Fail("keine " + std::string(fileKind) + "-Datei");
    // The size field does not count "RIFF" and itself, hence the 8. A field of 100 in a file of
    // 200 bytes ends the form at 108, which leaves 96 bytes of chunks from offset 12.
    const int64_t end = std::min<int64_t>(file.Size(), int64_t(LittleEndian32(head + 4)) + 8);
    // A size field below 4 would end the form inside its own header; the length is then 0 and Next
    // yields nothing.
    FChunks = {RIFFHeaderSize, std::max<int64_t>(end - RIFFHeaderSize, 0)};
}

std::optional<TChunk> TRIFFChunkCursor::Next() {
    const int64_t end = FChunks.End();
    if (FCount >= MaxContainerEntries || end - FOffset < RIFFChunkHeaderSize) return std::nullopt;
    uint8_t header[RIFFChunkHeaderSize];
    ReadAt(FFile, FOffset, header, sizeof header);
    const int64_t length = LittleEndian32(header + 4);
    if (length > end - FOffset - RIFFChunkHeaderSize) Fail("RIFF-Block reicht über das Dateiende");
    TChunk chunk;
    std::memcpy(chunk.Type.data(), header, 4);
    chunk.Header = {FOffset, RIFFChunkHeaderSize};
    chunk.Payload = {FOffset + RIFFChunkHeaderSize, length};
    // Chunks are padded to an even length; the pad byte of the last one may be missing.
    const int64_t pad = std::min<int64_t>(length & 1, end - chunk.Payload.End());
    chunk.Whole = {FOffset, RIFFChunkHeaderSize + length + pad};
    FOffset = chunk.Whole.End();
    ++FCount;
    return chunk;
}

// ---------------------------------------------------------------------------------------

TBoxCursor TBoxCursor::OfFile(TStream& file) {
    return TBoxCursor(file, {0, file.Size()}, TOverrun::orStop);
}

TBoxCursor::TBoxCursor(TStream& file, TFileRange parent, TOverrun overrun, int depth)
    : FFile(file), FParent(parent), FOverrun(overrun), FDepth(depth), FOffset(parent.Offset) {
    // A cursor at depth 8 is still allowed; the one that Children would open below it raises.
    if (depth > MaxBoxDepth) Fail("Boxen zu tief verschachtelt");
}

std::optional<TBox> TBoxCursor::Next() {
    const int64_t end = FParent.End();
    // A remainder of fewer than 8 bytes ends the level quietly, even under orFail.
    if (end - FOffset < BoxHeaderSize) return std::nullopt;
    if (FCount >= MaxContainerEntries) Fail("zu viele Boxen");
    uint8_t header[BoxHeaderSize + LargeSizeSize];
    ReadAt(FFile, FOffset, header, BoxHeaderSize);
    TBox box;
    std::memcpy(box.Type.data(), header + 4, 4);
    int64_t headerSize = BoxHeaderSize;
    int64_t size = BigEndian32(header);
    bool fits = true;
    if (size == 1) {
        // The 64-bit size follows the type; one beyond the parent is damage like any other.
        fits = end - FOffset >= BoxHeaderSize + LargeSizeSize;
        if (fits) {
            ReadAt(FFile, FOffset + BoxHeaderSize, header + BoxHeaderSize, LargeSizeSize);
            const uint64_t large =
                uint64_t(BigEndian32(header + 8)) << 32 | BigEndian32(header + 12);
            fits = large <= uint64_t(end - FOffset);
            // The size is cut to the room left before the cast, since a value of 2^63 or more
            // would become negative. That it did not fit is kept in fits, which the check below
            // needs because the cut size looks valid.
            size = int64_t(std::min<uint64_t>(large, uint64_t(end - FOffset)));
        }
        headerSize += LargeSizeSize;
    } else if (size == 0) {
        size = end - FOffset; // the box runs to the end of its parent
    }
    // The user type comes after whichever size form was used, so the header is 24 bytes with a
    // 32-bit size and 32 with a 64-bit one.
    if (box.Is("uuid")) headerSize += UserTypeSize;
    // A size below the header's would give a negative payload. Refusing it also means that FOffset
    // moves on by at least 8 bytes with each box.
    if (!fits || size < headerSize || size > end - FOffset) {
        if (FOverrun == TOverrun::orStop) {
            // Moving to the end makes the stop final: later calls of Next or Find on this cursor
            // find nothing either.
            FOffset = end;
            return std::nullopt;
        }
        Fail("Box reicht über ihre Hülle hinaus");
    }
    if (box.Is("uuid"))
        ReadAt(FFile, FOffset + headerSize - UserTypeSize, box.UserType.data(), UserTypeSize);
    box.Whole = {FOffset, size};
    box.Header = {FOffset, headerSize};
    box.Payload = {FOffset + headerSize, size - headerSize};
    FOffset = box.Whole.End();
    ++FCount;
    return box;
}

// The walk consumes the boxes it passes and the match itself, so a second call goes on behind the
// first match and does not see earlier boxes.
std::optional<TBox> TBoxCursor::Find(std::string_view type) {
    while (auto box = Next())
        if (box->Is(type)) return box;
    return std::nullopt;
}

// This cursor does not move, so its own walk can go on afterwards. The new one raises on overrun
// even when this one, as at the top of a file, would stop.
TBoxCursor TBoxCursor::Children(const TBox& box, int64_t skip) const {
    if (skip < 0 || skip > box.Payload.Length) Fail("Box zu kurz");
    return TBoxCursor(FFile, {box.Payload.Offset + skip, box.Payload.Length - skip},
                      TOverrun::orFail, FDepth + 1);
}

// The first byte is the version and the next three are the flags, high byte first: 01 00 00 03
// gives version 1 and flags 3.
TFullBoxHeader ReadFullBoxHeader(TStream& file, const TBox& box) {
    if (box.Payload.Length < FullBoxHeaderSize) Fail("Box zu kurz");
    uint8_t bytes[FullBoxHeaderSize];
    ReadAt(file, box.Payload.Offset, bytes, sizeof bytes);
    return {bytes[0],
            uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3],
            {box.Payload.Offset + FullBoxHeaderSize, box.Payload.Length - FullBoxHeaderSize}};
}

// ---------------------------------------------------------------------------------------

TFilePiece::TFilePiece(TStream& file, TFileRange range, int64_t limit)
    : FRange(range), FBytes(CopyRange(file, range, limit)), FPosition(range.Offset) {}

const uint8_t* TFilePiece::Bytes(TFileRange range) const {
    // The first test keeps the difference from going negative. In a piece at offset 100 with
    // length 50, the range {120, 10} starts 20 bytes into FBytes. The pointer is good for as long
    // as the piece lives.
    if (range.Offset < FRange.Offset ||
        !Quillet::RangeInside(range.Offset - FRange.Offset, range.Length, FRange.Length))
        Fail("Daten außerhalb der Box");
    return FBytes.data() + (range.Offset - FRange.Offset);
}

int64_t TFilePiece::Read(void* buffer, int64_t count) {
    // Positions are file offsets, so one before the piece is possible, for instance after a seek
    // to 0; it reads nothing, as does one at or past the end.
    if (count <= 0 || FPosition < FRange.Offset || FPosition >= FRange.End()) return 0;
    const int64_t n = std::min(count, FRange.End() - FPosition);
    std::memcpy(buffer, FBytes.data() + (FPosition - FRange.Offset), size_t(n));
    FPosition += n;
    return n;
}

int64_t TFilePiece::Write(const void*, int64_t) {
    return 0;
}

int64_t TFilePiece::Seek(int64_t offset, Quillet::TSeekOrigin origin) {
    // The end of the stream is the file offset where the piece ends, not its length, in keeping
    // with Size.
    if (!Quillet::SeekTarget(FPosition, FRange.End(), offset, origin, FPosition)) FPosition = 0;
    return FPosition;
}

void TFilePiece::SetSize(int64_t) {
    throw Quillet::EWriteError();
}

} // namespace Vexa::Exif
