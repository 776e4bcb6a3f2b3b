#pragma once
// The PCX file of PC Paintbrush version 5: its 128-byte header, its run-length coded
// picture data and its trailing palette block, and the row coder of that data. No Qt here.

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
    // Reads and checks the header, the coded data and, for 1 and 8 bits, the palette
    // block. Raises EPCXError.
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

    // Bytes of one decoded plane row: (width + 7) div 8 for 1 bit, the width otherwise.
    int RowBytes() const;
    // Planes in the coded data: 3 for true colour, 1 otherwise.
    int DataPlanes() const { return TotalBits == 24 ? 3 : 1; }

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
