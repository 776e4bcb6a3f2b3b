#pragma once
// Where picture files other than JPEG keep their EXIF block: a HEIF or AVIF file's Exif item
// (and the irot/imir transformations of its primary item), a PNG's eXIf chunk or its older
// hex "Raw profile" text, a WebP's EXIF chunk, a CR3's CMT1 and CMT2 boxes, a RAF's
// embedded JPEG; and where a RAW file keeps its preview JPEGs.
//
// Only headers are read: a HEIF's meta box (never mdat), the headers of chunks and boxes
// with their payloads skipped, TIFF directories. Nothing read is trusted: every size is
// checked against the file before it is read or allocated, nesting and counts are capped.
// A container that lies about its sizes raises EInvalidPictureContainer.

#include "Exif.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vexa::Exif {

class EInvalidPictureContainer : public EVexaExifException {
public:
    explicit EInvalidPictureContainer(const std::string& what);
};

// The largest EXIF block taken from a container; a larger one counts as damaged.
inline constexpr int64_t MaxContainerExifSize = 4 * 1024 * 1024;
// The largest HEIF meta box read; phones write some kilobytes.
inline constexpr int64_t MaxHEIFMetaSize = 16 * 1024 * 1024;
// Boxes inside boxes deeper than this are not followed.
inline constexpr int MaxBoxDepth = 8;
// At most this many boxes, chunks, items, properties or directory entries are walked.
inline constexpr int MaxContainerEntries = 20000;

struct TContainerExif {
    // "Exif" 00 00 and the TIFF data; empty when the file has no EXIF block.
    std::vector<uint8_t> Block;
    // A CR3's Exif directory, which it keeps as IFD0 of a TIFF block of its own (CMT2),
    // with the same header; empty elsewhere.
    std::vector<uint8_t> ExifDirectoryBlock;
    // A HEIF's irot/imir as the EXIF orientation that means the same; toUndefined for other
    // containers and a HEIF without transformations.
    TTiffOrientation Transform = TTiffOrientation::toUndefined;
};

// The EXIF block of a container with the container's own prefix: the TIFF header found at
// the start, after "Exif" 00 00, after a JPEG APP1 marker with its length and signature, or
// at the big-endian offset in the first four bytes (a HEIF Exif item). "Exif" 00 00 and the
// TIFF data, or empty when no valid TIFF header is found.
std::vector<uint8_t> NormalizedExifBlock(const uint8_t* data, size_t size);

TContainerExif ReadHEIFExif(TStream& file);
TContainerExif ReadCR3Exif(TStream& file);
TContainerExif ReadPNGExif(TStream& file);
TContainerExif ReadWebPExif(TStream& file);
TContainerExif ReadRAFExif(TStream& file);

// A byte range of a file.
struct TFileRange {
    int64_t Offset = 0;
    int64_t Length = 0;
};

// The embedded JPEG pictures of a RAW file, the largest first: for a TIFF-based RAW the
// JPEGInterchangeFormat ranges and JPEG-compressed single strips of every directory of the
// chain and their SubIFDs; for a CR3 its PRVW and THMB boxes; for a RAF the JPEG its header
// points to. Each range starts with a JPEG start marker and lies inside the file.
std::vector<TFileRange> FindRawPreviews(TStream& file, TPictureContainer container);

// A TIFF file read as an EXIF block: "Exif" 00 00 before the file's bytes, so that TIFF and
// TIFF-based RAW files load like any other block without copying them.
class TExifHeaderedStream : public TStream {
public:
    explicit TExifHeaderedStream(TStream& file);
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, Quillet::TSeekOrigin origin) override;
    void SetSize(int64_t newSize) override;
    int64_t Size() override { return FFile.Size() + HeaderSize; }

private:
    static constexpr int64_t HeaderSize = 6;
    TStream& FFile;
    int64_t FPosition = 0;
    bool FPatchMagic = false;
    uint8_t FMagic[2] = {};
};

} // namespace Vexa::Exif
