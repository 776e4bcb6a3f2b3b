/*
 * Checks the JPEG segment walk, the picture measurement, the segment writer and the byte-order
 * stream helpers against small pictures assembled in memory. The byte-building helpers produce a
 * complete file, Walk runs JPEGHeader over it and flattens each reported segment into a TSeen, and
 * the tests compare those records with offsets worked out by hand. Streams carry a position that
 * the tests depend on, so it is set explicitly before a stream is read again. Damaged input has to
 * end in a quiet stop or in one of the library's own exceptions.
 */
#include "exif/JPEGUtils.h"
#include "platform/Exception.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Vexa::Exif;
using Quillet::EReadError;
using Quillet::TMemoryStream;
using Bytes = std::vector<uint8_t>;

namespace {

// Takes the left operand by value, so a chain of + appends to one growing copy and leaves shared
// constants such as SOI untouched.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A segment with a length field: FF, marker, length, payload.
Bytes Segment(uint8_t marker, const Bytes& payload) {
    // The length field counts its own two bytes but not the marker: 5 payload bytes give 00 07.
    // Only the low 16 bits are kept, so a payload must stay within 65533 bytes for the field to be
    // true.
    const size_t length = payload.size() + 2;
    return Bytes{0xFF, marker, uint8_t(length >> 8), uint8_t(length)} + payload;
}

const Bytes SOI = {0xFF, 0xD8};
const Bytes EOI = {0xFF, 0xD9};
// The bytes behind SOS: stuffed FF 00, restart markers, and a fake APP1 that a walk must
// never report because it lies inside the picture data.
const Bytes EntropyData = {0x12, 0x34, 0xFF, 0x00, 0x56, 0xFF, 0xD0, 0x78,
                           0xFF, 0xE1, 0x00, 0x04, 0xFF, 0xD7, 0x9A};

// Offsets used by the tests follow from this layout: SOI at 0, E0 at 2 (9 bytes), DB at 11 (9), C0
// at 20 (10), E1 at 30 (12), SOS at 42 (7), picture data at 49 (15) and EOI at 64, 66 bytes in
// total.
Bytes SmallJPEG() {
    return SOI + Segment(0xE0, {'J', 'F', 'I', 'F', 0}) + Segment(0xDB, Bytes(5, 1)) +
           Segment(0xC0, Bytes(6, 2)) + Segment(0xE1, {'E', 'x', 'i', 'f', 0, 0, 'M', 'M'}) +
           Segment(0xDA, {1, 2, 3}) + EntropyData + EOI;
}

// Plain values copied out of a segment, so they can be checked after the walk and its stream are
// gone.
struct TSeen {
    uint8_t Marker;
    int64_t Offset;
    int32_t TotalSize;
    size_t PayloadSize;
};

std::vector<TSeen> Walk(Quillet::TStream& stream, const TJPEGMarkers& markers) {
    std::vector<TSeen> seen;
    for (const auto& s : JPEGHeader(stream, markers))
        seen.push_back(
            {s->MarkerNum(), s->Offset(), s->TotalSize(), static_cast<size_t>(s->Data().Size())});
    return seen;
}

// The stream lives only for this call, which is enough because the returned records hold no
// reference to it.
std::vector<TSeen> Walk(const Bytes& bytes, const TJPEGMarkers& markers) {
    TMemoryStream stream(bytes);
    return Walk(stream, markers);
}

TEST(JPEGHeader, ReportsWantedSegmentsInFileOrderAndStopsAtSOS) {
    const auto seen = Walk(SmallJPEG(), MakeJPEGMarkers({JPEGMarker::APP1, JPEGMarker::SOS}));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Marker, 0xE1);
    // SOI plus the three segments in front: 2 + 9 + 9 + 10 = 30, the position of the segment's FF
    // byte.
    EXPECT_EQ(seen[0].Offset, 2 + 9 + 9 + 10);
    EXPECT_EQ(seen[0].TotalSize, 12);
    EXPECT_EQ(seen[1].Marker, 0xDA);
}

TEST(JPEGHeader, FillBytesBeforeAMarker) {
    const Bytes file =
        SOI + Bytes{0xFF, 0xFF} + Segment(0xE1, {'a'}) + Segment(0xDA, {}) + EntropyData;
    const auto seen = Walk(file, MakeJPEGMarkers({JPEGMarker::APP1}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Offset, 4); // the last of the three FF bytes
    EXPECT_EQ(seen[0].PayloadSize, 1u);
}

TEST(JPEGHeader, LengthFieldsTwoAndZero) {
    auto seen = Walk(SOI + Bytes{0xFF, 0xE1, 0x00, 0x02} + Segment(0xDA, {}) + EntropyData,
                     MakeJPEGMarkers({JPEGMarker::APP1}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].PayloadSize, 0u);
    // Two marker bytes plus the two length bytes, which is the smallest segment that has a length
    // field.
    EXPECT_EQ(seen[0].TotalSize, 4);

    // A length field of 0 stands for 65534 payload bytes.
    seen = Walk(SOI + Bytes{0xFF, 0xE1, 0x00, 0x00} + Bytes(65534, 7) + Segment(0xDA, {}) +
                    EntropyData,
                MakeJPEGMarkers({JPEGMarker::APP1}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].PayloadSize, 65534u);
}

TEST(JPEGHeader, DamagedHeaders) {
    const TJPEGMarkers app1 = MakeJPEGMarkers({JPEGMarker::APP1});
    // No SOI: refused before any segment.
    TMemoryStream noSOI(Bytes{0xFF, 0xD9, 0xFF, 0xE1});
    // The exception comes from the JPEGHeader call itself; nothing has to be iterated for the SOI
    // check to happen.
    EXPECT_THROW_MSG(JPEGHeader(noSOI, app1), EInvalidJPEGHeader, "JPEG header is not valid");
    // A payload running past the end, a cut length, a file of fill bytes: the read error.
    for (const Bytes& file : {SOI + Bytes{0xFF, 0xE1, 0x00, 0x10, 1, 2},
                              SOI + Bytes{0xFF, 0xE1, 0x00}, SOI + Bytes(1 << 20, 0xFF), SOI}) {
        // A fresh stream for each file, since a failed walk leaves the position wherever the read
        // broke off. In the first file the length 00 10 promises 14 payload bytes and only 2
        // follow.
        TMemoryStream stream(file);
        EXPECT_THROW_MSG(Walk(stream, app1), EReadError, "Stream-Lesefehler");
    }
    // A byte that does not start a marker ends the walk quietly, after the segments before it.
    const auto seen = Walk(SOI + Segment(0xE1, {1}) + Bytes{0x00, 0xFF, 0xE1, 0x00, 0x02}, app1);
    // The 00 stands where an FF is expected, so the well-formed E1 segment after it is not
    // reported.
    EXPECT_EQ(seen.size(), 1u);
}

TEST(JPEGHeader, FindsEOIBehindThePictureData) {
    // Asking for EOI makes the walk continue past SOS. It must step over the stuffed FF 00, the
    // restart markers and the fake APP1 to reach the real end at 64.
    const Bytes file = SmallJPEG();
    const auto seen = Walk(file, MakeJPEGMarkers({JPEGMarker::EOI}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Offset, static_cast<int64_t>(file.size()) - 2);
    // EOI has no length field, so the marker is the whole segment.
    EXPECT_EQ(seen[0].TotalSize, 2);
}

TEST(GetJPEGDataSize, MeasuresUpToEOIOnMemoryAndFileStreams) {
    QuilletTest::TTempDir dir;
    const Bytes picture = SmallJPEG();
    // A picture whose data crosses the file reader's 64 KiB chunks, with an FF at a chunk end.
    Bytes big = SOI + Segment(0xDA, {1}) + Bytes(70000, 0x11);
    // The 7 bytes are SOI (2) and the SOS segment (5), which puts this FF 65536 bytes into the
    // picture data. The 0x11 behind it makes no EOI, so the scan has to go on to the real one.
    big[65536 + 7] = 0xFF;
    big = big + EOI;
    struct {
        Bytes File;
        int64_t Start, Expected;
    } cases[] = {
        {picture, 0, int64_t(picture.size())},
        {picture + Bytes{1, 2, 3}, 0, int64_t(picture.size())},
        {Bytes{9, 9} + picture, 2, int64_t(picture.size())},
        {SOI + Segment(0xDA, {}) + Bytes{1, 2, 3, 0xFF}, 0, 10}, // no EOI: the rest of the stream
        {big, 0, int64_t(big.size())},
    };
    // Both stream kinds must agree. The size counts from the starting position, not from the start
    // of the stream, excludes bytes behind EOI, and the call puts the position back.
    for (const auto& c : cases) {
        TMemoryStream memory(c.File);
        memory.SetPosition(c.Start);
        EXPECT_EQ(GetJPEGDataSize(memory), c.Expected);
        EXPECT_EQ(memory.Position(), c.Start);

        QuilletTest::WriteFileBytes(dir / "p.jpg", c.File);
        Quillet::TFileStream file(dir / "p.jpg", Quillet::TFileMode::fmOpenRead);
        file.SetPosition(c.Start);
        EXPECT_EQ(GetJPEGDataSize(file), c.Expected);
        EXPECT_EQ(file.Position(), c.Start);
    }
}

TEST(HasJPEGHeader, KeepsThePosition) {
    TMemoryStream stream(Bytes{0, 0xFF, 0xD8, 0xFF});
    EXPECT_FALSE(HasJPEGHeader(stream));
    EXPECT_EQ(stream.Position(), 0);
    stream.SetPosition(1);
    EXPECT_TRUE(HasJPEGHeader(stream));
    EXPECT_EQ(stream.Position(), 1);
    // One byte is left, too few for a header: the answer is false rather than a read error.
    stream.SetPosition(3);
    EXPECT_FALSE(HasJPEGHeader(stream));
    EXPECT_EQ(stream.Position(), 3);
}

TEST(WriteJPEGSegment, WritesLengthAndPayloadAndRefusesOversizedPayloads) {
    TMemoryStream out;
    TMemoryStream empty;
    WriteJPEGSegment(out, 0xE1, empty);
    EXPECT_EQ(out.Bytes(), (Bytes{0xFF, 0xE1, 0x00, 0x02}));

    TMemoryStream payload(Bytes{'a', 'b', 'c'});
    // Starting in the middle shows that the writer rewinds; otherwise only 'c' would be written.
    payload.SetPosition(2);
    TMemoryStream out2;
    WriteJPEGSegment(out2, 0xFE, payload); // size 0: the whole stream, rewound
    EXPECT_EQ(out2.Bytes(), (Bytes{0xFF, 0xFE, 0x00, 0x05, 'a', 'b', 'c'}));
    EXPECT_EQ(payload.Position(), 3);

    const Bytes largest(65533, 0x42);
    TMemoryStream out3;
    WriteJPEGSegment(out3, 0xE1, largest.data(), int64_t(largest.size()));
    // 65533 + 2 gives the largest length field, FF FF; the two marker bytes bring the output to
    // 65537.
    EXPECT_EQ(out3.Size(), 65537);
    EXPECT_EQ(out3.Bytes()[2], 0xFF);
    EXPECT_EQ(out3.Bytes()[3], 0xFF);

    const Bytes tooLarge(65534, 0x42);
    TMemoryStream out4;
    const char* tooLargeMessage =
        "A JPEG segment can carry at most 65533 payload bytes, but 65534 were to be written";
    EXPECT_THROW_MSG(WriteJPEGSegment(out4, 0xE1, tooLarge.data(), int64_t(tooLarge.size())),
                     EJPEGSegmentTooLarge, tooLargeMessage);
    TMemoryStream tooLargeStream(tooLarge);
    EXPECT_THROW_MSG(WriteJPEGSegment(out4, 0xE1, tooLargeStream), EJPEGSegmentTooLarge,
                     tooLargeMessage);
    // Both refusals come before the first output byte, so no half-written segment is left behind.
    EXPECT_EQ(out4.Size(), 0);
}

TEST(WriteJPEGSegment, RoundTripsThroughTheWalk) {
    TMemoryStream out;
    out.WriteBuffer(SOI.data(), 2);
    TUserJPEGSegment comment(JPEGMarker::COM);
    comment.Data().WriteBuffer("hallo", 5);
    WriteJPEGSegment(out, comment);
    WriteJPEGSegment(out, JPEGMarker::SOS, "\1", 1);
    out.WriteBuffer(EntropyData.data(), int64_t(EntropyData.size()));
    // Writing left the position at the end, and the walk starts from the current position.
    out.SetPosition(0);
    const auto seen = Walk(out, MakeJPEGMarkers({JPEGMarker::COM}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Offset, 2);
    EXPECT_EQ(seen[0].PayloadSize, 5u);
}

TEST(AdobeApp13, RecognisesThePhotoshopHeaderAndEnumeratesBlocks) {
    const Bytes header = {'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0};
    // Signature, type 0x0404, an empty name padded to two bytes, a big-endian size of 3, the data,
    // and a zero that pads the data to an even length. The pad byte is not part of Data().
    const Bytes block = {'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, 0, 0, 0, 3, 'a', 'b', 'c', 0};
    TUserJPEGSegment segment(JPEGMarker::APP13);
    const Bytes payload = header + block;
    segment.Data().WriteBuffer(payload.data(), int64_t(payload.size()));
    ASSERT_TRUE(segment.IsAdobeApp13());
    auto blocks = segment.AdobeBlocks();
    ASSERT_TRUE(blocks.MoveNext());
    EXPECT_EQ(blocks.Current()->Signature(), "8BIM");
    EXPECT_EQ(blocks.Current()->TypeID(), 0x0404);
    EXPECT_EQ(blocks.Current()->Data(), (Bytes{'a', 'b', 'c'}));
    EXPECT_FALSE(blocks.MoveNext());

    // The header alone, with no block behind it, does not count as an Adobe segment, and
    // enumerating it yields nothing instead of failing.
    TUserJPEGSegment shortOne(JPEGMarker::APP13);
    shortOne.Data().WriteBuffer(header.data(), int64_t(header.size()));
    EXPECT_FALSE(shortOne.IsAdobeApp13());
    EXPECT_FALSE(shortOne.AdobeBlocks().MoveNext());

    TUserJPEGSegment wrongMarker(JPEGMarker::APP1);
    wrongMarker.Data().WriteBuffer(payload.data(), int64_t(payload.size()));
    EXPECT_FALSE(wrongMarker.IsAdobeApp13());
}

TEST(StreamHelper, ByteOrderReadsAndWrites) {
    TMemoryStream stream;
    WriteWord(stream, 0x1234, TByteOrder::boBigEndian);
    WriteWord(stream, 0x1234, TByteOrder::boLittleEndian);
    WriteLongInt(stream, -2, TByteOrder::boBigEndian);
    WriteLongWord(stream, 0x89ABCDEF, TByteOrder::boLittleEndian);
    WriteDouble(stream, 1.0, TByteOrder::boBigEndian);
    WriteWideChars(stream, u"Ä", TByteOrder::boBigEndian);
    EXPECT_EQ(stream.Bytes(),
              (Bytes{0x12, 0x34, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFE, 0xEF, 0xCD, 0xAB,
                     0x89, 0x3F, 0xF0, 0,    0,    0,    0,    0,    0,    0x00, 0xC4}));
    stream.SetPosition(0);
    EXPECT_EQ(ReadWord(stream, TByteOrder::boBigEndian), 0x1234);
    EXPECT_EQ(ReadWord(stream, TByteOrder::boLittleEndian), 0x1234);
    EXPECT_EQ(ReadLongInt(stream, TByteOrder::boBigEndian), -2);
    EXPECT_EQ(ReadLongWord(stream, TByteOrder::boLittleEndian), 0x89ABCDEFu);
    EXPECT_EQ(ReadDouble(stream, TByteOrder::boBigEndian), 1.0);
    // The reads so far took 20 of the 22 bytes. This takes the high byte of the wide character 00
    // C4, leaving a single byte, too short for the word and the long word below.
    EXPECT_EQ(ReadByte(stream), 0x00);
    uint16_t word;
    EXPECT_FALSE(TryReadWord(stream, TByteOrder::boBigEndian, word));
    EXPECT_THROW_MSG(ReadLongWord(stream, TByteOrder::boBigEndian), EReadError,
                     "Stream-Lesefehler");
}

TEST(StreamHelper, ReadAndCompareMovesBackOnMismatch) {
    TMemoryStream stream(Bytes{'E', 'x', 'i', 'f', 0, 0, 'I', 'I'});
    EXPECT_FALSE(ReadAndCompare(stream, std::string_view("Exix", 4)));
    EXPECT_EQ(stream.Position(), 0);
    // The explicit length keeps the two zero bytes in the comparison; built from the bare literal,
    // the view would end at the first of them.
    EXPECT_TRUE(ReadAndCompare(stream, std::string_view("Exif\0\0", 6)));
    EXPECT_EQ(stream.Position(), 6);
    // Only two bytes remain for a four-byte pattern, so a short read also counts as a mismatch and
    // restores the position.
    EXPECT_FALSE(ReadAndCompare(stream, "IIxx"));
    EXPECT_EQ(stream.Position(), 6);
}

TEST(StreamHelper, UserMemoryStreamIsReadOnly) {
    const char block[] = "abc";
    TUserMemoryStream stream(block, 3);
    // A refused write shows up as a count of 0, not as an exception.
    EXPECT_EQ(stream.Write("x", 1), 0);
    char out[3];
    stream.ReadBuffer(out, 3);
    EXPECT_EQ(std::string(out, 3), "abc");
}

// Every byte of a small header flipped in turn, and the header cut at every length: the
// walk ends normally or with our own error, never a crash, hang or sanitizer report.
TEST(JPEGHeader, SurvivesEveryFlippedByteAndEveryCut) {
    const Bytes file = SmallJPEG();
    TJPEGMarkers everything;
    everything.set();
    // Only the library's exceptions are caught, so any other type escapes and fails the test. The
    // rewind is needed because the walk has moved the stream.
    auto walkAll = [&](const Bytes& bytes) {
        try {
            TMemoryStream stream(bytes);
            Walk(stream, everything);
            stream.SetPosition(0);
            GetJPEGDataSize(stream);
        } catch (const Quillet::Exception&) {
        }
    };
    for (size_t i = 0; i < file.size(); ++i) {
        // The masks flip the lowest bit, the highest bit and all bits. A single bit can change the
        // structure: DA ^ 01 is DB, which turns SOS into an ordinary segment.
        for (const uint8_t mask : {0x01, 0x80, 0xFF}) {
            Bytes flipped = file;
            flipped[i] ^= mask;
            walkAll(flipped);
        }
        // Keeps the first i bytes, from an empty file at i = 0 to one that lacks only its last
        // byte.
        walkAll(Bytes(file.begin(), file.begin() + static_cast<long>(i)));
    }
}

} // namespace
