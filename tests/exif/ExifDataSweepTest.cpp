// Every byte of a small JPEG with EXIF data, a maker note, a thumbnail and an XMP packet
// flipped in turn, and the file cut at every length: loading raises our own errors or
// succeeds, and whatever loads saves into a file that loads again.

#include "TiffBuilder.h"

#include "exif/Exif.h"

#include <gtest/gtest.h>

using namespace Vexa::Exif;
using namespace QuilletTest;

namespace {

// Builds the file that the sweep damages. IFD0 points at the Exif directory (index 2) and chains
// to IFD1, the Exif directory carries the maker note, and an XMP segment follows the EXIF one, so
// a changed byte can hit each of these structures.
TBytes SampleJPEG() {
    TTiffBuilder note;
    note.AddDirectory({note.Short(0x0001, {7}), note.Short(0x0002, {1, 2})});
    TBytes noteBytes = note.Build();
    // The first 8 bytes are the TIFF header; without them the note is a bare directory. Both
    // values fit into their entries, so the note holds no offset that embedding it would make
    // stale.
    noteBytes.erase(noteBytes.begin(), noteBytes.begin() + 8);

    TTiffBuilder b;
    b.AddDirectory({b.Ascii(0x010F, "Canon"), b.Short(0x0112, {6}), b.Pointer(0x8769, 2)});
    b.AddDirectory({b.Short(0x0103, {6}), b.Long(0x0201, {0}), b.Long(0x0202, {0})});
    b.AddDirectory(
        {b.Undefined(0x927C, noteBytes), b.Short(0xA002, {8}), b.Rational(0x829D, {{28, 10}})});
    TBytes tiff = b.Build({0, 1});
    // The thumbnail: the smallest JPEG there is, behind the block, pointed at by IFD1.
    const TBytes thumbnail = MakeJPEG({});
    const uint32_t offset = uint32_t(tiff.size());
    const size_t ifd1 = b.DirectoryOffset(1);
    for (int i = 0; i < 4; ++i) {
        // Entries start 2 bytes into the directory and take 12 bytes each, with the value 8 bytes
        // in, behind ID, type and count. Entry 1 gets the offset, entry 2 the length, low byte
        // first.
        tiff[ifd1 + 2 + 12 + 8 + size_t(i)] = uint8_t(offset >> (8 * i));
        tiff[ifd1 + 2 + 24 + 8 + size_t(i)] = uint8_t(thumbnail.size() >> (8 * i));
    }
    tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());

    const std::string packet =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
        "xmlns:exif='http://ns.adobe.com/exif/1.0/' exif:PixelXDimension='8'/>"
        "</rdf:RDF></x:xmpmeta>";
    TBytes xmp(XMPSignature.begin(), XMPSignature.end());
    xmp.insert(xmp.end(), packet.begin(), packet.end());
    return MakeJPEG({Segment(0xE1, ExifPayload(tiff)), Segment(0xE1, xmp)});
}

// An engine error in the first half ends the case as a pass, while another std::exception fails
// it. Only a finished save reaches the second half, where each std::exception is a failure.
void LoadSaveLoad(const TBytes& bytes, const std::string& what) {
    Quillet::TMemoryStream saved;
    try {
        TUserMemoryStream in(bytes.data(), int64_t(bytes.size()));
        TExifData data;
        data.LoadFromJPEG(in);
        for (TExifSection& section : data)
            for (TExifTag* tag : section)
                tag->AsString();
        data.Sections(TExifSectionKind::skMain).SetWordValue(0x0112, 0, 3);
        // The load has moved the stream, and the save has to read the same picture from its start.
        in.SetPosition(0);
        data.SaveToJPEG(in, saved);
    } catch (const Quillet::Exception&) {
        return;
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": " << e.what();
        return;
    }
    try {
        saved.SetPosition(0);
        TExifData again;
        again.LoadFromJPEG(saved);
        EXPECT_EQ(again.Sections(TExifSectionKind::skMain).GetLongWordValue(0x0112, 0).Value, 3u)
            << what;
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": the saved file does not load: " << e.what();
    }
}

} // namespace

TEST(ExifDataSweep, FlipEveryByteAndCutAtEveryLength) {
    const TBytes jpeg = SampleJPEG();
    {
        // Checks that the undamaged sample reaches the thumbnail and maker note code; otherwise
        // the sweep could pass without exercising them.
        TExifData data;
        TUserMemoryStream in(jpeg.data(), int64_t(jpeg.size()));
        data.LoadFromJPEG(in);
        ASSERT_TRUE(data.HasThumbnailPicture());
        ASSERT_EQ(data.MakerNoteType(), &TCanonMakerNote::Class);
        ASSERT_EQ(data.Sections(TExifSectionKind::skMakerNote).GetLongWordValue(0x0001, 0).Value,
                  7u);
    }
    for (size_t i = 0; i < jpeg.size(); ++i) {
        TBytes flipped = jpeg;
        flipped[i] ^= 0xFF;
        LoadSaveLoad(flipped, "byte " + std::to_string(i));
    }
    // Runs from the empty file to one byte short of the whole.
    for (size_t length = 0; length < jpeg.size(); ++length)
        LoadSaveLoad(TBytes(jpeg.begin(), jpeg.begin() + long(length)),
                     "length " + std::to_string(length));
}
