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
constexpr int BytesPerLineOffset = 66;
constexpr int PaletteInfoOffset = 68;
constexpr uint16_t WrittenDpi = 72;
constexpr uint8_t RunLengthEncoding = 1;
// Count bytes are 193 to 255; 192 and below are literal values.
constexpr uint8_t LargestLiteral = 192;

bool IsSupportedDepth(int totalBits) {
    return totalBits == 1 || totalBits == 8 || totalBits == 24;
}

} // namespace

uint16_t TPCXFile::HeaderWord(int offset) const {
    return static_cast<uint16_t>(Header[offset] | Header[offset + 1] << 8);
}

void TPCXFile::SetHeaderWord(int offset, uint16_t value) {
    Header[offset] = static_cast<uint8_t>(value & 0xFF);
    Header[offset + 1] = static_cast<uint8_t>(value >> 8);
}

int TPCXFile::RowBytes() const {
    return TotalBits == 1 ? (Width + 7) / 8 : Width;
}

void TPCXFile::LoadFromFile(const std::string& fileName) {
    TFileStream stream(fileName, TFileMode::fmOpenRead);
    LoadFromStream(stream);
}

void TPCXFile::ReadHeader(TStream& stream) {
    if (stream.Size() - stream.Position() < PCXHeaderSize) throw EPCXError(SPCXTruncated);
    stream.ReadBuffer(Header.data(), PCXHeaderSize);

    if (Manufacturer() != PCXManufacturer) throw EPCXError(SPCXInvalidIdentification);
    if (Version() != PCXVersion) throw EPCXError(SPCXVersionNotSupported);
    Width = HeaderWord(XmaxOffset) - HeaderWord(XminOffset) + 1;
    if (Width < 0) throw EPCXError(SPCXIllegalWidth);
    Height = HeaderWord(YmaxOffset) - HeaderWord(YminOffset) + 1;
    if (Height < 0) throw EPCXError(SPCXIllegalHeight);
    if (Width > PCXMaxReadWidth) throw EPCXError(SPCXWidthTooLarge);
    TotalBits = static_cast<uint8_t>(NPlanes() * BitsPerPixel());
    if (!IsSupportedDepth(TotalBits)) throw EPCXError(SPCXUnsupportedFormat);
    ColorCount = 1 << TotalBits;
    if (int64_t(Width) * Height > PCXMaxPixels) throw EPCXError(SPCXImageTooLarge);
}

void TPCXFile::LoadFromStream(TStream& stream) {
    ReadHeader(stream);
    const int64_t remaining = stream.Size() - stream.Position();
    HasPalette = TotalBits != 24;
    if (HasPalette && remaining < PCXPaletteBlockSize) throw EPCXError(SPCXTruncated);
    Data.resize(static_cast<size_t>(HasPalette ? remaining - PCXPaletteBlockSize : remaining));
    stream.ReadBuffer(Data.data(), DataLength());
    if (HasPalette) {
        stream.ReadBuffer(PaletteBlock.data(), PCXPaletteBlockSize);
        if (PaletteBlock[0] != PCXPaletteSignature) throw EPCXError(SPCXInvalidPalette);
    }
}

void TPCXFile::SaveToStream(TStream& stream) {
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
    if (width > PCXMaxWriteSize || height > PCXMaxWriteSize || bytesPerLine >= PCXMaxWriteSize)
        throw EPCXError(SPCXBitmapTooLarge);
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
    Data.clear();
}

TPCXDecoder::TPCXDecoder(const TPCXFile& file)
    : FData(file.Data), FRowBytes(std::max(file.RowBytes(), 0)),
      FStoredRowBytes(std::max<int>(FRowBytes, file.BytesPerLine())),
      FScanLine(size_t(FStoredRowBytes) * file.DataPlanes()) {
    // Each code fills at most PCXMaxRun bytes, so a scan line needs at least this many
    // code bytes; shorter data cannot be whole.
    const int64_t codesPerLine = (int64_t(FScanLine.size()) + PCXMaxRun - 1) / PCXMaxRun;
    const auto needed = CheckedMul<int64_t>(codesPerLine, std::max(file.Height, 0));
    if (!needed || *needed > static_cast<int64_t>(FData.size())) throw EPCXError(SPCXTruncated);
}

void TPCXDecoder::DecodeScanLine() {
    const size_t length = FScanLine.size();
    size_t position = 0;
    while (position < length) {
        if (FPosition >= FData.size()) throw EPCXError(SPCXTruncated);
        const uint8_t code = FData[FPosition++];
        uint8_t value = code;
        size_t count = 1;
        if (code > LargestLiteral) {
            if (FPosition >= FData.size()) throw EPCXError(SPCXTruncated);
            value = FData[FPosition++];
            count = code - LargestLiteral;
        }
        // Values past the end of the scan line are dropped.
        count = std::min(count, length - position);
        std::memset(FScanLine.data() + position, value, count);
        position += count;
    }
}

void EncodeRow(const uint8_t* row, int n, std::vector<uint8_t>& data) {
    for (int i = 0; i < n;) {
        const uint8_t value = row[i];
        int length = 1;
        while (i + length < n && length < PCXMaxRun && row[i + length] == value)
            ++length;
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
