#pragma once
// Assembles TIFF blocks and JPEG files byte by byte for the tests: directories with their
// entries and out-of-line data, pointers to sub-directories, and both byte orders.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace QuilletTest {

using TBytes = std::vector<uint8_t>;

struct TTestEntry {
    uint16_t ID = 0;
    uint16_t Type = 0;
    uint32_t Count = 0;
    TBytes Data;                        // in the file's byte order
    std::optional<uint32_t> RawValue;   // written as the value field instead of Data
    std::optional<size_t> SubDirectory; // the value is the offset of this directory
};

class TTiffBuilder {
public:
    explicit TTiffBuilder(bool bigEndian = false) : FBigEndian(bigEndian) {}

    TTestEntry Byte(uint16_t id, const TBytes& values, uint16_t type = 1) const;
    TTestEntry Ascii(uint16_t id, const std::string& text) const; // NUL added
    TTestEntry Undefined(uint16_t id, const TBytes& bytes) const { return Byte(id, bytes, 7); }
    TTestEntry Short(uint16_t id, const std::vector<uint16_t>& values, uint16_t type = 3) const;
    TTestEntry Long(uint16_t id, const std::vector<uint32_t>& values, uint16_t type = 4) const;
    TTestEntry Rational(uint16_t id, const std::vector<std::pair<uint32_t, uint32_t>>& values,
                        uint16_t type = 5) const;
    TTestEntry Double(uint16_t id, const std::vector<double>& values) const;
    // An entry written exactly as given, value field included.
    TTestEntry Raw(uint16_t id, uint16_t type, uint32_t count, uint32_t valueField) const;
    // A LONG pointer to directory index.
    TTestEntry Pointer(uint16_t id, size_t directory) const;

    // Adds a directory; returns its index.
    size_t AddDirectory(std::vector<TTestEntry> entries);
    // The block: header, then every directory followed by its data. chain lists the
    // directories of the main chain in order (the first is the header's IFD0 offset).
    TBytes Build(const std::vector<size_t>& chain = {0}) const;
    // Offset of a directory in the last built block.
    uint32_t DirectoryOffset(size_t index) const { return FOffsets.at(index); }

    void Put16(TBytes& out, uint16_t value) const;
    void Put32(TBytes& out, uint32_t value) const;

private:
    bool FBigEndian;
    std::vector<std::vector<TTestEntry>> FDirectories;
    mutable std::vector<uint32_t> FOffsets;
};

// "Exif\0\0" followed by the TIFF block.
TBytes ExifPayload(const TBytes& tiff);
// One marker segment with its length field.
TBytes Segment(uint8_t marker, const TBytes& payload);
// A small valid baseline JPEG picture (8x8 grey) with the given segments after SOI.
TBytes MakeJPEG(const std::vector<TBytes>& segmentsAfterSOI);

} // namespace QuilletTest
