// The quick read of capture time and orientation from a JPEG's head: the values of small
// built files, and a sweep that flips every byte of a camera-like file and cuts it at every
// length, where the quick read must give exactly what a full load gives or give up where
// the load fails.

#include "LoadedCaptureValues.h"
#include "TestSupport.h"
#include "TiffBuilder.h"

#include "platform/DateTime.h"

using namespace Vexa::Exif;
using namespace QuilletTest;

namespace {

// IFD0 with Orientation and the Exif pointer, the Exif directory with DateTimeOriginal and
// its sub-seconds, IFD1 pointing at a JPEG thumbnail behind the block, then an XMP segment.
TBytes CameraJPEG(bool bigEndian, uint16_t orientation, const std::vector<TBytes>& before = {}) {
    TTiffBuilder b(bigEndian);
    b.AddDirectory(
        {b.Ascii(0x010F, "Canon"), b.Short(0x0112, {orientation}), b.Pointer(0x8769, 2)});
    b.AddDirectory({b.Short(0x0103, {6}), b.Long(0x0201, {0}), b.Long(0x0202, {0})});
    b.AddDirectory(
        {b.Ascii(0x9003, "2019:08:01 10:20:30"), b.Ascii(0x9291, "25"), b.Short(0xA002, {8})});
    TBytes tiff = b.Build({0, 1});
    const TBytes thumbnail = MakeJPEG({});
    TTiffBuilder fields(bigEndian);
    TBytes offsetField, lengthField;
    fields.Put32(offsetField, uint32_t(tiff.size()));
    fields.Put32(lengthField, uint32_t(thumbnail.size()));
    const size_t ifd1 = b.DirectoryOffset(1);
    std::copy(offsetField.begin(), offsetField.end(), tiff.begin() + long(ifd1 + 2 + 12 + 8));
    std::copy(lengthField.begin(), lengthField.end(), tiff.begin() + long(ifd1 + 2 + 24 + 8));
    tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());

    const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    TBytes xmp(XMPSignature.begin(), XMPSignature.end());
    xmp.insert(xmp.end(), packet.begin(), packet.end());
    std::vector<TBytes> segments = before;
    segments.push_back(Segment(0xE1, ExifPayload(tiff)));
    segments.push_back(Segment(0xE1, xmp));
    return MakeJPEG(segments);
}

} // namespace

TEST(CaptureValues, ReadFromTheHead) {
    const TDateTime taken = Quillet::EncodeDateTime(2019, 8, 1, 10, 20, 30, 250);
    // An APP2 segment as large as a segment gets puts the EXIF segment behind the first
    // block that the head read fetches.
    const TBytes large = Segment(0xE2, TBytes(65533, 'x'));
    const struct {
        const char* Name;
        TBytes File;
        bool Empty;
        TDateTime DateTimeOriginal;
        TTiffOrientation Orientation;
    } cases[] = {
        {"little-endian", CameraJPEG(false, 6), false, taken, TTiffOrientation::toRightTop},
        {"big-endian", CameraJPEG(true, 8), false, taken, TTiffOrientation::toLeftBottom},
        {"behind 64 KiB", CameraJPEG(false, 3, {large}), false, taken,
         TTiffOrientation::toBottomRight},
        {"orientation out of range", CameraJPEG(false, 9), false, taken,
         TTiffOrientation::toUndefined},
        {"no EXIF segment", MakeJPEG({large}), true, 0, TTiffOrientation::toUndefined},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        const std::string file = dir / "photo.jpg";
        WriteFileBytes(file, c.File);
        const auto values = TryReadCaptureValues(file);
        ASSERT_TRUE(values.has_value()) << c.Name;
        EXPECT_EQ(values->Empty, c.Empty) << c.Name;
        EXPECT_EQ(values->DateTimeOriginal, c.DateTimeOriginal) << c.Name;
        EXPECT_EQ(values->Orientation, c.Orientation) << c.Name;
    }
    EXPECT_FALSE(TryReadCaptureValues(dir / "missing.jpg").has_value());
}

TEST(CaptureValues, AsTheFullLoadForEveryFlippedByteAndEveryLength) {
    TTempDir dir;
    const std::string file = dir / "photo.jpg";
    for (const bool bigEndian : {false, true}) {
        const TBytes jpeg = CameraJPEG(bigEndian, 6);
        const std::string order = bigEndian ? "MM " : "II ";
        for (size_t i = 0; i < jpeg.size(); ++i) {
            TBytes flipped = jpeg;
            flipped[i] ^= 0xFF;
            WriteFileBytes(file, flipped);
            ExpectQuickReadAsLoad(file, order + "byte " + std::to_string(i));
        }
        for (size_t length = 0; length < jpeg.size(); ++length) {
            WriteFileBytes(file, TBytes(jpeg.begin(), jpeg.begin() + long(length)));
            ExpectQuickReadAsLoad(file, order + "length " + std::to_string(length));
        }
    }
}
