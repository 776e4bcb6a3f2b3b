// The EXIF block and transformation that each container gives, over files built byte by
// byte: the known starts of an EXIF payload, PNG and WebP chunk walks, a HEIF's meta box with
// irot/imir against its EXIF Orientation, and files that lie about their sizes.

#include "containers/PictureContainers.h"
#include "ContainerBytes.h"
#include "TestSupport.h"
#include "exif/TagIDs.h"
#include "platform/DateTime.h"

#include <zlib.h>

#include <gtest/gtest.h>

using namespace Vexa::Exif;
using namespace QuilletTest;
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

TBytes ExifBlock(const TBytes& tiff) {
    return Text({"Exif\0\0", 6}) + tiff;
}

TContainerExif Read(TContainerExif (*reader)(Quillet::TStream&, TXMPRead), const TBytes& file,
                    TXMPRead xmp = TXMPRead::Read) {
    TUserMemoryStream stream(file.data(), int64_t(file.size()));
    return reader(stream, xmp);
}

// ---- PNG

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

// ---- HEIF

struct TProperty {
    std::string Type;
    uint8_t Value;
};

// A HEIF whose primary item 1 has the properties in this order and whose item 2 is an Exif
// item (or of the type and with the names of itemInfo) kept in the meta box's idat.
TBytes HEIF(const std::vector<TProperty>& properties, const TBytes& exifItem,
            const TBytes& itemInfo = Text("Exif") + TBytes{0}) {
    TBytes ipco, associations;
    for (size_t i = 0; i < properties.size(); ++i) {
        ipco = ipco + Box(properties[i].Type, {properties[i].Value});
        associations.push_back(uint8_t(i + 1));
    }
    const TBytes ipma = FullBox(
        "ipma", 0, BigEndian32(1) + TBytes{0, 1, uint8_t(properties.size())} + associations);
    const TBytes infe = FullBox("infe", 2, TBytes{0, 2, 0, 0} + itemInfo);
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

// The XMP packet a container keeps beside its EXIF block: a PNG's iTXt of the XMP key, a
// WebP's XMP chunk, a HEIF's mime item of type application/rdf+xml.
TEST(PictureContainers, TheXMPPacketBesideTheBlockIsFound) {
    const TBytes packet = Text("<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    const TBytes iTXt =
        PNGChunk("iTXt", Text("XML:com.adobe.xmp") + TBytes{0, 0, 0, 0, 0} + packet);
    const TBytes idat = PNGChunk("IDAT", TBytes(20, 1));
    const TBytes exif = PNGChunk("eXIf", TiffBlock(6));
    for (const auto& chunks : {std::vector{iTXt, idat}, std::vector{exif, idat, iTXt}}) {
        const TContainerExif found = Read(ReadPNGExif, PNG(chunks));
        EXPECT_EQ(found.XMP, packet);
        EXPECT_EQ(found.Block.empty(), chunks.size() == 2);
    }
    // Another text key is no packet.
    EXPECT_TRUE(
        Read(ReadPNGExif, PNG({PNGChunk("iTXt", Text("Comment") + TBytes{0, 0, 0, 0, 0} + packet)}))
            .XMP.empty());

    const TBytes vp8 = RIFFChunk("VP8 ", TBytes(10, 0));
    const TContainerExif webp =
        Read(ReadWebPExif, WebP({vp8, RIFFChunk("EXIF", TiffBlock(6)), RIFFChunk("XMP ", packet)}));
    EXPECT_EQ(webp.XMP, packet);
    EXPECT_EQ(webp.Block, ExifBlock(TiffBlock(6)));

    const TContainerExif heif =
        Read(ReadHEIFExif, HEIF({}, packet,
                                Text("mime") + Text("XMP") + TBytes{0} +
                                    Text("application/rdf+xml") + TBytes{0}));
    EXPECT_EQ(heif.XMP, packet);
    EXPECT_TRUE(heif.Block.empty());
    EXPECT_TRUE(Read(ReadHEIFExif,
                     HEIF({}, packet, Text("mime") + TBytes{0} + Text("image/jpeg") + TBytes{0}))
                    .XMP.empty());

    // The quick read stops at the block: what follows it is neither read nor checked, so a
    // packet behind it is not found and a lying length behind it raises only in the full read.
    TBytes lyingAfterBlock = PNG({exif, iTXt, idat});
    lyingAfterBlock[33 + exif.size()] = 0x7F; // the iTXt length
    const TContainerExif quick = Read(ReadPNGExif, lyingAfterBlock, TXMPRead::Skip);
    EXPECT_EQ(quick.Block, ExifBlock(TiffBlock(6)));
    EXPECT_TRUE(quick.XMP.empty());
    EXPECT_THROW(Read(ReadPNGExif, lyingAfterBlock), EInvalidPictureContainer);
    EXPECT_TRUE(Read(ReadWebPExif,
                     WebP({vp8, RIFFChunk("EXIF", TiffBlock(6)), RIFFChunk("XMP ", packet)}),
                     TXMPRead::Skip)
                    .XMP.empty());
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

// Each reader says where the file keeps the block it found, so that a rewrite replaces
// exactly those bytes. The offsets are counted by hand from the builders: the PNG signature
// and IHDR take 33 bytes; the RIFF header 12, VP8X 18, ALPH 14 with its pad byte; the HEIF's
// ftyp 24, meta's header 12, then hdlr 33, pitm 14, iinf 35, iloc 36, iprp 45, idat's header 8.
TEST(PictureContainers, ReadersTellWhereTheBlockLies) {
    const TBytes tiff = TiffBlock(1);
    const int64_t size = int64_t(tiff.size());
    const TBytes key = Text({"Raw profile type exif\0", 22});
    const TBytes text = key + Text(RawProfile(ExifBlock(tiff)));
    const TBytes idat = PNGChunk("IDAT", TBytes(10, 7));
    const struct {
        const char* What;
        TContainerExif (*Reader)(Quillet::TStream&, TXMPRead);
        TBytes File;
        TFileRange Expected;
    } cases[] = {
        {"eXIf", ReadPNGExif, PNG({idat, PNGChunk("eXIf", tiff)}), {33 + 22 + 8, size}},
        {"raw profile",
         ReadPNGExif,
         PNG({PNGChunk("tEXt", text), idat}),
         {33 + 8, int64_t(text.size())}},
        {"WebP",
         ReadWebPExif,
         WebP({RIFFChunk("VP8X", TBytes(10, 0)), RIFFChunk("ALPH", TBytes(5, 1)),
               RIFFChunk("EXIF", tiff)}),
         {12 + 18 + 14 + 8, size}},
        {"HEIF", ReadHEIFExif, HEIF({{"irot", 1}}, BigEndian32(0) + tiff), {207, 4 + size}},
    };
    for (const auto& c : cases) {
        const TContainerExif found = Read(c.Reader, c.File);
        EXPECT_EQ(found.Block, ExifBlock(tiff)) << c.What;
        ASSERT_EQ(found.BlockSource.size(), 1u) << c.What;
        EXPECT_EQ(found.BlockSource[0], c.Expected) << c.What;
    }
    EXPECT_TRUE(Read(ReadPNGExif, PNG({idat})).BlockSource.empty());

    // The boxes that a rewrite of the Exif item changes.
    const TBytes heif = HEIF({{"irot", 1}}, BigEndian32(0) + tiff);
    TUserMemoryStream stream(heif.data(), int64_t(heif.size()));
    const THEIFMeta meta = ReadHEIFMeta(stream);
    EXPECT_EQ(meta.Meta.Whole, (TFileRange{24, int64_t(heif.size()) - 24}));
    EXPECT_EQ(meta.ItemLocationBox.Whole, (TFileRange{118, 36}));
    EXPECT_EQ(meta.ItemDataBox.Payload, (TFileRange{207, 4 + size}));
    EXPECT_EQ(meta.PrimaryItem, 1u);
    EXPECT_EQ(meta.ExifItems, std::vector<uint32_t>{2});
    ASSERT_EQ(meta.Properties.size(), 1u);
    EXPECT_EQ(meta.Properties[0].Whole, (TFileRange{154 + 8 + 8, 9}));
}

// Tags spread over two EXIF segments: the list takes the capture time from the second, as
// a load and exiftool do, and the turn from the first.
TEST(CaptureValues, TimeFromAFurtherExifSegment) {
    TTiffBuilder first;
    first.AddDirectory({first.Ascii(0x010F, "Canon"), first.Short(0x0112, {6})});
    TTiffBuilder second;
    second.AddDirectory({second.Pointer(0x8769, 1)});
    second.AddDirectory({second.Ascii(0x9003, "2016:03:05 14:07:09")});
    TTempDir dir;
    const std::string file = dir / "split.jpg";
    WriteFileBytes(file, MakeJPEG({Segment(0xE1, ExifPayload(first.Build())),
                                   Segment(0xE1, ExifPayload(second.Build()))}));
    const TCaptureValues values = ReadCaptureValues(file, TPictureContainer::pcJPEG);
    EXPECT_FALSE(values.Empty);
    EXPECT_EQ(values.DateTimeOriginal, Quillet::EncodeDateTime(2016, 3, 5, 14, 7, 9, 0));
    EXPECT_EQ(values.Orientation, TTiffOrientation::toRightTop);
}
