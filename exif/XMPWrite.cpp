// Writing a packet whose model changed: the fixed layout of a generated packet.

#include "XMPUtils.h"

#include "StreamHelper.h"
#include "XMPInternal.h"

#include <string>

namespace Vexa::Exif {

using namespace XMPInternal;
using Quillet::Utf16ToUtf8;

namespace {

// The packet id that the XMP standard fixes for every packet wrapper.
constexpr const char* XPacketHeader = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
constexpr const char* XMPMetaStart = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"";
constexpr const char* EngineVersion = " VexaExifVersion=\"1.1.2\">\n";
constexpr const char* XPacketTrailer = "\t</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?> ";

// Characters that XML 1.0 cannot carry at all are left out; a carriage return is kept
// as a reference so that readers do not turn it into a line feed, and in attribute values
// tabs and line feeds too, which readers would turn into blanks.
void AppendEscaped(std::string& out, std::u16string_view text, bool attribute = false) {
    for (char c : Utf16ToUtf8(text)) {
        switch (c) {
        case '"':
            out += "&quot;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            out += "&#xD;";
            break;
        case '\t':
            out += attribute ? "&#x9;" : "\t";
            break;
        case '\n':
            out += attribute ? "&#xA;" : "\n";
            break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20) out += c;
        }
    }
}

std::string EscapedAttribute(std::u16string_view text) {
    std::string out;
    AppendEscaped(out, text, true);
    return out;
}

// The prefixes that the packet's own elements and attributes use. Bound to another URI,
// such a prefix would move rdf:Description, rdf:li and the rest out of their namespace
// (or be refused by the parser), so that namespace is written under a prefix of its own.
std::u16string WrittenPrefix(const TXMPNamespaceInfo& info) {
    std::u16string prefix = info.Prefix();
    const std::u16string uri = info.URI();
    const bool clashes = (prefix == u"rdf" && uri != Wide(RDFNamespace)) ||
                         (prefix == u"xml" && uri != Wide(XMLNamespace)) || prefix == u"xmlns";
    if (clashes) prefix += u'_';
    return prefix;
}

// An empty prefix stands for the default namespace: declared as xmlns="...", and the
// names in it go without prefix.
std::string NamespaceDeclaration(const TXMPNamespaceInfo& info) {
    const std::u16string prefix = WrittenPrefix(info);
    const std::string name = prefix.empty() ? "xmlns" : "xmlns:" + Utf16ToUtf8(prefix);
    return ' ' + name + "=\"" + EscapedAttribute(info.URI()) + '"';
}

std::string QualifiedName(const TXMPNamespaceInfo& info, std::u16string_view name) {
    const std::u16string prefix = WrittenPrefix(info);
    return prefix.empty() ? Utf16ToUtf8(name) : Utf16ToUtf8(prefix) + ':' + Utf16ToUtf8(name);
}

const char* ContainerName(TXMPPropertyKind kind) {
    switch (kind) {
    case TXMPPropertyKind::xpStructure:
        return "rdf:Description";
    case TXMPPropertyKind::xpAltArray:
        return "rdf:Alt";
    case TXMPPropertyKind::xpBagArray:
        return "rdf:Bag";
    case TXMPPropertyKind::xpSeqArray:
        return "rdf:Seq";
    case TXMPPropertyKind::xpSimple:
        break;
    }
    return "";
}

void WriteProperty(std::string& out, const TXMPProperty& property, int depth) {
    const std::string indent(size_t(depth), '\t');
    const TXMPProperty* parent = property.ParentProperty();
    const bool isItem = parent && IsArray(parent->Kind());
    const std::string qualifiedName = QualifiedName(property.NamespaceInfo(), property.Name());
    // The start tag without its closing '>'.
    std::string startTag;
    if (isItem && parent->Kind() == TXMPPropertyKind::xpAltArray)
        startTag = "<rdf:li xml:lang=\"" + EscapedAttribute(property.Name()) + '"';
    else if (isItem)
        startTag = "<rdf:li";
    else {
        startTag = '<' + qualifiedName;
        if (!property.InheritsNamespace())
            startTag += NamespaceDeclaration(property.NamespaceInfo());
    }
    const std::string endTag = isItem ? "</rdf:li>" : "</" + qualifiedName + '>';
    out += indent + startTag;
    if (property.Kind() == TXMPPropertyKind::xpSimple) {
        if (property.IsResourceReference()) {
            out += " rdf:resource=\"" + EscapedAttribute(property.Value()) + "\"/>\n";
            return;
        }
        out += '>';
        AppendEscaped(out, property.Value());
        out += endTag + '\n';
        return;
    }
    if (property.Kind() == TXMPPropertyKind::xpStructure && property.SubPropertyCount() == 0) {
        out += " rdf:parseType=\"Resource\">";
        AppendEscaped(out, property.Value());
        out += endTag + '\n';
        return;
    }
    const std::string container = ContainerName(property.Kind());
    // An empty array closes at once: blanks inside it would read as an item's text.
    if (property.SubPropertyCount() == 0) {
        out += ">\n" + indent + "\t<" + container + "/>\n" + indent + endTag + '\n';
        return;
    }
    out += ">\n" + indent + "\t<" + container + ">\n";
    for (int i = 0; i < property.SubPropertyCount(); ++i)
        WriteProperty(out, property.SubProperties(i), depth + 2);
    out += indent + "\t</" + container + ">\n";
    out += indent + endTag + '\n';
}

} // namespace

std::string TXMPPacket::Serialise() const {
    std::string out = XPacketHeader;
    out += XMPMetaStart;
    // The toolkit that wrote the packet stays named; our own packets carry our version.
    if (FToolkit.empty())
        out += EngineVersion;
    else
        out += " x:xmptk=\"" + EscapedAttribute(Wide(FToolkit)) + "\">\n";
    out += std::string("\t<rdf:RDF xmlns:rdf=\"") + RDFNamespace + "\">\n";
    for (const auto& schema : FSchemas) {
        out += "\t\t<rdf:Description rdf:about=\"" + EscapedAttribute(FAbout) + '"' +
               NamespaceDeclaration(schema->NamespaceInfo()) + ">\n";
        for (int i = 0; i < schema->PropertyCount(); ++i)
            WriteProperty(out, schema->Properties(i), 3);
        out += "\t\t</rdf:Description>\n";
    }
    out += XPacketTrailer;
    return out;
}

void TXMPPacket::SaveToStream(TStream& stream) const {
    if (FHasSignature) WriteRaw(stream, XMPSignature);
    if (FRawXML.empty()) {
        WriteRaw(stream, Serialise());
        return;
    }
    WriteRaw(stream, FRawXML);
    if (FRawXML.back() != ' ') WriteRaw(stream, " ");
}

} // namespace Vexa::Exif
