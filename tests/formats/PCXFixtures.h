#pragma once
// Builders of small PCX files and the comparisons the PCX suites share.

#include "TestSupport.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace QuilletTest {

// A PCX file, field by field; the defaults give a valid 256-colour picture.
struct TPCXFixture {
    uint8_t Manufacturer = 10;
    uint8_t Version = 5;
    uint8_t BitsPerPixel = 8;
    uint8_t Planes = 1;
    uint16_t Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0;
    uint16_t BytesPerLine = 0;
    std::vector<uint8_t> Data;
    bool PaletteBlock = true;
    uint8_t PaletteSignature = 12;
    // Palette entries by index as red, green, blue; the others are 0, 0, 0.
    std::map<int, std::array<uint8_t, 3>> Colors;
    // The same for the header's 16-entry palette.
    std::map<int, std::array<uint8_t, 3>> HeaderColors;

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> bytes(128, 0);
        auto word = [&](int offset, uint16_t value) {
            bytes[offset] = uint8_t(value & 0xFF);
            bytes[offset + 1] = uint8_t(value >> 8);
        };
        bytes[0] = Manufacturer;
        bytes[1] = Version;
        bytes[2] = 1;
        bytes[3] = BitsPerPixel;
        word(4, Xmin);
        word(6, Ymin);
        word(8, Xmax);
        word(10, Ymax);
        for (const auto& [index, rgb] : HeaderColors)
            for (int c = 0; c < 3; ++c)
                bytes[16 + 3 * index + c] = rgb[c];
        bytes[65] = Planes;
        word(66, BytesPerLine);
        bytes.insert(bytes.end(), Data.begin(), Data.end());
        if (PaletteBlock) {
            std::vector<uint8_t> palette(769, 0);
            palette[0] = PaletteSignature;
            for (const auto& [index, rgb] : Colors)
                for (int c = 0; c < 3; ++c)
                    palette[1 + 3 * index + c] = rgb[c];
            bytes.insert(bytes.end(), palette.begin(), palette.end());
        }
        return bytes;
    }
};

// Pixels that differ between two pictures of the same size, compared as 8-bit RGB;
// an empty text when they are equal.
inline std::string PixelDifference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size())
        return "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) +
               " instead of " + std::to_string(expected.width()) + "x" +
               std::to_string(expected.height());
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != e.pixel(x, y) && differing++ == 0)
                first = " first at (" + std::to_string(x) + "," + std::to_string(y) + ")";
    return differing ? std::to_string(differing) + " pixels differ," + first : std::string();
}

// The committed PCX files that netpbm and ImageMagick wrote (see make-pcx-fixtures.sh).
inline std::filesystem::path FixtureDir() {
    return std::filesystem::path(QUILLET_SOURCE_DIR) / "tests/formats/fixtures";
}

// ImageMagick's convert, under the name Debian gives it where there is one.
inline std::string ImageMagickConvert() {
    for (const char* name : {"convert-im6.q16", "magick", "convert"})
        if (HaveTool(name)) return name;
    return {};
}

} // namespace QuilletTest
