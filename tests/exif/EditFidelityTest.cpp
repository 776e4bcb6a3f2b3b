// A save changes only what it must: each case is a small file built with the TIFF builder
// that showed a loss before, the thumbnail directory, data that a maker note points to,
// segment places, the tags a new directory needs, and the XMP text of a rewritten packet.

#include "TestSupport.h"
#include "TiffBuilder.h"

#include "exif/Exif.h"
#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vexa::Exif;
using namespace QuilletTest;
using SK = TExifSectionKind;

namespace {

TBytes Save(TExifData& data, const TBytes& jpeg) {
    TUserMemoryStream in(jpeg.data(), int64_t(jpeg.size()));
    Quillet::TMemoryStream out;
    data.SaveToJPEG(in, out);
    return out.Bytes();
}

void Load(TExifData& data, const TBytes& jpeg) {
    TUserMemoryStream in(jpeg.data(), int64_t(jpeg.size()));
    data.LoadFromJPEG(in);
}

// The TIFF block of the first EXIF segment of a JPEG file.
TBytes TiffOf(const TBytes& jpeg) {
    size_t i = 2;
    while (i + 10 <= jpeg.size() && jpeg[i] == 0xFF) {
        const size_t length = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        if (jpeg[i + 1] == 0xE1 &&
            std::equal(jpeg.begin() + long(i) + 4, jpeg.begin() + long(i) + 8, "Exif"))
            return TBytes(jpeg.begin() + long(i) + 10, jpeg.begin() + long(i + 2 + length));
        i += 2 + length;
    }
    return {};
}

uint32_t Le32(const TBytes& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// Appends bytes to a TIFF block and returns where they start.
uint32_t Append(TBytes& tiff, const TBytes& bytes) {
    const auto at = uint32_t(tiff.size());
    tiff.insert(tiff.end(), bytes.begin(), bytes.end());
    return at;
}

// Makes IFD0 larger than it was, so that every directory must move.
void GrowMainDirectory(TExifData& data) {
    data.Sections(SK::skMain).SetStringValue(0x010E, std::string(300, 'd'));
}

} // namespace

// An uncompressed thumbnail (strips) and a JPEG thumbnail whose length counts bytes
// behind its end marker both keep their bytes, found through rewritten offsets, and IFD1
// keeps its other tags.
TEST(EditFidelity, ThumbnailDirectoryAndItsDataSurvive) {
    const TBytes strip1 = {1, 2, 3, 4, 5, 6}, strip2 = {7, 8, 9};
    TBytes jpegThumbnail = MakeJPEG({});
    jpegThumbnail.insert(jpegThumbnail.end(), {0, 0, 0xAB});
    struct {
        const char* Name;
        bool Strips;
    } cases[] = {{"strips", true}, {"JPEG with a tail", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTiffBuilder b;
        b.AddDirectory({b.Short(0x0112, {1})});
        // Offsets are patched below, once the data is placed behind the directories.
        if (c.Strips)
            b.AddDirectory({b.Short(0x0103, {1}), b.Long(0x0111, {0, 0}), b.Short(0x0115, {3}),
                            b.Long(0x0117, {6, 3}), b.Rational(0x011A, {{180, 1}})});
        else
            b.AddDirectory({b.Short(0x0103, {6}), b.Rational(0x011A, {{180, 1}}),
                            b.Long(0x0201, {0}), b.Long(0x0202, {uint32_t(jpegThumbnail.size())})});
        TBytes tiff = b.Build({0, 1});
        const size_t entries = b.DirectoryOffset(1) + 2;
        auto patch = [&](size_t entry, size_t element, uint32_t value) {
            const size_t field = entries + 12 * entry + 8;
            const size_t at = c.Strips && entry == 1 ? Le32(tiff, field) + 4 * element : field;
            for (int k = 0; k < 4; ++k)
                tiff[at + size_t(k)] = uint8_t(value >> (8 * k));
        };
        if (c.Strips) {
            patch(1, 0, Append(tiff, strip1));
            patch(1, 1, Append(tiff, strip2));
        } else {
            patch(2, 0, Append(tiff, jpegThumbnail));
        }

        const TBytes original = MakeJPEG({Segment(0xE1, ExifPayload(tiff))});
        TExifData data;
        Load(data, original);
        GrowMainDirectory(data);
        TExifData reread;
        Load(reread, Save(data, original));
        const TBytes saved = TiffOf(Save(data, original));
        TExifSection& thumbnail = reread.Sections(SK::skThumbnail);
        EXPECT_EQ(thumbnail.GetFractionValue(0x011A, 0), (TFractionValue{180, 1}));
        if (c.Strips) {
            EXPECT_EQ(thumbnail.Count(), 5);
            const uint32_t first = thumbnail.GetLongWordValue(0x0111, 0).Value;
            const uint32_t second = thumbnail.GetLongWordValue(0x0111, 1).Value;
            EXPECT_EQ(TBytes(saved.begin() + first, saved.begin() + first + 6), strip1);
            EXPECT_EQ(TBytes(saved.begin() + second, saved.begin() + second + 3), strip2);
        } else {
            const uint32_t at = thumbnail.GetLongWordValue(0x0201, 0).Value;
            EXPECT_EQ(thumbnail.GetLongWordValue(0x0202, 0).Value, jpegThumbnail.size());
            EXPECT_EQ(TBytes(saved.begin() + at, saved.begin() + at + long(jpegThumbnail.size())),
                      jpegThumbnail);
        }
    }
}

// A preview picture that only the maker note points to (by its offset from the TIFF
// header) lies in no directory: it keeps its place, and the block its size.
TEST(EditFidelity, DataThatOnlyAMakerNotePointsToKeepsItsPlace) {
    TTiffBuilder b;
    b.AddDirectory({b.Ascii(0x010F, "Canon"), b.Pointer(0x8769, 1)});
    b.AddDirectory({b.Raw(0x927C, 7, 18, 600)});
    TBytes tiff = b.Build();
    tiff.resize(600, 0);
    // The maker note: one entry, PreviewImageStart-like, pointing at 700.
    TTiffBuilder note;
    note.AddDirectory({note.Long(0x0001, {700})});
    TBytes noteBytes = note.Build();
    noteBytes.erase(noteBytes.begin(), noteBytes.begin() + 8);
    noteBytes.resize(18, 0);
    Append(tiff, noteBytes);
    tiff.resize(700, 0);
    const TBytes preview = {0xFF, 0xD8, 0x11, 0x22, 0x33, 0xFF, 0xD9};
    Append(tiff, preview);

    const TBytes original = MakeJPEG({Segment(0xE1, ExifPayload(tiff))});
    TExifData data;
    Load(data, original);
    GrowMainDirectory(data);
    data.Sections(SK::skMain).SetStringValue(0x0131, std::string(400, 's'));
    const TBytes saved = TiffOf(Save(data, original));
    ASSERT_GE(saved.size(), tiff.size());
    EXPECT_EQ(TBytes(saved.begin() + 700, saved.begin() + 707), preview);
    EXPECT_EQ(TBytes(saved.begin() + 600, saved.begin() + 618), noteBytes);
    TExifData reread;
    Load(reread, Save(data, original));
    EXPECT_EQ(reread.Sections(SK::skMain).GetStringValue(0x0131), std::string(400, 's'));
}

namespace {

// Where bytes first occur in a block.
size_t Find(const TBytes& block, const std::string& text) {
    return size_t(std::search(block.begin(), block.end(), text.begin(), text.end()) -
                  block.begin());
}

// IFD0 (Make, Artist, the Exif pointer), an Exif directory with only a maker note, and the
// maker note behind it: a directory whose one entry points, relative to the TIFF header, at
// target with count bytes, followed by tail (padding, a preview picture) behind the note.
TBytes BlockWithMakerNote(uint32_t target, uint32_t count, const TBytes& tail) {
    TTiffBuilder b;
    b.AddDirectory(
        {b.Ascii(0x010F, "Canon"), b.Ascii(0x013B, "Photographer A"), b.Pointer(0x8769, 1)});
    b.AddDirectory({b.Raw(0x927C, 7, 18, 0)});
    TBytes tiff = b.Build();
    const uint32_t noteAt = Append(tiff, {});
    TTiffBuilder note;
    note.AddDirectory({note.Raw(0x0001, 7, count, target)});
    TBytes noteBytes = note.Build();
    noteBytes.erase(noteBytes.begin(), noteBytes.begin() + 8);
    Append(tiff, noteBytes);
    // The maker note's entry in the Exif directory: its value field, at the end.
    const size_t field = b.DirectoryOffset(1) + 2 + 8;
    for (int k = 0; k < 4; ++k)
        tiff[field + size_t(k)] = uint8_t(noteAt >> (8 * k));
    Append(tiff, tail);
    return tiff;
}

} // namespace

// Maker notes of some cameras point into the data of the directories (relative to the TIFF
// header), and one reads 40 bytes from 4 before the Artist text. An edit that changes that
// text and grows IFD0 leaves those bytes as they were: the new text and directory go to the
// block's zero padding.
TEST(EditFidelity, MakerNotePointingIntoDirectoryDataReadsTheSameBytes) {
    const TBytes padding(400, 0);
    const auto artistAt = uint32_t(Find(BlockWithMakerNote(0, 40, padding), "Photographer A"));
    const TBytes tiff = BlockWithMakerNote(artistAt - 4, 40, padding);
    const TBytes pointedTo(tiff.begin() + artistAt - 4, tiff.begin() + artistAt + 36);
    const TBytes original = MakeJPEG({Segment(0xE1, ExifPayload(tiff))});

    TExifData data;
    Load(data, original);
    data.Sections(SK::skMain).SetStringValue(0x013B, "Photographer B");
    data.Sections(SK::skMain).SetStringValue(0x010E, std::string(100, 'd'));
    const TBytes saved = TiffOf(Save(data, original));
    EXPECT_EQ(saved.size(), tiff.size());
    EXPECT_EQ(TBytes(saved.begin() + artistAt - 4, saved.begin() + artistAt + 36), pointedTo);
    TExifData reread;
    Load(reread, Save(data, original));
    EXPECT_EQ(reread.Sections(SK::skMain).GetStringValue(0x013B), "Photographer B");
    EXPECT_EQ(reread.Sections(SK::skMain).GetStringValue(0x010E), std::string(100, 'd'));
}

// Without padding, a changed value that fits its old place takes it rather than let the
// block grow: a block that grows moves what follows it in the file, such as a preview
// picture behind the picture data that a maker note finds by its offset from the TIFF
// header (Sony).
TEST(EditFidelity, ChangedValueTakesItsOldPlaceRatherThanGrowTheBlock) {
    const TBytes preview = {0xFF, 0xD8, 0x11, 0x22, 0x33, 0x44, 0xFF, 0xD9};
    const TBytes tiff = BlockWithMakerNote(0, 0, preview);
    const size_t artistAt = Find(tiff, "Photographer A");
    const TBytes original = MakeJPEG({Segment(0xE1, ExifPayload(tiff))});
    TExifData data;
    Load(data, original);
    data.Sections(SK::skMain).SetStringValue(0x013B, "Photographer B");
    const TBytes saved = TiffOf(Save(data, original));
    EXPECT_EQ(saved.size(), tiff.size());
    EXPECT_EQ(Find(saved, "Photographer B"), artistAt);
}

// A maker-note entry that runs past the end of the block (Sanyo) reads nothing as long as
// the block does not reach its end: what an edit adds fills the 0xFF padding behind the
// maker note instead of growing the block.
TEST(EditFidelity, MakerNotePointingPastTheBlockStillReadsNothing) {
    const TBytes padding(96, 0xFF);
    TBytes tiff = BlockWithMakerNote(0, 0, padding);
    tiff = BlockWithMakerNote(uint32_t(tiff.size()) - 20, 32, padding);
    const TBytes original = MakeJPEG({Segment(0xE1, ExifPayload(tiff))});

    TExifData data;
    Load(data, original);
    data.Sections(SK::skMain).SetStringValue(0x0131, "Quillet 1.0");
    const TBytes saved = TiffOf(Save(data, original));
    EXPECT_EQ(saved.size(), tiff.size());
    // Behind the header (which points to the new IFD0) all stays up to the padding.
    EXPECT_EQ(TBytes(saved.begin() + 8, saved.begin() + long(tiff.size() - padding.size())),
              TBytes(tiff.begin() + 8, tiff.end() - long(padding.size())));
    TExifData reread;
    Load(reread, Save(data, original));
    EXPECT_EQ(reread.Sections(SK::skMain).GetStringValue(0x0131), "Quillet 1.0");
    EXPECT_EQ(reread.Sections(SK::skMain).GetStringValue(0x013B), "Photographer A");
}

// A block with data that no directory accounts for (a preview picture) is written back
// byte for byte when nothing changed, and edits that change a value again and again reuse
// its place instead of letting the block grow with every save.
TEST(EditFidelity, KeptBlockSavesToTheSameBytesAndDoesNotGrowWithEveryEdit) {
    const TBytes preview = {0xFF, 0xD8, 0x11, 0x22, 0x33, 0x44, 0xFF, 0xD9};
    const TBytes tiff = BlockWithMakerNote(0, 0, preview);
    TBytes file = MakeJPEG({Segment(0xE1, ExifPayload(tiff))});
    {
        TExifData data;
        Load(data, file);
        EXPECT_EQ(TiffOf(Save(data, file)), tiff);
    }
    std::vector<size_t> sizes;
    for (int edit = 0; edit < 8; ++edit) {
        TExifData data;
        Load(data, file);
        data.Sections(SK::skMain)
            .SetStringValue(0x013B, std::string(edit % 2 ? 12 : 60, 'a' + edit));
        file = Save(data, file);
        sizes.push_back(TiffOf(file).size());
    }
    EXPECT_EQ(sizes[7], sizes[1]);
    const TBytes saved = TiffOf(file);
    EXPECT_EQ(TBytes(saved.begin() + long(tiff.size() - preview.size()),
                     saved.begin() + long(tiff.size())),
              preview);
    TExifData reread;
    Load(reread, file);
    EXPECT_EQ(reread.Sections(SK::skMain).GetStringValue(0x013B), std::string(12, 'h'));
}

// exiftool takes the bytes from IFD0 to the end of the block as the room of the directories
// chained behind it and warns "Short directory size for IFD1" when IFD1 needs more: an IFD0
// that grew and moved to the end of a kept block takes IFD1 along.
TEST(EditFidelity, MovedMainDirectoryLeavesRoomForTheThumbnailDirectory) {
    TTiffBuilder b;
    b.AddDirectory({b.Short(0x0112, {1})});
    std::vector<TTestEntry> thumbnailEntries;
    for (uint16_t id = 0x0100; id < 0x010C; ++id)
        thumbnailEntries.push_back(b.Short(id, {1}));
    b.AddDirectory(thumbnailEntries);
    TBytes tiff = b.Build({0, 1});
    Append(tiff, {0xFF, 0xD8, 0x11, 0x22, 0x33, 0x44, 0xFF, 0xD9}); // data no directory names
    const TBytes original = MakeJPEG({Segment(0xE1, ExifPayload(tiff))});

    TExifData data;
    Load(data, original);
    data.Sections(SK::skMain).SetWordValue(0x0128, 0, 2);
    const TBytes saved = TiffOf(Save(data, original));
    const uint32_t mainAt = Le32(saved, 4);
    EXPECT_GE(saved.size() - mainAt, 2 + 12 * 12 + 4u);
    EXPECT_EQ(TBytes(saved.begin() + long(tiff.size()) - 8, saved.begin() + long(tiff.size())),
              TBytes(tiff.end() - 8, tiff.end()));
    TExifData reread;
    Load(reread, Save(data, original));
    EXPECT_EQ(reread.Sections(SK::skThumbnail).Count(), 12);
    uint16_t unit = 0;
    EXPECT_TRUE(reread.Sections(SK::skMain).TryGetWordValue(0x0128, 0, unit));
    EXPECT_EQ(unit, 2);
}

// When keeping the old bytes would make the block too large for its segment, the sections
// are laid out anew around the maker note, which keeps its place.
TEST(EditFidelity, KeptBlockTooLargeForItsSegmentIsLaidOutAnew) {
    const TBytes preview(32000, 0x5A);
    const TBytes tiff = BlockWithMakerNote(0, 0, preview);
    const TBytes original = MakeJPEG({Segment(0xE1, ExifPayload(tiff))});
    TExifData data;
    Load(data, original);
    const uint32_t noteAt = uint32_t(data.Sections(SK::skExif).Find(0x927C)->LoadedDataOffset());
    data.Sections(SK::skMain).SetStringValue(0x010E, std::string(34000, 'd'));
    const TBytes saved = Save(data, original);
    EXPECT_LT(TiffOf(saved).size(), tiff.size() + 34000); // not appended behind the old bytes
    TExifData reread;
    Load(reread, saved);
    EXPECT_EQ(reread.Sections(SK::skMain).GetStringValue(0x010E), std::string(34000, 'd'));
    EXPECT_EQ(reread.Sections(SK::skExif).Find(0x927C)->LoadedDataOffset(), noteAt);
    EXPECT_EQ(reread.Sections(SK::skMain).GetStringValue(0x013B), "Photographer A");
}

// A thumbnail whose length counts one byte more than its segment holds (Sony DCR-PC120E):
// other tools read that byte from the marker behind the segment. The picture keeps those
// bytes and its length when the block grows.
TEST(EditFidelity, ThumbnailLengthPastTheSegmentKeepsTheBytesOthersRead) {
    const TBytes thumbnail = MakeJPEG({});
    TTiffBuilder b;
    b.AddDirectory({b.Short(0x0112, {1})});
    b.AddDirectory({b.Short(0x0103, {6}), b.Long(0x0201, {0}),
                    b.Long(0x0202, {uint32_t(thumbnail.size() + 1)})});
    TBytes tiff = b.Build({0, 1});
    const uint32_t at = Append(tiff, thumbnail);
    const size_t field = b.DirectoryOffset(1) + 2 + 12 + 8;
    for (int k = 0; k < 4; ++k)
        tiff[field + size_t(k)] = uint8_t(at >> (8 * k));
    const TBytes original = MakeJPEG({Segment(0xE1, ExifPayload(tiff))});
    TBytes readByOthers = thumbnail;
    readByOthers.push_back(0xFF); // the marker that follows the EXIF segment

    TExifData data;
    Load(data, original);
    GrowMainDirectory(data);
    TExifData reread;
    Load(reread, Save(data, original));
    const TBytes saved = TiffOf(Save(data, original));
    const uint32_t offset = reread.Sections(SK::skThumbnail).GetLongWordValue(0x0201, 0).Value;
    EXPECT_EQ(reread.Sections(SK::skThumbnail).GetLongWordValue(0x0202, 0).Value,
              thumbnail.size() + 1);
    ASSERT_LE(offset + readByOthers.size(), saved.size());
    EXPECT_EQ(TBytes(saved.begin() + offset, saved.begin() + offset + long(readByOthers.size())),
              readByOthers);
}

// The pictures of a multi-picture file are found by offsets from the MPF segment; they
// hold as long as nothing between that segment and the pictures changes size.
TEST(EditFidelity, SegmentsKeepTheirPlacesSoMultiPictureOffsetsHold) {
    TTiffBuilder b;
    b.AddDirectory({b.Short(0x0112, {1})});
    const TBytes mpf = Segment(0xE2, {'M', 'P', 'F', 0, 'I', 'I', 42, 0, 8, 0, 0, 0});
    TBytes xmpPayload(XMPSignature.begin(), XMPSignature.end());
    const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    xmpPayload.insert(xmpPayload.end(), packet.begin(), packet.end());
    TBytes original =
        MakeJPEG({Segment(0xE1, ExifPayload(b.Build())), mpf, Segment(0xE1, xmpPayload)});
    const TBytes secondPicture = MakeJPEG({});
    original.insert(original.end(), secondPicture.begin(), secondPicture.end());

    TExifData data;
    Load(data, original);
    GrowMainDirectory(data);
    const TBytes saved = Save(data, original);
    auto distance = [](const TBytes& file, const TBytes& from) {
        const auto at = std::search(file.begin(), file.end(), from.begin(), from.end());
        return file.end() - at;
    };
    EXPECT_EQ(distance(saved, mpf), distance(original, mpf));
    EXPECT_GT(saved.size(), original.size());
}

// A SPIFF header must open its file; a new EXIF segment goes behind it.
TEST(EditFidelity, SPIFFHeaderStaysFirst) {
    const TBytes spiff = Segment(0xE8, {'S', 'P', 'I', 'F', 'F', 0, 1, 0, 0, 3, 0, 0, 0, 8});
    const TBytes original = MakeJPEG({spiff});
    TExifData data;
    Load(data, original);
    data.SetOrientation(TTiffOrientation::toRightTop);
    const TBytes saved = Save(data, original);
    EXPECT_EQ(TBytes(saved.begin() + 2, saved.begin() + 2 + long(spiff.size())), spiff);
    EXPECT_EQ(saved[2 + spiff.size() + 1], 0xE1);
}

// exiftool -validate warns about an Exif directory without these; a writer must add them
// to one it creates (the size from the frame: 8 x 8 for MakeJPEG's picture).
TEST(EditFidelity, NewExifDirectoryGetsTheMandatoryTags) {
    const TBytes original = MakeJPEG({});
    TExifData data;
    Load(data, original);
    data.SetDateTimeOriginal(Quillet::EncodeDateTime(2023, 4, 5, 6, 7, 8, 0));
    TExifData reread;
    Load(reread, Save(data, original));
    TExifSection& exif = reread.Sections(SK::skExif);
    EXPECT_EQ(TBytes(exif.Find(0x9000)->Data(), exif.Find(0x9000)->Data() + 4),
              (TBytes{'0', '2', '3', '2'}));
    EXPECT_EQ(TBytes(exif.Find(0x9101)->Data(), exif.Find(0x9101)->Data() + 4),
              (TBytes{1, 2, 3, 0}));
    EXPECT_EQ(TBytes(exif.Find(0xA000)->Data(), exif.Find(0xA000)->Data() + 4),
              (TBytes{'0', '1', '0', '0'}));
    EXPECT_EQ(exif.GetLongWordValue(0xA001, 0).Value, 0xFFFFu);
    EXPECT_EQ(reread.PixelXDimension().Value, 8u);
    EXPECT_EQ(reread.PixelYDimension().Value, 8u);

    // A loaded Exif directory without them is not touched.
    TTiffBuilder b;
    b.AddDirectory({b.Pointer(0x8769, 1)});
    b.AddDirectory({b.Ascii(0x9003, "2016:03:05 14:07:09")});
    const TBytes withExif = MakeJPEG({Segment(0xE1, ExifPayload(b.Build()))});
    TExifData loaded;
    Load(loaded, withExif);
    loaded.SetDateTimeOriginal(Quillet::EncodeDateTime(2023, 4, 5, 6, 7, 8, 0));
    TExifData again;
    Load(again, Save(loaded, withExif));
    EXPECT_EQ(again.Sections(SK::skExif).Find(0x9000), nullptr);
}

// A rewritten packet keeps the toolkit name and the zone of a date-time, writes GPS
// times as UTC and picture sizes unsigned.
TEST(EditFidelity, RewrittenPacketKeepsToolkitZonesAndSigns) {
    const std::string text =
        R"(<x:xmpmeta xmlns:x="adobe:ns:meta/" x:xmptk="GStreamer">)"
        R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
        R"(<rdf:Description rdf:about="" xmlns:exif="http://ns.adobe.com/exif/1.0/">)"
        R"(<exif:DateTimeOriginal>2014-09-21T16:00:56.000000+02:00</exif:DateTimeOriginal>)"
        R"(<exif:GPSTimeStamp>2014-09-21T14:00:56Z</exif:GPSTimeStamp>)"
        R"(<exif:PixelXDimension>1</exif:PixelXDimension>)"
        R"(</rdf:Description></rdf:RDF></x:xmpmeta>)";
    TExifData data;
    TUserMemoryStream stream(text.data(), int64_t(text.size()));
    ASSERT_TRUE(data.XMPPacket().TryLoadFromStream(stream));
    data.SetDateTimeOriginal(Quillet::EncodeDateTime(2014, 9, 21, 17, 0, 0, 0));
    data.SetGPSDateTimeUTC(Quillet::EncodeDateTime(2014, 9, 21, 15, 0, 0, 0));
    data.SetPixelXDimension({0x80000000u, false});
    const std::string saved = data.XMPPacket().RawXML();
    EXPECT_NE(saved.find("x:xmptk=\"GStreamer\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("VexaExifVersion"), std::string::npos);
    EXPECT_NE(saved.find(">2014-09-21T17:00:00.000+02:00<"), std::string::npos);
    EXPECT_NE(saved.find(">2014-09-21T15:00:00.000Z<"), std::string::npos);
    EXPECT_NE(saved.find(">2147483648<"), std::string::npos);
}

// Some cameras give IFD1 a pointer to a copy of IFD0's Exif directory, and readers show the
// copy's values: after an edit IFD1 points to an exact copy no longer (text compared up to
// its NUL, as the copy may differ behind it), while a copy holding other values stays.
TEST(EditFidelity, CopyOfTheExifDirectoryNoLongerShowsTheOldTime) {
    QUILLET_REQUIRE_TOOL("exiftool");
    struct {
        const char* Name;
        const char* CopiedTime;
        TBytes CopiedSoundFile;
        const char* Expected;
    } cases[] = {
        {"exact copy",
         "2006:04:26 00:26:14",
         {0, 0, 0, 0},
         "-ExifIFD:DateTimeOriginal=2023:04:05 06:07:08\n"},
        {"copy with other values",
         "2001:01:01 00:00:00",
         {0, 0, 0, 0},
         "-ExifIFD:DateTimeOriginal=2023:04:05 06:07:08\n"
         "-ExifIFD:DateTimeOriginal=2001:01:01 00:00:00\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTiffBuilder b;
        b.AddDirectory({b.Pointer(0x8769, 2)});
        b.AddDirectory({b.Short(0x0103, {6}), b.Pointer(0x8769, 3)});
        b.AddDirectory({b.Ascii(0x9003, "2006:04:26 00:26:14"), b.Byte(0xA004, {0, 12, 0, 14}, 2)});
        b.AddDirectory({b.Ascii(0x9003, c.CopiedTime), b.Byte(0xA004, c.CopiedSoundFile, 2)});
        const TBytes original = MakeJPEG({Segment(0xE1, ExifPayload(b.Build({0, 1})))});
        TExifData data;
        Load(data, original);
        data.Sections(SK::skExif).SetStringValue(0x9003, "2023:04:05 06:07:08");
        TTempDir dir;
        WriteFileBytes(dir / "saved.jpg", Save(data, original));
        std::string shown;
        ASSERT_EQ(
            RunCommand("exiftool -a -G1 -args -DateTimeOriginal " + ShellQuote(dir / "saved.jpg"),
                       &shown),
            0);
        EXPECT_EQ(shown, c.Expected);
    }
}
