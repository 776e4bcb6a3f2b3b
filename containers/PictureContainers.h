#pragma once
// Where picture files other than JPEG keep their EXIF block: a HEIF or AVIF file's Exif item
// (and the irot/imir transformations of its primary item), a PNG's eXIf chunk or its older
// hex "Raw profile" text, a WebP's EXIF chunk, a CR3's CMT1 and CMT2 boxes, a RAF's
// embedded JPEG; and where a RAW file keeps its preview JPEGs.
//
// Only headers are read: a HEIF's meta box (never mdat), the headers of chunks and boxes
// with their payloads skipped (Cursors.h), TIFF directories. A container that lies about its
// sizes raises EInvalidPictureContainer.

#include "Cursors.h"
#include "exif/Exif.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Vexa::Exif {

// The largest EXIF block taken from a container; a larger one counts as damaged.
inline constexpr int64_t MaxContainerExifSize = 4 * 1024 * 1024;
// The largest HEIF meta box read; phones write some kilobytes.
inline constexpr int64_t MaxHEIFMetaSize = 16 * 1024 * 1024;

struct TContainerExif {
    // "Exif" 00 00 and the TIFF data; empty when the file has no EXIF block.
    std::vector<uint8_t> Block;
    // Where the file keeps Block as it stores it, in order: the payload of the eXIf, EXIF or
    // raw-profile text chunk, of the CMT1 box or of the embedded JPEG's APP1 segment, or the
    // extents of the Exif item. Empty with Block.
    std::vector<TFileRange> BlockSource;
    // A CR3's Exif directory, which it keeps as IFD0 of a TIFF block of its own (CMT2),
    // with the same header; empty elsewhere.
    std::vector<uint8_t> ExifDirectoryBlock;
    // A HEIF's irot/imir as the EXIF orientation that means the same; toUndefined for other
    // containers and a HEIF without transformations.
    TTiffOrientation Transform = TTiffOrientation::toUndefined;
    // The XMP packet the container keeps beside the block: a HEIF's XMP item, a PNG's
    // "XML:com.adobe.xmp" text, a WebP's XMP chunk; empty when there is none. A TIFF keeps
    // its packet in its IFD0 (tag 700), which the block holds.
    std::vector<uint8_t> XMP;
};

// The EXIF block of a container with the container's own prefix: the TIFF header found at
// the start, after "Exif" 00 00, after a JPEG APP1 marker with its length and signature, or
// at the big-endian offset in the first four bytes (a HEIF Exif item). "Exif" 00 00 and the
// TIFF data, or empty when no valid TIFF header is found.
std::vector<uint8_t> NormalizedExifBlock(const uint8_t* data, size_t size);

// Whether a reader also looks for the XMP packet: the quick read of capture values does not,
// and a PNG or WebP reader then stops at the EXIF block instead of walking every chunk.
enum class TXMPRead { Skip, Read };

TContainerExif ReadHEIFExif(TStream& file, TXMPRead xmp = TXMPRead::Read);
TContainerExif ReadCR3Exif(TStream& file);
TContainerExif ReadPNGExif(TStream& file, TXMPRead xmp = TXMPRead::Read);
TContainerExif ReadWebPExif(TStream& file, TXMPRead xmp = TXMPRead::Read);
TContainerExif ReadRAFExif(TStream& file);

// The texts of a PNG's tEXt, zTXt and iTXt chunks before IEND, key -> text (the first chunk
// of a key counts); a damaged text chunk, or one that inflates past its limit, is passed over.
std::map<std::string, std::string> ReadPNGTexts(TStream& file);
// A whole PNG tEXt chunk (length, type, key, 0, text, CRC).
std::vector<uint8_t> PNGTextChunk(std::string_view key, std::string_view text);

// Where an item of a HEIF keeps its bytes, as its iloc entry says.
struct THEIFItemLocation {
    uint32_t Item = 0;
    // 0: offsets in the file; 1: offsets in the meta box's idat.
    uint32_t ConstructionMethod = 0;
    uint64_t BaseOffset = 0;
    // As the entry gives them, before BaseOffset is added; a length of 0 runs to the end.
    std::vector<TFileRange> Extents;
};

// The item structure of a HEIF's meta box, with the boxes a rewrite of an item changes.
struct THEIFMeta {
    TBox Meta;
    TBox ItemLocationBox; // iloc; an empty Whole where the box is missing
    TBox ItemDataBox;     // idat; likewise
    uint32_t PrimaryItem = 0;
    std::vector<uint32_t> ExifItems;
    std::vector<uint32_t> XMPItems; // mime items of type application/rdf+xml
    std::vector<THEIFItemLocation> Locations;
    std::vector<TBox> Properties; // ipco's children, index 0 is property 1
    std::vector<std::pair<uint32_t, std::vector<uint16_t>>> Associations;
};

// Reads the meta box of a HEIF, AVIF or other ISO file whose first box is ftyp.
THEIFMeta ReadHEIFMeta(TStream& file);
// The file ranges that hold an item's bytes, in order; empty for an item without location.
// Raises for a range outside the file or its idat, or a construction method other than 0
// and 1.
std::vector<TFileRange> HEIFItemRanges(TStream& file, const THEIFMeta& meta, uint32_t item);

// The embedded JPEG pictures of a RAW file, the largest first: for a TIFF-based RAW the
// JPEGInterchangeFormat ranges and JPEG-compressed single strips of every directory of the
// chain and their SubIFDs; for a CR3 its PRVW and THMB boxes; for a RAF the JPEG its header
// points to. Each range starts with a JPEG start marker and lies inside the file.
std::vector<TFileRange> FindRawPreviews(TStream& file, TPictureContainer container);

// The capture values of a file whose EXIF block the container keeps: the quick read where it
// can tell, else a full load of the block. Raises when the file cannot be opened or its EXIF
// block is unreadable; a container without EXIF data gives empty values. A HEIF's
// orientation is its container's transformation, never its EXIF Orientation: with one the
// values count as not empty even without an EXIF block.
TCaptureValues ReadCaptureValues(const std::string& fileName, TPictureContainer container);

// Loads the file's EXIF block into data as TExifData::LoadFromStream does, and its XMP packet
// where the container or the block keeps one; data is left empty when the file has neither.
// Raises as ReadCaptureValues does; an XMP packet that cannot be parsed is left out. For a
// CR3 only IFD0 is loaded.
void LoadPictureExif(TExifData& data, const std::string& fileName, TPictureContainer container);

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
