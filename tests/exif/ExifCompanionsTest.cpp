// The companion objects of the EXIF data: flash flags, versions, resolutions, ISO speed
// ratings and GPS coordinates, read from and written to the owner's tags.

#include "TestSupport.h"
#include "exif/Exif.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Vexa::Exif;
using TD = TTiffDataType;
using SK = TExifSectionKind;
using QuilletTest::TDecimalSeparator;

namespace {

using TBytes = std::vector<uint8_t>;

// Returns a copy of the tag's raw value bytes. 16-bit values show their low byte first, so the
// word 25 compares as {25, 0}. A null tag gives an empty vector, the same as a tag without data,
// so the tests check for removal with Find and nullptr instead.
TBytes DataOf(const TExifTag* tag) {
    return tag ? TBytes(tag->Data(), tag->Data() + tag->DataSize()) : TBytes{};
}

// The count passed on is the number of fractions, not of the integers in them, and the fractions
// are handed over as raw memory. An existing tag is replaced along with its type and length, which
// lets a test turn a LONG into a RATIONAL or shorten three elements to two.
void PutRationals(TExifSection& section, uint16_t id, std::vector<TFractionValue> values) {
    section.AddOrUpdate(id, TD::tdRational, int32_t(values.size()), values.data());
}

// GoogleTest builds a new fixture for each test, so each one starts with empty EXIF data. The
// tests write tags through the section references and read them through the companion objects of
// Data, or the other way round; both sides work on the same tags.
class ExifCompanions : public ::testing::Test {
protected:
    TExifData Data;
    // The three references are initialized from Data, so they must stay declared after it: members
    // are initialized in the order of their declaration.
    TExifSection& Main = Data.Sections(SK::skMain);
    TExifSection& Exif = Data.Sections(SK::skExif);
    TExifSection& GPS = Data.Sections(SK::skGPS);
};

// -------------------------------------------------------------------------------------
// Flash

TEST_F(ExifCompanions, FlashMembersReadTheFlagsWord) {
    // The rows pin down the layout of the word: bit 0 is fired, bits 1-2 the strobe light (2
    // undetected, 3 detected), bits 3-4 the mode (1 compulsory fire, 2 suppression, 3 auto), bit 5
    // set means no flash present, and bit 6 is red-eye reduction. 0x5F, for example, is 0101 1111
    // in binary: fired, strobe 3, mode 3, bit 5 clear and so present, red-eye on.
    struct {
        uint16_t Word;
        bool Fired;
        TExifStrobeLight Strobe;
        TExifFlashMode Mode;
        bool Present;
        bool RedEye;
    } cases[] = {
        {0x00, false, TExifStrobeLight::esNoDetectionFunction, TExifFlashMode::efUnknown, true,
         false},
        {0x01, true, TExifStrobeLight::esNoDetectionFunction, TExifFlashMode::efUnknown, true,
         false},
        {0x05, true, TExifStrobeLight::esUndetected, TExifFlashMode::efUnknown, true, false},
        {0x07, true, TExifStrobeLight::esDetected, TExifFlashMode::efUnknown, true, false},
        // Bit 1 alone is no detection function.
        {0x02, false, TExifStrobeLight::esNoDetectionFunction, TExifFlashMode::efUnknown, true,
         false},
        {0x09, true, TExifStrobeLight::esNoDetectionFunction, TExifFlashMode::efCompulsoryFire,
         true, false},
        {0x10, false, TExifStrobeLight::esNoDetectionFunction,
         TExifFlashMode::efCompulsorySuppression, true, false},
        {0x19, true, TExifStrobeLight::esNoDetectionFunction, TExifFlashMode::efAuto, true, false},
        {0x20, false, TExifStrobeLight::esNoDetectionFunction, TExifFlashMode::efUnknown, false,
         false},
        {0x41, true, TExifStrobeLight::esNoDetectionFunction, TExifFlashMode::efUnknown, true,
         true},
        {0x5F, true, TExifStrobeLight::esDetected, TExifFlashMode::efAuto, true, true},
    };
    // Taken once before the loop: the getters must follow the tag as it is rewritten below, so a
    // value cached in the companion would fail from the second row on.
    const TExifFlashInfo& flash = Data.Flash();
    for (const auto& c : cases) {
        // A failure names the word in decimal, so 0x5F appears as 95.
        SCOPED_TRACE(c.Word);
        Exif.AddOrUpdate(TagIDs::Exif::Flash, TD::tdShort, 1, &c.Word);
        EXPECT_EQ(flash.Fired(), c.Fired);
        EXPECT_EQ(flash.StrobeLight(), c.Strobe);
        EXPECT_EQ(flash.Mode(), c.Mode);
        EXPECT_EQ(flash.Present(), c.Present);
        EXPECT_EQ(flash.RedEyeReduction(), c.RedEye);
    }
}

TEST_F(ExifCompanions, FlashSettersChangeTheirBits) {
    TExifFlashInfo& flash = Data.Flash();
    // There is no Flash tag yet; the first setter has to create it, starting from word 0.
    flash.SetFired(true);
    EXPECT_EQ(DataOf(Exif.Find(TagIDs::Exif::Flash)), (TBytes{1, 0}));
    // Auto is mode 3, shifted to bits 3-4: 3 * 8 = 24, plus the fired bit gives 25.
    flash.SetMode(TExifFlashMode::efAuto);
    EXPECT_EQ(DataOf(Exif.Find(TagIDs::Exif::Flash)), (TBytes{25, 0}));
    // Starting from 0x19, detected adds 0x06, red-eye 0x40 and "not present" 0x20, which gives
    // 0x7F.
    flash.SetStrobeLight(TExifStrobeLight::esDetected);
    flash.SetRedEyeReduction(true);
    flash.SetPresent(false);
    EXPECT_EQ(DataOf(Exif.Find(TagIDs::Exif::Flash)), (TBytes{0x7F, 0}));
    // The strobe field goes from 3 to 2, so the setter must clear the old bits before it sets new
    // ones; merely adding bits would leave it at 3. 0x7F becomes 0x7D, then 0x3D without red-eye
    // and 0x1D with the flash present again.
    flash.SetStrobeLight(TExifStrobeLight::esUndetected);
    flash.SetRedEyeReduction(false);
    flash.SetPresent(true);
    EXPECT_EQ(DataOf(Exif.Find(TagIDs::Exif::Flash)), (TBytes{0x1D, 0}));
    // Each call clears one field: 0x1D becomes 0x19, then 0x18, then 0.
    flash.SetStrobeLight(TExifStrobeLight::esNoDetectionFunction);
    flash.SetFired(false);
    flash.SetMode(TExifFlashMode::efUnknown);
    // Word 0 removes the tag.
    EXPECT_EQ(Exif.Find(TagIDs::Exif::Flash), nullptr);
}

TEST_F(ExifCompanions, FlashEnergyAndAssignment) {
    TExifFlashInfo& flash = Data.Flash();
    flash.SetEnergy({15, 2});
    EXPECT_EQ(Exif.Find(TagIDs::Exif::FlashEnergy)->DataType(), TD::tdRational);
    EXPECT_EQ(flash.Energy(), (TFractionValue{15, 2}));

    TExifData source;
    const uint16_t word = 0x19;
    source.Sections(SK::skExif).AddOrUpdate(TagIDs::Exif::Flash, TD::tdShort, 1, &word);
    int changes = 0;
    // The counter is attached after SetEnergy, so it sees the assignment alone. That adds one tag
    // and removes another, yet must be reported as a single change.
    Data.OnChange = [&](TCustomExifData&) { ++changes; };
    Data.SetFlash(&source.Flash());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(DataOf(Exif.Find(TagIDs::Exif::Flash)), (TBytes{0x19, 0}));
    // The source has no energy, and assignment copies that absence too: the 15/2 set above must
    // not survive.
    EXPECT_EQ(Exif.Find(TagIDs::Exif::FlashEnergy), nullptr);

    flash.SetEnergy({15, 2});
    // Assigning null clears the flash. The energy was set again first so that both tags are there
    // to be removed.
    Data.SetFlash(nullptr);
    EXPECT_EQ(Exif.Count(), 0);
}

// -------------------------------------------------------------------------------------
// Versions

TEST_F(ExifCompanions, VersionsReadDigitsOrNumbers) {
    // The count of 4 leaves out the literal's closing NUL. The digits 0, 2, 3, 0 read as major 2,
    // minor 3 and a third element 0, which the text appends to the minor: 2.30.
    Exif.AddOrUpdate(TagIDs::Exif::ExifVersion, TD::tdUndefined, 4, "0230");
    EXPECT_EQ(Data.ExifVersion().Major(), 2);
    EXPECT_EQ(Data.ExifVersion().Minor(), 3);
    EXPECT_EQ(Data.ExifVersion().AsString(), "2.30");
    {
        // The separator holds for this block only; the GPS text below expects the point again.
        TDecimalSeparator german(',');
        EXPECT_EQ(Data.ExifVersion().AsString(), "2,30");
    }
    // GPS versions hold plain numbers with the major in the first byte, while the digit versions
    // have it in the second, behind a leading '0'.
    const uint8_t gps[] = {2, 2, 0, 0};
    GPS.AddOrUpdate(TagIDs::GPS::VersionID, TD::tdByte, 4, gps);
    EXPECT_EQ(Data.GPSVersion().Major(), 2);
    EXPECT_EQ(Data.GPSVersion().AsString(), "2.20");
    // Too short a tag, or none: no version.
    Exif.AddOrUpdate(TagIDs::Exif::FlashPixVersion, TD::tdUndefined, 1, "0");
    EXPECT_EQ(Data.FlashPixVersion().Major(), 0);
    EXPECT_EQ(Data.FlashPixVersion().AsString(), "");
    EXPECT_EQ(Data.InteropVersion().AsString(), "");
}

TEST_F(ExifCompanions, VersionsWrite) {
    TCustomExifVersion& version = Data.ExifVersion();
    Exif.AddOrUpdate(TagIDs::Exif::ExifVersion, TD::tdUndefined, 4, "0220");
    // The text splits into major 2, minor 3 and third element 1, written over the last three
    // bytes; the leading '0' comes from the tag that was already there.
    version.SetAsString("2.31");
    EXPECT_EQ(DataOf(Exif.Find(TagIDs::Exif::ExifVersion)), (TBytes{'0', '2', '3', '1'}));
    // Parts the text does not give become 0, so the 3 and the 1 of the former version must not
    // remain.
    version.SetAsString("3");
    EXPECT_EQ(DataOf(Exif.Find(TagIDs::Exif::ExifVersion)), (TBytes{'0', '3', '0', '0'}));

    // Bad text or a value beyond 9 changes nothing.
    EXPECT_THROW_MSG(version.SetAsString("2.x"), Quillet::EConvertError,
                     "'2.x' ist kein gültiger Integerwert");
    // Each element has room for a single digit, so 10 is refused instead of being carried into the
    // major.
    EXPECT_THROW_MSG(version.SetMinor(10), Quillet::ERangeError, "Fehler bei Bereichsprüfung");
    // The tag still reads 0300, which shows that "2.x" was refused before its valid major 2 was
    // written.
    EXPECT_EQ(DataOf(Exif.Find(TagIDs::Exif::ExifVersion)), (TBytes{'0', '3', '0', '0'}));

    // An empty text removes the tag rather than storing version 0.
    version.SetAsString("");
    EXPECT_EQ(Exif.Find(TagIDs::Exif::ExifVersion), nullptr);

    // GPS versions hold numbers; a new tag is as long as the element written needs.
    Data.GPSVersion().SetMinor(2);
    EXPECT_EQ(GPS.Find(TagIDs::GPS::VersionID)->DataType(), TD::tdByte);
    // The minor is the second byte, so the new tag gets two bytes, with a 0 in the place of the
    // major that was not set.
    EXPECT_EQ(DataOf(GPS.Find(TagIDs::GPS::VersionID)), (TBytes{0, 2}));
}

TEST_F(ExifCompanions, VersionAssignmentCopiesAllThreeElements) {
    TExifData source;
    source.Sections(SK::skExif)
        .AddOrUpdate(TagIDs::Exif::FlashPixVersion, TD::tdUndefined, 4, "0101");
    Exif.AddOrUpdate(TagIDs::Exif::ExifVersion, TD::tdUndefined, 4, "0230");
    // Source and target are different tags of the same digit form: major 1, minor 0 and third
    // element 1 replace 2, 3 and 0.
    Data.SetExifVersion(&source.FlashPixVersion());
    EXPECT_EQ(DataOf(Exif.Find(TagIDs::Exif::ExifVersion)), (TBytes{'0', '1', '0', '1'}));

    // Into the interoperability directory, from a version of numbers.
    const uint8_t gps[] = {2, 2, 1, 0};
    source.Sections(SK::skGPS).AddOrUpdate(TagIDs::GPS::VersionID, TD::tdByte, 4, gps);
    Data.SetInteropVersion(&source.GPSVersion());
    const TExifTag* interop = Data.Sections(SK::skInterop).Find(TagIDs::Interop::InteropVersion);
    ASSERT_NE(interop, nullptr);
    // The target decides the form: the numbers 2, 2, 1 of the BYTE tag become digits in an
    // UNDEFINED one.
    EXPECT_EQ(interop->DataType(), TD::tdUndefined);
    // The first byte is the number 0 and not the digit '0': the tag is new, and only the three
    // bytes behind it are written. In the Exif version above, the '0' was left from the old tag.
    EXPECT_EQ(DataOf(interop), (TBytes{0, '2', '2', '1'}));

    Data.SetExifVersion(&source.ExifVersion()); // Major 0: no version
    EXPECT_EQ(Exif.Find(TagIDs::Exif::ExifVersion), nullptr);
}

// -------------------------------------------------------------------------------------
// Resolutions

TEST_F(ExifCompanions, Resolutions) {
    TCustomExifResolution& resolution = Data.Resolution();
    EXPECT_TRUE(resolution.MissingOrInvalid());
    // Without a unit tag the unit reads as 1.
    EXPECT_EQ(resolution.Units(), 1);
    PutRationals(Main, TagIDs::Main::XResolution, {{300, 1}});
    EXPECT_TRUE(resolution.MissingOrInvalid());
    // Y holds the same 300 but as a LONG. The resolution counts as valid only once X and Y are
    // both rationals; the unit tag is not needed for that, as the check after the next write
    // shows.
    const uint32_t longY = 300;
    Main.AddOrUpdate(TagIDs::Main::YResolution, TD::tdLong, 1, &longY);
    EXPECT_TRUE(resolution.MissingOrInvalid());
    PutRationals(Main, TagIDs::Main::YResolution, {{300, 1}});
    EXPECT_FALSE(resolution.MissingOrInvalid());
    EXPECT_EQ(resolution.X(), (TFractionValue{300, 1}));

    resolution.SetUnits(3);
    EXPECT_EQ(DataOf(Main.Find(TagIDs::Main::ResolutionUnit)), (TBytes{3, 0}));
    resolution.SetY({}); // the missing value removes a one-element tag
    EXPECT_EQ(Main.Find(TagIDs::Main::YResolution), nullptr);

    // A focal-plane resolution copied into the main directory.
    PutRationals(Exif, TagIDs::Exif::FocalPlaneXResolution, {{4000, 3}});
    PutRationals(Exif, TagIDs::Exif::FocalPlaneYResolution, {{5000, 3}});
    const uint16_t inches = 2;
    Exif.AddOrUpdate(TagIDs::Exif::FocalPlaneResolutionUnit, TD::tdShort, 1, &inches);
    // The copy replaces X and the unit (3 becomes 2) and brings back the Y removed above, all
    // reported as one change.
    int changes = 0;
    Data.OnChange = [&](TCustomExifData&) { ++changes; };
    Data.SetResolution(&Data.FocalPlaneResolution());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Main.GetFractionValue(TagIDs::Main::XResolution, 0), (TFractionValue{4000, 3}));
    EXPECT_EQ(Main.GetFractionValue(TagIDs::Main::YResolution, 0), (TFractionValue{5000, 3}));
    EXPECT_EQ(DataOf(Main.Find(TagIDs::Main::ResolutionUnit)), (TBytes{2, 0}));

    // From a missing resolution: all three tags go.
    Data.Sections(SK::skThumbnail)
        .AddOrUpdate(TagIDs::Main::ResolutionUnit, TD::tdShort, 1, &inches);
    // The main resolution is still complete here, so this fills the thumbnail directory and gives
    // the null assignment at the end something to remove.
    Data.SetThumbnailResolution(&Data.Resolution());
    EXPECT_EQ(Data.ThumbnailResolution().X(), (TFractionValue{4000, 3}));
    // Without Y the focal-plane resolution is invalid although its X and unit remain; assigning it
    // must clear the target and not copy the remaining parts.
    Exif.Remove(TagIDs::Exif::FocalPlaneYResolution);
    Data.SetResolution(&Data.FocalPlaneResolution());
    EXPECT_EQ(Main.Count(), 0);
    Data.SetThumbnailResolution(nullptr);
    EXPECT_EQ(Data.Sections(SK::skThumbnail).Count(), 0);
}

// -------------------------------------------------------------------------------------
// ISO speed ratings

TEST_F(ExifCompanions, ISOSpeedRatingsAssignment) {
    TExifData source;
    TExifSection& from = source.Sections(SK::skExif);
    const uint16_t speeds[] = {100, 400};
    from.AddOrUpdate(TagIDs::Exif::ISOSpeedRatings, TD::tdShort, 2, speeds);
    // The target starts with one LONG, so the assignment has to replace the type and the element
    // count as well as the value.
    const uint32_t old = 50;
    Exif.AddOrUpdate(TagIDs::Exif::ISOSpeedRatings, TD::tdLong, 1, &old);
    Data.SetISOSpeedRatings(&source.ISOSpeedRatings());
    const TExifTag* tag = Exif.Find(TagIDs::Exif::ISOSpeedRatings);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->DataType(), TD::tdShort);
    // 400 is 1 * 256 + 144, hence the bytes 144, 1.
    EXPECT_EQ(DataOf(tag), (TBytes{100, 0, 144, 1}));
    EXPECT_EQ(Data.ISOSpeedRatings().AsString(), "100,400");

    // Its own object changes nothing.
    Data.SetISOSpeedRatings(&Data.ISOSpeedRatings());
    EXPECT_EQ(Data.ISOSpeedRatings().AsString(), "100,400");

    // Signed bytes are taken value by value as speeds.
    const uint8_t bytes[] = {200, 64};
    from.AddOrUpdate(TagIDs::Exif::ISOSpeedRatings, TD::tdSByte, 2, bytes);
    Data.SetISOSpeedRatings(&source.ISOSpeedRatings());
    // 200 as a signed byte would be -56, and widening it with its sign would store {200, 255}; the
    // expected speed is 200.
    EXPECT_EQ(DataOf(Exif.Find(TagIDs::Exif::ISOSpeedRatings)), (TBytes{200, 0, 64, 0}));

    from.Remove(TagIDs::Exif::ISOSpeedRatings);
    Data.SetISOSpeedRatings(&source.ISOSpeedRatings());
    EXPECT_EQ(Exif.Find(TagIDs::Exif::ISOSpeedRatings), nullptr);
    // Put back because the assignment above removed the tag, so that Clear has something to
    // remove.
    Exif.AddOrUpdate(TagIDs::Exif::ISOSpeedRatings, TD::tdShort, 2, speeds);
    Data.ISOSpeedRatings().Clear();
    EXPECT_EQ(Exif.Find(TagIDs::Exif::ISOSpeedRatings), nullptr);
}

// -------------------------------------------------------------------------------------
// GPS coordinates

TEST_F(ExifCompanions, GPSCoordinateTexts) {
    // Two usable parts give decimal minutes (17/2 is 8.5) with the current decimal separator,
    // while the parts themselves are joined by commas in either locale. With three parts, a
    // seconds value that is not whole stays a fraction. 0/0 counts as missing: as seconds it is
    // left out, as minutes it empties the whole text.
    struct {
        const char* Name;
        std::vector<TFractionValue> Elements;
        const char* Reference;
        char Separator;
        const char* Expected;
    } cases[] = {
        {"three parts", {{48, 1}, {8, 1}, {30, 1}}, "N", '.', "48,8,30N"},
        {"decimal minutes", {{48, 1}, {17, 2}}, "N", '.', "48,8.5N"},
        {"decimal minutes, German", {{48, 1}, {17, 2}}, "N", ',', "48,8,5N"},
        {"missing seconds", {{48, 1}, {17, 2}, {0, 0}}, "S", '.', "48,8.5S"},
        {"fraction seconds",
         {{122, 1}, {23, 1}, {275107, 10000}},
         "W",
         '.',
         "122,23,275107/10000W"},
        {"no reference", {{48, 1}, {8, 1}, {30, 1}}, nullptr, '.', "48,8,30"},
        {"missing minutes", {{48, 1}, {0, 0}, {30, 1}}, "N", '.', ""},
        {"degrees only", {{48, 1}}, "N", '.', ""},
    };
    for (const auto& c : cases) {
        TDecimalSeparator separator(c.Separator);
        PutRationals(GPS, TagIDs::GPS::Latitude, c.Elements);
        // The rows share one GPS section, so a row without a reference must remove the one left by
        // the row before, or its text would end in "W".
        if (c.Reference)
            GPS.SetStringValue(TagIDs::GPS::LatitudeRef, c.Reference);
        else
            GPS.Remove(TagIDs::GPS::LatitudeRef);
        EXPECT_EQ(Data.GPSLatitude().AsString(), c.Expected) << c.Name;
    }
}

TEST_F(ExifCompanions, GPSDirection) {
    TGPSCoordinate& latitude = Data.GPSLatitude();
    // A NUL character stands for no direction, in the getter as well as in the setter below.
    EXPECT_EQ(latitude.Direction(), '\0');
    GPS.SetStringValue(TagIDs::GPS::LatitudeRef, "n");
    EXPECT_EQ(latitude.Direction(), 'N');
    // Lower case is accepted both ways: "n" in the tag reads as N, and 's' is stored as a capital
    // with its closing NUL.
    latitude.SetDirection('s');
    EXPECT_EQ(DataOf(GPS.Find(TagIDs::GPS::LatitudeRef)), (TBytes{'S', 0}));
    latitude.SetDirection('\0');
    EXPECT_EQ(GPS.Find(TagIDs::GPS::LatitudeRef), nullptr);
    // A reference of another type is none.
    GPS.AddOrUpdate(TagIDs::GPS::LatitudeRef, TD::tdByte, 2, "N");
    // The bytes are the same 'N' and NUL that an ASCII tag would hold; the BYTE type alone makes
    // the difference.
    EXPECT_EQ(latitude.Direction(), '\0');
    // The longitude's reference is its own.
    GPS.SetStringValue(TagIDs::GPS::LongitudeRef, "E");
    EXPECT_EQ(Data.GPSLongitude().Direction(), 'E');
    EXPECT_EQ(Data.GPSDestLongitude().Direction(), '\0');
}

TEST_F(ExifCompanions, GPSCoordinateAssignment) {
    TExifData source;
    TExifSection& from = source.Sections(SK::skGPS);
    PutRationals(from, TagIDs::GPS::DestLatitude, {{48, 1}, {8, 1}, {30, 1}});
    // This tag is the reference of the destination latitude: its "S" must arrive in the target's
    // own reference tag.
    from.SetStringValue(0x0013, "S");

    int changes = 0;
    Data.OnChange = [&](TCustomExifData&) { ++changes; };
    // The two latitudes use different tags but are of one kind, so the assignment is allowed;
    // value and reference together count as one change.
    Data.SetGPSLatitude(&source.GPSDestLatitude());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Data.GPSLatitude().AsString(), "48,8,30S");
    EXPECT_EQ(GPS.Find(TagIDs::GPS::Latitude)->ElementCount(), 3);

    // Latitude and longitude are different kinds.
    EXPECT_THROW_MSG(Data.GPSLatitude().Assign(&source.GPSLongitude()), Quillet::EConvertError,
                     "TGPSLongitude kann nicht zu TGPSLatitude zugewiesen werden");
    // The refused assignment must leave both value and reference as they were.
    EXPECT_EQ(Data.GPSLatitude().AsString(), "48,8,30S");

    // From a source without the coordinate: both tags go.
    Data.SetGPSLatitude(&source.GPSLatitude());
    EXPECT_EQ(GPS.Find(TagIDs::GPS::Latitude), nullptr);
    EXPECT_EQ(GPS.Find(TagIDs::GPS::LatitudeRef), nullptr);
}

} // namespace
