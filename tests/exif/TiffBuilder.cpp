#include "TiffBuilder.h"

#include <cstring>
#include <stdexcept>

namespace QuilletTest {

namespace {
// An 8x8 grey baseline picture from DQT to EOI, made by ImageMagick.
const uint8_t SmallPicture[] = {
    0xFF, 0xDB, 0x00, 0x43, 0x00, 0x10, 0x0B, 0x0C, 0x0E, 0x0C, 0x0A, 0x10, 0x0E, 0x0D, 0x0E, 0x12,
    0x11, 0x10, 0x13, 0x18, 0x28, 0x1A, 0x18, 0x16, 0x16, 0x18, 0x31, 0x23, 0x25, 0x1D, 0x28, 0x3A,
    0x33, 0x3D, 0x3C, 0x39, 0x33, 0x38, 0x37, 0x40, 0x48, 0x5C, 0x4E, 0x40, 0x44, 0x57, 0x45, 0x37,
    0x38, 0x50, 0x6D, 0x51, 0x57, 0x5F, 0x62, 0x67, 0x68, 0x67, 0x3E, 0x4D, 0x71, 0x79, 0x70, 0x64,
    0x78, 0x5C, 0x65, 0x67, 0x63, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01,
    0x11, 0x00, 0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xC4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xDA,
    0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x1F, 0xFF, 0xD9};

int ElementSize(uint16_t type) {
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1;
    case 3:
    case 8:
        return 2;
    case 4:
    case 9:
    case 11:
    case 13:
        return 4;
    case 5:
    case 10:
    case 12:
        return 8;
    default:
        return 0;
    }
}
} // namespace

void TTiffBuilder::Put16(TBytes& out, uint16_t value) const {
    if (FBigEndian) {
        out.push_back(uint8_t(value >> 8));
        out.push_back(uint8_t(value));
    } else {
        out.push_back(uint8_t(value));
        out.push_back(uint8_t(value >> 8));
    }
}

void TTiffBuilder::Put32(TBytes& out, uint32_t value) const {
    if (FBigEndian) {
        Put16(out, uint16_t(value >> 16));
        Put16(out, uint16_t(value));
    } else {
        Put16(out, uint16_t(value));
        Put16(out, uint16_t(value >> 16));
    }
}

TTestEntry TTiffBuilder::Byte(uint16_t id, const TBytes& values, uint16_t type) const {
    return {id, type, uint32_t(values.size()), values, {}, {}};
}

TTestEntry TTiffBuilder::Ascii(uint16_t id, const std::string& text) const {
    TBytes data(text.begin(), text.end());
    data.push_back(0);
    return {id, 2, uint32_t(data.size()), data, {}, {}};
}

TTestEntry TTiffBuilder::Short(uint16_t id, const std::vector<uint16_t>& values,
                               uint16_t type) const {
    TTestEntry entry{id, type, uint32_t(values.size()), {}, {}, {}};
    for (auto v : values)
        Put16(entry.Data, v);
    return entry;
}

TTestEntry TTiffBuilder::Long(uint16_t id, const std::vector<uint32_t>& values,
                              uint16_t type) const {
    TTestEntry entry{id, type, uint32_t(values.size()), {}, {}, {}};
    for (auto v : values)
        Put32(entry.Data, v);
    return entry;
}

TTestEntry TTiffBuilder::Rational(uint16_t id,
                                  const std::vector<std::pair<uint32_t, uint32_t>>& values,
                                  uint16_t type) const {
    TTestEntry entry{id, type, uint32_t(values.size()), {}, {}, {}};
    for (auto [n, d] : values) {
        Put32(entry.Data, n);
        Put32(entry.Data, d);
    }
    return entry;
}

TTestEntry TTiffBuilder::Double(uint16_t id, const std::vector<double>& values) const {
    TTestEntry entry{id, 12, uint32_t(values.size()), {}, {}, {}};
    for (double v : values) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        Put32(entry.Data, uint32_t(FBigEndian ? bits >> 32 : bits));
        Put32(entry.Data, uint32_t(FBigEndian ? bits : bits >> 32));
    }
    return entry;
}

TTestEntry TTiffBuilder::Raw(uint16_t id, uint16_t type, uint32_t count,
                             uint32_t valueField) const {
    return {id, type, count, {}, valueField, {}};
}

TTestEntry TTiffBuilder::Pointer(uint16_t id, size_t directory) const {
    return {id, 4, 1, {}, {}, directory};
}

size_t TTiffBuilder::AddDirectory(std::vector<TTestEntry> entries) {
    FDirectories.push_back(std::move(entries));
    return FDirectories.size() - 1;
}

TBytes TTiffBuilder::Build(const std::vector<size_t>& chain) const {
    // Lay out: header, then each directory with its data right behind it.
    FOffsets.clear();
    uint32_t position = 8;
    for (const auto& entries : FDirectories) {
        FOffsets.push_back(position);
        position += uint32_t(2 + 12 * entries.size() + 4);
        for (const auto& e : entries)
            if (!e.RawValue && !e.SubDirectory && e.Data.size() > 4)
                position += uint32_t(e.Data.size());
    }

    TBytes out;
    out.push_back(FBigEndian ? 'M' : 'I');
    out.push_back(FBigEndian ? 'M' : 'I');
    Put16(out, 42);
    Put32(out, chain.empty() ? 0 : FOffsets.at(chain[0]));
    for (size_t d = 0; d < FDirectories.size(); ++d) {
        const auto& entries = FDirectories[d];
        if (out.size() != FOffsets[d]) throw std::logic_error("layout mismatch");
        Put16(out, uint16_t(entries.size()));
        uint32_t dataPosition = FOffsets[d] + uint32_t(2 + 12 * entries.size() + 4);
        TBytes data;
        for (const auto& e : entries) {
            Put16(out, e.ID);
            Put16(out, e.Type);
            Put32(out, e.Count);
            if (e.RawValue) {
                Put32(out, *e.RawValue);
            } else if (e.SubDirectory) {
                Put32(out, FOffsets.at(*e.SubDirectory));
            } else if (e.Data.size() > 4) {
                Put32(out, dataPosition);
                dataPosition += uint32_t(e.Data.size());
                data.insert(data.end(), e.Data.begin(), e.Data.end());
            } else {
                TBytes field = e.Data;
                field.resize(4, 0);
                out.insert(out.end(), field.begin(), field.end());
            }
            if (!e.RawValue && !e.SubDirectory && ElementSize(e.Type) * e.Count != e.Data.size())
                throw std::logic_error("entry data does not match its count");
        }
        uint32_t next = 0;
        for (size_t c = 0; c + 1 < chain.size(); ++c)
            if (chain[c] == d) next = FOffsets.at(chain[c + 1]);
        Put32(out, next);
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

TBytes ExifPayload(const TBytes& tiff) {
    TBytes out = {'E', 'x', 'i', 'f', 0, 0};
    out.insert(out.end(), tiff.begin(), tiff.end());
    return out;
}

TBytes Segment(uint8_t marker, const TBytes& payload) {
    const size_t length = payload.size() + 2;
    TBytes out = {0xFF, marker, uint8_t(length >> 8), uint8_t(length)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

TBytes MakeJPEG(const std::vector<TBytes>& segmentsAfterSOI) {
    TBytes out = {0xFF, 0xD8};
    for (const auto& segment : segmentsAfterSOI)
        out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), std::begin(SmallPicture), std::end(SmallPicture));
    return out;
}

} // namespace QuilletTest
