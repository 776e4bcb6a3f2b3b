// The chunk and box cursors over files built byte by byte: the ranges each step yields (their
// offsets counted by hand), the sizes that mean something special, damage inside a box
// against a cut end of the file, and every byte flipped and every length cut.

#include "containers/Cursors.h"
#include "ContainerBytes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Vexa::Exif;
using namespace QuilletTest;

namespace {

struct TExpectedChunk {
    std::string Type;
    TFileRange Whole, Header, Payload;
};

void ExpectChunk(const std::optional<TChunk>& chunk, const TExpectedChunk& expected) {
    ASSERT_TRUE(chunk.has_value()) << expected.Type;
    EXPECT_EQ(std::string(chunk->Type.data(), 4), expected.Type);
    EXPECT_EQ(chunk->Whole, expected.Whole) << expected.Type;
    EXPECT_EQ(chunk->Header, expected.Header) << expected.Type;
    EXPECT_EQ(chunk->Payload, expected.Payload) << expected.Type;
}

// An error of ours with exactly this text.
template <class TCall> void ExpectDamage(TCall call, const std::string& what) {
    try {
        call();
        ADD_FAILURE() << "no error for " << what;
    } catch (const EInvalidPictureContainer& e) {
        EXPECT_EQ(std::string(e.what()), "Beschädigte Bilddatei: " + what);
    }
}

const std::string UserType = "0123456789abcdef";

// ftyp; a box with a 64-bit size; a uuid box; a full box with one child; a last box of size 0.
TBytes BoxFile() {
    return Box("ftyp", Text("heic") + TBytes(4, 0)) + BigEndian32(1) + Text("free") +
           BigEndian32(0) + BigEndian32(20) + TBytes(4, 9) +
           Box("uuid", Text(UserType) + TBytes{1, 2, 3}) +
           Box("meta", TBytes{1, 0, 2, 3} + Box("hdlr", TBytes(4, 0))) + BigEndian32(0) +
           Text("mdat") + TBytes(5, 0xAB);
}

} // namespace

TEST(BoxCursor, EachBoxWithItsHeaderAndPayload) {
    const TBytes file = BoxFile();
    ASSERT_EQ(file.size(), 100u);
    TUserMemoryStream stream(file.data(), int64_t(file.size()));
    TBoxCursor top = TBoxCursor::OfFile(stream);
    ExpectChunk(top.Next(), {"ftyp", {0, 16}, {0, 8}, {8, 8}});
    ExpectChunk(top.Next(), {"free", {16, 20}, {16, 16}, {32, 4}});
    const auto uuid = top.Next();
    ExpectChunk(uuid, {"uuid", {36, 27}, {36, 24}, {60, 3}});
    EXPECT_TRUE(uuid->IsUUID(UserType));
    EXPECT_FALSE(uuid->IsUUID("0123456789abcdeX"));

    const auto meta = top.Next();
    ExpectChunk(meta, {"meta", {63, 24}, {63, 8}, {71, 16}});
    const TFullBoxHeader full = ReadFullBoxHeader(stream, *meta);
    EXPECT_EQ(full.Version, 1);
    EXPECT_EQ(full.Flags, 0x000203u);
    EXPECT_EQ(full.Rest, (TFileRange{75, 12}));
    TBoxCursor children = top.Children(*meta, 4);
    ExpectChunk(children.Next(), {"hdlr", {75, 12}, {75, 8}, {83, 4}});
    EXPECT_FALSE(children.Next().has_value());

    ExpectChunk(top.Next(), {"mdat", {87, 13}, {87, 8}, {95, 5}});
    EXPECT_FALSE(top.Next().has_value());

    // Find skips to the type asked for, and what a box holds is read through its piece at
    // the file's offsets.
    TBoxCursor again = TBoxCursor::OfFile(stream);
    ExpectChunk(again.Find("mdat"), {"mdat", {87, 13}, {87, 8}, {95, 5}});
    TFilePiece piece(stream, {87, 13}, 100);
    uint8_t byte = 0;
    piece.SetPosition(99);
    piece.ReadBuffer(&byte, 1);
    EXPECT_EQ(byte, 0xAB);
    EXPECT_EQ(piece.Bytes({95, 5})[0], 0xAB);
    ExpectDamage([&] { piece.Bytes({86, 2}); }, "Daten außerhalb der Box");
}

// Inside a box a size that does not fit is damage; at the top of the file it is a cut or
// padded end, and the boxes before it count.
TEST(BoxCursor, DamageInsideABoxRaisesACutEndStopsTheWalk) {
    const TBytes ftyp = Box("ftyp", TBytes(8, 0));
    const struct {
        const char* What;
        TBytes Child;
    } damaged[] = {
        {"past its parent", BigEndian32(100) + Text("hdlr")},
        {"smaller than its header", BigEndian32(4) + Text("hdlr") + TBytes(4, 0)},
        {"a 64-bit size smaller than its header",
         BigEndian32(1) + Text("hdlr") + BigEndian32(0) + BigEndian32(15)},
        {"a 64-bit size past its parent",
         BigEndian32(1) + Text("hdlr") + BigEndian32(1) + BigEndian32(16)},
        {"a 64-bit size cut off", BigEndian32(1) + Text("hdlr") + BigEndian32(0)},
        {"a uuid without its type", Box("uuid", TBytes(15, 0))},
    };
    for (const auto& c : damaged) {
        const TBytes file = ftyp + Box("meta", c.Child);
        TUserMemoryStream stream(file.data(), int64_t(file.size()));
        TBoxCursor top = TBoxCursor::OfFile(stream);
        top.Next();
        const auto meta = top.Next();
        ASSERT_TRUE(meta.has_value()) << c.What;
        TBoxCursor children = top.Children(*meta);
        ExpectDamage([&] { children.Next(); }, "Box reicht über ihre Hülle hinaus");

        // The same box at the top of a file ends the walk after ftyp.
        const TBytes cut = ftyp + c.Child;
        TUserMemoryStream cutStream(cut.data(), int64_t(cut.size()));
        TBoxCursor cutTop = TBoxCursor::OfFile(cutStream);
        EXPECT_TRUE(cutTop.Next().has_value()) << c.What;
        EXPECT_FALSE(cutTop.Next().has_value()) << c.What;
    }

    const TBytes file = ftyp + Box("free", TBytes(2, 0));
    TUserMemoryStream stream(file.data(), int64_t(file.size()));
    TBoxCursor top = TBoxCursor::OfFile(stream);
    top.Next();
    const auto small = top.Next();
    ExpectDamage([&] { top.Children(*small, 3); }, "Box zu kurz");
    ExpectDamage([&] { ReadFullBoxHeader(stream, *small); }, "Box zu kurz");
}

TEST(BoxCursor, NestingAndCountsAreCapped) {
    TBytes nested = Box("deep", {});
    for (int i = 0; i < MaxBoxDepth + 1; ++i)
        nested = Box("deep", nested);
    TUserMemoryStream stream(nested.data(), int64_t(nested.size()));
    ExpectDamage(
        [&] {
            std::function<void(TBoxCursor&)> walk = [&](TBoxCursor& level) {
                while (const auto box = level.Next()) {
                    TBoxCursor children = level.Children(*box);
                    walk(children);
                }
            };
            TBoxCursor top = TBoxCursor::OfFile(stream);
            walk(top);
        },
        "Boxen zu tief verschachtelt");

    const TBytes free = Box("free", {});
    TBytes many;
    for (int i = 0; i <= MaxContainerEntries; ++i)
        many.insert(many.end(), free.begin(), free.end());
    TUserMemoryStream manyStream(many.data(), int64_t(many.size()));
    TBoxCursor top = TBoxCursor::OfFile(manyStream);
    ExpectDamage(
        [&] {
            while (top.Next()) {
            }
        },
        "zu viele Boxen");
}

TEST(PNGChunkCursor, ChunksWithTheirCRCAndACutEnd) {
    const TBytes file = PNG({PNGChunk("eXIf", TBytes(5, 1))});
    TUserMemoryStream stream(file.data(), int64_t(file.size()));
    TPNGChunkCursor chunks(stream);
    ExpectChunk(chunks.Next(), {"IHDR", {8, 25}, {8, 8}, {16, 13}});
    ExpectChunk(chunks.Next(), {"eXIf", {33, 17}, {33, 8}, {41, 5}});
    ExpectChunk(chunks.Next(), {"IEND", {50, 12}, {50, 8}, {58, 0}});
    EXPECT_FALSE(chunks.Next().has_value());

    // Cut inside the CRC of IEND: the rest is no chunk, what came before counts.
    const TBytes cut(file.begin(), file.end() - 1);
    TUserMemoryStream cutStream(cut.data(), int64_t(cut.size()));
    TPNGChunkCursor cutChunks(cutStream);
    EXPECT_TRUE(cutChunks.Next() && cutChunks.Next());
    EXPECT_FALSE(cutChunks.Next().has_value());

    TBytes lying = file;
    lying[33 + 3] = 0x40; // the eXIf length
    TUserMemoryStream lyingStream(lying.data(), int64_t(lying.size()));
    TPNGChunkCursor lyingChunks(lyingStream);
    lyingChunks.Next();
    ExpectDamage([&] { lyingChunks.Next(); }, "PNG-Block reicht über das Dateiende");

    const TBytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0, 0, 0};
    TUserMemoryStream jpegStream(jpeg.data(), int64_t(jpeg.size()));
    ExpectDamage([&] { TPNGChunkCursor{jpegStream}; }, "keine PNG-Datei");
}

TEST(RIFFChunkCursor, PaddedChunksInsideTheFormSize) {
    // The form's size leaves out four trailing bytes, which are no chunk.
    const TBytes file =
        WebP({RIFFChunk("VP8X", TBytes(10, 0)), RIFFChunk("ALPH", TBytes(5, 1))}) + Text("junk");
    TUserMemoryStream stream(file.data(), int64_t(file.size()));
    TRIFFChunkCursor chunks(stream, "WEBP", "WebP");
    EXPECT_EQ(chunks.Chunks(), (TFileRange{12, 32}));
    ExpectChunk(chunks.Next(), {"VP8X", {12, 18}, {12, 8}, {20, 10}});
    ExpectChunk(chunks.Next(), {"ALPH", {30, 14}, {30, 8}, {38, 5}});
    EXPECT_FALSE(chunks.Next().has_value());

    TBytes lying = file;
    lying[12 + 4] = 11; // VP8X now ends inside ALPH's header, whose rest reads as a huge length
    TUserMemoryStream lyingStream(lying.data(), int64_t(lying.size()));
    TRIFFChunkCursor lyingChunks(lyingStream, "WEBP", "WebP");
    lyingChunks.Next();
    ExpectDamage([&] { lyingChunks.Next(); }, "RIFF-Block reicht über das Dateiende");

    TBytes avi = file;
    std::copy_n("AVI ", 4, avi.begin() + 8);
    TUserMemoryStream aviStream(avi.data(), int64_t(avi.size()));
    ExpectDamage([&] { TRIFFChunkCursor(aviStream, "WEBP", "WebP"); }, "keine WebP-Datei");
}

// Whatever the bytes say, every range a cursor yields lies inside what holds it, with the
// header first and the payload behind it; and every failure is our own error.
TEST(Cursors, EveryFlippedByteAndEveryCutYieldsRangesInsideTheirParent) {
    const auto checkNested = [](const TChunk& chunk, TFileRange parent, size_t fileSize) {
        EXPECT_GE(chunk.Whole.Offset, parent.Offset);
        EXPECT_LE(chunk.Whole.End(), parent.End());
        EXPECT_LE(chunk.Whole.End(), int64_t(fileSize));
        EXPECT_EQ(chunk.Header.Offset, chunk.Whole.Offset);
        EXPECT_EQ(chunk.Payload.Offset, chunk.Header.End());
        EXPECT_GE(chunk.Payload.Length, 0);
        EXPECT_LE(chunk.Payload.End(), chunk.Whole.End());
    };
    const auto walkBoxes = [&](TStream& stream, size_t size) {
        std::function<void(TBoxCursor&, TFileRange)> walk = [&](TBoxCursor& level,
                                                                TFileRange parent) {
            while (const auto box = level.Next()) {
                checkNested(*box, parent, size);
                try {
                    TBoxCursor children = level.Children(*box);
                    walk(children, box->Payload);
                } catch (const EInvalidPictureContainer&) {
                    // a payload that is no list of boxes
                }
            }
        };
        TBoxCursor top = TBoxCursor::OfFile(stream);
        walk(top, {0, int64_t(size)});
    };
    const auto walkPNG = [&](TStream& stream, size_t size) {
        TPNGChunkCursor chunks(stream);
        while (const auto chunk = chunks.Next())
            checkNested(*chunk, {8, int64_t(size) - 8}, size);
    };
    const auto walkRIFF = [&](TStream& stream, size_t size) {
        TRIFFChunkCursor chunks(stream, "WEBP", "WebP");
        while (const auto chunk = chunks.Next())
            checkNested(*chunk, chunks.Chunks(), size);
    };
    const struct {
        std::function<void(TStream&, size_t)> Walk;
        TBytes File;
    } families[] = {
        {walkBoxes, BoxFile()},
        {walkPNG, PNG({PNGChunk("eXIf", TBytes(9, 1)), PNGChunk("IDAT", TBytes(4, 2))})},
        {walkRIFF, WebP({RIFFChunk("VP8X", TBytes(10, 0)), RIFFChunk("EXIF", TBytes(7, 3))})},
    };
    for (const auto& family : families)
        for (size_t i = 0; i <= family.File.size(); ++i) {
            TBytes flipped = family.File;
            if (i < flipped.size()) flipped[i] ^= 0xFF;
            const TBytes cut(family.File.begin(), family.File.begin() + long(i));
            for (const TBytes& damaged : {flipped, cut}) {
                TUserMemoryStream stream(damaged.data(), int64_t(damaged.size()));
                try {
                    family.Walk(stream, damaged.size());
                } catch (const EInvalidPictureContainer&) {
                }
            }
        }
}
