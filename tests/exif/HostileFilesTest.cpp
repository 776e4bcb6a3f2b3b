// Crafted files, one per kind of attack on a reader, run through the whole engine as the
// program uses it: load, read the typed properties, parse the maker note, save to memory
// and load the result. Each must end with our own error or with partial data.

#include "TestSupport.h"
#include "TiffBuilder.h"

#include "exif/Exif.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Vexa::Exif;
using namespace QuilletTest;

namespace {

TBytes operator+(TBytes a, const TBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const TBytes SOI = {0xFF, 0xD8};

// What the program does with a picture: every step may raise only our own errors.
void ExerciseJPEG(const TBytes& file) {
    TExifData data;
    try {
        Quillet::TMemoryStream in(file);
        data.LoadFromJPEG(in);
    } catch (const Quillet::Exception&) {
        return;
    }
    (void)data.DateTimeOriginal();
    (void)data.Orientation();
    (void)data.Comments();
    (void)data.CameraModel();
    (void)data.HasThumbnail();
    (void)data.MakerNote();
    try {
        data.SetOrientation(TTiffOrientation::toRightTop);
        Quillet::TMemoryStream in(file), out;
        data.SaveToJPEG(in, out);
        TExifData again;
        out.SetPosition(0);
        again.LoadFromJPEG(out);
        EXPECT_EQ(again.Orientation(), TTiffOrientation::toRightTop);
    } catch (const Quillet::Exception&) {
    }
}

// An EXIF block read as a stream, without the segment's 64 KiB limit.
void ExerciseExifBlock(const TBytes& tiff) {
    TExifData data;
    try {
        Quillet::TMemoryStream in(ExifPayload(tiff));
        data.LoadFromStream(in);
        (void)data.DateTimeOriginal();
        (void)data.MakerNote();
        Quillet::TMemoryStream out;
        data.SaveToStream(out);
    } catch (const Quillet::Exception&) {
    }
}

TBytes JPEGWithExif(const TBytes& tiff) {
    return MakeJPEG({Segment(0xE1, ExifPayload(tiff))});
}

TBytes Le32(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

TBytes Entry(uint16_t id, uint16_t type, uint32_t count, uint32_t value) {
    return TBytes{uint8_t(id), uint8_t(id >> 8), uint8_t(type), uint8_t(type >> 8)} + Le32(count) +
           Le32(value);
}

// One directory written by hand: its entry count, the entries and the next offset.
TBytes Directory(uint16_t count, const TBytes& entries, uint32_t next = 0) {
    return TBytes{uint8_t(count), uint8_t(count >> 8)} + entries + Le32(next);
}

// A little-endian TIFF header whose IFD0 stands at offset 8.
const TBytes TiffHeader = {'I', 'I', 42, 0, 8, 0, 0, 0};

// Where a byte pattern first stands in a block.
uint32_t Find(const TBytes& block, const TBytes& pattern) {
    const auto at = std::search(block.begin(), block.end(), pattern.begin(), pattern.end());
    EXPECT_NE(at, block.end());
    return static_cast<uint32_t>(at - block.begin());
}

TEST(HostileFiles, SegmentStructure) {
    const TBytes cases[] = {
        SOI + TBytes{0xFF, 0xE1, 0x00, 0x00, 'E', 'x', 'i', 'f'},       // length field 0
        SOI + TBytes{0xFF, 0xE1, 0x00, 0x01, 'E', 'x', 'i', 'f'},       // length field 1
        SOI + TBytes{0xFF, 0xE1, 0x40, 0x00, 'E', 'x', 'i', 'f', 0, 0}, // runs past the end
        SOI + TBytes(1 << 20, 0xFF),                                    // a megabyte of fill bytes
        TBytes(1 << 20, 0xFF),                                          // no SOI at all
        SOI + TBytes{0xFF, 0xDA, 0x00, 0x02} + TBytes(100000, 0xFF),    // fill bytes behind SOS
    };
    for (const auto& file : cases)
        ExerciseJPEG(file);
}

TEST(HostileFiles, DirectoriesAndEntries) {
    const uint32_t second = 8 + 2 + 12 + 4; // where a directory behind a one-entry IFD0 stands
    const TBytes cases[] = {
        // IFD0 far outside the block.
        TBytes{'I', 'I', 42, 0, 0xF0, 0xFF, 0xFF, 0xFF},
        // 0xFFFF entries announced in a small block.
        TiffHeader + Directory(0xFFFF, Entry(0x0112, 3, 1, 6)),
        // count x size wraps 32 bits: 0x40000001 LONGs are 4 bytes after the wrap.
        TiffHeader + Directory(1, Entry(0x0110, 4, 0x40000001, 8)),
        // 0x7FFFFFFF bytes claimed in a block of a few dozen.
        TiffHeader + Directory(1, Entry(0x010F, 2, 0x7FFFFFFF, 8)),
        // Data far outside the block.
        TiffHeader + Directory(1, Entry(0x9003, 2, 20, 0xFFFFFFF0)),
        // Types 0 and 0xFFFF.
        TiffHeader + Directory(2, Entry(0x0112, 0, 1, 6) + Entry(0x0110, 0xFFFF, 4, 8)),
        // A chain that comes back to itself, and one that loops through a second directory.
        TiffHeader + Directory(1, Entry(0x0112, 3, 1, 6), 8),
        TiffHeader + Directory(1, Entry(0x0112, 3, 1, 6), second) +
            Directory(1, Entry(0x0112, 3, 1, 3), 8),
        // Sub-directory pointers back to IFD0 and at themselves.
        TiffHeader + Directory(2, Entry(0x8769, 4, 1, 8) + Entry(0x8825, 4, 1, 8)),
        TiffHeader + Directory(1, Entry(0x8769, 4, 1, second), 0) +
            Directory(1, Entry(0xA005, 4, 1, second)),
        // A thumbnail far outside the block, and one with a huge length.
        TiffHeader + Directory(1, Entry(0x0112, 3, 1, 1), second) +
            Directory(2, Entry(0x0201, 4, 1, 0xFFFFFFF0) + Entry(0x0202, 4, 1, 0xFFFFFFFF)),
    };
    for (const auto& tiff : cases) {
        ExerciseJPEG(JPEGWithExif(tiff));
        ExerciseExifBlock(tiff);
    }
}

// A thumbnail whose header is real but whose picture data never ends.
TEST(HostileFiles, ThumbnailWithoutEnd) {
    const TBytes thumbnailStart = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43};
    auto build = [&](uint32_t offset) {
        TTiffBuilder b;
        b.AddDirectory({b.Short(0x0112, {1})});
        b.AddDirectory({b.Long(0x0201, {offset}), b.Long(0x0202, {0xFFFFFFFF}),
                        b.Undefined(0x9999, thumbnailStart + TBytes(200, 0x11))});
        return b.Build({0, 1});
    };
    const TBytes tiff = build(Find(build(0), thumbnailStart));
    ExerciseJPEG(JPEGWithExif(tiff));
    ExerciseExifBlock(tiff);
}

// 20000 directories in one chain: only the first two are used.
TEST(HostileFiles, VeryLongDirectoryChain) {
    constexpr uint32_t count = 20000, size = 2 + 12 + 4;
    TBytes tiff = TiffHeader;
    for (uint32_t i = 0; i < count; ++i) {
        const TBytes directory =
            Directory(1, Entry(0x0112, 3, 1, 6), i + 1 < count ? 8 + (i + 1) * size : 0);
        tiff.insert(tiff.end(), directory.begin(), directory.end());
    }
    ExerciseExifBlock(tiff);
}

// Maker notes whose entries point far outside the note and back at the TIFF header.
TEST(HostileFiles, MakerNotesPointingOutside) {
    for (const uint32_t target : {0xFFFFFF00u, 0u, 8u}) {
        TTiffBuilder b;
        const TBytes note =
            Directory(2, Entry(0x0001, 3, 100, target) + Entry(0x0002, 4, 0x20000000, target));
        b.AddDirectory({b.Ascii(0x010F, "Canon"), b.Pointer(0x8769, 1)});
        b.AddDirectory({b.Undefined(0x927C, note)});
        const TBytes tiff = b.Build();
        ExerciseJPEG(JPEGWithExif(tiff));
        ExerciseExifBlock(tiff);
    }
    // A Nikon note whose inner TIFF header points at its own header.
    TTiffBuilder b;
    const TBytes nikon = TBytes{'N', 'i', 'k', 'o', 'n', 0, 2, 0x10, 0, 0} +
                         TBytes(TiffHeader.begin(), TiffHeader.begin() + 4) + Le32(0) +
                         Directory(1, Entry(0x0001, 7, 4, 0));
    b.AddDirectory({b.Ascii(0x010F, "NIKON CORPORATION"), b.Pointer(0x8769, 1)});
    b.AddDirectory({b.Undefined(0x927C, nikon)});
    const TBytes tiff = b.Build();
    ExerciseJPEG(JPEGWithExif(tiff));
}

} // namespace
