// The XMP packet: loading, the model, the generated text and the update operations.

#include "exif/StreamHelper.h"
#include "exif/XMPUtils.h"
#include "platform/TextConv.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vexa::Exif;
using Quillet::TMemoryStream;

namespace {

using K = TXMPPropertyKind;
using NS = TXMPKnownNamespace;

// The length is given by hand because the text ends in a zero byte: 28 characters and the
// terminator make 29. The constructor without a length would stop at that zero and yield a shorter
// signature.
const std::string Signature("http://ns.adobe.com/xap/1.0/\0", 29);

// A packet in the wrapper that cameras and editors write, with the given descriptions.
std::string Wrapped(const std::string& descriptions) {
    // The text starts with the xpacket instruction and ends in "?>" with no blank behind it. Tests
    // rely on both: they compare the first nine characters with "<?xpacket", and they expect a
    // save to append one blank.
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n" +
           descriptions + "\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

// Goes through the Try variant, which reports failure as a result instead of an exception, so
// tests can inspect the packet after a failed load.
bool Load(TXMPPacket& packet, const std::string& text) {
    // The stream works on the caller's characters by pointer and length, so zero bytes inside the
    // text reach the packet. The text has to outlive the stream, which it does within this call.
    TUserMemoryStream stream(text.data(), int64_t(text.size()));
    return packet.TryLoadFromStream(stream);
}

// Returns the exact bytes of a save, signature and closing blank included, whereas RawXML leaves
// the signature out.
std::string Saved(const TXMPPacket& packet) {
    TMemoryStream stream;
    packet.SaveToStream(stream);
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

// Used for messages and traces, since gtest prints narrow strings readably.
std::string U8(const std::u16string& text) {
    return Quillet::Utf16ToUtf8(text);
}

// Throws instead of asserting because the fatal ASSERT macros need a function returning void.
// gtest reports the exception as a failure of the running test, so a missing schema or property
// ends that test without a null pointer being followed.
TXMPProperty& Prop(const TXMPPacket& packet, NS ns, std::u16string_view name) {
    TXMPSchema* schema = packet.FindSchema(ns);
    if (!schema) throw std::runtime_error("schema missing");
    TXMPProperty* property = schema->FindProperty(name);
    if (!property) throw std::runtime_error("property missing: " + U8(std::u16string(name)));
    return *property;
}

// Drops the loaded text so that the next save writes the generated packet.
void TouchModel(TXMPPacket& packet) {
    // The old value is held as a separate string, because the packet's own copy is about to change
    // and the second call has to put exactly this text back.
    const std::u16string about = packet.About();
    // The appended letter makes the new value differ from the current one whatever that is, so
    // this call is a real change. The next call restores the value, leaving the model as before
    // but without its loaded text.
    packet.SetAbout(about + u"x");
    packet.SetAbout(about);
}

// Has no blank at either end; callers add the separators when they build an element around it.
constexpr const char* ExifNS = "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"";

} // namespace

// The list is in the order of the enumeration, so it also fixes the numeric values 1 to 24. A
// namespace inserted in the middle of the enumeration would shift the later ones and fail here.
TEST(XMPNamespaces, TableHoldsTheTwentyFourKnownNamespaces) {
    const std::vector<std::pair<std::u16string, std::u16string>> expected{
        {u"rdf", u"http://www.w3.org/1999/02/22-rdf-syntax-ns#"},
        {u"crs", u"http://ns.adobe.com/camera-raw-settings/1.0/"},
        {u"xmpG", u"http://ns.adobe.com/xap/1.0/g"},
        {u"stDim", u"http://ns.adobe.com/xap/1.0/sType/Dimensions#"},
        {u"dc", u"http://purl.org/dc/elements/1.1/"},
        {u"stFnt", u"http://ns.adobe.com/xap/1.0/sType/Font#"},
        {u"exif", u"http://ns.adobe.com/exif/1.0/"},
        {u"aux", u"http://ns.adobe.com/exif/1.0/aux/"},
        {u"Iptc4xmpCore", u"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"},
        {u"stJob", u"http://ns.adobe.com/xap/1.0/sType/Job#"},
        {u"MicrosoftPhoto", u"http://ns.microsoft.com/photo/1.0"},
        {u"pdf", u"http://ns.adobe.com/pdf/1.3/"},
        {u"photoshop", u"http://ns.adobe.com/photoshop/1.0/"},
        {u"stEvt", u"http://ns.adobe.com/xap/1.0/sType/ResourceEvent#"},
        {u"stRef", u"http://ns.adobe.com/xap/1.0/sType/ResourceRef#"},
        {u"xmpGImg", u"http://ns.adobe.com/xap/1.0/g/img/"},
        {u"tiff", u"http://ns.adobe.com/tiff/1.0/"},
        {u"stVer", u"http://ns.adobe.com/xap/1.0/sType/Version#"},
        {u"xmp", u"http://ns.adobe.com/xap/1.0/"},
        {u"xmpBJ", u"http://ns.adobe.com/xap/1.0/bj/"},
        {u"xmpDM", u"http://ns.adobe.com/xmp/1.0/DynamicMedia/"},
        {u"xmpMM", u"http://ns.adobe.com/xap/1.0/mm/"},
        {u"xmpTPg", u"http://ns.adobe.com/xap/1.0/t/pg/"},
        {u"xmpRights", u"http://ns.adobe.com/xap/1.0/rights/"},
    };
    // Numbers start at 1 and the list at 0, hence number - 1: kind 5 is checked against entry 4,
    // the dc namespace.
    for (int number = 1; number <= 24; ++number) {
        const auto kind = static_cast<NS>(number);
        SCOPED_TRACE(number);
        EXPECT_EQ(KnownXMPPrefix(kind), expected[number - 1].first);
        EXPECT_EQ(KnownXMPURI(kind), expected[number - 1].second);
        // The reverse lookup has to lead back to the same kind, which also shows that no two kinds
        // share a URI.
        EXPECT_EQ(FindKnownXMPNamespace(expected[number - 1].second), kind);
    }
    // Lookup ignores the case of the URI.
    EXPECT_EQ(FindKnownXMPNamespace(u"HTTP://NS.ADOBE.COM/TIFF/1.0/"), NS::xsTIFF);
    // Apart from case the match is exact. The xmpG entry ends in "/g" without a slash, so the same
    // URI with a slash is unknown and is not taken for a prefix of the g/img/ entry either.
    EXPECT_EQ(FindKnownXMPNamespace(u"http://ns.adobe.com/xap/1.0/g/"), NS::xsUnknown);
    EXPECT_EQ(FindKnownXMPNamespace(u"http://example.com/"), NS::xsUnknown);
    // Signature is a 29-byte string, so the comparison includes the zero byte at the end.
    EXPECT_EQ(XMPSignature, Signature);
}

// Covers the three things a load does around the XML itself: it strips the signature and remembers
// it, turns zero padding into blanks, and keeps the remaining text for an unchanged save.
TEST(XMPLoad, SignatureIsNotedAndZeroBytesBecomeBlanks) {
    const std::string text = Wrapped("<rdf:Description rdf:about=\"uuid:1\" " +
                                     std::string(ExifNS) + " exif:ExposureProgram=\"2\"/>");
    // Three zero bytes stand for padding behind the packet; they come back as the three blanks in
    // the expectations below.
    std::string withZeros = Signature + text + std::string(3, '\0');
    TXMPPacket packet;
    ASSERT_TRUE(Load(packet, withZeros));
    EXPECT_TRUE(packet.HasSignature());
    // The raw text begins behind the signature, which is kept as a flag and put back when saving.
    EXPECT_EQ(packet.RawXML(), text + "   ");
    EXPECT_EQ(packet.About(), u"uuid:1");
    EXPECT_EQ(Prop(packet, NS::xsExif, u"ExposureProgram").Value(), u"2");
    // Unchanged: signature and text as loaded; the text ends in a blank, so none is added.
    EXPECT_EQ(Saved(packet), Signature + text + "   ");

    TXMPPacket plain;
    ASSERT_TRUE(Load(plain, text));
    EXPECT_FALSE(plain.HasSignature());
    // This text ends in "?>", so the save adds one blank, and without the flag no signature is
    // written.
    EXPECT_EQ(Saved(plain), text + " ");

    // The signature is noted even when the text behind it does not load.
    EXPECT_FALSE(Load(plain, Signature + "<broken"));
    // The load before this one had cleared the flag, so the value seen here comes from the failed
    // load.
    EXPECT_TRUE(plain.HasSignature());
}

// A failed load must not touch the text or the model, so each bad input is checked against the
// same packet, which still holds the good one.
TEST(XMPLoad, FailureLeavesThePacketAsItWas) {
    TXMPPacket packet;
    const std::string good = Wrapped("<rdf:Description rdf:about=\"a\" " + std::string(ExifNS) +
                                     "><exif:Contrast>1</exif:Contrast></rdf:Description>");
    ASSERT_TRUE(Load(packet, good));
    // Counting starts after the good load, whose own notification must not be included. Any later
    // increase would come from a failed load.
    int changes = 0;
    packet.OnChange = [&](TXMPPacket&) { ++changes; };
    // The inputs fail at different stages: no text, no XML, an unfinished document, a well-formed
    // document without the RDF root, and an undeclared entity.
    const std::vector<std::string> bad{
        "",
        "not xml at all",
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"u\">", // cut short
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><other/></x:xmpmeta>",      // no RDF root
        "<?xml version=\"1.0\"?><a>&undeclared;</a>",
        // An RDF element after the wrapper does not count: the wrapper ends the search.
        "<?xml version=\"1.0\"?><x:xapmeta xmlns:x=\"adobe:ns:meta/\"><RDF/></x:xapmeta>",
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Load(packet, text));
        // The good text had no signature and no zero bytes, so the raw text equals it character
        // for character.
        EXPECT_EQ(packet.RawXML(), good);
        EXPECT_EQ(packet.About(), u"a");
        EXPECT_EQ(Prop(packet, NS::xsExif, u"Contrast").Value(), u"1");
    }
    EXPECT_EQ(changes, 0);
}

// The RDF element may be the document root or a child of xmpmeta or of the older xapmeta. The
// third form also puts an XML declaration and a comment in front, which the search has to pass
// over.
TEST(XMPLoad, RootIsFoundBareOrInsideEitherWrapper) {
    const std::string rdf = "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                            "<rdf:Description " +
                            std::string(ExifNS) + " exif:Contrast=\"2\"/></rdf:RDF>";
    // The braces form a list of std::string temporaries that lives as long as the loop, so the
    // reference stays valid in the body.
    for (const std::string& text :
         {rdf, "<x:xapmeta xmlns:x=\"adobe:ns:meta/\">" + rdf + "</x:xapmeta>",
          "<?xml version=\"1.0\"?>\n<!-- c --><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">" + rdf +
              "</x:xmpmeta>"}) {
        SCOPED_TRACE(text);
        TXMPPacket packet;
        ASSERT_TRUE(Load(packet, text));
        EXPECT_EQ(Prop(packet, NS::xsExif, u"Contrast").Value(), u"2");
    }
}

// Without the xpacket instruction the input is not kept as it was. The raw text is the parsed
// document written out again, which is why the single quotes turn into double ones and a
// declaration and a final line break appear.
TEST(XMPLoad, TextWithoutWrapperKeepsTheSerialisedDocument) {
    TXMPPacket packet;
    ASSERT_TRUE(Load(packet,
                     "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                     "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/></x:xmpmeta>"));
    EXPECT_EQ(packet.RawXML(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
              "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/></x:xmpmeta>\n");
    // A document with an RDF root but no descriptions loads successfully and still counts as
    // empty, so the result of a load says nothing about whether there are properties.
    EXPECT_TRUE(packet.IsEmpty());
}

// One packet with the forms a property can take: attribute, element text, CDATA, the three array
// kinds, and structures written as attributes, with parseType or as a nested description.
TEST(XMPLoad, DescriptionsMergeAndPropertiesTakeEveryForm) {
    const std::string text = Wrapped(R"(
 <rdf:Description rdf:about="" xmlns:exif="http://ns.adobe.com/exif/1.0/" exif:PixelXDimension="640">
  <exif:Flash exif:Fired="False" exif:Mode="2"/>
  <exif:ISOSpeedRatings>
   <rdf:Seq>
    <rdf:li>100</rdf:li>
    <rdf:li>200</rdf:li>
   </rdf:Seq>
  </exif:ISOSpeedRatings>
 </rdf:Description>
 <rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">
  <dc:title>
   <rdf:Alt>
    <rdf:li xml:lang="x-default">Strand &amp; Meer</rdf:li>
    <rdf:li>no language</rdf:li>
    <rdf:li xml:lang="de-DE">Strand</rdf:li>
   </rdf:Alt>
  </dc:title>
  <dc:subject><rdf:Bag><rdf:li>a</rdf:li><rdf:li>b</rdf:li></rdf:Bag></dc:subject>
 </rdf:Description>
 <rdf:Description rdf:about="" xmlns:ex="http://ns.adobe.com/exif/1.0/">
  <ex:DateTimeOriginal>2020-05-01T10:20:30</ex:DateTimeOriginal>
  <ex:DeviceSettingDescription rdf:parseType="Resource">
   <ex:Columns>2</ex:Columns>
  </ex:DeviceSettingDescription>
  <ex:CFAPattern><rdf:Description ex:Columns="1"><ex:Rows>3</ex:Rows></rdf:Description></ex:CFAPattern>
  <ex:Note><![CDATA[a < b]]></ex:Note>
  <ex:Blank>  </ex:Blank>
 </rdf:Description>)");
    TXMPPacket packet;
    ASSERT_TRUE(Load(packet, text));
    // There are three descriptions but two schemas: the first and third use different prefixes for
    // the same URI, and schemas are told apart by URI.
    ASSERT_EQ(packet.SchemaCount(), 2);
    EXPECT_EQ(packet.Schemas(0).URI(), u"http://ns.adobe.com/exif/1.0/");
    EXPECT_EQ(packet.Schemas(1).URI(), u"http://purl.org/dc/elements/1.1/");

    TXMPSchema& exif = *packet.FindSchema(NS::xsExif);
    // Three properties come from the first description (PixelXDimension, Flash, ISOSpeedRatings)
    // and five from the third, DateTimeOriginal to Blank.
    EXPECT_EQ(exif.PropertyCount(), 8);
    // The prefix of the first description with this URI stays; the later "ex" does not replace it.
    EXPECT_EQ(exif.PreferredPrefix(), u"exif");
    EXPECT_EQ(exif.FindProperty(u"PixelXDimension")->Value(), u"640");
    TXMPProperty& flash = *exif.FindProperty(u"Flash");
    // An element with no content but with attributes of its own is read as a structure, each
    // attribute giving a simple field in document order.
    EXPECT_EQ(flash.Kind(), K::xpStructure);
    ASSERT_EQ(flash.SubPropertyCount(), 2);
    EXPECT_EQ(flash.SubProperties(0).Name(), u"Fired");
    EXPECT_EQ(flash.SubProperties(1).Value(), u"2");
    TXMPProperty& iso = *exif.FindProperty(u"ISOSpeedRatings");
    EXPECT_EQ(iso.Kind(), K::xpSeqArray);
    // The value of a Seq or Bag is its items joined with commas.
    EXPECT_EQ(iso.ReadValue(), u"100,200");
    // Items of a Seq have no name. In an Alt array the name of an item holds its language.
    EXPECT_EQ(iso.SubProperties(0).Name(), u"");

    // A property from the description that used another prefix declares it itself.
    TXMPProperty& original = *exif.FindProperty(u"DateTimeOriginal");
    EXPECT_EQ(original.NamespaceInfo().Prefix(), u"ex");
    EXPECT_FALSE(original.InheritsNamespace());
    EXPECT_TRUE(flash.InheritsNamespace());
    EXPECT_EQ(exif.FindProperty(u"DeviceSettingDescription")->Kind(), K::xpStructure);
    EXPECT_EQ(exif.FindProperty(u"DeviceSettingDescription")->SubProperties(0).Value(), u"2");
    TXMPProperty& cfa = *exif.FindProperty(u"CFAPattern");
    // Attributes and child elements of a nested description are gathered into one list of fields,
    // attributes first. The description element is only a container and does not appear as a
    // field.
    ASSERT_EQ(cfa.SubPropertyCount(), 2);
    EXPECT_EQ(cfa.SubProperties(0).Name(), u"Columns");
    EXPECT_EQ(cfa.SubProperties(1).Value(), u"3");
    EXPECT_EQ(exif.FindProperty(u"Note")->Value(), u"a < b");
    // Content made of blanks alone does not turn the property into a structure.
    EXPECT_EQ(exif.FindProperty(u"Blank")->Kind(), K::xpSimple);

    TXMPProperty& title = Prop(packet, NS::xsDublinCore, u"title");
    EXPECT_EQ(title.Kind(), K::xpAltArray);
    ASSERT_EQ(title.SubPropertyCount(), 2); // the item without xml:lang is left out
    // With the middle item left out, German moves from index 2 to index 1.
    EXPECT_EQ(title.SubProperties(1).Name(), u"de-DE");
    // Reading an Alt array gives its x-default item and not a joined list as for Seq and Bag. The
    // entity was decoded while loading.
    EXPECT_EQ(title.ReadValue(), u"Strand & Meer");
    EXPECT_EQ(Prop(packet, NS::xsDublinCore, u"subject").ReadValue(), u"a,b");
}

TEST(XMPLoad, RDFSyntaxAttributesAreNoFieldsAndResourcesStayResources) {
    const std::string text =
        Wrapped(R"(<rdf:Description rdf:about="" xmlns:xmpMM="http://ns.adobe.com/xap/1.0/mm/">
  <xmpMM:DerivedFrom><rdf:Description rdf:about="x" xmpMM:DocumentID="d1"/></xmpMM:DerivedFrom>
  <xmpMM:Manifest><rdf:Bag><rdf:li rdf:resource="urn:a&amp;b"/></rdf:Bag></xmpMM:Manifest>
  <xmpMM:Link rdf:resource="http://example.com/"/>
  <xmpMM:Note><rdf:Alt><rdf:li xml:lang="en"/></rdf:Alt></xmpMM:Note>
 </rdf:Description>)");
    TXMPPacket packet;
    ASSERT_TRUE(Load(packet, text));
    TXMPProperty& derived = Prop(packet, NS::xsMediaManagement, u"DerivedFrom");
    // Of the two attributes on the inner description, rdf:about belongs to the RDF syntax and is
    // skipped, which leaves DocumentID.
    ASSERT_EQ(derived.SubPropertyCount(), 1);
    EXPECT_EQ(derived.SubProperties(0).Name(), u"DocumentID");
    TXMPProperty& link = Prop(packet, NS::xsMediaManagement, u"Link");
    EXPECT_EQ(link.Kind(), K::xpSimple);
    // A property with rdf:resource has the URI as its plain value. That it was a resource is
    // remembered apart from the value, as the saved text below shows.
    EXPECT_EQ(link.Value(), u"http://example.com/");
    TXMPProperty& empty = Prop(packet, NS::xsMediaManagement, u"Note").SubProperties(0);
    EXPECT_EQ(empty.Kind(), K::xpSimple); // its language is no field
    EXPECT_EQ(empty.Name(), u"en");

    // Without this the save would return the loaded text unchanged, and the checks below would say
    // nothing about the generated form.
    TouchModel(packet);
    const std::string saved = Saved(packet);
    // A resource item is written with the attribute again and not as element text, with the
    // ampersand of the URI escaped.
    EXPECT_NE(saved.find("\t\t\t\t\t<rdf:li rdf:resource=\"urn:a&amp;b\"/>\n"), std::string::npos);
    EXPECT_NE(saved.find("\t\t\t<xmpMM:Link rdf:resource=\"http://example.com/\"/>\n"),
              std::string::npos);
    // The outer description has an empty rdf:about, so finding "x" could only mean that the inner
    // one had been carried over.
    EXPECT_EQ(saved.find("rdf:about=\"x\""), std::string::npos);
}

// In UTF-16 each ASCII character has a zero byte as one half. Turning zeros into blanks, as is
// done with padding in UTF-8 packets, would make 00 3C into 20 3C and destroy the markup.
TEST(XMPLoad, Utf16PacketKeepsItsZeroBytes) {
    const std::string text =
        Wrapped("<rdf:Description " + std::string(ExifNS) + " exif:Contrast=\"\xC3\xA4\"/>");
    std::string utf16;
    for (char16_t c : Quillet::Utf8ToUtf16(text)) {
        // High byte first gives big-endian text with no byte order mark in front: the leading "<"
        // becomes 00 3C, and U+00E4 becomes 00 E4.
        utf16 += char(c >> 8);
        utf16 += char(c & 0xFF);
    }
    TXMPPacket packet;
    ASSERT_TRUE(Load(packet, utf16));
    EXPECT_EQ(Prop(packet, NS::xsExif, u"Contrast").Value(), u"\u00e4");
    // Kept as the parser's UTF-8 form: the packet of a JPEG is UTF-8.
    EXPECT_EQ(packet.RawXML().substr(0, 38), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

// Compares the whole generated packet byte for byte, so a change to indentation, order, escaping
// or the version attribute has to be made in the expected text as well.
TEST(XMPWrite, GeneratedPacketHasTheFixedLayout) {
    TXMPPacket packet;
    packet.SetHasSignature(true);
    // The value contains the five characters XML reserves, each of which comes out as an entity.
    // The blanks and line break at its end are dropped, so the written text stops at the last
    // quote.
    packet.UpdateProperty(NS::xsTIFF, u"Make", u"Caf\u00e9 \"<&>'\"  \r\n");
    // A single text for an Alt array becomes one item with the language x-default.
    packet.UpdateProperty(NS::xsDublinCore, u"title", u"Urlaub", K::xpAltArray);
    // The semicolon splits the text, so the bag gets two items.
    packet.UpdateProperty(NS::xsDublinCore, u"subject", u"Meer;Sand", K::xpBagArray);
    TXMPProperty& flash = packet.GetSchema(KnownXMPURI(NS::xsExif)).AddProperty(u"Flash");
    flash.UpdateBoolSubProperty(u"Fired", true);
    flash.UpdateIntSubProperty(u"Mode", 2);
    TXMPSchema& custom = packet.GetSchema(u"http://example.com/q/");
    custom.SetPreferredPrefix(u"q");
    TXMPProperty& list = custom.AddProperty(u"List");
    // The kind has to be set before items are added, since a simple property refuses
    // sub-properties.
    list.SetKind(K::xpSeqArray);
    list.AddSubProperty(u"").SetKind(K::xpStructure);
    list.SubProperties(0).AddSubProperty(u"Field").WriteValue(u"v");
    // Gives the field a namespace other than that of its schema q, so the writer has to declare
    // xmlns:dc on the field's own element.
    list.SubProperties(0).SubProperties(0).NamespaceInfo().Update(u"dc",
                                                                  KnownXMPURI(NS::xsDublinCore));

    // The descriptions follow the order of their URIs: example.com, then exif and tiff under
    // ns.adobe.com, then purl.org. The schemas were created as tiff, dc, exif and q. Within a
    // schema the properties keep the order in which they were added, as title and subject show.
    EXPECT_EQ(
        Saved(packet),
        Signature +
            "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" VexaExifVersion=\"1.1.2\">\n"
            "\t<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
            "\t\t<rdf:Description rdf:about=\"\" xmlns:q=\"http://example.com/q/\">\n"
            "\t\t\t<q:List>\n"
            "\t\t\t\t<rdf:Seq>\n"
            "\t\t\t\t\t<rdf:li>\n"
            "\t\t\t\t\t\t<rdf:Description>\n"
            "\t\t\t\t\t\t\t<dc:Field xmlns:dc=\"http://purl.org/dc/elements/1.1/\">v</dc:Field>\n"
            "\t\t\t\t\t\t</rdf:Description>\n"
            "\t\t\t\t\t</rdf:li>\n"
            "\t\t\t\t</rdf:Seq>\n"
            "\t\t\t</q:List>\n"
            "\t\t</rdf:Description>\n"
            "\t\t<rdf:Description rdf:about=\"\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\">\n"
            "\t\t\t<exif:Flash>\n"
            "\t\t\t\t<rdf:Description>\n"
            "\t\t\t\t\t<exif:Fired>True</exif:Fired>\n"
            "\t\t\t\t\t<exif:Mode>2</exif:Mode>\n"
            "\t\t\t\t</rdf:Description>\n"
            "\t\t\t</exif:Flash>\n"
            "\t\t</rdf:Description>\n"
            "\t\t<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\">\n"
            "\t\t\t<tiff:Make>Caf\xC3\xA9 &quot;&lt;&amp;&gt;&apos;&quot;</tiff:Make>\n"
            "\t\t</rdf:Description>\n"
            "\t\t<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
            "\t\t\t<dc:title>\n"
            "\t\t\t\t<rdf:Alt>\n"
            "\t\t\t\t\t<rdf:li xml:lang=\"x-default\">Urlaub</rdf:li>\n"
            "\t\t\t\t</rdf:Alt>\n"
            "\t\t\t</dc:title>\n"
            "\t\t\t<dc:subject>\n"
            "\t\t\t\t<rdf:Bag>\n"
            "\t\t\t\t\t<rdf:li>Meer</rdf:li>\n"
            "\t\t\t\t\t<rdf:li>Sand</rdf:li>\n"
            "\t\t\t\t</rdf:Bag>\n"
            "\t\t\t</dc:subject>\n"
            "\t\t</rdf:Description>\n"
            "\t</rdf:RDF>\n"
            "</x:xmpmeta>\n"
            "<?xpacket end=\"w\"?> ");
}

// The single description declares two namespaces and so loads as two schemas, each of which is
// written as a description of its own.
TEST(XMPWrite, ChangedPacketIsReadBackWithTheSameModel) {
    const std::string text = Wrapped(R"(<rdf:Description rdf:about="uuid:&quot;x&quot;"
  xmlns:exif="http://ns.adobe.com/exif/1.0/" xmlns:tiff="http://ns.adobe.com/tiff/1.0/">
  <exif:DateTimeOriginal>2019-01-01T00:00:00</exif:DateTimeOriginal>
  <exif:UserComment><rdf:Alt><rdf:li xml:lang="x-default">Hallo
Welt&#xD;</rdf:li></rdf:Alt></exif:UserComment>
  <tiff:Orientation>6</tiff:Orientation>
 </rdf:Description>)");
    TXMPPacket packet;
    ASSERT_TRUE(Load(packet, text));
    packet.UpdateProperty(NS::xsExif, u"DateTimeOriginal", u"2020-02-02T12:00:00");
    // Orientation was the only tiff property, so this leaves that schema without properties.
    packet.RemoveProperty(NS::xsTIFF, u"Orientation");
    const std::string generated = Saved(packet);
    EXPECT_EQ(generated.find("Orientation"), std::string::npos);

    TXMPPacket again;
    ASSERT_TRUE(Load(again, generated));
    // The quotes inside the attribute have to be escaped when written, or they would end it early.
    EXPECT_EQ(again.About(), u"uuid:\"x\"");
    EXPECT_EQ(Prop(again, NS::xsExif, u"DateTimeOriginal").Value(), u"2020-02-02T12:00:00");
    // A parser turns a literal carriage return into a line feed, so "\r" survives only if it is
    // written as a character reference. The trailing characters are also kept by a load, while
    // UpdateProperty would have cut them off.
    EXPECT_EQ(Prop(again, NS::xsExif, u"UserComment").ReadValue(), u"Hallo\nWelt\r");
    // The emptied schema stays in the model and is written as an empty description.
    EXPECT_NE(
        generated.find("xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\">\n\t\t</rdf:Description>"),
        std::string::npos);
}

// A parser replaces literal tabs and line breaks in attribute values with blanks. They therefore
// have to be written as &#x9; and &#xA;, both in rdf:about and in xml:lang.
TEST(XMPWrite, DefaultNamespacesAndAttributeWhitespaceSurviveARewrite) {
    const std::string text = Wrapped(R"(<rdf:Description rdf:about="a&#x9;b&#xA;c">
  <Rating xmlns="http://example.com/r/">5</Rating>
  <dc:title xmlns:dc="http://purl.org/dc/elements/1.1/"><rdf:Alt><rdf:li xml:lang="x&#xA;y">t</rdf:li></rdf:Alt></dc:title>
 </rdf:Description>)");
    TXMPPacket packet;
    ASSERT_TRUE(Load(packet, text));
    TouchModel(packet);
    const std::string saved = Saved(packet);
    // The Rating schema has no prefix, so its description declares the default namespace and the
    // element is written without a colon.
    EXPECT_NE(saved.find("\t\t<rdf:Description rdf:about=\"a&#x9;b&#xA;c\" "
                         "xmlns=\"http://example.com/r/\">\n\t\t\t<Rating>5</Rating>\n"),
              std::string::npos);

    TXMPPacket again;
    ASSERT_TRUE(Load(again, saved));
    EXPECT_EQ(again.About(), u"a\tb\nc");
    ASSERT_NE(again.FindSchema(u"http://example.com/r/"), nullptr);
    EXPECT_EQ(again.FindSchema(u"http://example.com/r/")->FindProperty(u"Rating")->Value(), u"5");
    // The language of an Alt item is written as an attribute too, so its line break needs the same
    // treatment as the one in rdf:about.
    EXPECT_EQ(Prop(again, NS::xsDublinCore, u"title").SubProperties(0).Name(), u"x\ny");
}

// A document may bind the prefix rdf to another namespace for a schema or a field of its
// own; written under that prefix, it would take rdf:Description and rdf:li out of the
// RDF namespace, and the packet would lose them when read again.
TEST(XMPWrite, ReservedPrefixOfAnotherNamespaceIsWrittenUnderItsOwnPrefix) {
    // Seq and li inside Title stand under the rebound prefix, yet they are still read as an array
    // with the item "a".
    const std::string text = Wrapped(R"(<rdf:Description rdf:about="">
  <rdf:Title xmlns:rdf="http://example.com/not-rdf#"><rdf:Seq><rdf:li>a</rdf:li></rdf:Seq></rdf:Title>
  <dc:subject xmlns:dc="http://purl.org/dc/elements/1.1/"><rdf:Bag><rdf:li>b</rdf:li></rdf:Bag></dc:subject>
 </rdf:Description>)");
    TXMPPacket packet;
    ASSERT_TRUE(Load(packet, text));
    // The loaded text would be a valid save as it stands; the new prefix appears when the packet
    // is generated from the model.
    TouchModel(packet);
    const std::string saved = Saved(packet);
    // The foreign namespace gets the prefix rdf_, while Description and Seq keep rdf for the real
    // RDF namespace.
    EXPECT_NE(
        saved.find("<rdf:Description rdf:about=\"\" xmlns:rdf_=\"http://example.com/not-rdf#\">\n"
                   "\t\t\t<rdf_:Title>\n\t\t\t\t<rdf:Seq>\n"),
        std::string::npos)
        << saved;

    TXMPPacket again;
    ASSERT_TRUE(Load(again, saved));
    TXMPSchema* other = again.FindSchema(u"http://example.com/not-rdf#");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->FindProperty(u"Title")->ReadValue(), u"a");
    EXPECT_EQ(Prop(again, NS::xsDublinCore, u"subject").ReadValue(), u"b");
    // A second rewrite starts from rdf_, which clashes with nothing, and so has to give the same
    // bytes without adding a further underscore.
    TouchModel(again);
    EXPECT_EQ(Saved(again), saved);
}

// Editors write empty structures with a line break inside, which readers show as the value,
// and empty arrays as one empty element, in which blanks would read as an item.
TEST(XMPWrite, EmptyStructuresAndArraysAreWrittenAsTheyWereRead) {
    const std::string text = Wrapped(R"(<rdf:Description rdf:about="" )" + std::string(ExifNS) +
                                     R"(>
  <exif:Flash rdf:parseType='Resource'>
  </exif:Flash>
  <exif:ISOSpeedRatings> <rdf:Seq/> </exif:ISOSpeedRatings>
 </rdf:Description>)");
    TXMPPacket packet;
    ASSERT_TRUE(Load(packet, text));
    TouchModel(packet);
    const std::string saved = Saved(packet);
    // The line break and the two blanks inside the element come back exactly as read instead of
    // being replaced by the writer's tabs, and the structure keeps parseType instead of gaining a
    // nested description.
    EXPECT_NE(saved.find("\t\t\t<exif:Flash rdf:parseType=\"Resource\">\n  </exif:Flash>\n"),
              std::string::npos)
        << saved;
    // Here the blanks around rdf:Seq were mere layout, so the writer uses its own tabs and line
    // breaks. The array itself stays one empty element.
    EXPECT_NE(saved.find("\t\t\t<exif:ISOSpeedRatings>\n\t\t\t\t<rdf:Seq/>\n"
                         "\t\t\t</exif:ISOSpeedRatings>\n"),
              std::string::npos);
    TXMPPacket again;
    ASSERT_TRUE(Load(again, saved));
    // Without fields, the remembered form is what still marks this as a structure and not as a
    // simple property with blank text.
    EXPECT_EQ(Prop(again, NS::xsExif, u"Flash").Kind(), K::xpStructure);
    TouchModel(again);
    EXPECT_EQ(Saved(again), saved);
}

// Follows the raw text and the number of notifications through a load, a change, two clears and a
// lookup.
TEST(XMPPacket, RawXMLIsDroppedByChangesAndKeptByLoads) {
    TXMPPacket packet;
    std::vector<std::string> seen;
    // The handler reads RawXML during the notification, so the recorded text also shows that the
    // packet is already in its new state when the handler runs.
    packet.OnChange = [&](TXMPPacket& sender) { seen.push_back(sender.RawXML().substr(0, 9)); };
    const std::string text =
        Wrapped("<rdf:Description " + std::string(ExifNS) + " exif:Contrast=\"1\"/>");
    ASSERT_TRUE(Load(packet, text));
    // A successful load notifies once, however many properties it reads.
    ASSERT_EQ(seen, std::vector<std::string>{"<?xpacket"});
    EXPECT_EQ(packet.RawXML(), text);

    // A change drops the loaded text; reading RawXML then serialises the model.
    Prop(packet, NS::xsExif, u"Contrast").WriteValue(u"2");
    // Writing to a property notifies through the packet that owns it.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_NE(packet.RawXML(), text);
    EXPECT_NE(packet.RawXML().find("<exif:Contrast>2</exif:Contrast>"), std::string::npos);

    packet.Clear();
    EXPECT_TRUE(packet.IsEmpty());
    EXPECT_EQ(seen.size(), 3u);
    packet.Clear(); // nothing left to clear: no notification
    EXPECT_EQ(seen.size(), 3u);

    // A schema created for lookup is no change, and it makes the packet non-empty.
    packet.GetSchema(u"http://example.com/");
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FALSE(packet.IsEmpty());
}

// SetRawXML and LoadFromStream throw on invalid text. Once OnLoadError is set, LoadFromStream
// hands the stream to the handler and returns normally.
TEST(XMPPacket, LoadErrorsRaiseOrGoToTheHandler) {
    TXMPPacket packet;
    EXPECT_THROW_MSG(packet.SetRawXML("<broken"), EInvalidXMPPacket, "XMP packet is not valid");
    // Well-formed XML, so the load fails for want of an RDF root and not at the parser.
    TUserMemoryStream stream("<x/>", 4);
    EXPECT_THROW_MSG(packet.LoadFromStream(stream), EInvalidXMPPacket, "XMP packet is not valid");
    // A caller that catches the engine's errors catches those of the packet too.
    EXPECT_THROW(packet.SetRawXML("<broken"), EVexaExifException);
    // The namespace is unknown and has no prefix yet, so adding a property fails. This covers the
    // errors of operations, next to those of loading in the line before.
    EXPECT_THROW(packet.GetSchema(u"urn:a").AddProperty(u"p"), EVexaExifException);

    TStream* handed = nullptr;
    packet.OnLoadError = [&](TXMPPacket&, TStream& s) { handed = &s; };
    // The failed load may have moved the position; rewinding lets the second attempt read the same
    // four bytes.
    stream.SetPosition(0);
    packet.LoadFromStream(stream);
    EXPECT_EQ(handed, &stream);
}

TEST(XMPPacket, AssignCopiesTextAndSignature) {
    TXMPPacket source;
    source.SetHasSignature(true);
    source.UpdateProperty(NS::xsExif, u"Contrast", u"1");
    TXMPPacket target;
    target.Assign(&source);
    EXPECT_TRUE(target.HasSignature());
    // Equal bytes cover the signature, the text and the closing blank in one comparison.
    EXPECT_EQ(Saved(target), Saved(source));
    EXPECT_EQ(Prop(target, NS::xsExif, u"Contrast").Value(), u"1");
    // Assigning null empties the packet; it is no error.
    target.Assign(nullptr);
    EXPECT_TRUE(target.IsEmpty());
    target.SetRawXML(source.RawXML());
    EXPECT_FALSE(target.IsEmpty());
    // Empty text clears the packet here, whereas an empty stream counts as a failed load.
    target.SetRawXML("");
    EXPECT_TRUE(target.IsEmpty());
}

// Each policy meets one property that exists, Contrast, and one that does not, Saturation.
// UserComment is never addressed and has to remain.
TEST(XMPUpdate, WritePolicyDecidesWhatIsWritten) {
    const std::string text = Wrapped("<rdf:Description " + std::string(ExifNS) +
                                     "><exif:UserComment>alt</exif:UserComment>"
                                     "<exif:Contrast>1</exif:Contrast></rdf:Description>");
    struct Case {
        TXMPWritePolicy Policy;
        const char* Name;
        const char16_t* Text;
        const char16_t* Contrast; // nullptr: absent
        const char16_t* Saturation;
    };
    // An empty text removes a property even under wpAlways, and blanks at the end are cut before
    // writing: "2 \t\n" is stored as "2".
    const Case cases[]{
        {TXMPWritePolicy::wpAlways, "always sets", u"2", u"2", u"2"},
        {TXMPWritePolicy::wpExistingOnly, "existing only", u"2", u"2", nullptr},
        {TXMPWritePolicy::wpRemove, "remove", u"2", nullptr, nullptr},
        {TXMPWritePolicy::wpAlways, "empty text removes", u"", nullptr, nullptr},
        {TXMPWritePolicy::wpAlways, "trailing blanks go", u"2 \t\n", u"2", u"2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TXMPPacket packet;
        ASSERT_TRUE(Load(packet, text));
        packet.SetXMPWritePolicy(c.Policy);
        packet.UpdateProperty(NS::xsExif, u"Contrast", c.Text);
        packet.UpdateProperty(NS::xsExif, u"Saturation", c.Text);
        // The schema can be dereferenced in all cases because UserComment keeps it filled, even
        // when Contrast has been removed.
        TXMPSchema& exif = *packet.FindSchema(NS::xsExif);
        for (auto [name, expected] :
             {std::pair{u"Contrast", c.Contrast}, {u"Saturation", c.Saturation}}) {
            TXMPProperty* property = exif.FindProperty(name);
            // The missing property is handled apart from the wrong value, so that neither case
            // follows a null pointer and the message names the property.
            if (!expected)
                EXPECT_EQ(property, nullptr) << U8(name);
            else if (property)
                EXPECT_EQ(property->Value(), expected) << U8(name);
            else
                ADD_FAILURE() << U8(name) << " missing";
        }
        EXPECT_NE(exif.FindProperty(u"UserComment"), nullptr);
    }

    // Existing-only never creates a schema; always does, with the standard prefix.
    TXMPPacket empty;
    empty.SetXMPWritePolicy(TXMPWritePolicy::wpExistingOnly);
    empty.UpdateProperty(NS::xsExif, u"DateTimeOriginal", u"2020-01-01T00:00:00");
    EXPECT_TRUE(empty.IsEmpty());
    empty.SetXMPWritePolicy(TXMPWritePolicy::wpAlways);
    // A negative number shows that the sign is written.
    empty.UpdateIntProperty(NS::xsTIFF, u"Orientation", -6);
    EXPECT_EQ(Prop(empty, NS::xsTIFF, u"Orientation").Value(), u"-6");
    EXPECT_EQ(empty.FindSchema(NS::xsTIFF)->PreferredPrefix(), u"tiff");
}

// Some files carry tiff names in lower case. Updating "Make" also updates an existing "make", but
// a lower-case copy that is not there is not added.
TEST(XMPUpdate, LowerCaseTiffCopyIsKeptInStepButNeverCreated) {
    const std::string text =
        Wrapped("<rdf:Description xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
                "tiff:make=\"old\" tiff:model=\"old\"/>");
    TXMPPacket packet;
    ASSERT_TRUE(Load(packet, text));
    packet.UpdateProperty(NS::xsTIFF, u"Make", u"Canon");
    packet.UpdateProperty(NS::xsTIFF, u"Software", u"Quillet");
    packet.UpdateProperty(NS::xsTIFF, u"model", u"EOS"); // a lower-case name has no copy
    EXPECT_EQ(Prop(packet, NS::xsTIFF, u"Make").Value(), u"Canon");
    EXPECT_EQ(Prop(packet, NS::xsTIFF, u"make").Value(), u"Canon");
    EXPECT_EQ(Prop(packet, NS::xsTIFF, u"model").Value(), u"EOS");
    // Software was created with its capital, but no "software" existed, so none was added.
    EXPECT_EQ(packet.FindSchema(NS::xsTIFF)->FindProperty(u"software"), nullptr);
    EXPECT_EQ(packet.FindSchema(NS::xsTIFF)->FindProperty(u"Model"), nullptr);

    // Under existing-only the lower-case copy follows even when the other spelling is absent.
    packet.SetXMPWritePolicy(TXMPWritePolicy::wpExistingOnly);
    // Only "model" exists, so its value follows and "Model" is still not created.
    packet.UpdateProperty(NS::xsTIFF, u"Model", u"R5");
    EXPECT_EQ(Prop(packet, NS::xsTIFF, u"model").Value(), u"R5");
    EXPECT_EQ(packet.FindSchema(NS::xsTIFF)->FindProperty(u"Model"), nullptr);
    // Empty text removes both spellings; until here "Make" and "make" had the value Canon.
    packet.UpdateProperty(NS::xsTIFF, u"Make", u"");
    EXPECT_EQ(packet.FindSchema(NS::xsTIFF)->FindProperty(u"make"), nullptr);
    EXPECT_EQ(packet.FindSchema(NS::xsTIFF)->FindProperty(u"Make"), nullptr);
}

TEST(XMPUpdate, ArraysSplitTheirTextAtCommasAndSemicolons) {
    // A separator ends an item. Two in a row therefore enclose an empty one, while one at the end
    // opens no further item: "a," gives one item and ";" gives a single empty one. Blanks around
    // items are kept.
    const std::pair<const char16_t*, std::vector<std::u16string>> cases[]{
        {u"a;b,c", {u"a", u"b", u"c"}},
        {u"a,,b", {u"a", u"", u"b"}},
        {u"a,", {u"a"}},
        {u" a ; b", {u" a ", u" b"}},
        {u";", {u""}},
    };
    for (const auto& [text, items] : cases) {
        SCOPED_TRACE(U8(text));
        TXMPPacket packet;
        // Six items are written first, more than any case has, so the second update also has to
        // remove the surplus ones.
        packet.UpdateProperty(NS::xsDublinCore, u"subject", u"x,y,z,w,v,u", K::xpBagArray);
        packet.UpdateProperty(NS::xsDublinCore, u"subject", text, K::xpBagArray);
        TXMPProperty& bag = Prop(packet, NS::xsDublinCore, u"subject");
        ASSERT_EQ(bag.SubPropertyCount(), int(items.size()));
        for (int i = 0; i < bag.SubPropertyCount(); ++i) {
            EXPECT_EQ(bag.SubProperties(i).Value(), items[size_t(i)]);
            EXPECT_EQ(bag.SubProperties(i).Name(), u"");
        }
    }
}

// The time is written with three digits of milliseconds, 42 becoming ".042", and with no zone text
// behind them.
TEST(XMPUpdate, DateTimesAreWrittenWithMillisecondsAndZ) {
    TXMPPacket packet;
    packet.UpdateDateTimeProperty(NS::xsExif, u"DateTimeOriginal",
                                  Quillet::EncodeDateTime(2021, 7, 4, 9, 5, 3, 42));
    EXPECT_EQ(Prop(packet, NS::xsExif, u"DateTimeOriginal").Value(), u"2021-07-04T09:05:03.042");
    // A date of 0 stands for no date and removes the property, while the schema stays and can
    // still be looked up.
    packet.UpdateDateTimeProperty(NS::xsExif, u"DateTimeOriginal", 0);
    EXPECT_EQ(packet.FindSchema(NS::xsExif)->FindProperty(u"DateTimeOriginal"), nullptr);
}

TEST(XMPDate, FormsThePacketsWriteAndWhatIsNoDate) {
    const struct {
        std::u16string_view Text;
        bool Valid;
        Quillet::TDateTime Value;
        // Signed minutes from UTC: +02:00 is 120 and -05:30 is -(5 * 60 + 30) = -330. "Z" gives 0,
        // which differs from no zone at all. Value stays the local time as written and is not
        // shifted by the zone.
        std::optional<int> ZoneMinutes;
    } cases[] = {
        {u"2019-08-01", true, Quillet::EncodeDateTime(2019, 8, 1, 0, 0, 0, 0), std::nullopt},
        {u"2019-08-01T10:20", true, Quillet::EncodeDateTime(2019, 8, 1, 10, 20, 0, 0), {}},
        {u"2019-08-01T10:20:30", true, Quillet::EncodeDateTime(2019, 8, 1, 10, 20, 30, 0), {}},
        {u"2019-08-01T10:20:30.5Z", true, Quillet::EncodeDateTime(2019, 8, 1, 10, 20, 30, 500), 0},
        {u"2019-08-01T10:20:30.12345+02:00", true,
         Quillet::EncodeDateTime(2019, 8, 1, 10, 20, 30, 123), 120},
        {u"2019-08-01T10:20-05:30", true, Quillet::EncodeDateTime(2019, 8, 1, 10, 20, 0, 0), -330},
        {u"", false, 0, {}},
        {u"2019", false, 0, {}},
        {u"2019-02-30", false, 0, {}},
        {u"2019-08-01T25:00", false, 0, {}},
        {u"2019-08-01T10", false, 0, {}},
        {u"2019-08-01T10:20:30.", false, 0, {}},
        {u"2019-08-01T10:20:30+0200", false, 0, {}},
        {u"2019-08-01T10:20:30+02:00x", false, 0, {}},
        {u"2019-08-01 10:20:30", false, 0, {}},
        {u"2019:08:01 10:20:30", false, 0, {}},
    };
    for (const auto& c : cases) {
        const std::string text = Quillet::Utf16ToUtf8(std::u16string(c.Text));
        const auto date = ParseXMPDate(c.Text);
        // Fatal on a mismatch, so the code below does not read a result that is missing when one
        // was expected.
        ASSERT_EQ(date.has_value(), c.Valid) << text;
        // For texts that are no date the check above was all there is to compare.
        if (!date) continue;
        EXPECT_EQ(date->Value, c.Value) << text;
        EXPECT_EQ(date->ZoneMinutes, c.ZoneMinutes) << text;
    }
}

// The two descriptions merge into one schema with A, B, C and a second A, so removing A has to go
// on after its first match.
TEST(XMPUpdate, RemovePropertiesDeletesEveryMatchAndNotifiesOnce) {
    const std::string text = Wrapped("<rdf:Description " + std::string(ExifNS) +
                                     " exif:A=\"1\" exif:B=\"2\" exif:C=\"3\"/>"
                                     "<rdf:Description " +
                                     std::string(ExifNS) + " exif:A=\"4\"/>");
    TXMPPacket packet;
    ASSERT_TRUE(Load(packet, text));
    int changes = 0;
    packet.OnChange = [&](TXMPPacket&) { ++changes; };
    packet.RemoveProperties(NS::xsExif, {u"A", u"C"});
    // Three properties were deleted in one call, and the handler runs once for all of them.
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(packet.FindSchema(NS::xsExif)->PropertyCount(), 1);
    EXPECT_EQ(packet.FindSchema(NS::xsExif)->Properties(0).Name(), u"B");
    // Neither a missing property nor a missing schema counts as a change, so the counter stays at
    // 1.
    packet.RemoveProperty(NS::xsExif, u"missing");
    packet.RemoveProperty(NS::xsTIFF, u"B");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(packet.RawXML().substr(0, 9), "<?xpacket");
}

// Takes one property through the kinds in turn. The steps build on each other, since a change of
// kind keeps some of the content.
TEST(XMPProperty, ValueTextOfEveryKind) {
    TXMPPacket packet;
    TXMPSchema& dc = packet.GetSchema(KnownXMPURI(NS::xsDublinCore));
    TXMPProperty& property = dc.AddProperty(u"p");
    // A new simple property without a value gives the caller's default.
    EXPECT_EQ(property.ReadValue(u"d"), u"d");
    property.WriteValue(u"v");
    EXPECT_EQ(property.ReadValue(u"d"), u"v");

    property.SetKind(K::xpAltArray); // reads its x-default item, not the old simple value
    // The empty text is returned and not the default "d", unlike the empty Seq further down.
    EXPECT_EQ(property.ReadValue(u"d"), u"");
    EXPECT_EQ(property.SubPropertyCount(), 0); // reading adds no item
    property.WriteValue(u"alt");
    EXPECT_EQ(property.SubProperties(0).Name(), u"x-default");
    EXPECT_EQ(property.ReadValue(u"d"), u"alt");

    property.SetKind(K::xpSeqArray);
    // Turning the Alt array into a Seq keeps the item and its value but drops its language name.
    EXPECT_EQ(property.SubProperties(0).Name(), u"");
    EXPECT_EQ(property.ReadValue(u"d"), u"alt");
    property.SetSubPropertyCount(0);
    EXPECT_EQ(property.ReadValue(u"d"), u"d");

    property.SetKind(K::xpStructure);
    EXPECT_EQ(property.ReadValue(u"d"), u"d");
    // A structure has no text of its own: reading gives the default, but writing is refused
    // instead of being ignored.
    EXPECT_THROW_MSG(property.WriteValue(u"x"), EInvalidXMPOperation,
                     "Cannot assign a single value to a structure property");
}

TEST(XMPProperty, SubPropertyListOperations) {
    TXMPPacket packet;
    TXMPProperty& property = packet.GetSchema(KnownXMPURI(NS::xsExif)).AddProperty(u"S");
    // A new property is simple and can have no sub-properties until its kind is changed.
    EXPECT_THROW_MSG(property.AddSubProperty(u"a"), EInvalidXMPOperation,
                     "Property type does not support sub-properties");
    EXPECT_THROW_MSG(property.SetSubPropertyCount(2), EInvalidXMPOperation,
                     "Property type does not support sub-properties");
    property.SetSubPropertyCount(-1); // counts as 0, which it already has

    property.SetKind(K::xpBagArray);
    // Bag items start without names, which the change to a structure below then has to supply.
    property.SetSubPropertyCount(2);
    property.SetKind(K::xpStructure); // unnamed items get names by index
    EXPECT_EQ(property.SubProperties(0).Name(), u"SubProp0");
    EXPECT_EQ(property.SubProperties(1).Name(), u"SubProp1");
    EXPECT_THROW_MSG(property.AddSubProperty(u""), EInvalidXMPOperation,
                     "Sub-properties must be named");
    // Growing a structure by count has to invent a name as well, taken from the new index 2.
    property.SetSubPropertyCount(3);
    EXPECT_EQ(property.SubProperties(2).Name(), u"SubProp2");
    EXPECT_TRUE(property.SubProperties(2).InheritsNamespace());
    EXPECT_EQ(property.SubProperties(2).NamespaceInfo().Prefix(), u"exif");

    property.AddSubProperty(u"twice").WriteValue(u"1");
    property.AddSubProperty(u"twice").WriteValue(u"2");
    EXPECT_EQ(property.FindSubProperty(u"twice")->Value(), u"2"); // the last one
    EXPECT_TRUE(property.RemoveSubProperty(u"twice"));            // removes the first
    // With the first "twice" gone, the one holding "2" is left.
    EXPECT_EQ(property.FindSubProperty(u"twice")->Value(), u"2");
    EXPECT_FALSE(property.RemoveSubProperty(u"none"));
    // SubPropertyByName returns an existing sub-property, and adds one under that name if there is
    // none, as the next line shows.
    EXPECT_EQ(&property.SubPropertyByName(u"twice"), property.FindSubProperty(u"twice"));
    EXPECT_EQ(property.SubPropertyByName(u"new").Name(), u"new");
    // Shrinking drops items from the end, so the first one is still there.
    property.SetSubPropertyCount(1);
    EXPECT_EQ(property.SubPropertyCount(), 1);
    EXPECT_EQ(property.SubProperties(0).Name(), u"SubProp0");

    // Going back to simple discards the sub-properties.
    property.SetKind(K::xpSimple);
    EXPECT_EQ(property.SubPropertyCount(), 0);
    EXPECT_THROW_MSG(property.SetName(u""), EInvalidXMPOperation, "An XMP property needs a name");
}

TEST(XMPProperty, UpdateSubPropertyFollowsThePolicy) {
    TXMPPacket packet;
    TXMPProperty& flash = packet.GetSchema(KnownXMPURI(NS::xsExif)).AddProperty(u"Flash");
    // This text is lost when the next line makes the property a structure, which cannot hold a
    // value of its own.
    flash.WriteValue(u"dropped");
    flash.UpdateBoolSubProperty(u"Fired", false); // turns the simple property into a structure
    EXPECT_EQ(flash.Kind(), K::xpStructure);
    EXPECT_EQ(flash.FindSubProperty(u"Fired")->Value(), u"False");

    // A property asks its packet for the policy at the time of each update, so setting it here
    // affects the flash object obtained earlier.
    packet.SetXMPWritePolicy(TXMPWritePolicy::wpExistingOnly);
    flash.UpdateIntSubProperty(u"Mode", 3);
    EXPECT_EQ(flash.FindSubProperty(u"Mode"), nullptr);
    flash.UpdateBoolSubProperty(u"Fired", true);
    EXPECT_EQ(flash.FindSubProperty(u"Fired")->Value(), u"True");
    // Empty text removes an existing field under this policy too.
    flash.UpdateSubProperty(u"Fired", K::xpSimple, u"");
    EXPECT_EQ(flash.SubPropertyCount(), 0);

    // Adding a property directly is not subject to the write policy, which is still existing-only
    // here.
    TXMPProperty& title = packet.GetSchema(KnownXMPURI(NS::xsDublinCore)).AddProperty(u"title");
    title.SetKind(K::xpAltArray);
    packet.SetXMPWritePolicy(TXMPWritePolicy::wpAlways);
    // xpSimple is the kind of the item and not of the title. The array remains because its items
    // are addressed by name, the name being the language.
    title.UpdateSubProperty(u"de-DE", K::xpSimple, u"Hallo"); // an alt array stays one
    EXPECT_EQ(title.Kind(), K::xpAltArray);
    EXPECT_EQ(title.SubProperties(0).Name(), u"de-DE");
    packet.SetXMPWritePolicy(TXMPWritePolicy::wpRemove);
    title.UpdateSubProperty(u"de-DE", K::xpSimple, u"Hallo");
    EXPECT_EQ(title.SubPropertyCount(), 0);
}

TEST(XMPSchema, PrefixesOfSchemasAndProperties) {
    TXMPPacket packet;
    TXMPSchema& custom = packet.GetSchema(u"http://example.com/ns/");
    // The URI is not a known one, so there is no standard prefix to fall back on, and properties
    // cannot be added until one is set.
    EXPECT_EQ(custom.PreferredPrefix(), u"");
    EXPECT_THROW_MSG(
        custom.AddProperty(u"x"), EInvalidXMPOperation,
        "The schema's PreferredPrefix property must be set before a new item can be added");
    custom.SetPreferredPrefix(u"ex");
    // This reference is used again after another property is added, so the schema must not move
    // its existing properties when it grows.
    TXMPProperty& inherits = custom.AddProperty(u"a");
    TXMPProperty& own = custom.AddProperty(u"b");
    // A prefix of its own detaches the property from the schema, so the later change to "ns2" does
    // not reach it.
    own.NamespaceInfo().SetCustomPrefix(u"own");
    EXPECT_FALSE(own.InheritsNamespace());

    // A new schema prefix reaches the properties that still use the schema's namespace.
    custom.SetPreferredPrefix(u"ns2");
    EXPECT_EQ(inherits.NamespaceInfo().Prefix(), u"ns2");
    EXPECT_TRUE(inherits.InheritsNamespace());
    EXPECT_EQ(own.NamespaceInfo().Prefix(), u"own");

    // A known namespace keeps its standard prefix unless another is set.
    TXMPSchema& exif = packet.GetSchema(u"HTTP://ns.adobe.com/exif/1.0/");
    // The schema is stored under the spelling of the known URI and not the one passed in, so the
    // lookup by kind finds the same object.
    EXPECT_EQ(exif.URI(), u"http://ns.adobe.com/exif/1.0/");
    EXPECT_EQ(&exif, packet.FindSchema(NS::xsExif));
    exif.SetPreferredPrefix(u"exif");
    // Setting the standard prefix stores nothing as custom; only a different one, such as "e"
    // below, takes its place.
    EXPECT_EQ(exif.NamespaceInfo().CustomPrefix(), u"");
    exif.SetPreferredPrefix(u"e");
    EXPECT_EQ(exif.PreferredPrefix(), u"e");
    EXPECT_EQ(packet.Schemas(0).URI(), u"http://example.com/ns/");
    EXPECT_EQ(packet.Schemas(1).URI(), u"http://ns.adobe.com/exif/1.0/");
}
