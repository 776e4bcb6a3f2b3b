// The EXIF block and transformation that each container gives, over files built byte by
// byte: the known starts of an EXIF payload, PNG and WebP chunk walks, a HEIF's meta box with
// irot/imir against its EXIF Orientation, and files that lie about their sizes.

#include "exif/PictureContainers.h"
#include "TestSupport.h"
#include "TiffBuilder.h"
#include "exif/TagIDs.h"

#include <zlib.h>

#include <gtest/gtest.h>

using namespace Vexa::Exif;
using QuilletTest::TBytes;
using QuilletTest::TTiffBuilder;
using O = TTiffOrientation;

namespace {

const char DateText[] = "2021:07:14 10:21:36";

// A TIFF block with IFD0's Orientation and an Exif directory with DateTimeOriginal.
TBytes TiffBlock(uint16_t orientation) {
    TTiffBuilder tiff;
    tiff.AddDirectory(
        {tiff.Short(TagIDs::Orientation, {orientation}), tiff.Pointer(TagIDs::ExifIFDPointer, 1)});
    tiff.AddDirectory({tiff.Ascii(TagIDs::DateTimeOriginal, DateText)});
    return tiff.Build();
}

TBytes operator+(TBytes a, const TBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TBytes Text(std::string_view text) {
    return TBytes(text.begin(), text.end());
}

TBytes BigEndian32(uint32_t value) {
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

TBytes LittleEndian32(uint32_t value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

TBytes ExifBlock(const TBytes& tiff) {
    return Text({"Exif\0\0", 6}) + tiff;
}

TContainerExif Read(TContainerExif (*reader)(Quillet::TStream&), const TBytes& file) {
    TUserMemoryStream stream(file.data(), int64_t(file.size()));
    return reader(stream);
}

// ---- PNG

TBytes PNGChunk(std::string_view type, const TBytes& data) {
    return BigEndian32(uint32_t(data.size())) + Text(type) + data + BigEndian32(0);
}

TBytes PNG(const std::vector<TBytes>& chunksBeforeIEND) {
    TBytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file = file + PNGChunk("IHDR", TBytes(13, 1));
    for (const TBytes& chunk : chunksBeforeIEND)
        file = file + chunk;
    return file + PNGChunk("IEND", {});
}

// The hex text form that ImageMagick and exiv2 write.
std::string RawProfile(const TBytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text = "\nexif\n" + std::to_string(bytes.size()) + "\n";
    for (size_t i = 0; i < bytes.size(); ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
        if (i % 36 == 35) text += '\n';
    }
    return text + "\n";
}

TBytes Compressed(const std::string& text) {
    uLongf size = compressBound(uLong(text.size()));
    TBytes out(size);
    compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()));
    out.resize(size);
    return out;
}

// ---- WebP

TBytes RIFFChunk(std::string_view type, const TBytes& data) {
    TBytes chunk = Text(type) + LittleEndian32(uint32_t(data.size())) + data;
    if (data.size() % 2) chunk.push_back(0);
    return chunk;
}

TBytes WebP(const std::vector<TBytes>& chunks) {
    TBytes body = Text("WEBP");
    for (const TBytes& chunk : chunks)
        body = body + chunk;
    return Text("RIFF") + LittleEndian32(uint32_t(body.size())) + body;
}

// ---- HEIF

TBytes Box(std::string_view type, const TBytes& payload) {
    return BigEndian32(uint32_t(8 + payload.size())) + Text(type) + payload;
}

TBytes FullBox(std::string_view type, uint8_t version, const TBytes& payload) {
    return Box(type, TBytes{version, 0, 0, 0} + payload);
}

struct TProperty {
    std::string Type;
    uint8_t Value;
};

// A HEIF whose primary item 1 has the properties in this order and whose item 2 is an Exif
// item kept in the meta box's idat.
TBytes HEIF(const std::vector<TProperty>& properties, const TBytes& exifItem) {
    TBytes ipco, associations;
    for (size_t i = 0; i < properties.size(); ++i) {
        ipco = ipco + Box(properties[i].Type, {properties[i].Value});
        associations.push_back(uint8_t(i + 1));
    }
    const TBytes ipma = FullBox(
        "ipma", 0, BigEndian32(1) + TBytes{0, 1, uint8_t(properties.size())} + associations);
    const TBytes infe = FullBox("infe", 2, TBytes{0, 2, 0, 0} + Text("Exif") + TBytes{0});
    const TBytes iinf = FullBox("iinf", 0, TBytes{0, 1} + infe);
    // Version 1: offset, length and base offset 4 bytes each, construction method 1 (idat).
    const TBytes iloc =
        FullBox("iloc", 1,
                TBytes{0x44, 0x40, 0, 1, 0, 2, 0, 1, 0, 0} + BigEndian32(0) + TBytes{0, 1} +
                    BigEndian32(0) + BigEndian32(uint32_t(exifItem.size())));
    const TBytes meta = FullBox("meta", 0,
                                FullBox("hdlr", 0, TBytes(4, 0) + Text("pict") + TBytes(13, 0)) +
                                    FullBox("pitm", 0, {0, 1}) + iinf + iloc +
                                    Box("iprp", Box("ipco", ipco) + ipma) + Box("idat", exifItem));
    return Box("ftyp", Text("heic") + TBytes(4, 0) + Text("mif1heic")) + meta;
}

} // namespace

TEST(PictureContainers, ExifPayloadIsFoundWhicheverStartItHas) {
    const TBytes tiff = TiffBlock(6);
    const TBytes expected = ExifBlock(tiff);
    const struct {
        const char* What;
        TBytes Payload;
    } cases[] = {
        {"the TIFF header at once", tiff},
        {"Exif 00 00", ExifBlock(tiff)},
        {"an APP1 marker with its length", TBytes{0xFF, 0xE1, 0x12, 0x34} + ExifBlock(tiff)},
        {"a HEIF offset of 6 over Exif 00 00", BigEndian32(6) + ExifBlock(tiff)},
        {"a HEIF offset of 0 before Exif 00 00", BigEndian32(0) + ExifBlock(tiff)},
        {"a HEIF offset of 0 before the header", BigEndian32(0) + tiff},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizedExifBlock(c.Payload.data(), c.Payload.size()), expected) << c.What;
    for (const TBytes& garbage : {TBytes{}, Text("Exif"), BigEndian32(0xFFFFFFF0) + tiff,
                                  Text({"MM\0\x2B", 4}) + TBytes(8, 0)})
        EXPECT_TRUE(NormalizedExifBlock(garbage.data(), garbage.size()).empty());
}

// eXIf before or after IDAT, and the older hex text in tEXt, zTXt and iTXt chunks; eXIf wins.
TEST(PictureContainers, PNGTakesEXIfOrTheRawProfileText) {
    const TBytes idat = PNGChunk("IDAT", TBytes(100, 7));
    const std::string profile = RawProfile(ExifBlock(TiffBlock(3)));
    const TBytes key = Text({"Raw profile type exif\0", 22});
    const struct {
        const char* What;
        TBytes File;
        uint16_t Orientation;
    } cases[] = {
        {"eXIf before IDAT", PNG({PNGChunk("eXIf", TiffBlock(8)), idat}), 8},
        {"eXIf after IDAT", PNG({idat, PNGChunk("eXIf", TiffBlock(8))}), 8},
        {"tEXt", PNG({PNGChunk("tEXt", key + Text(profile)), idat}), 3},
        {"zTXt", PNG({PNGChunk("zTXt", key + TBytes{0} + Compressed(profile)), idat}), 3},
        {"iTXt compressed",
         PNG({PNGChunk("iTXt", key + TBytes{1, 0, 0, 0} + Compressed(profile)), idat}), 3},
        {"eXIf after the text",
         PNG({PNGChunk("tEXt", key + Text(profile)), idat, PNGChunk("eXIf", TiffBlock(8))}), 8},
    };
    for (const auto& c : cases) {
        const TContainerExif found = Read(ReadPNGExif, c.File);
        const TBytes expected = ExifBlock(TiffBlock(c.Orientation));
        EXPECT_EQ(found.Block, expected) << c.What;
    }
    EXPECT_TRUE(Read(ReadPNGExif, PNG({idat})).Block.empty());
}

TEST(PictureContainers, WebPTakesItsEXIFChunkWithOrWithoutExifHeader) {
    const TBytes vp8 = RIFFChunk("VP8X", TBytes(10, 0)) + RIFFChunk("ALPH", TBytes(5, 1));
    for (const TBytes& payload : {TiffBlock(5), ExifBlock(TiffBlock(5))})
        EXPECT_EQ(Read(ReadWebPExif, WebP({vp8, RIFFChunk("EXIF", payload)})).Block,
                  ExifBlock(TiffBlock(5)));
    EXPECT_TRUE(Read(ReadWebPExif, WebP({vp8})).Block.empty());
}

// The container's irot/imir in property order is the orientation, whatever the EXIF
// Orientation says; the EXIF block is still found for the capture time.
TEST(PictureContainers, HEIFOrientationIsItsTransformationNeverItsEXIFOrientation) {
    const TBytes exif = BigEndian32(6) + ExifBlock(TiffBlock(6));
    const struct {
        std::vector<TProperty> Properties;
        O Expected;
    } cases[] = {
        {{}, O::toUndefined},
        {{{"ispe", 0}}, O::toUndefined},
        {{{"irot", 0}}, O::toTopLeft},
        {{{"irot", 1}}, O::toLeftBottom}, // 90 degrees anticlockwise
        {{{"irot", 2}}, O::toBottomRight},
        {{{"irot", 3}}, O::toRightTop},
        {{{"imir", 0}}, O::toTopRight},
        {{{"imir", 1}}, O::toBottomLeft},
        {{{"irot", 1}, {"imir", 0}}, O::toRightBottom},
        {{{"irot", 3}, {"imir", 0}}, O::toLeftTop},
        {{{"imir", 0}, {"irot", 1}}, O::toLeftTop},
    };
    for (const auto& c : cases) {
        const TContainerExif found = Read(ReadHEIFExif, HEIF(c.Properties, exif));
        EXPECT_EQ(found.Transform, c.Expected) << c.Properties.size();
        EXPECT_EQ(found.Block, ExifBlock(TiffBlock(6)));
    }
}

// Every size is checked against the file: a lying length raises our error, and every byte
// flipped or the file cut at any length gives a result or our error, never a read past the
// data (the sanitizers watch).
TEST(PictureContainers, LyingSizesRaiseOurErrorAndCutFilesNeverCrash) {
    const TBytes exif = BigEndian32(0) + ExifBlock(TiffBlock(6));
    const TBytes heif = HEIF({{"irot", 1}}, exif);
    const TBytes png = PNG({PNGChunk("eXIf", TiffBlock(8)), PNGChunk("IDAT", TBytes(50, 1))});
    const TBytes webp = WebP({RIFFChunk("VP8X", TBytes(10, 0)), RIFFChunk("EXIF", TiffBlock(5))});
    TBytes lyingPNG = png;
    lyingPNG[33 + 3] = 0xFF; // the eXIf length
    EXPECT_THROW(Read(ReadPNGExif, lyingPNG), EInvalidPictureContainer);
    TBytes lyingWebP = webp;
    lyingWebP[12 + 4 + 2] = 0x7F; // the VP8X length
    EXPECT_THROW(Read(ReadWebPExif, lyingWebP), EInvalidPictureContainer);
    TBytes lyingHEIF = heif;
    lyingHEIF[24 + 1] = 0x7F; // the meta box's size
    EXPECT_THROW(Read(ReadHEIFExif, lyingHEIF), EInvalidPictureContainer);

    for (const auto& [reader, file] : {std::pair{&ReadHEIFExif, heif}, std::pair{&ReadPNGExif, png},
                                       std::pair{&ReadWebPExif, webp}})
        for (size_t i = 0; i <= file.size(); ++i) {
            TBytes flipped = file;
            if (i < file.size()) flipped[i] ^= 0xFF;
            const TBytes cut(file.begin(), file.begin() + long(i));
            for (const TBytes& damaged : {flipped, cut}) {
                try {
                    Read(reader, damaged);
                } catch (const Quillet::Exception&) {
                }
            }
        }
}

// A TIFF-based RAW lists its embedded JPEGs, the largest first, and only those that start
// like a JPEG and lie inside the file.
TEST(PictureContainers, RawPreviewsAreTheEmbeddedJPEGsLargestFirst) {
    const TBytes small = QuilletTest::MakeJPEG({});
    const TBytes large = QuilletTest::MakeJPEG({QuilletTest::Segment(0xFE, TBytes(300, 'x'))});
    // IFD0 holds the small JPEG and points at a sub-directory with the large one as its
    // JPEG-compressed strip and a range past the end of the file.
    const auto build = [&](uint32_t smallAt, uint32_t largeAt) {
        TTiffBuilder tiff;
        tiff.AddDirectory({tiff.Long(0x0201, {smallAt}),
                           tiff.Long(0x0202, {uint32_t(small.size())}), tiff.Pointer(0x014A, 1)});
        tiff.AddDirectory({tiff.Short(0x0103, {7}), tiff.Long(0x0111, {largeAt}),
                           tiff.Long(0x0117, {uint32_t(large.size())}),
                           tiff.Long(0x0201, {largeAt + 100000}), tiff.Long(0x0202, {50})});
        return tiff.Build();
    };
    const uint32_t smallAt = uint32_t(build(0, 0).size());
    const uint32_t largeAt = smallAt + uint32_t(small.size());
    const TBytes block = build(smallAt, largeAt);
    ASSERT_EQ(block.size(), smallAt);
    const TBytes file = block + small + large;
    TUserMemoryStream stream(file.data(), int64_t(file.size()));
    const auto found = FindRawPreviews(stream, TPictureContainer::pcTIFF);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].Offset, largeAt);
    EXPECT_EQ(found[0].Length, int64_t(large.size()));
    EXPECT_EQ(found[1].Offset, smallAt);
}
