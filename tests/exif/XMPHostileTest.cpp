// Packets built to attack the XML reader: entity expansion, external entities and
// document types, deep nesting. Each must end in a clean false without touching a file.

#include "exif/StreamHelper.h"
#include "exif/XMPUtils.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <string>

using namespace Vexa::Exif;
using QuilletTest::TTempDir;

namespace {

// Leaves rdf:Description open and declares the dc prefix, so properties can be put straight behind
// it. RDFClose ends the three elements in reverse order; the two belong together.
const std::string RDFOpen = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                            "<rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\">";
const std::string RDFClose = "</rdf:Description></rdf:RDF></x:xmpmeta>";

// The value goes in as markup and is not escaped, so "&leak;" stays an entity reference for the
// parser.
std::string WithProperty(const std::string& value) {
    return RDFOpen + "<dc:source>" + value + "</dc:source>" + RDFClose;
}

// Each of the nine levels refers ten times to the level below, so expanding lol9 would give 10^9
// copies of "lol", about 3 GB, from a text of a few hundred bytes.
std::string BillionLaughs() {
    std::string dtd = "<!DOCTYPE x:xmpmeta [\n<!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        dtd += "<!ENTITY lol" + std::to_string(i) + " \"";
        // The first level refers to the plain "lol", each later one to the level before it: lol2
        // is built from ten lol1.
        const std::string previous = i == 1 ? "lol" : "lol" + std::to_string(i - 1);
        for (int j = 0; j < 10; ++j)
            dtd += "&" + previous + ";";
        dtd += "\">\n";
    }
    return "<?xml version=\"1.0\"?>\n" + dtd + "]>\n" + WithProperty("&lol9;");
}

// Reports whether a file was opened or read while it was watched.
class TFileWatch {
public:
    explicit TFileWatch(const std::string& path) {
        // Non-blocking, so that Touched returns at once when nothing happened instead of waiting
        // for an event.
        FHandle = inotify_init1(IN_NONBLOCK);
        if (FHandle < 0 || inotify_add_watch(FHandle, path.c_str(), IN_OPEN | IN_ACCESS) < 0)
            throw std::runtime_error("inotify failed for " + path);
    }
    // Closing the handle also removes its watch.
    ~TFileWatch() { close(FHandle); }
    // EAGAIN is the one answer that means no event. Any other read error counts as touched, so a
    // watch that stopped working cannot make a test pass. Reading takes the events out of the
    // queue, so a second call would report only what came after the first.
    bool Touched() const {
        char buffer[4096];
        const ssize_t n = read(FHandle, buffer, sizeof buffer);
        return n > 0 || (n < 0 && errno != EAGAIN);
    }

private:
    int FHandle = -1;
};

bool Load(TXMPPacket& packet, const std::string& text) {
    TUserMemoryStream stream(text.data(), int64_t(text.size()));
    return packet.TryLoadFromStream(stream);
}

} // namespace

TEST(XMPHostile, HostilePacketsFailWithoutReadingFiles) {
    TTempDir dir;
    const std::string secret = dir / "secret.txt";
    const std::string dtd = dir / "evil.dtd";
    // Both files really exist, so an entity that was resolved would show as an access. They are
    // written before the watches are set up, since writing them opens them too.
    QuilletTest::WriteFileBytes(secret, {'s', 'e', 'c', 'r', 'e', 't'});
    // The DTD declares the entity that the packets use, so loading it would lead on from the DTD
    // to the secret file.
    const std::string dtdText = "<!ENTITY leak SYSTEM \"file://" + secret + "\">";
    QuilletTest::WriteFileBytes(dtd, std::vector<uint8_t>(dtdText.begin(), dtdText.end()));

    // 100000 start tags and not one end tag, placed below the three elements of RDFOpen.
    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "<dc:a>";
    // The cases cover entities declared inside the packet, outside it and not at all. The plain
    // document type declares nothing, yet it is refused as well: a document type alone is enough
    // to reject a packet.
    const struct {
        const char* Name;
        std::string Text;
    } cases[]{
        {"billion laughs", BillionLaughs()},
        {"external entity naming a local file",
         "<?xml version=\"1.0\"?><!DOCTYPE x:xmpmeta [<!ENTITY leak SYSTEM \"file://" + secret +
             "\">]>" + WithProperty("&leak;")},
        {"external entity without a scheme", "<!DOCTYPE x:xmpmeta [<!ENTITY leak SYSTEM \"" +
                                                 secret + "\">]>" + WithProperty("&leak;")},
        {"parameter entity loading a DTD", "<!DOCTYPE x:xmpmeta [<!ENTITY % ext SYSTEM \"file://" +
                                               dtd + "\"> %ext;]>" + WithProperty("&leak;")},
        {"external DTD",
         "<!DOCTYPE x:xmpmeta SYSTEM \"file://" + dtd + "\">" + WithProperty("&leak;")},
        {"harmless document type", "<!DOCTYPE x:xmpmeta>" + WithProperty("v")},
        {"deep nesting", RDFOpen + nested},
        {"undeclared entity", WithProperty("&leak;")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // New watches for every case keep the events of one packet from counting against the next.
        TFileWatch secretWatch(secret), dtdWatch(dtd);
        TXMPPacket packet;
        EXPECT_FALSE(Load(packet, c.Text));
        // A refused packet must leave nothing behind in the object, not even the part parsed
        // before the error.
        EXPECT_TRUE(packet.IsEmpty());
        EXPECT_FALSE(secretWatch.Touched());
        EXPECT_FALSE(dtdWatch.Touched());
    }
}

// An include element is accepted, but only as a property in a namespace of its own. Its href is
// kept as data and never followed, which the watch on the named file confirms.
TEST(XMPHostile, IncludesAndLinksStayText) {
    TTempDir dir;
    const std::string secret = dir / "secret.txt";
    QuilletTest::WriteFileBytes(secret, {'s'});
    TFileWatch watch(secret);
    TXMPPacket packet;
    ASSERT_TRUE(
        Load(packet, RDFOpen +
                         "<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"file://" +
                         secret + "\" parse=\"text\"/>" + RDFClose));
    EXPECT_FALSE(watch.Touched());
    TXMPSchema* schema = packet.FindSchema(u"http://www.w3.org/2001/XInclude");
    ASSERT_NE(schema, nullptr);
    // The element has no text, only the attributes href and parse, and it is these that make it a
    // structure.
    EXPECT_EQ(schema->Properties(0).Kind(), TXMPPropertyKind::xpStructure);
}

TEST(XMPHostile, NestingWithinTheParserLimitLoads) {
    // A structure 100 levels deep is odd but valid, and loads.
    std::string open, close;
    // Opening and closing tags grow side by side, so the nesting is balanced, unlike the endless
    // start tags of the deep nesting case above.
    for (int i = 0; i < 100; ++i) {
        open += "<dc:s rdf:parseType=\"Resource\">";
        close += "</dc:s>";
    }
    TXMPPacket packet;
    ASSERT_TRUE(Load(packet, RDFOpen + open + "<dc:leaf>v</dc:leaf>" + close + RDFClose));
    const TXMPProperty* property =
        &packet.FindSchema(TXMPKnownNamespace::xsDublinCore)->Properties(0);
    int depth = 0;
    // Every level has exactly one child, so following the first one reaches the leaf. From the
    // outermost structure there are 99 steps to the innermost and one more to the leaf, which
    // makes 100. The pointer refers into the packet, which has to outlive the walk.
    while (property->SubPropertyCount() > 0) {
        property = &property->SubProperties(0);
        ++depth;
    }
    EXPECT_EQ(depth, 100);
    EXPECT_EQ(property->Value(), u"v");
}

TEST(XMPHostile, EveryFlippedByteAndEveryCutIsHandled) {
    // A small packet with every form of property; each damaged copy must load or be
    // refused, and what loads must write a packet that loads again.
    const std::string packet =
        std::string("http://ns.adobe.com/xap/1.0/\0", 29) + "<?xpacket begin=\"\"?>" + RDFOpen +
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">T &amp; U</rdf:li></rdf:Alt></dc:title>"
        "<dc:subject><rdf:Bag><rdf:li>a</rdf:li><rdf:li "
        "rdf:resource=\"urn:b\"/></rdf:Bag></dc:subject>"
        "<dc:s rdf:parseType=\"Resource\"><dc:f>1</dc:f></dc:s><dc:a dc:x=\"1\"/>" +
        RDFClose + "<?xpacket end=\"w\"?>";
    TXMPPacket whole;
    ASSERT_TRUE(Load(whole, packet));
    // title, subject, s and a: an alternative, a bag, a structure, and an element with just an
    // attribute. If one were lost here, the sweep would no longer exercise that form.
    ASSERT_EQ(whole.FindSchema(TXMPKnownNamespace::xsDublinCore)->PropertyCount(), 4);
    int loadedCount = 0;
    // A refused copy is a valid outcome and ends the check. For a loaded one, changing the about
    // text drops the loaded XML, so RawXML has to generate the packet anew, and that text must
    // load.
    auto check = [&](const std::string& bytes) {
        TXMPPacket loaded;
        if (!Load(loaded, bytes)) return;
        ++loadedCount;
        loaded.SetAbout(loaded.About() + u"x");
        TXMPPacket again;
        EXPECT_TRUE(Load(again, loaded.RawXML())) << bytes;
    };
    for (size_t i = 0; i < packet.size(); ++i) {
        std::string damaged = packet;
        // For example '<' (0x3C) becomes '=' (0x3D).
        damaged[i] = char(damaged[i] ^ 0x01); // stays ASCII, so the text stays UTF-8
        check(damaged);
        // Keeps the first i bytes, beginning with the empty packet.
        check(packet.substr(0, i));
    }
    // Without this the test would also pass if every damaged copy were refused and nothing was
    // ever written again.
    EXPECT_GT(loadedCount, 100); // many flips hit text or names and still load
}
