/*
 * Reads and writes PCX pictures. Loading checks the header and derives size and depth from it,
 * then keeps the rows in Data still coded and moves a palette block at their end into
 * PaletteBlock. TPCXDecoder later expands Data one scan line at a time, taking its line length
 * from RowBytes, BytesPerLine and DataPlanes, so the header has to be in place before a decoder is
 * built. Writing runs the other way: FillHeader sets up the header and empties Data, EncodeRow
 * appends coded bytes to the vector it is given, and SaveToStream puts out header, rows and
 * palette.
 */
#include "PCXFile.h"

#include "PCXConsts.h"
#include "platform/Checked.h"

#include <algorithm>
#include <cstring>

namespace Quillet::Formats {

namespace {

constexpr int XminOffset = 4;
constexpr int YminOffset = 6;
constexpr int XmaxOffset = 8;
constexpr int YmaxOffset = 10;
constexpr int HDpiOffset = 12;
constexpr int VDpiOffset = 14;
// Room for 16 RGB triples, bytes 16 to 63, which is why only pictures of up to 16 colours can take
// their palette from here.
constexpr int HeaderPaletteOffset = 16;
constexpr int BytesPerLineOffset = 66;
constexpr int PaletteInfoOffset = 68;
constexpr uint16_t WrittenDpi = 72;
constexpr uint8_t RunLengthEncoding = 1;
// Count bytes are 193 to 255; 192 and below are literal values.
constexpr uint8_t LargestLiteral = 192;

// The depths 1, 8 and 24 are taken by their total alone; the kinds of 4 to 16 colours
// only in the layouts that writers use.
bool IsSupportedKind(int totalBits, uint8_t bitsPerPixel, uint8_t planes) {
    switch (totalBits) {
    case 1:
    case 8:
    case 24:
        return true;
    case 2:
    // Four bits may be one plane of 4 or four planes of 1; two planes of 2 bits also total 4 but
    // are refused.
    case 4:
        return (bitsPerPixel == totalBits && planes == 1) ||
               (bitsPerPixel == 1 && planes == totalBits);
    case 3:
        return bitsPerPixel == 1 && planes == 3;
    default:
        return false;
    }
}

// The colours that pictures of up to 16 colours show when their header palette was never
// filled in, as netpbm shows them: entries 0 and 1 are black and white.
constexpr std::array<TPCXColor, 16> StandardPalette{{
    {0x00, 0x00, 0x00},
    {0xFF, 0xFF, 0xFF},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0xAA, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Reads 3 * count bytes from entries without a bounds check, so the caller must know that many are
// there.
std::vector<TPCXColor> PaletteAt(const uint8_t* entries, int count) {
    std::vector<TPCXColor> colors(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        colors[i] = {entries[3 * i], entries[3 * i + 1], entries[3 * i + 2]};
    return colors;
}

// A monochrome file may or may not end in a palette block. Its last 769 bytes are one
// only when they start with the signature and the coded rows end before them, so that
// picture data that happens to hold a 12 there is not taken for a palette.
bool EndsInPaletteBlock(const TPCXFile& file) {
    const size_t size = file.Data.size();
    if (size < size_t(PCXPaletteBlockSize) ||
        file.Data[size - PCXPaletteBlockSize] != PCXPaletteSignature)
        return false;
    // A trial decode of all rows finds where the coded data ends. Data still holds the last 769
    // bytes at this point, so the position is compared with the size less the block. Rows that run
    // short throw, which here means "no palette" and not a failed load.
    try {
        TPCXDecoder decoder(file);
        for (int y = 0; y < file.Height; ++y)
            decoder.DecodeScanLine();
        return decoder.Position() <= size - PCXPaletteBlockSize;
    } catch (const EPCXError&) {
        return false;
    }
}

} // namespace

// Words are stored low byte first: the bytes 0x7F 0x02 give 0x027F, or 639.
uint16_t TPCXFile::HeaderWord(int offset) const {
    return static_cast<uint16_t>(Header[offset] | Header[offset + 1] << 8);
}

void TPCXFile::SetHeaderWord(int offset, uint16_t value) {
    Header[offset] = static_cast<uint8_t>(value & 0xFF);
    Header[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Bytes of one plane's row that carry pixels, without the padding a file may add. Partial bytes
// round up: 10 pixels at 1 bit take (10 + 7) / 8 = 2 bytes, and at 4 bits (40 + 7) / 8 = 5.
int TPCXFile::RowBytes() const {
    switch (TotalBits) {
    case 8:
    case 24:
        return Width;
    case 1:
        return (Width + 7) / 8;
    default:
        return (Width * BitsPerPixel() + 7) / 8;
    }
}

int TPCXFile::DataPlanes() const {
    if (TotalBits == 24) return 3;
    return IsSixteenColor() ? NPlanes() : 1;
}

std::vector<TPCXColor> TPCXFile::Palette() const {
    // This has to come first: ColorCount is 1 << 24 here, and reading that many entries would run
    // far past the header.
    if (TotalBits == 24) return {};
    if (HasPalette) return PaletteAt(PaletteBlock.data() + 1, ColorCount);
    // An all-black header palette counts as never filled in and gives way to the standard colours.
    const auto header = PaletteAt(Header.data() + HeaderPaletteOffset, ColorCount);
    const bool filledIn = std::any_of(header.begin(), header.end(),
                                      [](const TPCXColor& color) { return color != TPCXColor{}; });
    if (filledIn) return header;
    return {StandardPalette.begin(), StandardPalette.begin() + ColorCount};
}

void TPCXFile::LoadFromFile(const std::string& fileName) {
    TFileStream stream(fileName, TFileMode::fmOpenRead);
    LoadFromStream(stream);
}

void TPCXFile::ReadHeader(TStream& stream) {
    if (stream.Size() - stream.Position() < PCXHeaderSize)
        throw EPCXError(TErrorCode::erPCXTruncated, SPCXTruncated);
    stream.ReadBuffer(Header.data(), PCXHeaderSize);

    if (Manufacturer() != PCXManufacturer)
        throw EPCXError(TErrorCode::erPCXInvalidIdentification, SPCXInvalidIdentification);
    if (Version() != PCXVersion)
        throw EPCXError(TErrorCode::erPCXVersionNotSupported, SPCXVersionNotSupported);
    // Both edges belong to the picture, hence the + 1: 0 to 639 is 640 pixels. The words widen to
    // int, so a maximum below the minimum shows as a negative number instead of wrapping round.
    Width = HeaderWord(XmaxOffset) - HeaderWord(XminOffset) + 1;
    if (Width < 0) throw EPCXError(TErrorCode::erPCXIllegalWidth, SPCXIllegalWidth);
    Height = HeaderWord(YmaxOffset) - HeaderWord(YminOffset) + 1;
    if (Height < 0) throw EPCXError(TErrorCode::erPCXIllegalHeight, SPCXIllegalHeight);
    if (Width > PCXMaxReadWidth) throw EPCXError(TErrorCode::erPCXWidthTooLarge, SPCXWidthTooLarge);
    TotalBits = static_cast<uint8_t>(NPlanes() * BitsPerPixel());
    if (!IsSupportedKind(TotalBits, BitsPerPixel(), NPlanes()))
        throw EPCXError(TErrorCode::erPCXUnsupportedFormat, SPCXUnsupportedFormat);
    // Shifted only after the kind check, which lets no total above 24 through.
    ColorCount = 1 << TotalBits;
    if (int64_t(Width) * Height > PCXMaxPixels)
        throw EPCXError(TErrorCode::erPCXImageTooLarge, SPCXImageTooLarge);
}

void TPCXFile::LoadFromStream(TStream& stream) {
    ReadHeader(stream);
    const int64_t remaining = stream.Size() - stream.Position();
    // An 8-bit picture must end in a palette block; this check keeps the split below from reaching
    // before the start of Data. For 1-bit pictures EndsInPaletteBlock checks the size.
    if (TotalBits == 8 && remaining < PCXPaletteBlockSize)
        throw EPCXError(TErrorCode::erPCXTruncated, SPCXTruncated);
    Data.resize(static_cast<size_t>(remaining));
    stream.ReadBuffer(Data.data(), DataLength());
    // The other kinds take their colours from the header; bytes after their rows are
    // left unread by the decoder.
    HasPalette = TotalBits == 8 || (TotalBits == 1 && EndsInPaletteBlock(*this));
    if (HasPalette) {
        const auto block = Data.end() - PCXPaletteBlockSize;
        std::copy(block, Data.end(), PaletteBlock.begin());
        // From here on Data holds coded rows alone, and SaveToStream writes the block after them
        // again.
        Data.erase(block, Data.end());
        if (PaletteBlock[0] != PCXPaletteSignature)
            throw EPCXError(TErrorCode::erPCXInvalidPalette, SPCXInvalidPalette);
    }
}

void TPCXFile::SaveToStream(TStream& stream) {
    // Set again only once the block is written, so a write that throws leaves it false.
    HasPalette = false;
    stream.WriteBuffer(Header.data(), PCXHeaderSize);
    stream.WriteBuffer(Data.data(), DataLength());
    if (TotalBits == 1 || TotalBits == 8) {
        stream.WriteBuffer(PaletteBlock.data(), PCXPaletteBlockSize);
        HasPalette = true;
    }
}

void TPCXFile::FillHeader(uint8_t bitsPerPixel, uint8_t planes, int bytesPerLine, int width,
                          int height) {
    // Checked before any field changes. Width and height are stored less one and may equal the
    // limit; bytesPerLine is stored as it is and must stay below it.
    if (width > PCXMaxWriteSize || height > PCXMaxWriteSize || bytesPerLine >= PCXMaxWriteSize)
        throw EPCXError(TErrorCode::erPCXBitmapTooLarge, SPCXBitmapTooLarge);
    Header.fill(0);
    Header[0] = PCXManufacturer;
    Header[1] = PCXVersion;
    Header[2] = RunLengthEncoding;
    Header[3] = bitsPerPixel;
    SetHeaderWord(XmaxOffset, static_cast<uint16_t>(width - 1));
    SetHeaderWord(YmaxOffset, static_cast<uint16_t>(height - 1));
    SetHeaderWord(HDpiOffset, WrittenDpi);
    SetHeaderWord(VDpiOffset, WrittenDpi);
    Header[65] = planes;
    SetHeaderWord(BytesPerLineOffset, static_cast<uint16_t>(bytesPerLine));
    SetHeaderWord(PaletteInfoOffset, 1);
    Width = width;
    Height = height;
    TotalBits = static_cast<uint8_t>(bitsPerPixel * planes);
    ColorCount = 1 << TotalBits;
    // Rows coded for an earlier picture would not match the new header.
    Data.clear();
}

// Members are initialised in the order the class declares them, so FRowBytes must stay declared
// before FStoredRowBytes, and that before FScanLine. The larger of the computed and the stated row
// length is used, so a header stating too short a line cannot make the buffer smaller than the
// pixels need.
TPCXDecoder::TPCXDecoder(const TPCXFile& file)
    : FData(file.Data), FRowBytes(std::max(file.RowBytes(), 0)),
      FStoredRowBytes(std::max<int>(FRowBytes, file.BytesPerLine())),
      FScanLine(size_t(FStoredRowBytes) * file.DataPlanes()) {
    // Each code fills at most PCXMaxRun bytes, so a scan line needs at least this many
    // code bytes; shorter data cannot be whole.
    const int64_t codesPerLine = (int64_t(FScanLine.size()) + PCXMaxRun - 1) / PCXMaxRun;
    const auto needed = CheckedMul<int64_t>(codesPerLine, std::max(file.Height, 0));
    if (!needed || *needed > static_cast<int64_t>(FData.size()))
        throw EPCXError(TErrorCode::erPCXTruncated, SPCXTruncated);
}

// Fills FScanLine with the next line, all its planes in a row. FPosition carries over between
// calls, so lines come out only in file order.
void TPCXDecoder::DecodeScanLine() {
    const size_t length = FScanLine.size();
    size_t position = 0;
    while (position < length) {
        if (FPosition >= FData.size()) throw EPCXError(TErrorCode::erPCXTruncated, SPCXTruncated);
        const uint8_t code = FData[FPosition++];
        uint8_t value = code;
        size_t count = 1;
        if (code > LargestLiteral) {
            if (FPosition >= FData.size())
                throw EPCXError(TErrorCode::erPCXTruncated, SPCXTruncated);
            value = FData[FPosition++];
            // Code 197 repeats the next byte 197 - 192 = 5 times; with 2 bytes left in the line,
            // the clipping below makes that 2. The count is at least 1, so the loop moves on with
            // each code.
            count = code - LargestLiteral;
        }
        // Values past the end of the scan line are dropped.
        count = std::min(count, length - position);
        std::memset(FScanLine.data() + position, value, count);
        position += count;
    }
}

// Appends one row to data as runs. The search stops at n, so no run reaches into the next row,
// where the decoder would drop its rest. The bytes 5 5 5 200 become 195 5 193 200.
void EncodeRow(const uint8_t* row, int n, std::vector<uint8_t>& data) {
    for (int i = 0; i < n;) {
        const uint8_t value = row[i];
        int length = 1;
        while (i + length < n && length < PCXMaxRun && row[i + length] == value)
            ++length;
        // A single byte of 192 or more goes out as a run of one, since above 192 it would be read
        // as a count.
        if (length == 1 && value < LargestLiteral) {
            data.push_back(value);
        } else {
            data.push_back(static_cast<uint8_t>(LargestLiteral + length));
            data.push_back(value);
        }
        i += length;
    }
}

} // namespace Quillet::Formats
