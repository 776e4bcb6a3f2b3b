// The XMP packet against exiftool: packets it writes load as it wrote them, and packets we
// generate are read back by it with the same values.

#include "exif/StreamHelper.h"
#include "exif/XMPUtils.h"
#include "platform/DateTime.h"
#include "platform/Streams.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vexa::Exif;
using namespace QuilletTest;

namespace {

using K = TXMPPropertyKind;
using NS = TXMPKnownNamespace;

// What exiftool reads of the XMP in a file, one "-Group:Tag=value" line per tag in sorted
// order (it lists tags in document order), without the toolkit name that only its own
// writer puts in.
std::string ExiftoolXMP(const std::string& path) {
    std::string output;
    // Sorting under LC_ALL=C compares plain bytes, so the order does not depend on the machine's
    // locale. This is EXPECT because a fatal assertion cannot stand in a function that returns a
    // value.
    EXPECT_EQ(RunCommand("exiftool -args -G1 -n -XMP:all --XMPToolkit " + ShellQuote(path) +
                             " | LC_ALL=C sort",
                         &output),
              0);
    return output;
}

// Gives exactly what SaveToStream writes, including the signature if the packet is set to have
// one.
std::string Saved(const TXMPPacket& packet) {
    Quillet::TMemoryStream stream;
    packet.SaveToStream(stream);
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

void WriteText(const std::string& path, const std::string& text) {
    WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string ReadText(const std::string& path) {
    const auto bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Returns false when the packet is refused, so callers assert on it before they look at the
// schemas.
bool LoadFile(TXMPPacket& packet, const std::string& path) {
    const std::string text = ReadText(path);
    TUserMemoryStream stream(text.data(), int64_t(text.size()));
    return packet.TryLoadFromStream(stream);
}

// Drops the loaded text so that the next save writes the generated packet.
void TouchModel(TXMPPacket& packet) {
    // The text with an x added always differs from the present one, so the first call is a real
    // change. The second restores the value, and the model ends as it was loaded.
    const std::u16string about = packet.About();
    packet.SetAbout(about + u"x");
    packet.SetAbout(about);
}

// A small JPEG with the payload as an APP1 segment right behind its SOI.
std::string JPEGWithApp1(const TTempDir& dir, const std::string& payload) {
    const std::string plain = dir / "plain.jpg";
    EXPECT_EQ(RunCommand("convert -size 8x8 xc:white " + ShellQuote(plain)), 0);
    const std::string original = ReadText(plain);
    // A segment's length field counts its own two bytes but not the marker. It has 16 bits, so the
    // payload may have at most 65533 bytes.
    const size_t length = payload.size() + 2;
    // The length goes in high byte first: a payload of 300 bytes gives 302, written as 0x01 0x2E.
    // The first two bytes of the original are the SOI marker, and the rest of the file follows the
    // new segment unchanged.
    return original.substr(0, 2) + "\xFF\xE1" + char(length >> 8) + char(length & 0xFF) + payload +
           original.substr(2);
}

} // namespace

TEST(XMPInterop, PacketWrittenByExiftoolLoads) {
    QUILLET_REQUIRE_TOOL("exiftool");
    TTempDir dir;
    const std::string path = dir / "x.xmp";
    // The '#' behind a tag name makes exiftool take the value as the raw number instead of its
    // readable form. With -o it creates the file from the tags alone.
    ASSERT_EQ(
        RunCommand("exiftool -q -XMP-dc:Title='Strand & Meer' -XMP-dc:Subject=Meer "
                   "-XMP-dc:Subject=Sand -XMP-dc:Creator=Anna "
                   "'-XMP-exif:DateTimeOriginal=2020:05:01 10:20:30' -XMP-tiff:Orientation#=6 "
                   "-XMP-exif:FlashFired=True -XMP-exif:FlashMode#=2 -o " +
                   ShellQuote(path)),
        0);
    TXMPPacket packet;
    ASSERT_TRUE(LoadFile(packet, path));
    // As long as nothing is changed, the packet hands back the text it was loaded from.
    EXPECT_EQ(packet.RawXML(), ReadText(path)); // kept byte for byte
    EXPECT_EQ(packet.About(), u"");
    // The schemas are expected in the order in which exiftool wrote them to the file, not in the
    // order of the command line.
    ASSERT_EQ(packet.SchemaCount(), 3);
    EXPECT_EQ(packet.Schemas(0).URI(), u"http://ns.adobe.com/exif/1.0/");
    EXPECT_EQ(packet.Schemas(1).URI(), u"http://ns.adobe.com/tiff/1.0/");
    EXPECT_EQ(packet.Schemas(2).URI(), u"http://purl.org/dc/elements/1.1/");

    // The three properties show the three array kinds. ReadValue flattens an array to one string:
    // the items of a bag are joined with a comma and no blank.
    TXMPSchema& dc = *packet.FindSchema(NS::xsDublinCore);
    EXPECT_EQ(dc.PropertyCount(), 3);
    EXPECT_EQ(dc.FindProperty(u"title")->Kind(), K::xpAltArray);
    EXPECT_EQ(dc.FindProperty(u"title")->ReadValue(), u"Strand & Meer");
    EXPECT_EQ(dc.FindProperty(u"subject")->Kind(), K::xpBagArray);
    EXPECT_EQ(dc.FindProperty(u"subject")->ReadValue(), u"Meer,Sand");
    EXPECT_EQ(dc.FindProperty(u"creator")->Kind(), K::xpSeqArray);
    EXPECT_EQ(dc.FindProperty(u"creator")->ReadValue(), u"Anna");

    TXMPSchema& exif = *packet.FindSchema(NS::xsExif);
    // XMP stores dates in ISO form, so the colons given on the command line arrive as dashes with
    // a T before the time.
    EXPECT_EQ(exif.FindProperty(u"DateTimeOriginal")->Value(), u"2020-05-01T10:20:30");
    // exiftool's FlashFired and FlashMode are flattened names; in the packet they are the fields
    // Fired and Mode of one Flash structure.
    TXMPProperty& flash = *exif.FindProperty(u"Flash");
    EXPECT_EQ(flash.Kind(), K::xpStructure);
    EXPECT_EQ(flash.FindSubProperty(u"Fired")->Value(), u"True");
    EXPECT_EQ(flash.FindSubProperty(u"Mode")->Value(), u"2");
    EXPECT_EQ(packet.FindSchema(NS::xsTIFF)->FindProperty(u"Orientation")->Value(), u"6");
}

TEST(XMPInterop, GeneratedPacketIsReadByExiftool) {
    QUILLET_REQUIRE_TOOL("exiftool");
    QUILLET_REQUIRE_TOOL("convert");
    TXMPPacket packet;
    // Contains the characters that XML needs escaped, both kinds of quotes and a letter outside
    // ASCII. They have to come back unchanged in the output below.
    packet.UpdateProperty(NS::xsDublinCore, u"title", u"Sommer <&> \"Ferien\" '\u00e4'",
                          K::xpAltArray);
    // The semicolon and the comma both separate items, so this makes a bag of three.
    packet.UpdateProperty(NS::xsDublinCore, u"subject", u"Meer;Sand,Sonne", K::xpBagArray);
    packet.UpdateProperty(NS::xsDublinCore, u"creator", u"Anna", K::xpSeqArray);
    // The last argument is 42 milliseconds, which must be written with its leading zero as .042
    // and not as .42.
    packet.UpdateDateTimeProperty(NS::xsExif, u"DateTimeOriginal",
                                  Quillet::EncodeDateTime(2021, 7, 4, 9, 5, 3, 42));
    packet.UpdateIntProperty(NS::xsTIFF, u"Orientation", 6);
    packet.UpdateProperty(NS::xsTIFF, u"Make", u"Caf\u00e9");
    packet.UpdateProperty(NS::xsExif, u"UserComment", u"Zeile 1\nZeile 2", K::xpAltArray);
    // The property is added without a value and gets its content from the two sub-properties,
    // which exiftool shows as FlashFired and FlashMode.
    TXMPProperty& flash = packet.GetSchema(KnownXMPURI(NS::xsExif)).AddProperty(u"Flash");
    flash.UpdateBoolSubProperty(u"Fired", true);
    flash.UpdateIntSubProperty(u"Mode", 2);
    // Inside a JPEG the signature is what marks an APP1 segment as XMP. It has to be set before
    // Saved takes the bytes.
    packet.SetHasSignature(true);

    TTempDir dir;
    const std::string jpeg = dir / "x.jpg";
    WriteText(jpeg, JPEGWithApp1(dir, Saved(packet)));
    // The lines are sorted by group and tag, so they do not follow the order of the updates above.
    // exiftool shows the line break in the comment as a dot, hence "Zeile 1.Zeile 2".
    EXPECT_EQ(ExiftoolXMP(jpeg), "-XMP-dc:Creator=Anna\n"
                                 "-XMP-dc:Subject=Meer, Sand, Sonne\n"
                                 "-XMP-dc:Title=Sommer <&> \"Ferien\" '\xC3\xA4'\n"
                                 "-XMP-exif:DateTimeOriginal=2021:07:04 09:05:03.042\n"
                                 "-XMP-exif:FlashFired=True\n"
                                 "-XMP-exif:FlashMode=2\n"
                                 "-XMP-exif:UserComment=Zeile 1.Zeile 2\n"
                                 "-XMP-tiff:Make=Caf\xC3\xA9\n"
                                 "-XMP-tiff:Orientation=6\n");
}

TEST(XMPInterop, ExiftoolReadsTheSameValuesAfterOurRewrite) {
    QUILLET_REQUIRE_TOOL("exiftool");
    TTempDir dir;
    const std::string original = dir / "original.xmp";
    // Chosen for the forms that are hardest to write back: a second language for the title, a line
    // break, an array item with a comma in it, a contact structure and a history list of
    // structures.
    ASSERT_EQ(
        RunCommand("exiftool -q -XMP-dc:Title='Titel' '-XMP-dc:Title-de=Deutscher Titel' "
                   "'-XMP-dc:Description=Zwei\nZeilen' -XMP-dc:Subject=a -XMP-dc:Subject='b, c' "
                   "-XMP-iptcCore:CreatorCity=Bonn -XMP-iptcCore:CreatorWorkEmail=a@b.de "
                   "'-XMP-xmpMM:HistoryAction=saved' '-XMP-xmpMM:HistoryWhen=2020:01:02 03:04:05' "
                   "'-XMP-xmpMM:HistoryAction=converted' -XMP-photoshop:DateCreated=2019:12:24 "
                   "-XMP-xmp:Rating=4 '-XMP-exif:GPSLatitude=50.7 N' -XMP-aux:Lens='24 mm' -o " +
                   ShellQuote(original)),
        0);
    const std::string before = ExiftoolXMP(original);
    // Makes sure that exiftool did write and read the nested values. Otherwise two empty outputs
    // would compare as equal at the end.
    ASSERT_NE(before.find("CreatorCity=Bonn"), std::string::npos);

    TXMPPacket packet;
    ASSERT_TRUE(LoadFile(packet, original));
    // Without this the save would return the loaded text, and the comparison would say nothing
    // about the generated packet.
    TouchModel(packet);
    const std::string rewritten = dir / "rewritten.xmp";
    WriteText(rewritten, Saved(packet));
    // Really generated, in our layout; the toolkit that wrote the packet stays named.
    ASSERT_NE(ReadText(rewritten).find("<?xpacket begin=\"\" id="), std::string::npos);
    EXPECT_EQ(ExiftoolXMP(rewritten), before);
}

// exiftool takes a namespace with and without its trailing slash as one and shows the value
// it meets last: the rewrite keeps the two spellings in the order they were loaded.
TEST(XMPInterop, NamespaceInBothSpellingsKeepsTheValueReadersShow) {
    QUILLET_REQUIRE_TOOL("exiftool");
    TTempDir dir;
    const std::string original = dir / "original.xmp";
    // Written by hand to get the same property under both spellings: 63 with the slash first, then
    // 75 without it.
    WriteText(original,
              "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
              "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
              "<rdf:Description xmlns:MP1=\"http://ns.microsoft.com/photo/1.0/\" rdf:about=\"\" "
              "MP1:Rating=\"63\"/>"
              "<rdf:Description xmlns:MP=\"http://ns.microsoft.com/photo/1.0\" rdf:about=\"\" "
              "MP:Rating=\"75\"/></rdf:RDF></x:xmpmeta>");
    // Checks the premise on the untouched file: the value that comes last is the one shown.
    ASSERT_EQ(ExiftoolXMP(original), "-XMP-microsoft:RatingPercent=75\n");

    TXMPPacket packet;
    ASSERT_TRUE(LoadFile(packet, original));
    TouchModel(packet);
    const std::string rewritten = dir / "rewritten.xmp";
    WriteText(rewritten, Saved(packet));
    // If the rewrite swapped the two descriptions, exiftool would show 63 here.
    EXPECT_EQ(ExiftoolXMP(rewritten), "-XMP-microsoft:RatingPercent=75\n");
    // Both spellings are still there, each with its own value.
    TXMPPacket again;
    ASSERT_TRUE(LoadFile(again, rewritten));
    // The lookup compares the URI exactly, trailing slash included, so the two spellings are two
    // schemas. A merge of them would lose one of the values checked below.
    ASSERT_NE(again.FindSchema(u"http://ns.microsoft.com/photo/1.0/"), nullptr);
    EXPECT_EQ(
        again.FindSchema(u"http://ns.microsoft.com/photo/1.0/")->FindProperty(u"Rating")->Value(),
        u"63");
    EXPECT_EQ(
        again.FindSchema(u"http://ns.microsoft.com/photo/1.0")->FindProperty(u"Rating")->Value(),
        u"75");
}
