// The EXIF data of one picture: change notification, reading EXIF blocks and JPEG files,
// the block writer's layout, and the rewrite of a JPEG file.

#include "TestSupport.h"
#include "TiffBuilder.h"

#include "exif/Exif.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>

using namespace Vexa::Exif;
using namespace QuilletTest;
using SK = TExifSectionKind;
using TD = TTiffDataType;

namespace {

// A 14-byte JFIF payload; with the marker and the length field the whole segment takes 18 bytes,
// which the tail offsets in the save tests build on.
const TBytes App0 = Segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
const TBytes App2 =
    Segment(0xE2, {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1, 9, 9});

// Takes a bare TIFF block and puts the six bytes "Exif", 0, 0 in front of it before wrapping it as
// APP1. Offsets inside the block still count from the TIFF header, not from the payload's start.
TBytes ExifSegment(const TBytes& tiff) {
    return Segment(0xE1, ExifPayload(tiff));
}

// A small EXIF block: IFD0 with Make and Orientation and an Exif directory.
TBytes SimpleTiff(bool bigEndian = false) {
    TTiffBuilder b(bigEndian);
    // Pointer takes the index of a directory in the builder, not an offset; the offset is filled
    // in when the block is built.
    b.AddDirectory({b.Ascii(0x010F, "Canon"), b.Short(0x0112, {6}), b.Pointer(0x8769, 1)});
    b.AddDirectory({b.Ascii(0x9003, "2016:03:05 14:07:09")});
    return b.Build();
}

void Load(TExifData& data, const TBytes& jpeg) {
    TUserMemoryStream in(jpeg.data(), int64_t(jpeg.size()));
    data.LoadFromJPEG(in);
}

// Writes the data into a copy of the given JPEG. The picture and the other segments come from that
// argument, so tests pass the file they loaded from when they want to compare the two.
TBytes Save(TExifData& data, const TBytes& jpeg) {
    TUserMemoryStream in(jpeg.data(), int64_t(jpeg.size()));
    Quillet::TMemoryStream out;
    data.SaveToJPEG(in, out);
    return out.Bytes();
}

// The segments after SOI up to SOS, each as marker + payload.
std::vector<std::pair<uint8_t, TBytes>> Segments(const TBytes& jpeg) {
    std::vector<std::pair<uint8_t, TBytes>> segments;
    size_t i = 2;
    // Stops at SOS, at a byte that is not 0xFF, or when fewer than four bytes are left. Stray
    // bytes between segments therefore end the list early, and a test that has them sees just the
    // segments in front.
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
        // The length is big-endian and counts its own two bytes but not the marker. For the
        // 14-byte APP0 payload it is 16: the payload runs from i + 4 to i + 18, and i moves from 2
        // to 20.
        const size_t length = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        // A length below 2 cannot even cover its own field, and one past the end would read
        // outside the buffer; both end the walk with the segments found so far.
        if (length < 2 || i + 2 + length > jpeg.size()) break;
        segments.push_back(
            {jpeg[i + 1], TBytes(jpeg.begin() + long(i + 4), jpeg.begin() + long(i + 2 + length))});
        i += 2 + length;
    }
    return segments;
}

// Returns the block as SaveToStream writes it, with the six "Exif" bytes in front. Callers add 6
// to each TIFF offset they look up in the result.
TBytes SavedBlock(TExifData& data) {
    Quillet::TMemoryStream block;
    data.SaveToStream(block);
    return block.Bytes();
}

// A picture of noise, which compresses badly, as the thumbnail.
void SetNoiseThumbnail(TExifData& data, int width, int height, int quality) {
    TBitmap bitmap;
    bitmap.Width = width;
    bitmap.Height = height;
    bitmap.Channels = 3;
    bitmap.Pixels.resize(size_t(width * height * 3));
    // The fixed seed makes the noise the same in each run, so the compressed sizes that tests
    // compare against do not vary. The multiplication wraps modulo 2^32, as unsigned arithmetic
    // does.
    uint32_t state = 12345;
    for (auto& p : bitmap.Pixels) {
        state = state * 1103515245 + 12345;
        // The low bits of such a generator repeat after short periods; bits 16 to 23 are noisy
        // enough to compress badly.
        p = uint8_t(state >> 16);
    }
    data.Thumbnail().CompressionQuality = quality;
    data.Thumbnail().Assign(bitmap);
}

} // namespace

TEST(ExifData, ChangeNotificationAndBatches) {
    TExifData data;
    int changes = 0;
    data.OnChange = [&](TCustomExifData&) { ++changes; };
    Load(data, MakeJPEG({ExifSegment(SimpleTiff())}));
    // Loading is not an edit: it neither notifies nor marks the data as modified.
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(data.Modified());
    EXPECT_FALSE(data.Empty());

    data.Sections(SK::skMain).SetWordValue(0x0112, 0, 3);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(data.Modified());
    // Resetting the flag does not notify either, as the count is still 1 further down.
    data.SetModified(false);
    // Inside a batch both writes stay silent, and EndUpdate sends one notification for the two,
    // taking the count from 1 to 2.
    data.BeginUpdate();
    data.Sections(SK::skMain).SetWordValue(0x0112, 0, 1);
    data.Sections(SK::skMain).SetStringValue(0x0110, "EOS");
    EXPECT_EQ(changes, 1);
    data.EndUpdate();
    EXPECT_EQ(changes, 2);
    data.Clear();
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(data.Empty());
}

TEST(ExifData, LoadFromStreamNeedsAnExifHeader) {
    TExifData data;
    // The prefix and the byte order mark are right, but the number behind them is 0x2B where TIFF
    // has 42 (0x2A), so the check has to look past the first eight bytes.
    const TBytes notExif = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2B, 0};
    TUserMemoryStream stream(notExif.data(), int64_t(notExif.size()));
    EXPECT_THROW_MSG(data.LoadFromStream(stream), EInvalidExifData, "No Exif header found");
    // A failed load puts the stream back where it was, so the caller can try something else with
    // the same bytes.
    EXPECT_EQ(stream.Position(), 0);
    const TBytes payload = ExifPayload(SimpleTiff(true));
    TUserMemoryStream good(payload.data(), int64_t(payload.size()));
    data.LoadFromStream(good);
    EXPECT_EQ(data.ByteOrder(), TByteOrder::boBigEndian);
    EXPECT_EQ(data.Sections(SK::skExif).GetStringValue(0x9003), "2016:03:05 14:07:09");
}

TEST(ExifData, PointerTagsNeedOneLongValue) {
    TTiffBuilder b;
    // A SHORT pointer and a pointer with two values are ignored.
    b.AddDirectory({b.Short(0x8769, {26}), b.Long(0x8825, {26, 26})});
    b.AddDirectory({b.Ascii(0x9003, "2016:03:05 14:07:09")});
    TExifData data;
    Load(data, MakeJPEG({ExifSegment(b.Build())}));
    // Both sections stay empty because the pointers are rejected by type and by count before their
    // values are followed.
    EXPECT_EQ(data.Sections(SK::skExif).Count(), 0);
    EXPECT_EQ(data.Sections(SK::skGPS).Count(), 0);
}

TEST(ExifDataSave, NewBlockGoesBehindSOIAndAPP0) {
    const TBytes original = MakeJPEG({App0, App2});
    TExifData data;
    Load(data, original);
    // A JPEG without an EXIF segment loads as empty data and raises nothing, so a tag can be added
    // to it afterwards.
    EXPECT_TRUE(data.Empty());
    data.Sections(SK::skMain).SetWordValue(0x0112, 0, 6);
    const TBytes saved = Save(data, original);
    const auto segments = Segments(saved);
    ASSERT_GE(segments.size(), 3u);
    EXPECT_EQ(segments[0].first, 0xE0);
    EXPECT_EQ(segments[1].first, 0xE1);
    EXPECT_EQ(segments[2].first, 0xE2);
    // The block: "Exif", "II", 42, IFD0 at 8 with the orientation and the four tags that
    // a new IFD0 of a JPEG needs (72/1 dpi in inches, centred chroma), next 0, then the
    // two resolutions at 74 and 82.
    const TBytes expected = {'E',  'x',  'i', 'f', 0,  0, 'I', 'I', 42, 0, 8, 0, 0,  0, 5, 0, //
                             0x12, 0x01, 3,   0,   1,  0, 0,   0,   6,  0, 0, 0,              //
                             0x1A, 0x01, 5,   0,   1,  0, 0,   0,   74, 0, 0, 0,              //
                             0x1B, 0x01, 5,   0,   1,  0, 0,   0,   82, 0, 0, 0,              //
                             0x28, 0x01, 3,   0,   1,  0, 0,   0,   2,  0, 0, 0,              //
                             0x13, 0x02, 3,   0,   1,  0, 0,   0,   1,  0, 0, 0,              //
                             0,    0,    0,   0,   72, 0, 0,   0,   1,  0, 0, 0, 72, 0, 0, 0,
                             1,    0,    0,   0};
    EXPECT_EQ(segments[1].second, expected);
    // Everything from APP2 on is the old file.
    const size_t oldTail = 2 + App0.size();
    // The old tail starts at 2 + 18 = 20. The new one lies behind the inserted segment as well,
    // whose marker and length take 4 bytes and whose payload takes 96, so it starts at 120.
    const size_t newTail = 2 + App0.size() + 4 + expected.size();
    EXPECT_TRUE(TBytes(original.begin() + long(oldTail), original.end()) ==
                TBytes(saved.begin() + long(newTail), saved.end()));
}

TEST(ExifDataSave, OtherSegmentsStayAndOrderIsKept) {
    const TBytes exif = ExifSegment(SimpleTiff());
    // The second block is big-endian so that the byte order check below can tell which of the two
    // set the order of the data.
    const TBytes secondExif = ExifSegment(SimpleTiff(true));
    const TBytes original = MakeJPEG({App0, exif, App2, secondExif});
    TExifData data;
    Load(data, original);
    EXPECT_EQ(data.ByteOrder(), TByteOrder::boLittleEndian); // the first EXIF segment counts
    data.Sections(SK::skMain).SetWordValue(0x0112, 0, 8);
    const auto before = Segments(original);
    const auto after = Segments(Save(data, original));
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].first, before[i].first);
        // Index 1 is the first EXIF segment, the one the save replaces. Its marker must still
        // match, but its payload holds the new orientation.
        if (i != 1) {
            EXPECT_TRUE(after[i].second == before[i].second) << i; // the second EXIF APP1 stays too
        }
    }
    TExifData reread;
    Load(reread, Save(data, original));
    uint16_t orientation = 0;
    EXPECT_TRUE(reread.Sections(SK::skMain).TryGetWordValue(0x0112, 0, orientation));
    EXPECT_EQ(orientation, 8);
}

TEST(ExifDataSave, BigEndianStaysBigEndianAndSavingTwiceGivesTheSameBytes) {
    const TBytes original = MakeJPEG({App0, ExifSegment(SimpleTiff(true))});
    TExifData data;
    Load(data, original);
    const TBytes once = Save(data, original);
    // Index 6 is the first byte behind "Exif", 0, 0, the start of the byte order mark: "MM" for
    // big-endian, "II" for little-endian.
    EXPECT_EQ(Segments(once)[1].second[6], 'M');
    TExifData again;
    Load(again, once);
    // The second round starts from the first one's output. Equal bytes show that the writer's own
    // layout survives a load, so repeated saves neither grow nor reorder the file.
    EXPECT_TRUE(Save(again, once) == once);
    EXPECT_EQ(again.Sections(SK::skMain).GetStringValue(0x010F), "Canon");
}

TEST(ExifDataSave, EmptyDataRemovesTheExifSegment) {
    const TBytes original = MakeJPEG({App0, ExifSegment(SimpleTiff()), App2});
    TExifData data;
    Load(data, original);
    data.Clear();
    auto expected = Segments(original);
    // Empty data means no segment at all, not one with an empty directory. Index 1 is the EXIF
    // segment behind APP0; the rest must come out the same and in the same order.
    expected.erase(expected.begin() + 1);
    EXPECT_TRUE(Segments(Save(data, original)) == expected);
}

TEST(ExifDataSave, BlockLayoutWithThumbnailAndWordAlignedData) {
    TTiffBuilder b;
    // The builder's order is Exif 1, Interop 2, GPS 3, and the GPS pointer sits in IFD0. The
    // offsets checked below come from the writer's own order, not from this one.
    b.AddDirectory({b.Ascii(0x010F, "Nikon1"), b.Pointer(0x8769, 1), b.Pointer(0x8825, 3)});
    b.AddDirectory({b.Ascii(0x9003, "2016:03:05 14:07:09"), b.Pointer(0xA005, 2)});
    b.AddDirectory({b.Ascii(0x0001, "R98")});
    b.AddDirectory({b.Byte(0x0000, {2, 2, 0, 0})});
    TExifData data;
    Load(data, MakeJPEG({ExifSegment(b.Build())}));
    SetNoiseThumbnail(data, 16, 8, 50);
    const TBytes block = SavedBlock(data);

    // Read the new block with the TIFF reader: IFD0 at 8, then Exif, Interop, GPS, IFD1.
    TUserMemoryStream stream(block.data() + 6, int64_t(block.size() - 6));
    const TTiffInfo info = LoadTiffInfo(stream);
    ASSERT_EQ(info.Directories.size(), 2u);
    // Sections without an owner, filled straight from the parsed directories, show the offsets as
    // stored in the block instead of what TExifData makes of them.
    TExtendableExifSection main(nullptr, SK::skMain), thumbnail(nullptr, SK::skThumbnail);
    main.LoadFromDirectory(info, info.Directories[0]);
    thumbnail.LoadFromDirectory(info, info.Directories[1]);
    // IFD0: 3 entries = 42 bytes, data "Nikon1\0" (7, padded to 8) → Exif directory at 58.
    EXPECT_EQ(main.GetLongWordValue(0x8769, 0).Value, 58u);
    // Exif: 2 entries = 30 bytes, data 20 → Interop at 108; Interop: 1 entry = 18 → GPS at 126.
    EXPECT_EQ(main.GetLongWordValue(0x8825, 0).Value, 126u);
    for (const auto& directory : info.Directories)
        for (const auto& entry : directory.Entries)
            if (EntryDataSize(entry) > 4) {
                EXPECT_EQ(entry.DataOffset % 2, 0) << entry.ID;
            }
    EXPECT_EQ(thumbnail.GetLongWordValue(0x0103, 0).Value, 6u);
    const uint32_t offset = thumbnail.GetLongWordValue(0x0201, 0).Value;
    const uint32_t length = thumbnail.GetLongWordValue(0x0202, 0).Value;
    EXPECT_EQ(length, data.Thumbnail().Data().size());
    // The thumbnail is the last thing in the block: its offset counts from the TIFF header, so
    // adding its length and the 6 prefix bytes must give the full size.
    EXPECT_EQ(size_t(offset) + length + 6, block.size());
    EXPECT_TRUE(TBytes(block.begin() + 6 + offset, block.end()) == data.Thumbnail().Data());
}

TEST(ExifDataSave, DirectoryOneWithoutThumbnailIsKept) {
    TTiffBuilder b;
    b.AddDirectory({b.Short(0x0112, {1})});
    b.AddDirectory({b.Short(0x0103, {6}), b.Rational(0x011A, {{72, 1}})});
    TExifData data;
    Load(data, MakeJPEG({ExifSegment(b.Build({0, 1}))}));
    EXPECT_EQ(data.Sections(SK::skThumbnail).Count(), 2);
    const TBytes block = SavedBlock(data);
    // IFD0 at 8: one entry (18 bytes), then IFD1 at 26 with its two entries and the
    // resolution behind them.
    EXPECT_EQ(TBytes(block.begin() + 6 + 8 + 14, block.begin() + 6 + 8 + 18),
              (TBytes{26, 0, 0, 0}));
    TExifData reread;
    TUserMemoryStream in(block.data(), int64_t(block.size()));
    reread.LoadFromStream(in);
    EXPECT_EQ(reread.Sections(SK::skThumbnail).GetLongWordValue(0x0103, 0).Value, 6u);
    EXPECT_EQ(reread.Sections(SK::skThumbnail).GetFractionValue(0x011A, 0),
              (TFractionValue{72, 1}));
}

TEST(ExifDataThumbnail, ScaledToFitAndQualityCapped) {
    struct {
        int Width, Height, ExpectedWidth, ExpectedHeight;
    } cases[] = {
        {640, 480, 160, 120}, {480, 640, 90, 120}, {100, 50, 100, 50}, {1000, 200, 160, 32}};
    for (const auto& c : cases) {
        TExifData data;
        SetNoiseThumbnail(data, c.Width, c.Height, 50);
        data.StandardizeThumbnail();
        EXPECT_EQ(data.Thumbnail().Width(), c.ExpectedWidth) << c.Width << "x" << c.Height;
        EXPECT_EQ(data.Thumbnail().Height(), c.ExpectedHeight) << c.Width << "x" << c.Height;
    }
    TExifData data;
    SetNoiseThumbnail(data, 640, 480, 100);
    // The picture has to be larger than a whole segment at first, or the limits below would hold
    // without any work by the save.
    ASSERT_GT(data.Thumbnail().Data().size(), 70000u);
    data.Sections(SK::skMain).SetWordValue(0x0112, 0, 1);
    // No explicit call to StandardizeThumbnail here: the save does the scaling itself and changes
    // the thumbnail held by the data, not just the written copy.
    const TBytes block = SavedBlock(data);
    EXPECT_EQ(data.Thumbnail().Width(), 160);
    EXPECT_EQ(data.Thumbnail().CompressionQuality, 90);
    EXPECT_LE(data.Thumbnail().Data().size(), 61440u);
    // A segment's 16-bit length counts its own two bytes, which leaves 65535 - 2 = 65533 for the
    // payload.
    EXPECT_LE(block.size(), 65533u);
}

TEST(ExifDataThumbnail, BrokenPictureRaisesAnEngineError) {
    TJPEGImage picture;
    // A start and an end marker with nothing between them: it looks like a JPEG from both ends but
    // has no frame to decode. The error must come as the engine's own type, not as one from the
    // decoder.
    picture.SetData({0xFF, 0xD8, 0xFF, 0xD9});
    try {
        picture.Decode();
        FAIL() << "no error";
    } catch (const EVexaExifException& e) {
        EXPECT_STREQ(e.what(), "The thumbnail picture cannot be decoded");
    }
}

TEST(ExifDataThumbnail, ChangesUpdateTheSizeTags) {
    TTiffBuilder b;
    b.AddDirectory({b.Short(0x0112, {1})});
    // The size tags say 1 x 1 at first and there is no picture, so the 24 and 16 read below can
    // only come from assigning the new thumbnail.
    b.AddDirectory({b.Short(0x0100, {1}), b.Short(0x0101, {1})});
    TExifData data;
    Load(data, MakeJPEG({ExifSegment(b.Build({0, 1}))}));
    EXPECT_FALSE(data.Modified());
    SetNoiseThumbnail(data, 24, 16, 50);
    EXPECT_TRUE(data.Modified());
    EXPECT_EQ(data.Sections(SK::skThumbnail).GetLongWordValue(0x0100, 0).Value, 24u);
    EXPECT_EQ(data.Sections(SK::skThumbnail).GetLongWordValue(0x0101, 0).Value, 16u);
}

TEST(ExifDataSave, MakerNoteKeepsItsOffset) {
    TTiffBuilder b;
    b.AddDirectory({b.Ascii(0x010F, "Canon"), b.Pointer(0x8769, 1)});
    // Raw writes the entry as given: type 7, 40 bytes, offset 1200. The builder places no data for
    // it; the bytes are put there by hand below.
    b.AddDirectory({b.Raw(0x927C, 7, 40, 1200), b.Ascii(0x9003, "2016:03:05 14:07:09")});
    TBytes tiff = b.Build();
    // A Canon maker note: a directory with one SHORT entry, at offset 1200.
    TTiffBuilder note;
    note.AddDirectory({note.Short(0x0001, {42})});
    TBytes noteBytes = note.Build();
    noteBytes.erase(noteBytes.begin(), noteBytes.begin() + 8); // the directory only
    // The directory takes 18 bytes. The filler brings the note to the 40 bytes its entry claims
    // and lets the later comparison cover bytes that belong to no tag.
    noteBytes.resize(40, 0xAA);
    // Zeros fill the gap up to 1200, so that the note lands exactly where its entry points.
    tiff.resize(1200, 0);
    tiff.insert(tiff.end(), noteBytes.begin(), noteBytes.end());

    TExifData data;
    Load(data, MakeJPEG({ExifSegment(tiff)}));
    EXPECT_EQ(data.MakerNoteType(), &TCanonMakerNote::Class);
    EXPECT_EQ(data.Sections(SK::skMakerNote).GetLongWordValue(0x0001, 0).Value, 42u);
    // IFD0 grows past the maker note: it moves behind it.
    data.Sections(SK::skMain).SetStringValue(0x010E, std::string(1500, 'x'));
    const TBytes block = SavedBlock(data);
    // Offsets inside a Canon maker note count from the TIFF header, so moving the note would break
    // them. The description takes 1501 bytes and no longer fits in front of 1200; the writer has
    // to place it behind the note, which still occupies 1200 to 1239.
    ASSERT_GE(block.size(), 6u + 1240);
    EXPECT_TRUE(TBytes(block.begin() + 6 + 1200, block.begin() + 6 + 1240) == noteBytes);
    TExifData reread;
    TUserMemoryStream in(block.data(), int64_t(block.size()));
    reread.LoadFromStream(in);
    EXPECT_EQ(reread.Sections(SK::skMain).GetStringValue(0x010E), std::string(1500, 'x'));
    EXPECT_EQ(reread.Sections(SK::skExif).Find(0x927C)->LoadedDataOffset(), 1200);
    EXPECT_EQ(reread.Sections(SK::skMakerNote).GetLongWordValue(0x0001, 0).Value, 42u);
}

TEST(ExifDataSave, MakerNoteBelowTheHeaderIsWrittenLikeOtherData) {
    TTiffBuilder b;
    b.AddDirectory({b.Pointer(0x8769, 1)});
    // The six bytes at offset 2 are the 42 and the IFD0 offset: 42, 0, 8, 0, 0, 0. Keeping this
    // note at its old place would write it over the new header, so the rule that a maker note
    // stays put does not apply here.
    b.AddDirectory({b.Raw(0x927C, 7, 6, 2)}); // overlaps the TIFF header
    TExifData data;
    Load(data, MakeJPEG({ExifSegment(b.Build())}));
    const TBytes block = SavedBlock(data);
    EXPECT_EQ(TBytes(block.begin() + 6, block.begin() + 14), (TBytes{'I', 'I', 42, 0, 8, 0, 0, 0}));
    TExifData reread;
    TUserMemoryStream in(block.data(), int64_t(block.size()));
    reread.LoadFromStream(in);
    const TExifTag* note = reread.Sections(SK::skExif).Find(0x927C);
    ASSERT_NE(note, nullptr);
    // The note now lies behind the 8-byte header, yet its content is still the six bytes it was
    // loaded with.
    EXPECT_GE(note->LoadedDataOffset(), 8);
    EXPECT_EQ(TBytes(note->Data(), note->Data() + 6), (TBytes{42, 0, 8, 0, 0, 0}));
}

TEST(ExifDataSave, TooLargeBlockFailsBeforeTheFileIsTouched) {
    TTempDir dir;
    const std::string path = dir / "a.jpg";
    const TBytes original = MakeJPEG({App0, ExifSegment(SimpleTiff())});
    WriteFileBytes(path, original);
    TExifData data;
    data.LoadFromJPEG(path);
    data.Sections(SK::skMain).SetStringValue(0x010E, std::string(70000, 'x'));
    // The count adds up as 6 for the prefix, 8 for the header, 54 for IFD0 with four entries,
    // 70002 for the padded description, 6 for "Canon" and 38 for the Exif directory with its date:
    // 70114.
    EXPECT_THROW_MSG(
        data.SaveToJPEG(path), EJPEGSegmentTooLarge,
        "A JPEG segment can carry at most 65533 payload bytes, but 70114 were to be written");
    EXPECT_TRUE(ReadFileBytes(path) == original);
    // One directory entry means that the failed save left no temporary file beside the picture.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(ExifDataSave, NotAJPEGRaisesAndLeavesTheFile) {
    TTempDir dir;
    const std::string path = dir / "a.jpg";
    const TBytes text = {'n', 'o', 't', ' ', 'a', ' ', 'J', 'P', 'E', 'G'};
    WriteFileBytes(path, text);
    TExifData data;
    // Gives the save something to write, so that the error comes from the file's header and not
    // from there being nothing to do.
    data.Sections(SK::skMain).SetWordValue(0x0112, 0, 6);
    EXPECT_THROW_MSG(data.SaveToJPEG(path), EInvalidJPEGHeader, "JPEG header is not valid");
    EXPECT_TRUE(ReadFileBytes(path) == text);
}

TEST(ExifDataSave, HeldXMPSegmentIsWrittenBackUnchanged) {
    TBytes xmpPayload(XMPSignature.begin(), XMPSignature.end());
    const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'>not really parsed</x:xmpmeta>";
    xmpPayload.insert(xmpPayload.end(), packet.begin(), packet.end());
    const TBytes xmp = Segment(0xE1, xmpPayload);
    // The XMP segment stands in front of the EXIF one, against the usual order, so a writer that
    // put the two in a fixed order would be caught.
    const TBytes original = MakeJPEG({App0, App2, xmp, ExifSegment(SimpleTiff())});
    TExifData data;
    Load(data, original);
    data.Sections(SK::skMain).SetWordValue(0x0112, 0, 3);
    const auto segments = Segments(Save(data, original));
    // Both APP1 segments keep their places.
    ASSERT_GE(segments.size(), 4u);
    EXPECT_EQ(segments[1].first, 0xE2);
    EXPECT_TRUE(segments[2].second == xmpPayload);
    EXPECT_EQ(segments[3].first, 0xE1); // EXIF
    EXPECT_EQ(segments[3].second[6], 'I');
}

TEST(ExifDataSave, PixelDimensionsComeFromTheFrame) {
    TTiffBuilder b;
    b.AddDirectory({b.Pointer(0x8769, 1)});
    // Both sizes are wrong for the 8 x 8 picture, and they use different types, so the save has to
    // correct the values and keep each type.
    b.AddDirectory({b.Short(0xA002, {4000}), b.Long(0xA003, {3000})});
    const TBytes original = MakeJPEG({ExifSegment(b.Build())});
    TExifData data;
    Load(data, original);
    TExifData reread;
    Load(reread, Save(data, original));
    const TExifSection& exif = reread.Sections(SK::skExif);
    // The picture is 8 x 8: the SHORT stays SHORT, the LONG stays LONG.
    EXPECT_EQ(exif.Find(0xA002)->DataType(), TD::tdShort);
    EXPECT_EQ(exif.Find(0xA003)->DataType(), TD::tdLong);
    EXPECT_EQ(reread.PixelXDimension(), (TOptionalLongWord{8, false}));
    EXPECT_EQ(reread.PixelYDimension(), (TOptionalLongWord{8, false}));
}

TEST(ExifDataSave, FileRewriteFollowsLinksAndFailsCleanlyOnAFullDisk) {
    TTempDir dir;
    const std::string target = dir / "photo.jpg";
    const std::string link = dir / "link.jpg";
    WriteFileBytes(target, MakeJPEG({App0, ExifSegment(SimpleTiff())}));
    // The link is relative and is resolved from its own directory. A rewrite that replaced the
    // path itself would leave a plain file here and the old photo unchanged.
    fs::create_symlink("photo.jpg", link);
    TExifData data;
    data.LoadFromJPEG(link);
    data.Sections(SK::skMain).SetWordValue(0x0112, 0, 8);
    data.SaveToJPEG(link);
    EXPECT_TRUE(fs::is_symlink(link));
    TExifData reread;
    reread.LoadFromJPEG(target);
    EXPECT_EQ(reread.Sections(SK::skMain).GetLongWordValue(0x0112, 0).Value, 8u);

    const std::string mountPoint = dir / "small";
    fs::create_directory(mountPoint);
    // Mounting needs rights that a test run may not have. The link checks above have already run
    // by then, so only the full-disk half is skipped.
    if (RunCommand("mount -t tmpfs -o size=64k tmpfs " + ShellQuote(mountPoint) + " 2>/dev/null") !=
        0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string path = mountPoint + "/a.jpg";
    const TBytes original = MakeJPEG({App0, ExifSegment(SimpleTiff())});
    WriteFileBytes(path, original);
    // The filler takes 60000 of the 65536 bytes, so a new picture with a 20000-byte description
    // cannot fit beside it. It is written after the picture, which itself still has to fit.
    WriteFileBytes(mountPoint + "/filler", TBytes(60000, 'f'));
    TExifData big;
    big.LoadFromJPEG(path);
    big.Sections(SK::skMain).SetStringValue(0x010E, std::string(20000, 'x'));
    EXPECT_THROW_MSG(big.SaveToJPEG(path), Quillet::EOSError,
                     path + ": schreiben: Kein Speicherplatz mehr auf dem Datenträger");
    EXPECT_TRUE(ReadFileBytes(path) == original);
    // The two entries are the picture and the filler; a partly written file would be a third.
    EXPECT_EQ(std::distance(fs::directory_iterator(mountPoint), fs::directory_iterator()), 2);
    // A directory that is still a mount point cannot be removed, so the file system has to go
    // before the temporary directory does.
    RunCommand("umount " + ShellQuote(mountPoint));
}

TEST(ExifDataSave, FillBytesGoWithTheSegmentTakenOut) {
    // Fill bytes before the EXIF APP1 and stray bytes behind it: left behind, the fill
    // bytes would turn the stray bytes into a marker.
    TBytes head = {0xFF, 0xFF, 0xFF};
    const TBytes exif = ExifSegment(SimpleTiff());
    head.insert(head.end(), exif.begin(), exif.end());
    const TBytes stray = {0x00, 0x01, 0x02};
    const TBytes original = MakeJPEG({head, stray, App2});
    TExifData data;
    Load(data, original);
    data.Sections(SK::skMain).SetWordValue(0x0112, 0, 3);
    const TBytes saved = Save(data, original);
    const auto segments = Segments(saved);
    // The walk in Segments ends at the stray 0x00 right behind the new segment, so APP2 is not
    // listed although it is still in the file. The byte comparison below covers it.
    ASSERT_EQ(segments.size(), 1u);
    // SOI takes 2 bytes and the marker with its length 4, so this is the first byte behind the new
    // EXIF segment.
    const size_t rest = 2 + 4 + segments[0].second.size();
    EXPECT_TRUE(TBytes(saved.begin() + long(rest), saved.end()) ==
                TBytes(original.begin() + long(2 + head.size()), original.end()));
    TExifData reread;
    Load(reread, saved);
    EXPECT_EQ(reread.Sections(SK::skMain).GetLongWordValue(0x0112, 0).Value, 3u);
}

TEST(ExifData, AssignCopiesSectionsAndThumbnail) {
    TExifData source;
    Load(source, MakeJPEG({ExifSegment(SimpleTiff(true))}));
    SetNoiseThumbnail(source, 16, 16, 50);
    TExifData target;
    // This tag is not in the source. It must be gone afterwards, which shows that Assign replaces
    // the sections instead of merging into them.
    target.Sections(SK::skGPS).SetByteValue(0x0000, 0, 2);
    target.Assign(&source);
    EXPECT_EQ(target.Sections(SK::skMain).GetStringValue(0x010F), "Canon");
    EXPECT_EQ(target.Sections(SK::skExif).GetStringValue(0x9003), "2016:03:05 14:07:09");
    EXPECT_EQ(target.Sections(SK::skGPS).Count(), 0);
    ASSERT_TRUE(target.HasThumbnailPicture());
    EXPECT_TRUE(target.Thumbnail().Data() == source.Thumbnail().Data());
    // Assigning null is allowed and clears the target.
    target.Assign(nullptr);
    EXPECT_TRUE(target.Empty());
}

TEST(ExifData, PaddingTagsGoOnSave) {
    TTiffBuilder b;
    b.AddDirectory({b.Short(0x0112, {1}), b.Undefined(0xEA1C, {0x1C, 0xEA, 0, 0, 0, 0})});
    TExifData data;
    Load(data, MakeJPEG({ExifSegment(b.Build())}));
    ASSERT_NE(data.Sections(SK::skMain).Find(0xEA1C), nullptr);
    SavedBlock(data);
    // The save removes the padding tag from the data itself, not just from the written block, so a
    // caller sees the section change after saving.
    EXPECT_EQ(data.Sections(SK::skMain).Find(0xEA1C), nullptr);
    data.Sections(SK::skMain).AddOrUpdate(0xEA1C, TD::tdUndefined, 2, "\x1C\xEA");
    data.RemovePaddingTagsOnSave = false;
    SavedBlock(data);
    EXPECT_NE(data.Sections(SK::skMain).Find(0xEA1C), nullptr);
}

// Entries that readers skip (a type TIFF does not define, data outside the block) are left
// out by a save: written back as empty UNDEFINED tags, readers would show them. A tag that
// was set since is written.
TEST(ExifDataSave, EntriesThatReadersSkipAreLeftOut) {
    TTiffBuilder b;
    // The entry with ID 0x0001 has type 0, and the GPS directory has a second entry with ID 0x0000
    // of type 99. Neither type exists in TIFF, so their sizes are unknown.
    b.AddDirectory({b.Ascii(0x010F, "Canon"), b.Raw(0x0001, 0, 2, 0x3952), b.Short(0x0112, {1}),
                    b.Pointer(0x8825, 1)});
    b.AddDirectory({b.Byte(0x0000, {2, 3, 0, 0}), b.Raw(0x0000, 99, 1, 'N'),
                    b.Rational(0x0002, {{51, 1}, {33, 1}, {44, 1}})});
    TExifData data;
    Load(data, MakeJPEG({ExifSegment(b.Build())}));
    ASSERT_NE(data.Sections(SK::skMain).Find(0x0001), nullptr);
    // The load keeps the unreadable entry in the section, which makes three; leaving it out is the
    // save's work.
    ASSERT_EQ(data.Sections(SK::skGPS).Count(), 3);
    data.Sections(SK::skMain).SetWordValue(0x0112, 0, 6);
    TExifData again;
    Load(again, Save(data, MakeJPEG({ExifSegment(b.Build())})));
    std::vector<std::pair<SK, uint16_t>> tags;
    for (const SK kind : {SK::skMain, SK::skGPS})
        for (const TExifTag* tag : again.Sections(kind))
            tags.push_back({kind, tag->ID()});
    const std::vector<std::pair<SK, uint16_t>> expected = {{SK::skMain, 0x010F},
                                                           {SK::skMain, 0x0112},
                                                           {SK::skMain, 0x8825},
                                                           {SK::skGPS, 0x0000},
                                                           {SK::skGPS, 0x0002}};
    EXPECT_EQ(tags, expected);
    // Two entries shared ID 0x0000. Four elements show that the readable BYTE entry survived and
    // not the one-element entry of type 99.
    EXPECT_EQ(again.Sections(SK::skGPS).Find(0x0000)->ElementCount(), 4);

    // Set, the tag is the user's and is written.
    TExifData edited;
    Load(edited, MakeJPEG({ExifSegment(b.Build())}));
    // UpdateData gives the tag a type and data of its own: two ASCII elements, the letter and its
    // NUL. From then on it counts as set, and the save no longer leaves it out.
    edited.Sections(SK::skMain).Find(0x0001)->UpdateData(TD::tdAscii, 2, "R");
    TExifData reloaded;
    Load(reloaded, Save(edited, MakeJPEG({ExifSegment(b.Build())})));
    ASSERT_NE(reloaded.Sections(SK::skMain).Find(0x0001), nullptr);
    EXPECT_EQ(reloaded.Sections(SK::skMain).Find(0x0001)->AsString(), "R");
}

// A block whose load left part of it unaccounted for is never written: a save would drop
// what could not be read. Errors that lose nothing (an entry of an unknown type, which
// every reader skips) still let the edit through. exiftool refuses the same edits.
TEST(ExifDataSave, DamageThatASaveWouldLoseIsRefusedBeforeAnythingIsWritten) {
    // Each row builds a block with one fault and names the directory and error that the load must
    // record. An empty Damage marks a fault that does not stand in the way of saving.
    const struct {
        const char* Name;
        std::function<TBytes()> Tiff;
        std::optional<TExifBlockDamage> Damage;
    } cases[] = {
        {"IFD0 offset outside the block",
         [] {
             TTiffBuilder b;
             b.AddDirectory({b.Ascii(0x010F, "Canon")});
             TBytes tiff = b.Build();
             tiff[4] = 0xF0; // IFD0 at 0x000000F0, behind the block's end
             return tiff;
         },
         TExifBlockDamage{SK::skMain, TTiffLoadError::leBadOffset}},
        {"Exif pointer outside the block",
         [] {
             TTiffBuilder b;
             b.AddDirectory({b.Ascii(0x010F, "Canon"), b.Long(0x8769, {0x7FFF0000})});
             return b.Build();
         },
         TExifBlockDamage{SK::skExif, TTiffLoadError::leBadOffset}},
        {"GPS pointer of a type that cannot be followed",
         [] {
             TTiffBuilder b;
             // With one entry IFD0 ends at 8 + 18 = 26, so the value does point at the GPS
             // directory. It is the SHORT type that keeps it from being followed, and the GPS tags
             // would be lost in a save.
             b.AddDirectory({b.Short(0x8825, {26})});
             b.AddDirectory({b.Byte(0x0000, {2, 3, 0, 0})});
             return b.Build();
         },
         TExifBlockDamage{SK::skGPS, TTiffLoadError::leBadOffset}},
        {"value outside the block",
         [] {
             TTiffBuilder b;
             b.AddDirectory({b.Ascii(0x010F, "Canon"), b.Raw(0x0131, 2, 40, 0x7FFF0000)});
             return b.Build();
         },
         TExifBlockDamage{SK::skMain, TTiffLoadError::leBadDataOffset}},
        {"directory cut short by the block's end",
         [] {
             TTiffBuilder b;
             b.AddDirectory({b.Ascii(0x010F, "Canon"), b.Pointer(0x8769, 1)});
             b.AddDirectory({b.Ascii(0x9003, "2016:03:05 14:07:09")});
             TBytes tiff = b.Build();
             // This is the low byte of the entry count. 64 entries would need 768 bytes, far more
             // than the block has left.
             tiff[b.DirectoryOffset(1)] = 0x40; // 64 entries claimed, one there
             return tiff;
         },
         TExifBlockDamage{SK::skExif, TTiffLoadError::leBadTagCount}},
        {"IFD1 cut short by the block's end",
         [] {
             TTiffBuilder b;
             b.AddDirectory({b.Ascii(0x010F, "Canon")});
             b.AddDirectory({b.Short(0x0103, {6})});
             // The list {0, 1} links IFD0 to IFD1, so the damaged directory is reached through the
             // chain and not through a pointer tag.
             TBytes tiff = b.Build({0, 1});
             tiff[b.DirectoryOffset(1)] = 0x40;
             return tiff;
         },
         TExifBlockDamage{SK::skThumbnail, TTiffLoadError::leBadTagCount}},
        {"entry of an unknown type, which readers skip",
         [] {
             TTiffBuilder b;
             b.AddDirectory({b.Ascii(0x010F, "Canon"), b.Raw(0x0001, 99, 2, 0x3952)});
             return b.Build();
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBytes jpeg = MakeJPEG({App0, ExifSegment(c.Tiff())});
        TExifData data;
        Load(data, jpeg);
        EXPECT_EQ(data.BlockDamage(), c.Damage);
        // An edit to IFD0, which is often not the damaged directory: the refusal covers the whole
        // block, as a save writes all of it anew.
        data.Sections(SK::skMain).SetWordValue(0x0112, 0, 6);
        TUserMemoryStream in(jpeg.data(), int64_t(jpeg.size()));
        Quillet::TMemoryStream out;
        if (!c.Damage) {
            data.SaveToJPEG(in, out);
            TExifData again;
            Load(again, out.Bytes());
            EXPECT_EQ(again.Sections(SK::skMain).Find(0x010F)->AsString(), "Canon");
            continue;
        }
        // The same check can be made without a save, so a caller can refuse before starting any
        // work.
        EXPECT_THROW(data.RefuseDamagedBlock(), EExifBlockDamaged);
        // Caught by hand because the test also compares the damage that the error carries.
        try {
            data.SaveToJPEG(in, out);
            ADD_FAILURE() << "saved";
        } catch (const EExifBlockDamaged& e) {
            EXPECT_EQ(e.Damage, *c.Damage);
        }
        // Still empty, so the check comes before the first byte is written and not halfway through
        // the copy.
        EXPECT_EQ(out.Size(), 0);
        Quillet::TMemoryStream block;
        EXPECT_THROW(data.SaveToStream(block), EExifBlockDamaged);
        EXPECT_EQ(block.Size(), 0);
        // Cleared on purpose, the data holds nothing of the old block any more.
        data.Clear(false);
        EXPECT_EQ(data.BlockDamage(), std::nullopt);
    }
}

TEST(ExifDataSave, DamageIsNamedByDirectoryAndLoadError) {
    // The text names the directory (IFD0 for skMain, ExifIFD for skExif) and the error by its
    // enumerator, so renaming an enumerator changes what users read.
    EXPECT_STREQ(EExifBlockDamaged({SK::skMain, TTiffLoadError::leBadOffset}).what(),
                 "The EXIF data is damaged (IFD0 leBadOffset); an edit would lose part of it, so "
                 "the file is left as it is");
    EXPECT_STREQ(EExifBlockDamaged({SK::skExif, TTiffLoadError::leBadDataOffset}).what(),
                 "The EXIF data is damaged (ExifIFD leBadDataOffset); an edit would lose part of "
                 "it, so the file is left as it is");
}

// Some writers spread the tags over two EXIF segments; exiftool shows both, the first's
// value where both have a tag. Their tags are read, and a save keeps them.
TEST(ExifData, TagsOfAFurtherExifSegmentAreReadAndKept) {
    TTiffBuilder first;
    first.AddDirectory({first.Ascii(0x010F, "Canon"), first.Short(0x0112, {1})});
    // The second block has the other byte order, so its tags have to be read by its own order and
    // not by the first block's.
    TTiffBuilder second(true);
    second.AddDirectory({second.Ascii(0x010E, "Strand am Abend"), second.Ascii(0x010F, "Nikon"),
                         second.Pointer(0x8769, 1)});
    second.AddDirectory({second.Ascii(0x9003, "2016:03:05 14:07:09")});
    const TBytes jpeg = MakeJPEG({ExifSegment(first.Build()), ExifSegment(second.Build())});
    TExifData data;
    Load(data, jpeg);
    // Taking over tags from the second segment is part of loading and does not count as an edit.
    EXPECT_FALSE(data.Modified());
    EXPECT_EQ(data.ImageDescription(), "Strand am Abend");
    EXPECT_EQ(data.CameraMake(), "Canon");
    EXPECT_EQ(data.Sections(SK::skExif).Find(0x9003)->AsString(), "2016:03:05 14:07:09");
    // An offset in the second block means nothing in the first. The Exif tags are taken over, but
    // the pointer that led to them is not.
    EXPECT_EQ(data.Sections(SK::skMain).Find(0x8769), nullptr) << "a pointer into the other block";

    data.Sections(SK::skMain).SetWordValue(0x0112, 0, 6);
    const TBytes saved = Save(data, jpeg);
    const auto segments = Segments(saved);
    ASSERT_GE(segments.size(), 2u);
    // The save replaces the first segment only, so this one must come out byte for byte.
    EXPECT_EQ(segments[1].second, ExifPayload(second.Build())) << "the further segment stays";
    TExifData again;
    Load(again, saved);
    EXPECT_EQ(again.ImageDescription(), "Strand am Abend");
    EXPECT_EQ(again.Orientation(), TTiffOrientation::toRightTop);
}

// exiftool reads an ExifVersion stored as ASCII text ("0230") like the UNDEFINED bytes.
TEST(ExifData, ExifVersionStoredAsText) {
    TTiffBuilder b;
    b.AddDirectory({b.Pointer(0x8769, 1)});
    b.AddDirectory({b.Ascii(0x9000, "0230")});
    TExifData data;
    Load(data, MakeJPEG({ExifSegment(b.Build())}));
    // The version is formatted with the decimal separator in force, so it is fixed here to get
    // "2.30" whatever the locale.
    QuilletTest::TDecimalSeparator point('.');
    EXPECT_EQ(data.ExifVersion().AsString(), "2.30");
}

namespace {

// Puts the signature that marks an APP1 segment as XMP in front of the packet, since EXIF uses the
// same marker.
TBytes XMPSegmentWith(const std::string& packet) {
    TBytes payload(XMPSignature.begin(), XMPSignature.end());
    payload.insert(payload.end(), packet.begin(), packet.end());
    return Segment(0xE1, payload);
}

// An EXIF block with PixelXDimension, so that a save asks for the XMP packet.
TBytes TiffWithPixelSize(uint16_t width) {
    TTiffBuilder b;
    b.AddDirectory({b.Pointer(0x8769, 1)});
    // Only the width varies. The height is 8, the real height of the test picture, so a save finds
    // nothing to correct there.
    b.AddDirectory({b.Short(0xA002, {width}), b.Short(0xA003, {8})});
    return b.Build();
}

} // namespace

TEST(ExifDataXMP, PacketsThatDoNotChangeAreWrittenBackByteForByte) {
    const std::string cases[] = {
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF", // cannot be parsed
        "<x:xmpmeta xmlns:x='adobe:ns:meta/' x:xmptk='Camera 1.0'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about=''/>"
        "</rdf:RDF></x:xmpmeta>", // parses, but holds no property
    };
    for (const auto& packet : cases) {
        SCOPED_TRACE(packet);
        const TBytes xmp = XMPSegmentWith(packet);
        // The stored size already matches the 8 x 8 frame, so the save has no new value to put
        // into the packet.
        const TBytes original = MakeJPEG({ExifSegment(TiffWithPixelSize(8)), xmp});
        TExifData data;
        Load(data, original);
        // Asking for the packet makes the data look into it. It reports empty in both cases, yet
        // the save must not take that as a reason to drop or rebuild the segment.
        EXPECT_TRUE(data.XMPPacket().IsEmpty());
        const auto segments = Segments(Save(data, original));
        ASSERT_GE(segments.size(), 2u);
        // The first four bytes are the marker and the length, which Segments leaves out of its
        // payloads.
        EXPECT_TRUE(segments[1].second == TBytes(xmp.begin() + 4, xmp.end()));
    }
}

TEST(ExifDataXMP, PixelSizeIsMirroredIntoAnExistingProperty) {
    const std::string packet =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
        "xmlns:exif='http://ns.adobe.com/exif/1.0/' "
        "exif:PixelXDimension='4000'/></rdf:RDF></x:xmpmeta>";
    const TBytes original =
        MakeJPEG({ExifSegment(TiffWithPixelSize(4000)), XMPSegmentWith(packet)});
    TExifData data;
    Load(data, original);
    TExifData reread;
    Load(reread, Save(data, original));
    const TXMPSchema* exif = reread.XMPPacket().FindSchema(TXMPKnownNamespace::xsExif);
    ASSERT_NE(exif, nullptr);
    ASSERT_NE(exif->FindProperty(u"PixelXDimension"), nullptr);
    EXPECT_EQ(exif->FindProperty(u"PixelXDimension")->Value(), u"8");
    // Nothing creates a PixelYDimension property under the default write policy.
    EXPECT_EQ(exif->FindProperty(u"PixelYDimension"), nullptr);
}

TEST(ExifDataXMP, TooLargePacketFailsBeforeTheFileIsTouched) {
    TTempDir dir;
    const std::string path = dir / "a.jpg";
    const TBytes original = MakeJPEG({ExifSegment(SimpleTiff())});
    WriteFileBytes(path, original);
    TExifData data;
    data.LoadFromJPEG(path);
    // This policy lets the update create a title that the file did not have; the default one
    // leaves missing properties alone, as the test above shows.
    data.SetXMPWritePolicy(TXMPWritePolicy::wpAlways);
    data.XMPPacket().UpdateProperty(TXMPKnownNamespace::xsDublinCore, u"title",
                                    std::u16string(70000, u'x'));
    // The EXIF block is small here, so the limit is hit by the XMP payload: 70000 bytes of title
    // and 376 for the signature and the XML around it. Both segments have to be checked before the
    // file is opened for writing.
    EXPECT_THROW_MSG(
        data.SaveToJPEG(path), EJPEGSegmentTooLarge,
        "A JPEG segment can carry at most 65533 payload bytes, but 70376 were to be written");
    EXPECT_TRUE(ReadFileBytes(path) == original);
}
