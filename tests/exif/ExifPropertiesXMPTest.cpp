// The XMP mirror of every property setter under the three write policies: wpAlways creates,
// wpExistingOnly rewrites only what the packet holds, wpRemove deletes.

#include "TestSupport.h"
#include "TiffBuilder.h"

#include "exif/Exif.h"
#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace Vexa::Exif;
using Quillet::EncodeDateTime;
using NS = TXMPKnownNamespace;
using SK = TExifSectionKind;
using TD = TTiffDataType;

namespace {

// A packet holding every property that a setter mirrors, each with the text "old".
const char* const FullPacket = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/">
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about=""
  xmlns:tiff="http://ns.adobe.com/tiff/1.0/" xmlns:exif="http://ns.adobe.com/exif/1.0/"
  xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:xmp="http://ns.adobe.com/xap/1.0/"
  xmlns:MicrosoftPhoto="http://ns.microsoft.com/photo/1.0">
 <tiff:Make>old</tiff:Make><tiff:Model>old</tiff:Model><tiff:DateTime>old</tiff:DateTime>
 <tiff:Orientation>old</tiff:Orientation><tiff:Software>old</tiff:Software>
 <tiff:Artist>old</tiff:Artist><tiff:XResolution>old</tiff:XResolution>
 <tiff:ResolutionUnit>old</tiff:ResolutionUnit>
 <xmp:creatortool>old</xmp:creatortool><xmp:Rating>old</xmp:Rating>
 <MicrosoftPhoto:Rating>old</MicrosoftPhoto:Rating>
 <MicrosoftPhoto:LastKeywordXMP><rdf:Bag><rdf:li>old</rdf:li></rdf:Bag></MicrosoftPhoto:LastKeywordXMP>
 <dc:rights><rdf:Alt><rdf:li xml:lang="x-default">old</rdf:li></rdf:Alt></dc:rights>
 <dc:description><rdf:Alt><rdf:li xml:lang="x-default">old</rdf:li></rdf:Alt></dc:description>
 <dc:title><rdf:Alt><rdf:li xml:lang="x-default">old</rdf:li></rdf:Alt></dc:title>
 <dc:creator><rdf:Seq><rdf:li>old</rdf:li></rdf:Seq></dc:creator>
 <dc:subject><rdf:Bag><rdf:li>old</rdf:li></rdf:Bag></dc:subject>
 <exif:UserComment><rdf:Alt><rdf:li xml:lang="x-default">old</rdf:li></rdf:Alt></exif:UserComment>
 <exif:DateTimeOriginal>old</exif:DateTimeOriginal><exif:DateTimeDigitized>old</exif:DateTimeDigitized>
 <exif:FileSource>old</exif:FileSource><exif:SceneType>old</exif:SceneType>
 <exif:ImageUniqueID>old</exif:ImageUniqueID><exif:RelatedSoundFile>old</exif:RelatedSoundFile>
 <exif:SpectralSensitivity>old</exif:SpectralSensitivity><exif:GPSAltitudeRef>old</exif:GPSAltitudeRef>
 <exif:GPSSatellites>old</exif:GPSSatellites><exif:GPSMapDatum>old</exif:GPSMapDatum>
 <exif:GPSStatus>old</exif:GPSStatus><exif:GPSMeasureMode>old</exif:GPSMeasureMode>
 <exif:GPSSpeedRef>old</exif:GPSSpeedRef><exif:GPSTrackRef>old</exif:GPSTrackRef>
 <exif:GPSImgDirectionRef>old</exif:GPSImgDirectionRef><exif:GPSDestBearingRef>old</exif:GPSDestBearingRef>
 <exif:GPSTimeStamp>old</exif:GPSTimeStamp><exif:PixelXDimension>old</exif:PixelXDimension>
 <exif:FocalPlaneYResolution>old</exif:FocalPlaneYResolution><exif:FlashEnergy>old</exif:FlashEnergy>
 <exif:ISOSpeedRatings><rdf:Seq><rdf:li>old</rdf:li></rdf:Seq></exif:ISOSpeedRatings>
 <exif:GPSLatitude>old</exif:GPSLatitude>
</rdf:Description>
</rdf:RDF>
</x:xmpmeta>)";

// One expected entry in the packet. Expected is the text read back after the setter ran; the state
// after clearing needs no field, because there the property must be absent altogether.
struct TMirror {
    NS Schema;
    std::u16string Name;
    std::u16string Expected;
};

// One row of the table: a setter call, the call that takes the value away again, and the
// properties that must follow both. Name is used only to label failures. Several setters feed two
// properties, hence a list of mirrors.
struct TCase {
    const char* Name;
    std::function<void(TExifData&)> Set;
    std::function<void(TExifData&)> Clear;
    std::vector<TMirror> Mirrors;
};

// Gives nullopt when either the schema or the property is missing, so a deleted property can be
// told from one that is present with empty text. That is why the tests compare with std::nullopt
// and not with u"". An array property comes back as a single string with its items joined by
// commas, such as "Meer,Sand".
std::optional<std::u16string> ValueOf(TExifData& data, NS schema, std::u16string_view name) {
    const TXMPSchema* found = data.XMPPacket().FindSchema(schema);
    const TXMPProperty* property = found ? found->FindProperty(name) : nullptr;
    if (!property) return std::nullopt;
    return property->ReadValue();
}

// The last argument is 50 milliseconds, which the mirrors must show padded to three digits as
// ".050". The GPS time stamp expects the same text with a trailing "Z". Passing 0 to a date setter
// is the way the table clears it.
const Quillet::TDateTime Moment = EncodeDateTime(2016, 3, 5, 14, 7, 9, 50);

// Builds the table shared by the first three tests. A new row also needs its properties in
// FullPacket: under wpExistingOnly a setter rewrites only what is there, so a mirror missing from
// the packet would fail that test. Each Clear passes the value that its setter treats as "none":
// an empty string, 0, an undefined enumerator, a default-built number or, for the resolution unit,
// 1.
std::vector<TCase> Cases() {
    using D = TExifData;
    // Rows with two mirrors check that one call keeps both in step, and the texts may differ:
    // three stars become "50" in the Microsoft schema and "3" in the basic one. Keywords go in
    // split by a semicolon and are read back as array items joined by a comma. ImageDescription
    // and Subject both mirror to dc:description, which works here because every row runs on its
    // own TExifData.
    return {
        {"CameraMake",
         [](D& d) { d.SetCameraMake("Nikon"); },
         [](D& d) { d.SetCameraMake(""); },
         {{NS::xsTIFF, u"Make", u"Nikon"}}},
        {"CameraModel",
         [](D& d) { d.SetCameraModel("D70"); },
         [](D& d) { d.SetCameraModel(""); },
         {{NS::xsTIFF, u"Model", u"D70"}}},
        {"Copyright",
         [](D& d) { d.SetCopyright("Anna"); },
         [](D& d) { d.SetCopyright(""); },
         {{NS::xsDublinCore, u"rights", u"Anna"}}},
        {"DateTime",
         [](D& d) { d.SetDateTime(Moment); },
         [](D& d) { d.SetDateTime(0); },
         {{NS::xsTIFF, u"DateTime", u"2016-03-05T14:07:09.050"}}},
        {"ImageDescription",
         [](D& d) { d.SetImageDescription("Strand"); },
         [](D& d) { d.SetImageDescription(""); },
         {{NS::xsDublinCore, u"description", u"Strand"}}},
        {"Orientation",
         [](D& d) { d.SetOrientation(TTiffOrientation::toRightTop); },
         [](D& d) { d.SetOrientation(TTiffOrientation::toUndefined); },
         {{NS::xsTIFF, u"Orientation", u"6"}}},
        {"Software",
         [](D& d) { d.SetSoftware("Quillet"); },
         [](D& d) { d.SetSoftware(""); },
         {{NS::xsXMPBasic, u"creatortool", u"Quillet"}, {NS::xsTIFF, u"Software", u"Quillet"}}},
        {"Author",
         [](D& d) { d.SetAuthor(u"Müller"); },
         [](D& d) { d.SetAuthor(u""); },
         {{NS::xsDublinCore, u"creator", u"Müller"}, {NS::xsTIFF, u"Artist", u"Müller"}}},
        {"Comments",
         [](D& d) { d.SetComments(u"Grüße"); },
         [](D& d) { d.SetComments(u""); },
         {{NS::xsExif, u"UserComment", u"Grüße"}}},
        {"Keywords",
         [](D& d) { d.SetKeywords(u"Meer;Sand"); },
         [](D& d) { d.SetKeywords(u""); },
         {{NS::xsDublinCore, u"subject", u"Meer,Sand"},
          {NS::xsMicrosoftPhoto, u"LastKeywordXMP", u"Meer,Sand"}}},
        {"Subject",
         [](D& d) { d.SetSubject(u"Urlaub"); },
         [](D& d) { d.SetSubject(u""); },
         {{NS::xsDublinCore, u"description", u"Urlaub"}}},
        {"Title",
         [](D& d) { d.SetTitle(u"Titel"); },
         [](D& d) { d.SetTitle(u""); },
         {{NS::xsDublinCore, u"title", u"Titel"}}},
        {"UserRating",
         [](D& d) { d.SetUserRating(TWindowsStarRating::urThreeStars); },
         [](D& d) { d.SetUserRating(TWindowsStarRating::urUndefined); },
         {{NS::xsMicrosoftPhoto, u"Rating", u"50"}, {NS::xsXMPBasic, u"Rating", u"3"}}},
        {"DateTimeOriginal",
         [](D& d) { d.SetDateTimeOriginal(Moment); },
         [](D& d) { d.SetDateTimeOriginal(0); },
         {{NS::xsExif, u"DateTimeOriginal", u"2016-03-05T14:07:09.050"}}},
        {"DateTimeDigitized",
         [](D& d) { d.SetDateTimeDigitized(Moment); },
         [](D& d) { d.SetDateTimeDigitized(0); },
         {{NS::xsExif, u"DateTimeDigitized", u"2016-03-05T14:07:09.050"}}},
        {"FileSource",
         [](D& d) { d.SetFileSource(TExifFileSource::fsDigitalCamera); },
         [](D& d) { d.SetFileSource(TExifFileSource::fsUnknown); },
         {{NS::xsExif, u"FileSource", u"3"}}},
        {"SceneType",
         [](D& d) { d.SetSceneType(TExifSceneType::esDirectlyPhotographed); },
         [](D& d) { d.SetSceneType(TExifSceneType::esUnknown); },
         {{NS::xsExif, u"SceneType", u"1"}}},
        {"ImageUniqueID",
         [](D& d) { d.SetImageUniqueID("abc"); },
         [](D& d) { d.SetImageUniqueID(""); },
         {{NS::xsExif, u"ImageUniqueID", u"abc"}}},
        {"RelatedSoundFile",
         [](D& d) { d.SetRelatedSoundFile("a.wav"); },
         [](D& d) { d.SetRelatedSoundFile(""); },
         {{NS::xsExif, u"RelatedSoundFile", u"a.wav"}}},
        {"SpectralSensitivity",
         [](D& d) { d.SetSpectralSensitivity("x"); },
         [](D& d) { d.SetSpectralSensitivity(""); },
         {{NS::xsExif, u"SpectralSensitivity", u"x"}}},
        {"GPSAltitudeRef",
         [](D& d) { d.SetGPSAltitudeRef(TGPSAltitudeRef::alBelowSeaLevel); },
         [](D& d) { d.SetGPSAltitudeRef(TGPSAltitudeRef::alTagMissing); },
         {{NS::xsExif, u"GPSAltitudeRef", u"1"}}},
        {"GPSSatellites",
         [](D& d) { d.SetGPSSatellites("5"); },
         [](D& d) { d.SetGPSSatellites(""); },
         {{NS::xsExif, u"GPSSatellites", u"5"}}},
        {"GPSMapDatum",
         [](D& d) { d.SetGPSMapDatum("WGS-84"); },
         [](D& d) { d.SetGPSMapDatum(""); },
         {{NS::xsExif, u"GPSMapDatum", u"WGS-84"}}},
        {"GPSStatus",
         [](D& d) { d.SetGPSStatus(TGPSStatus::stMeasurementVoid); },
         [](D& d) { d.SetGPSStatus(TGPSStatus::stMissingOrInvalid); },
         {{NS::xsExif, u"GPSStatus", u"V"}}},
        {"GPSMeasureMode",
         [](D& d) { d.SetGPSMeasureMode(TGPSMeasureMode::mm3D); },
         [](D& d) { d.SetGPSMeasureMode(TGPSMeasureMode::mmUnknown); },
         {{NS::xsExif, u"GPSMeasureMode", u"3"}}},
        {"GPSSpeedRef",
         [](D& d) { d.SetGPSSpeedRef(TGPSSpeedRef::srKnots); },
         [](D& d) { d.SetGPSSpeedRef(TGPSSpeedRef::srMissingOrInvalid); },
         {{NS::xsExif, u"GPSSpeedRef", u"N"}}},
        {"GPSTrackRef",
         [](D& d) { d.SetGPSTrackRef(TGPSDirectionRef::drTrueNorth); },
         [](D& d) { d.SetGPSTrackRef(TGPSDirectionRef::drMissingOrInvalid); },
         {{NS::xsExif, u"GPSTrackRef", u"T"}}},
        {"GPSImgDirectionRef",
         [](D& d) { d.SetGPSImgDirectionRef(TGPSDirectionRef::drMagneticNorth); },
         [](D& d) { d.SetGPSImgDirectionRef(TGPSDirectionRef::drMissingOrInvalid); },
         {{NS::xsExif, u"GPSImgDirectionRef", u"M"}}},
        {"GPSDestBearingRef",
         [](D& d) { d.SetGPSDestBearingRef(TGPSDirectionRef::drTrueNorth); },
         [](D& d) { d.SetGPSDestBearingRef(TGPSDirectionRef::drMissingOrInvalid); },
         {{NS::xsExif, u"GPSDestBearingRef", u"T"}}},
        {"GPSDateTimeUTC",
         [](D& d) { d.SetGPSDateTimeUTC(Moment); },
         [](D& d) { d.SetGPSDateTimeUTC(0); },
         {{NS::xsExif, u"GPSTimeStamp", u"2016-03-05T14:07:09.050Z"}}}, // UTC
        {"PixelXDimension",
         [](D& d) {
             // The braces build the setter's argument type. The default-built one in the clearing
             // lambda counts as no value, so it deletes the property instead of writing a 0.
             d.SetPixelXDimension({4000, false});
         },
         [](D& d) { d.SetPixelXDimension({}); },
         {{NS::xsExif, u"PixelXDimension", u"4000"}}},
        {"Resolution.X",
         [](D& d) {
             // A denominator of 1 is dropped in the mirror, so 300/1 is expected as "300".
             d.Resolution().SetX({300, 1});
         },
         [](D& d) { d.Resolution().SetX({}); },
         {{NS::xsTIFF, u"XResolution", u"300"}}},
        {"Resolution.Units",
         [](D& d) { d.Resolution().SetUnits(3); },
         [](D& d) { d.Resolution().SetUnits(1); },
         {{NS::xsTIFF, u"ResolutionUnit", u"3"}}},
        {"FocalPlaneResolution.Y",
         [](D& d) {
             // 4000/3 has no exact decimal form; the mirror keeps numerator and denominator as
             // "4000/3".
             d.FocalPlaneResolution().SetY({4000, 3});
         },
         [](D& d) { d.FocalPlaneResolution().SetY({}); },
         {{NS::xsExif, u"FocalPlaneYResolution", u"4000/3"}}},
        {"Flash.Energy",
         [](D& d) {
             // Although 15/2 could be written exactly as 7.5, the mirror keeps the fraction.
             // Coordinates differ: there 17/2 minutes become "8.5".
             d.Flash().SetEnergy({15, 2});
         },
         [](D& d) { d.Flash().SetEnergy({}); },
         {{NS::xsExif, u"FlashEnergy", u"15/2"}}},
        {"ISOSpeedRatings",
         [](D& d) {
             // The setter takes another object's list, so a second TExifData is filled to supply
             // one. It is destroyed when the lambda returns, before the mirror is checked, so the
             // expected "100,200" must not depend on it still being alive.
             TExifData source;
             const uint16_t speeds[] = {100, 200};
             // The count of 2 must match the length of the array, as the values are handed over as
             // a bare pointer.
             source.Sections(SK::skExif)
                 .AddOrUpdate(TagIDs::Exif::ISOSpeedRatings, TD::tdShort, 2, speeds);
             d.SetISOSpeedRatings(&source.ISOSpeedRatings());
         },
         [](D& d) { d.ISOSpeedRatings().Clear(); },
         {{NS::xsExif, u"ISOSpeedRatings", u"100,200"}}},
        {"GPSLatitude.Direction",
         [](D& d) {
             // 48/1 degrees and 17/2 = 8.5 minutes, with no seconds part. This leads to the
             // degrees and decimal minutes form "48,8.5" followed by the direction letter.
             const TFractionValue parts[] = {{48, 1}, {17, 2}};
             // The coordinate has to exist before its direction is set, because the mirror holds
             // both in one text. Without these parts there would be no "48,8.5" to put in front of
             // the letter.
             d.Sections(SK::skGPS).AddOrUpdate(TagIDs::GPS::Latitude, TD::tdRational, 2, parts);
             d.Sections(SK::skGPS).SetStringValue(TagIDs::GPS::LatitudeRef, "N");
             // Starting from "N" proves that the direction is really replaced, and the lower-case
             // 's' that it is stored as a capital, giving "48,8.5S".
             d.GPSLatitude().SetDirection('s');
         },
         [](D& d) { d.GPSLatitude().SetDirection('\0'); },
         {{NS::xsExif, u"GPSLatitude", u"48,8.5S"}}},
    };
}

// Starts from an empty packet, so both the schema and the property have to be created by the
// setter. Clearing must then delete the property, not leave it empty.
TEST(ExifPropertiesXMP, AlwaysCreatesTheMirror) {
    for (const TCase& c : Cases()) {
        // The same EXPECT lines run for every row, so the trace is what tells which setter failed.
        SCOPED_TRACE(c.Name);
        TExifData data;
        // The policy has to be in place before the setter runs, since the mirror is written as
        // part of that call.
        data.SetXMPWritePolicy(TXMPWritePolicy::wpAlways);
        c.Set(data);
        for (const auto& m : c.Mirrors)
            EXPECT_EQ(ValueOf(data, m.Schema, m.Name), m.Expected);
        c.Clear(data);
        for (const auto& m : c.Mirrors)
            EXPECT_EQ(ValueOf(data, m.Schema, m.Name), std::nullopt);
    }
}

// Checks both halves of the policy: with an empty packet a setter adds nothing, and with a full
// one it rewrites the "old" texts and deletes them on clearing.
TEST(ExifPropertiesXMP, ExistingOnlyRewritesWhatIsThere) {
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        TExifData empty;
        // The test never sets a policy itself, so it rests on wpExistingOnly being the default.
        // Other tests below rely on the same default.
        EXPECT_EQ(empty.XMPWritePolicy(), TXMPWritePolicy::wpExistingOnly);
        c.Set(empty);
        EXPECT_TRUE(empty.XMPPacket().IsEmpty());

        TExifData data;
        // Loaded afresh for each row, because the clearing step deletes properties that another
        // row may need, such as dc:description.
        data.XMPPacket().SetRawXML(FullPacket);
        c.Set(data);
        for (const auto& m : c.Mirrors)
            EXPECT_EQ(ValueOf(data, m.Schema, m.Name), m.Expected);
        c.Clear(data);
        for (const auto& m : c.Mirrors)
            EXPECT_EQ(ValueOf(data, m.Schema, m.Name), std::nullopt);
    }
}

// Under this policy even a setter given a real value deletes the mirror, so no clearing step is
// needed: "Nikon" goes into the tag while tiff:Make leaves the packet.
TEST(ExifPropertiesXMP, RemoveDeletesTheMirror) {
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        TExifData data;
        data.XMPPacket().SetRawXML(FullPacket);
        data.SetXMPWritePolicy(TXMPWritePolicy::wpRemove);
        c.Set(data);
        for (const auto& m : c.Mirrors)
            EXPECT_EQ(ValueOf(data, m.Schema, m.Name), std::nullopt);
    }
}

// Flash is a single tag word in Exif but a structure of five fields in XMP, so it doesn't fit the
// table of plain texts and is tested apart.
TEST(ExifPropertiesXMP, FlashStructure) {
    TExifData data;
    data.SetXMPWritePolicy(TXMPWritePolicy::wpAlways);
    data.Flash().SetFired(true);
    data.Flash().SetMode(TExifFlashMode::efAuto);
    // The word is now 1 for fired, 2 << 1 = 4 for the strobe return and 3 << 3 = 24 for the mode,
    // together 29. The fields below are these bits taken apart again.
    data.Flash().SetStrobeLight(TExifStrobeLight::esUndetected);
    const TXMPProperty* flash = data.XMPPacket().FindSchema(NS::xsExif)->FindProperty(u"Flash");
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->Kind(), TXMPPropertyKind::xpStructure);
    // Function and RedEyeMode were never set, yet must be present as "False": under wpAlways the
    // whole structure is written, not just the fields that changed.
    const std::pair<std::u16string, std::u16string> fields[] = {{u"Fired", u"True"},
                                                                {u"Function", u"False"},
                                                                {u"Mode", u"3"},
                                                                {u"RedEyeMode", u"False"},
                                                                {u"Return", u"2"}};
    for (const auto& [name, value] : fields) {
        const TXMPProperty* field = flash->FindSubProperty(name);
        // ASSERT rather than EXPECT, as it leaves the test before a null field would be read on
        // the next line.
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->ReadValue(), value);
    }

    // Under wpExistingOnly only fields already there change, and nothing is added.
    TExifData existing;
    // rdf:parseType="Resource" makes the element a structure with its children as fields, here
    // Fired alone.
    existing.XMPPacket().SetRawXML(
        R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="" xmlns:exif="http://ns.adobe.com/exif/1.0/">
<exif:Flash rdf:parseType="Resource"><exif:Fired>False</exif:Fired></exif:Flash>
</rdf:Description></rdf:RDF>)");
    existing.Flash().SetFired(true);
    const TXMPProperty* kept = existing.XMPPacket().FindSchema(NS::xsExif)->FindProperty(u"Flash");
    ASSERT_NE(kept, nullptr);
    // A count of 1 shows that the other four fields were not added along with the rewritten one.
    EXPECT_EQ(kept->SubPropertyCount(), 1);
    EXPECT_EQ(kept->FindSubProperty(u"Fired")->ReadValue(), u"True");
    TExifData none;
    none.Flash().SetFired(true);
    EXPECT_TRUE(none.XMPPacket().IsEmpty());

    // Word 0 removes the structure.
    existing.Flash().SetFired(false);
    // Looks the property up anew, since the pointer in kept belongs to the structure just removed.
    // The lookup relies on the exif schema still being found after its only property has gone.
    EXPECT_EQ(existing.XMPPacket().FindSchema(NS::xsExif)->FindProperty(u"Flash"), nullptr);
}

// Follows the default policy through a whole load and save: the file has one APP1 segment, holding
// Exif data with Orientation 1, and the edits must reach that data without an XMP segment
// appearing beside it.
TEST(ExifPropertiesXMP, SettersAddNoXMPSegmentToAFileWithoutOne) {
    QuilletTest::TTiffBuilder tiff;
    tiff.AddDirectory({tiff.Short(TagIDs::Orientation, {1})});
    const QuilletTest::TBytes file =
        QuilletTest::MakeJPEG({QuilletTest::Segment(0xE1, QuilletTest::ExifPayload(tiff.Build()))});
    TUserMemoryStream source(file.data(), int64_t(file.size()));
    TExifData data;
    data.LoadFromJPEG(source);
    data.Flash().SetFired(true);
    data.SetDateTimeOriginal(Moment);
    data.SetOrientation(TTiffOrientation::toRightTop);
    Quillet::TMemoryStream saved;
    // Loading has moved the stream on, and saving reads the same JPEG again as its input, so it
    // must be rewound first.
    source.SetPosition(0);
    data.SaveToJPEG(source, saved);
    // Built with an explicit length because the JPEG bytes contain zeros, at which a plain C
    // string would end.
    const std::string bytes(reinterpret_cast<const char*>(saved.Memory()), size_t(saved.Size()));
    // This text is the signature that opens an XMP segment in a JPEG, so its absence from the raw
    // bytes means that none was written.
    EXPECT_EQ(bytes.find("http://ns.adobe.com/xap/1.0/"), std::string::npos);
    // The Exif form of the date, with colons. It proves that the edits were saved, so the missing
    // XMP is not merely the result of an unchanged file.
    EXPECT_NE(bytes.find("2016:03:05 14:07:09"), std::string::npos);
}

// Both setters share dc:description. Clearing the image description must not take away the text
// that the subject still supplies, whereas wpRemove deletes the property regardless.
TEST(ExifPropertiesXMP, ImageDescriptionKeepsTheSubjectsDescription) {
    TExifData data;
    data.XMPPacket().SetRawXML(FullPacket);
    data.SetSubject(u"Urlaub");
    data.SetImageDescription("");
    EXPECT_EQ(ValueOf(data, NS::xsDublinCore, u"description"), u"Urlaub");
    // The next call is the same as before; only the policy has changed, so the deletion can come
    // from nothing else.
    data.SetXMPWritePolicy(TXMPWritePolicy::wpRemove);
    data.SetImageDescription("");
    EXPECT_EQ(ValueOf(data, NS::xsDublinCore, u"description"), std::nullopt);
}

TEST(ExifPropertiesXMP, CoordinateMirrorUsesAFullStop) {
    // Declared first so that the comma is in force while both the display text and the mirror are
    // made.
    QuilletTest::TDecimalSeparator comma(',');
    TExifData data;
    data.SetXMPWritePolicy(TXMPWritePolicy::wpAlways);
    const TFractionValue parts[] = {{48, 1}, {17, 2}};
    data.Sections(SK::skGPS).AddOrUpdate(TagIDs::GPS::Longitude, TD::tdRational, 2, parts);
    // No reference tag was stored beforehand, unlike in the latitude row, so the direction has to
    // be added here and not just replaced.
    data.GPSLongitude().SetDirection('w');
    // The first comma parts degrees from minutes and the second is the decimal separator of 8.5.
    // The mirror must keep the full stop, or its text could be taken for three parts.
    EXPECT_EQ(data.GPSLongitude().AsString(), "48,8,5W");
    EXPECT_EQ(ValueOf(data, NS::xsExif, u"GPSLongitude"), u"48,8.5W");
}

// Some packets spell the tiff names in lower case. Such a twin is updated together with the
// properly spelled property, but is never created.
TEST(ExifPropertiesXMP, LowerCaseTIFFTwinIsKeptInStep) {
    TExifData data;
    data.XMPPacket().SetRawXML(R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="" xmlns:tiff="http://ns.adobe.com/tiff/1.0/">
<tiff:make>old</tiff:make><tiff:orientation>1</tiff:orientation>
</rdf:Description></rdf:RDF>)");
    // Needed for "Make" to be created next to the existing "make"; the default policy adds no
    // properties.
    data.SetXMPWritePolicy(TXMPWritePolicy::wpAlways);
    data.SetCameraMake("Nikon");
    data.SetOrientation(TTiffOrientation::toBottomRight);
    data.SetCameraModel("D70");
    EXPECT_EQ(ValueOf(data, NS::xsTIFF, u"Make"), u"Nikon");
    EXPECT_EQ(ValueOf(data, NS::xsTIFF, u"make"), u"Nikon");
    EXPECT_EQ(ValueOf(data, NS::xsTIFF, u"orientation"), u"3");
    // The packet had no lower-case model, so setting the camera model adds none. The check also
    // depends on property lookup being case-sensitive, because "Model" itself now exists.
    EXPECT_EQ(ValueOf(data, NS::xsTIFF, u"model"), std::nullopt);
}

// The text must be rejected before the mirror is touched, or packet and tag would disagree after
// the exception.
TEST(ExifPropertiesXMP, FailedTextSetterLeavesThePacketAlone) {
    TExifData data;
    data.XMPPacket().SetRawXML(FullPacket);
    // The bytes C3 BC are the UTF-8 form of "ü". The second escape ends by itself at the "h",
    // which is not a hex digit.
    EXPECT_THROW_MSG(data.SetCameraMake("K\xC3\xBChe"), ENotOnlyASCIIError,
                     "Tag may contain only ASCII string data");
    // An accepted value would have replaced "old" under the default policy, as the CameraMake row
    // shows, so finding it unchanged means the mirror was not written.
    EXPECT_EQ(ValueOf(data, NS::xsTIFF, u"Make"), u"old");
}

} // namespace
