// What the property setters write, read back by exiftool: the values, and no validation
// warning that the file did not have before.

#include "TestSupport.h"
#include "TiffBuilder.h"

#include "exif/Exif.h"
#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Vexa::Exif;
using namespace QuilletTest;

namespace {

// The warnings of exiftool -validate, one per line.
std::string Warnings(const std::string& file) {
    return Exiftool("-validate -warning -a -s3 " + ShellQuote(file));
}

TEST(ExifPropertiesInterop, ExiftoolReadsWhatTheSettersWrote) {
    QUILLET_REQUIRE_TOOL("exiftool");
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "MM" : "II");
        TTiffBuilder tiff(bigEndian);
        const std::string oldComment("ASCII\0\0\0alt", 11);
        tiff.AddDirectory(
            {tiff.Short(TagIDs::Orientation, {1}), tiff.Pointer(TagIDs::ExifIFDPointer, 1)});
        tiff.AddDirectory({tiff.Undefined(TagIDs::Exif::ExifVersion, {'0', '2', '3', '0'}),
                           tiff.Undefined(TagIDs::Exif::UserComment,
                                          TBytes(oldComment.begin(), oldComment.end()))});
        TTempDir dir;
        const std::string file = dir / "bild.jpg";
        WriteFileBytes(file, MakeJPEG({Segment(0xE1, ExifPayload(tiff.Build()))}));
        const std::string before = Warnings(file);

        TExifData data;
        data.LoadFromJPEG(file);
        data.SetComments(u"Grüße aus Köln");
        data.SetDateTimeOriginal(Quillet::EncodeDateTime(2016, 3, 5, 14, 7, 9, 50));
        data.SetOrientation(TTiffOrientation::toRightTop);
        data.SetAuthor(u"Müller");
        data.Flash().SetFired(true);
        data.Flash().SetMode(TExifFlashMode::efAuto);
        data.SaveToJPEG(file);

        EXPECT_EQ(Exiftool("-s3 -n -UserComment -XPComment -DateTimeOriginal -Orientation "
                           "-XPAuthor -Flash " +
                           ShellQuote(file)),
                  "Grüße aus Köln\nGrüße aus Köln\n2016:03:05 14:07:09\n6\nMüller\n25\n");
        EXPECT_EQ(Warnings(file), before);
    }
}

} // namespace
