#pragma once
// The PCX file of PC Paintbrush version 5: its 128-byte header, its run-length coded
// picture data and its trailing palette block, and the row coder of that data. No Qt here.
//
// Reads: version 5 files (other versions are refused) of these kinds, by bits per pixel
// and planes:
//   8 x 1     256 colours from the 769-byte palette block at the end, which is required;
//   8 x 3     true colour, a red, a green and a blue plane row per scan line;
//   1 x 1     2 colours from the palette block when one follows the coded rows, else
//             from the header's 16-entry palette;
//   2 x 1, 4 x 1 (packed) and 1 x 2, 1 x 3, 1 x 4 (one bit in each plane): 4 to 16
//             colours from the header's palette.
// A header palette whose entries in use are all black was never filled in; those
// pictures take the standard 16-colour palette (black and white for 2 colours).
// Refuses, with EPCXError and a message that names the cause: other identification
// bytes, versions and kinds, a width above 4095 pixels or more than 64 Mi pixels (before
// anything is allocated), a 256-colour file without its palette block, and data that ends
// before the last scan line. Never reads past the data; Data holds the rest of the file.
// Writes: 1 and 8 bits with a palette block, and true colour; widths and heights up to
// 65536 pixels.

#include "platform/Exception.h"
#include "platform/Streams.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Quillet::Formats {

// Every failure of reading or writing a PCX picture.
class EPCXError : public EInvalidGraphic {
    using EInvalidGraphic::EInvalidGraphic;
};

inline constexpr int PCXHeaderSize = 128;
inline constexpr int PCXPaletteBlockSize = 769;
inline constexpr uint8_t PCXManufacturer = 10;
inline constexpr uint8_t PCXVersion = 5;
inline constexpr uint8_t PCXPaletteSignature = 12;
inline constexpr int PCXMaxReadWidth = 4095;
// Larger pictures are refused before their bitmap is allocated.
inline constexpr int64_t PCXMaxPixels = 64 * 1024 * 1024;
// The header stores width - 1, height - 1 and the bytes of a plane row in 16 bits.
inline constexpr int PCXMaxWriteSize = 65536;
// The longest run one count byte can stand for.
inline constexpr int PCXMaxRun = 63;

// One colour of a palette.
struct TPCXColor {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    bool operator==(const TPCXColor&) const = default;
};

class TPCXFile {
public:
    int32_t Height = 0;
    int32_t Width = 0;
    std::array<uint8_t, PCXHeaderSize> Header{};
    std::vector<uint8_t> Data;
    std::array<uint8_t, PCXPaletteBlockSize> PaletteBlock{};
    int32_t ColorCount = 0;
    uint8_t TotalBits = 0;
    bool HasPalette = false;

    int32_t DataLength() const { return static_cast<int32_t>(Data.size()); }

    void LoadFromFile(const std::string& fileName);
    // Reads and checks the header, the coded data and, for 8 bits and those 1-bit files
    // that end in one, the palette block. Raises EPCXError.
    void LoadFromStream(TStream& stream);
    // Reads and checks the header alone; sets Width, Height, TotalBits and ColorCount.
    void ReadHeader(TStream& stream);
    // Writes the header, the coded data and, for 1 and 8 bits, the palette block.
    void SaveToStream(TStream& stream);

    // Sets the header of a picture this program writes; raises EPCXError when the sizes
    // do not fit into the header's fields.
    void FillHeader(uint8_t bitsPerPixel, uint8_t planes, int bytesPerLine, int width, int height);

    uint8_t Manufacturer() const { return Header[0]; }
    uint8_t Version() const { return Header[1]; }
    uint8_t BitsPerPixel() const { return Header[3]; }
    uint8_t NPlanes() const { return Header[65]; }
    uint16_t BytesPerLine() const { return HeaderWord(66); }
    uint16_t HeaderWord(int offset) const;

    // The kinds of 4 to 16 colours: 2 or 4 bits packed into one plane, or one bit in
    // each of 2 to 4 planes. Their bitmap is the width, not a whole number of bytes.
    bool IsSixteenColor() const { return TotalBits >= 2 && TotalBits <= 4; }
    // Bytes of one decoded plane row: the width for 8 and 24 bits, else the width's bits.
    int RowBytes() const;
    // Planes in the coded data: 3 for true colour, the header's for one bit a plane.
    int DataPlanes() const;
    // The ColorCount colours of a picture of up to 256 colours; none for true colour.
    std::vector<TPCXColor> Palette() const;

private:
    void SetHeaderWord(int offset, uint16_t value);
};

// Decodes the scan lines of a file's data from the top, one after the other. A scan line
// holds one row of every plane, each stored with max(RowBytes, BytesPerLine) bytes; a
// run may go on from one plane into the next, but never into the next scan line.
class TPCXDecoder {
public:
    // Raises EPCXError "PCX file is truncated" when the data is too short to fill all
    // scan lines, so that no bitmap is allocated for it.
    explicit TPCXDecoder(const TPCXFile& file);

    int RowBytes() const { return FRowBytes; }
    // Decodes the next scan line; raises EPCXError when the data ends before it is full.
    void DecodeScanLine();
    // The first RowBytes bytes of a plane of the scan line last decoded; the padding of a
    // longer stored row follows them.
    const uint8_t* Plane(int plane) const {
        return FScanLine.data() + size_t(plane) * FStoredRowBytes;
    }
    // The offset in the data of the next code.
    size_t Position() const { return FPosition; }

private:
    const std::vector<uint8_t>& FData;
    size_t FPosition = 0;
    int FRowBytes;
    int FStoredRowBytes;
    std::vector<uint8_t> FScanLine;
};

// Appends the run-length code of one row of n bytes to data.
void EncodeRow(const uint8_t* row, int n, std::vector<uint8_t>& data);

} // namespace Quillet::Formats
