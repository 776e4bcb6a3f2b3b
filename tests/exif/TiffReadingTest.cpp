// Reading the TIFF header, directory chains and entry data, including damaged structures.

#include "TestSupport.h"
#include "TiffBuilder.h"

#include "exif/Exif.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Vexa::Exif;
using QuilletTest::TBytes;
using QuilletTest::TTiffBuilder;
using TD = TTiffDataType;

namespace {

// Keeps bytes, stream and loaded info alive together, because EntryData later reads through the
// info alone. The members are initialised in the order they are declared, so Bytes must stay ahead
// of Stream, which takes its pointer and size from it.
struct TLoaded {
    // Loading happens in the constructor, so a block whose header is refused throws before there
    // is an object. The tests that expect such an error therefore call LoadTiffInfo directly.
    explicit TLoaded(TBytes bytes)
        : Bytes(std::move(bytes)), Stream(Bytes.data(), int64_t(Bytes.size())) {
        Info = LoadTiffInfo(Stream);
    }
    TBytes Bytes;
    TUserMemoryStream Stream;
    TTiffInfo Info;
};

// Sizes the buffer with EntryDataSize, which is 0 for a malformed entry, so such an entry would
// give an empty vector. The bytes come back in little-endian order whatever the order of the file.
TBytes EntryData(const TTiffInfo& info, const TTiffDirectoryEntry& entry) {
    TBytes data(size_t(EntryDataSize(entry)));
    ReadTagData(info, entry, data.data());
    return data;
}

} // namespace

// The four zero bytes after the magic number are the offset of the first directory. Zero means
// that there is none, so the load succeeds with an empty list instead of a bad-offset error.
TEST(TiffHeader, ByteOrderMarkAndMagic) {
    struct {
        TBytes Header;
        TByteOrder Expected;
    } cases[] = {
        {{'I', 'I', 0x2A, 0x00, 0, 0, 0, 0}, TByteOrder::boLittleEndian},
        {{'M', 'M', 0x00, 0x2A, 0, 0, 0, 0}, TByteOrder::boBigEndian},
        // A mark that disagrees with the magic number: the magic number wins.
        {{'I', 'I', 0x00, 0x2A, 0, 0, 0, 0}, TByteOrder::boBigEndian},
        {{'M', 'M', 0x2A, 0x00, 0, 0, 0, 0}, TByteOrder::boLittleEndian},
    };
    for (const auto& c : cases) {
        TLoaded loaded(c.Header);
        EXPECT_EQ(loaded.Info.ByteOrder, c.Expected);
        EXPECT_TRUE(loaded.Info.Directories.empty());
    }
}

// All three headers have the full eight bytes, so the refusal comes from their content and not
// from a short read. The first two have no valid order mark; the third has the mark II but 0x2B
// where 0x2A is due, which is no magic number in either byte order.
TEST(TiffHeader, BadHeaderRaisesMalformedTiffData) {
    const TBytes cases[] = {
        {'I', 'M', 0x2A, 0x00, 8, 0, 0, 0},
        {'X', 'X', 0x2A, 0x00, 8, 0, 0, 0},
        {'I', 'I', 0x2B, 0x00, 8, 0, 0, 0},
    };
    for (const auto& bytes : cases) {
        TUserMemoryStream stream(bytes.data(), int64_t(bytes.size()));
        EXPECT_THROW_MSG(LoadTiffInfo(stream), EInvalidTiffData, "Malformed TIFF data");
    }
}

// Mark and magic number are good, but only two of the four offset bytes follow. Running out of
// data is reported as the stream's own read error, not as malformed TIFF data.
TEST(TiffHeader, ShortHeaderRaisesReadError) {
    const TBytes bytes = {'I', 'I', 0x2A, 0x00, 8, 0};
    TUserMemoryStream stream(bytes.data(), int64_t(bytes.size()));
    EXPECT_THROW_MSG(LoadTiffInfo(stream), Quillet::EReadError, "Stream-Lesefehler");
}

TEST(TiffHeader, StartIsTheStreamPosition) {
    TTiffBuilder b;
    b.AddDirectory({b.Short(0x0112, {6})});
    TBytes bytes = {1, 2, 3};
    const TBytes tiff = b.Build();
    bytes.insert(bytes.end(), tiff.begin(), tiff.end());
    TUserMemoryStream stream(bytes.data(), int64_t(bytes.size()));
    // The three filler bytes are skipped by position only. The block's own offsets still count
    // from its header, so the loader has to add Start to each of them.
    stream.SetPosition(3);
    const TTiffInfo info = LoadTiffInfo(stream);
    EXPECT_EQ(info.Start, 3);
    ASSERT_EQ(info.Directories.size(), 1u);
    // 8 header bytes plus the 2-byte entry count make 10. Counted from the start of the stream it
    // would be 13, so this pins entry offsets as relative to Start.
    EXPECT_EQ(info.Directories[0].Entries[0].EntryOffset, 10);
    EXPECT_EQ(EntryData(info, info.Directories[0].Entries[0]), (TBytes{6, 0}));
}

// One entry for each type code from 1 to 13, with the ID equal to the code. The same expected
// bytes serve both file orders, since the reader swaps to little-endian element by element.
TEST(TiffData, EveryTypeReadsIntoLittleEndianMemoryFromBothOrders) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        TTiffBuilder b(big);
        // Each entry carries more than four bytes, so none fits the value field and all are read
        // from out-of-line data. The text, for example, takes six bytes with its NUL.
        b.AddDirectory({
            b.Byte(1, {1, 2, 3, 4, 5}),
            b.Ascii(2, "Canon"),
            b.Short(3, {0x0102, 0x0304, 0x0506}),
            b.Long(4, {0x01020304, 0x05060708}),
            b.Rational(5, {{0x01020304, 0x05060708}}),
            b.Byte(6, {0xFF, 0x80, 1, 2, 3}, 6),
            b.Undefined(7, {9, 8, 7, 6, 5}),
            b.Short(8, {0xFFFE, 1, 2}, 8),
            b.Long(9, {0xFFFFFFFE, 1}, 9),
            b.Rational(10, {{0xFFFFFFFF, 3}}, 10),
            b.Long(11, {0x3FC00000, 0x40000000}, 11), // 1.5f, 2.0f
            b.Double(12, {1.5}),
            b.Long(13, {0x11223344, 0x55667788}, 13),
        });
        TLoaded loaded(b.Build());
        ASSERT_EQ(loaded.Info.Directories.size(), 1u);
        const auto& entries = loaded.Info.Directories[0].Entries;
        ASSERT_EQ(entries.size(), 13u);
        EXPECT_TRUE(loaded.Info.Directories[0].LoadErrors.Empty());
        // Swapping goes by the size of the number, not of the element: a rational is two 4-byte
        // halves, so 0x01020304/0x05060708 becomes 4,3,2,1 and then 8,7,6,5. A double is turned as
        // one unit of eight bytes, which puts the 0x3F of 1.5 last. Byte, text and undefined data
        // stay as they are.
        const TBytes expected[] = {
            {1, 2, 3, 4, 5},
            {'C', 'a', 'n', 'o', 'n', 0},
            {2, 1, 4, 3, 6, 5},
            {4, 3, 2, 1, 8, 7, 6, 5},
            {4, 3, 2, 1, 8, 7, 6, 5},
            {0xFF, 0x80, 1, 2, 3},
            {9, 8, 7, 6, 5},
            {0xFE, 0xFF, 1, 0, 2, 0},
            {0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0},
            {0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0},
            {0, 0, 0xC0, 0x3F, 0, 0, 0, 0x40},
            {0, 0, 0, 0, 0, 0, 0xF8, 0x3F},
            {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55},
        };
        // Bytes per element, indexed by type code minus one.
        const int sizes[] = {1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
        // Relies on the entries standing in type order: index i holds type i + 1, which also picks
        // its size and its expected bytes.
        for (size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(static_cast<int>(entries[i].DataType), int(i + 1));
            EXPECT_EQ(TiffElementSize(entries[i].DataType), sizes[i]);
            EXPECT_TRUE(IsWellFormed(entries[i]));
            EXPECT_EQ(EntryData(loaded.Info, entries[i]), expected[i]);
        }
    }
}

// Data of up to four bytes lies in the entry itself, so DataOffset points into the entry, 8 bytes
// past its start (ID 2, type 2, count 4). The first entry is at 10 and its data at 18; the second
// is at 22 and its data at 30. Exactly four bytes still fit.
TEST(TiffData, SmallDataStandsInTheValueField) {
    TTiffBuilder b(true);
    b.AddDirectory({b.Short(0x0112, {6}), b.Byte(1, {1, 2, 3, 4})});
    TLoaded loaded(b.Build());
    const auto& entries = loaded.Info.Directories[0].Entries;
    EXPECT_EQ(entries[0].EntryOffset, 10);
    EXPECT_EQ(entries[0].DataOffset, 18);
    EXPECT_EQ(EntryData(loaded.Info, entries[0]), (TBytes{6, 0}));
    EXPECT_EQ(entries[1].DataOffset, 30);
    EXPECT_EQ(EntryData(loaded.Info, entries[1]), (TBytes{1, 2, 3, 4}));
}

// An entry is well formed when its type is 1 to 13, its count is not negative and its byte size
// fits a signed 32-bit number. Eight bytes times 0x0FFFFFFF gives 0x7FFFFFF8 and passes; one
// element more gives 0x80000000 and fails. A malformed entry reports size 0, but so does a good
// one with count 0, so the size alone does not tell them apart.
TEST(TiffDirectory, WellFormedAndDataSize) {
    struct {
        uint16_t Type;
        int32_t Count;
        bool WellFormed;
        int32_t Size;
    } cases[] = {
        {1, 0, true, 0},           {12, 3, true, 24},
        {0, 1, false, 0},          {14, 1, false, 0},
        {3, -1, false, 0},         {5, 0x0FFFFFFF, true, 0x7FFFFFF8},
        {5, 0x10000000, false, 0}, {4, 0x1FFFFFFF, true, 0x7FFFFFFC},
        {4, 0x20000000, false, 0},
    };
    for (const auto& c : cases) {
        TTiffDirectoryEntry entry;
        entry.DataType = static_cast<TD>(c.Type);
        entry.ElementCount = c.Count;
        EXPECT_EQ(IsWellFormed(entry), c.WellFormed) << c.Type << " x " << c.Count;
        EXPECT_EQ(EntryDataSize(entry), c.Size) << c.Type << " x " << c.Count;
    }
}

TEST(TiffDirectory, CountBeyondTheStreamIsCut) {
    TTiffBuilder b;
    b.AddDirectory({b.Short(1, {1}), b.Short(2, {2}), b.Short(3, {3})});
    TBytes bytes = b.Build();
    // The directory starts at offset 8 with its entry count, low byte first here: 0xF4 0x01 is
    // 0x01F4.
    bytes[8] = 0xF4; // count 500
    bytes[9] = 0x01;
    // 46 bytes leave room for three whole entries and cut off the next-directory offset as well.
    // The three are kept and the count is reported as bad.
    bytes.resize(8 + 2 + 3 * 12); // the stream ends after the third entry
    TLoaded loaded(bytes);
    ASSERT_EQ(loaded.Info.Directories.size(), 1u);
    EXPECT_EQ(loaded.Info.Directories[0].Entries.size(), 3u);
    EXPECT_EQ(loaded.Info.Directories[0].LoadErrors,
              TTiffLoadErrors{TTiffLoadError::leBadTagCount});
}

TEST(TiffDirectory, MalformedEntries) {
    TTiffBuilder b;
    // Type 14, then a good entry: kept, read on.
    b.AddDirectory({b.Raw(0x0100, 14, 1, 0), b.Short(0x0112, {6}), b.Short(0x0113, {1})});
    // Two malformed in a row: the directory ends after the first of them.
    b.AddDirectory({b.Short(1, {1}), b.Raw(2, 14, 1, 0), b.Raw(3, 0, 1, 0), b.Short(4, {1})});
    // Data past the end of the stream, and a count whose size overflows.
    b.AddDirectory({b.Raw(0x010F, 2, 20, 0x7FFFFFF0), b.Short(5, {5}), b.Raw(6, 5, 0x7FFFFFFF, 8)});
    // Build runs first because DirectoryOffset answers for the last built block. Only directory 0
    // is in the chain; the other two are in the block all the same and are loaded by their offset.
    TLoaded loaded(b.Build());
    TTiffDirectory first = LoadTiffDirectory(loaded.Info, b.DirectoryOffset(0), 0);
    ASSERT_EQ(first.Entries.size(), 3u);
    EXPECT_FALSE(IsWellFormed(first.Entries[0]));
    EXPECT_EQ(first.Entries[0].ID, 0x0100);
    EXPECT_TRUE(IsWellFormed(first.Entries[1]));
    EXPECT_EQ(first.LoadErrors, TTiffLoadErrors{TTiffLoadError::leBadTagHeader});

    // Entry 2 is kept although it is malformed, entry 3 ends the reading, and the good entry 4 is
    // never reached. Both errors are set: one for the bad header, one because fewer entries were
    // read than counted.
    TTiffDirectory second = LoadTiffDirectory(loaded.Info, b.DirectoryOffset(1), 0);
    ASSERT_EQ(second.Entries.size(), 2u);
    EXPECT_EQ(second.Entries[1].ID, 2);
    EXPECT_EQ(second.LoadErrors,
              (TTiffLoadErrors{TTiffLoadError::leBadTagHeader, TTiffLoadError::leBadTagCount}));

    TTiffDirectory third = LoadTiffDirectory(loaded.Info, b.DirectoryOffset(2), 0);
    ASSERT_EQ(third.Entries.size(), 3u);
    // Data outside the stream is marked by a count of -1, which makes the entry malformed with
    // size 0, so nobody tries to read it. The offset from the file is kept, and the entries after
    // it are still read.
    EXPECT_EQ(third.Entries[0].ElementCount, -1);
    EXPECT_EQ(third.Entries[0].DataOffset, 0x7FFFFFF0);
    EXPECT_EQ(EntryDataSize(third.Entries[0]), 0);
    // Here the count itself is at fault: 0x7FFFFFFF rationals of 8 bytes do not fit 32 bits. The
    // count stays as read, and the error is a bad header, not a bad data offset.
    EXPECT_EQ(third.Entries[2].ElementCount, 0x7FFFFFFF);
    EXPECT_FALSE(IsWellFormed(third.Entries[2]));
    EXPECT_EQ(third.LoadErrors,
              (TTiffLoadErrors{TTiffLoadError::leBadDataOffset, TTiffLoadError::leBadTagHeader}));
}

TEST(TiffDirectory, AdjustmentMovesOutOfLineDataOnly) {
    TTiffBuilder b;
    b.AddDirectory({b.Raw(1, 7, 6, 100), b.Short(2, {9})});
    TBytes bytes = b.Build();
    // The directory ends long before byte 150, so everything there is 0xAB filler and the data
    // read back shows that the moved offset was used.
    bytes.resize(200, 0xAB);
    TLoaded loaded(bytes);
    TTiffDirectory directory = LoadTiffDirectory(loaded.Info, 8, 50);
    // The third argument is added to offsets of out-of-line data: 100 + 50 is 150. The second
    // entry holds its SHORT in the value field at 30, which must not move.
    EXPECT_EQ(directory.Entries[0].DataOffset, 150);
    EXPECT_EQ(EntryData(loaded.Info, directory.Entries[0]), TBytes(6, 0xAB));
    EXPECT_EQ(directory.Entries[1].DataOffset, 30);
    // 100 plus the largest 64-bit number cannot be represented. The entry has to end up marked as
    // outside the stream instead of wrapping round to some valid-looking offset.
    EXPECT_EQ(LoadTiffDirectory(loaded.Info, 8, 0x7FFFFFFFFFFFFFFF).Entries[0].ElementCount, -1);
}

TEST(TiffDirectory, OffsetOutsideTheStream) {
    TTiffBuilder b;
    b.AddDirectory({b.Short(1, {1})});
    TLoaded loaded(b.Build());
    // Before the start, one byte before the end where the 2-byte count does not fit, far behind
    // the end, and the largest value, where adding even the size of the count would overflow.
    for (int64_t offset : {int64_t(-9), int64_t(loaded.Bytes.size() - 1), int64_t(100000),
                           int64_t(0x7FFFFFFFFFFFFFFF)}) {
        TTiffDirectory directory = LoadTiffDirectory(loaded.Info, offset, 0);
        EXPECT_TRUE(directory.Entries.empty());
        EXPECT_EQ(directory.LoadErrors, TTiffLoadErrors{TTiffLoadError::leBadOffset}) << offset;
    }
}

TEST(TiffChain, TwoDirectoriesAndTheEnds) {
    TTiffBuilder b(true);
    b.AddDirectory({b.Short(0x0112, {1})});
    b.AddDirectory({b.Short(0x0103, {6})});
    TLoaded loaded(b.Build({0, 1}));
    ASSERT_EQ(loaded.Info.Directories.size(), 2u);
    EXPECT_EQ(loaded.Info.Directories[1].Entries[0].ID, 0x0103);

    // A first offset outside the stream gives one empty directory.
    TBytes bytes = b.Build({0, 1});
    // In big-endian order byte 4 is the highest of the first offset, so 8 becomes 0x10000008.
    bytes[4] = 0x10;
    TLoaded outside(bytes);
    ASSERT_EQ(outside.Info.Directories.size(), 1u);
    EXPECT_EQ(outside.Info.Directories[0].LoadErrors, TTiffLoadErrors{TTiffLoadError::leBadOffset});

    // A next offset beyond the last four bytes ends the chain after the directory before it.
    bytes = b.Build({0, 1});
    // Place of the first directory's next offset: header, entry count and one 12-byte entry, which
    // is 22.
    const size_t next = 8 + 2 + 12;
    // Sets the lowest byte of the big-endian offset, so that only three bytes are left at the
    // target. Unlike a bad first offset, this adds no empty directory to the list.
    bytes[next + 3] = uint8_t(bytes.size() - 3);
    TLoaded beyond(bytes);
    EXPECT_EQ(beyond.Info.Directories.size(), 1u);
}

TEST(TiffChain, LoopEndsAtTheFirstRepeatedOffset) {
    TTiffBuilder b;
    b.AddDirectory({b.Short(1, {1})});
    b.AddDirectory({b.Short(2, {2})});
    TBytes bytes = b.Build({0, 1});
    // The second directory points back at the first.
    const size_t next = b.DirectoryOffset(1) + 2 + 12;
    // Low byte of the little-endian next offset, which was 0 as the end of the chain. 8 is where
    // the first directory stands.
    bytes[next] = 8;
    TLoaded loaded(bytes);
    // Each directory appears once: the repeated offset stops the walk before the first one is read
    // again.
    ASSERT_EQ(loaded.Info.Directories.size(), 2u);
    EXPECT_EQ(loaded.Info.Directories[1].Entries[0].ID, 2);

    // A directory pointing at itself.
    bytes = b.Build({0});
    bytes[8 + 2 + 12] = 8;
    TLoaded self(bytes);
    EXPECT_EQ(self.Info.Directories.size(), 1u);
}

// The 40 directories all have offsets of their own, so the loop check never ends this chain and
// only the length limit can. The test needs more directories than MaxTiffChainLength to show
// anything.
TEST(TiffChain, LongChainIsCapped) {
    TTiffBuilder b;
    std::vector<size_t> chain;
    for (int i = 0; i < 40; ++i)
        chain.push_back(b.AddDirectory({b.Short(uint16_t(i + 1), {1})}));
    TLoaded loaded(b.Build(chain));
    EXPECT_EQ(loaded.Info.Directories.size(), MaxTiffChainLength);
}

// Two malformed entries in a row cut the first directory short. The next offset behind them is
// intact, yet it is not followed once the directory is reported with a bad count.
TEST(TiffChain, CutDirectoryEndsTheChain) {
    TTiffBuilder b;
    b.AddDirectory({b.Short(1, {1}), b.Raw(2, 14, 1, 0), b.Raw(3, 14, 1, 0)});
    b.AddDirectory({b.Short(4, {1})});
    TLoaded loaded(b.Build({0, 1}));
    ASSERT_EQ(loaded.Info.Directories.size(), 1u);
    EXPECT_TRUE(loaded.Info.Directories[0].LoadErrors.Contains(TTiffLoadError::leBadTagCount));
}
