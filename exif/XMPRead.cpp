// Reading a packet: the XML is parsed by libxml2, refusing any document type, and the
// RDF tree is turned into schemas and properties.

#include "XMPUtils.h"

#include "StreamHelper.h"
#include "XMLLibrary.h"
#include "XMPInternal.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace Vexa::Exif {

using namespace XMPInternal;

namespace {

constexpr const char* XMLNSNamespace = "http://www.w3.org/2000/xmlns/";

// ---- libxml2 nodes: elements, attributes and text ----

std::string_view Chars(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

const xmlChar* Xml(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

bool IsElement(const xmlNode* node) {
    return node->type == XML_ELEMENT_NODE;
}

// CDATA sections carry text as well; skipping them would lose the value.
bool IsText(const xmlNode* node) {
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

bool IsBlankText(const xmlNode* node) {
    for (char c : Chars(node->content))
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

std::string_view LocalName(const xmlNode* node) {
    return Chars(node->name);
}
std::string_view NodePrefix(const xmlNode* node) {
    return node->ns ? Chars(node->ns->prefix) : std::string_view();
}
// The parser hands an ampersand in a namespace declaration on as the reference "&#38;".
std::string NamespaceURI(const xmlNode* node) {
    std::string_view href = node->ns ? Chars(node->ns->href) : std::string_view();
    constexpr std::string_view ampersand = "&#38;";
    std::string uri;
    for (size_t at; (at = href.find(ampersand)) != std::string_view::npos;
         href.remove_prefix(at + ampersand.size()))
        uri.append(href.substr(0, at)).push_back('&');
    return uri.append(href);
}

// The qualified name, as written in the document.
std::string NodeName(const xmlNode* node) {
    const std::string_view prefix = NodePrefix(node);
    if (prefix.empty()) return std::string(LocalName(node));
    return std::string(prefix) + ':' + std::string(LocalName(node));
}

bool IsRDFNamespace(std::string_view uri) {
    return SameTextA(uri, RDFNamespace);
}

// libxml2 keeps namespace declarations out of the attribute list; the test stays for
// documents that declare them in the xmlns namespace explicitly.
bool IsNamespaceDeclaration(const xmlAttr* attribute) {
    const xmlNode* node = reinterpret_cast<const xmlNode*>(attribute);
    return NodePrefix(node) == "xmlns" || NamespaceURI(node) == XMLNSNamespace;
}

// Attributes of the RDF syntax (rdf:about, rdf:resource, rdf:parseType ...) and of XML
// itself (xml:lang) describe the node and are no fields of it: read as fields, an empty
// language item would turn into a structure, and rdf: elements would break the packet.
bool IsFieldAttribute(const xmlAttr* attribute) {
    const std::string uri = NamespaceURI(reinterpret_cast<const xmlNode*>(attribute));
    return !IsNamespaceDeclaration(attribute) && !IsRDFNamespace(uri) && uri != XMLNamespace;
}

bool HasFieldAttributes(const xmlNode* node) {
    if (!IsElement(node)) return false;
    for (const xmlAttr* a = node->properties; a; a = a->next)
        if (IsFieldAttribute(a)) return true;
    return false;
}

std::string OwnedText(xmlChar* text) {
    std::string result(Chars(text));
    (*XMLLibrary().Free)(text);
    return result;
}

std::string Attribute(const xmlNode* node, const char* name, const char* uri) {
    if (!IsElement(node)) return {};
    return OwnedText(XMLLibrary().GetNsProp(node, Xml(name), Xml(uri)));
}

bool HasLanguage(const xmlNode* node) {
    return IsElement(node) && XMLLibrary().HasNsProp(node, Xml("lang"), XML_XML_NAMESPACE);
}

// The DOM value of a node: the text of text nodes and attributes, nothing for elements.
std::string NodeValue(const xmlNode* node) {
    if (IsText(node)) return std::string(Chars(node->content));
    if (node->type == XML_ATTRIBUTE_NODE) return OwnedText(XMLLibrary().NodeGetContent(node));
    return {};
}

// Stops a parse at a document type declaration, before any entity is declared: such a
// packet is refused whole, so no entity can expand or name a file.
void RefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    *static_cast<bool*>(parser->_private) = true;
    XMLLibrary().StopParser(parser);
}

void IgnoreXMLMessage(void*, const char*, ...) {}

// The parser reports some faults (encodings, output) on its generic error channel, which
// prints to stderr; here the result alone tells the outcome.
class TQuietXML {
public:
    TQuietXML()
        : FHandler(*XMLLibrary().GenericError()), FContext(*XMLLibrary().GenericErrorContext()) {
        XMLLibrary().SetGenericErrorFunc(nullptr, IgnoreXMLMessage);
    }
    ~TQuietXML() { XMLLibrary().SetGenericErrorFunc(FContext, FHandler); }
    TQuietXML(const TQuietXML&) = delete;
    TQuietXML& operator=(const TQuietXML&) = delete;

private:
    xmlGenericErrorFunc FHandler;
    void* FContext;
};

struct TDocFree {
    void operator()(xmlDoc* doc) const { XMLLibrary().FreeDoc(doc); }
};
using TDocPtr = std::unique_ptr<xmlDoc, TDocFree>;

TDocPtr ParseDocument(const std::vector<char>& buffer) {
    if (buffer.size() > size_t(std::numeric_limits<int>::max())) return nullptr;
    const TXMLLibrary& xml = XMLLibrary();
    const TQuietXML quiet;
    std::unique_ptr<xmlParserCtxt, decltype(xml.FreeParserCtxt)> parser(xml.NewParserCtxt(),
                                                                        xml.FreeParserCtxt);
    if (!parser) return nullptr;
    bool sawDocumentType = false;
    parser->_private = &sawDocumentType;
    parser->sax->internalSubset = RefuseDocumentType;
    TDocPtr doc(xml.CtxtReadMemory(parser.get(), buffer.data(), int(buffer.size()), nullptr,
                                   nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc || sawDocumentType || doc->intSubset || doc->extSubset) return nullptr;
    return doc;
}

// Zero bytes are padding in an 8-bit packet, but half of every ASCII character in a
// UTF-16 one, which the parser recognises by its byte-order mark or its first "<?".
bool IsUtf16Text(const std::vector<char>& buffer) {
    const std::string_view start(buffer.data(), std::min<size_t>(buffer.size(), 4));
    return start.starts_with("\xFE\xFF") || start.starts_with("\xFF\xFE") ||
           start == std::string_view("\0<\0?", 4) || start == std::string_view("<\0?\0", 4);
}

constexpr const char* XMPMetaNamespace = "adobe:ns:meta/";

// The x:xmptk attribute of the packet's x:xmpmeta element, empty without one.
std::string ToolkitOf(xmlDoc* doc) {
    for (xmlNode* node = doc->children; node; node = node->next)
        if (IsElement(node) && (LocalName(node) == "xmpmeta" || LocalName(node) == "xapmeta"))
            return Attribute(node, "xmptk", XMPMetaNamespace);
    return {};
}

xmlNode* FindRDFRoot(xmlDoc* doc) {
    for (xmlNode* node = doc->children; node; node = node->next) {
        if (!IsElement(node)) continue;
        if (LocalName(node) == "RDF") return node;
        if (LocalName(node) == "xmpmeta" || LocalName(node) == "xapmeta") {
            for (xmlNode* child = node->children; child; child = child->next)
                if (IsElement(child) && NodeName(child) == "rdf:RDF") return child;
            return nullptr;
        }
    }
    return nullptr;
}

std::string SerialisedDocument(xmlDoc* doc) {
    const TQuietXML quiet;
    xmlChar* text = nullptr;
    int size = 0;
    XMLLibrary().DocDumpMemoryEnc(doc, &text, &size, "UTF-8");
    if (!text) return {};
    std::string result(reinterpret_cast<const char*>(text), size_t(std::max(size, 0)));
    (*XMLLibrary().Free)(text);
    return result;
}

} // namespace

void TXMPProperty::LoadFrom(xmlNode* node) {
    xmlNode* content = nullptr;
    const bool parseTypeResource = Attribute(node, "parseType", RDFNamespace) == "Resource";
    if (parseTypeResource) {
        FKind = TXMPPropertyKind::xpStructure;
        content = node;
        // A structure without fields keeps the text it holds, so that it is written back
        // as it was read.
        bool hasFields = false;
        for (xmlNode* child = node->children; child; child = child->next)
            hasFields = hasFields || IsElement(child);
        for (xmlNode* child = node->children; child && !hasFields; child = child->next)
            if (IsText(child)) FValue += Wide(NodeValue(child));
    } else {
        // Blank text between tags is layout, not a value: it decides nothing here.
        xmlNode* blank = nullptr;
        for (xmlNode* child = node->children; child && !content; child = child->next) {
            if (IsElement(child)) {
                const std::string name = NodeName(child);
                if (name == "rdf:Alt")
                    FKind = TXMPPropertyKind::xpAltArray;
                else if (name == "rdf:Bag")
                    FKind = TXMPPropertyKind::xpBagArray;
                else if (name == "rdf:Seq")
                    FKind = TXMPPropertyKind::xpSeqArray;
                else if (name == "rdf:Description")
                    FKind = TXMPPropertyKind::xpStructure;
                content = child;
            } else if (IsText(child)) {
                if (!IsBlankText(child))
                    content = child;
                else if (!blank)
                    blank = child;
            }
        }
        if (FKind == TXMPPropertyKind::xpSimple) {
            if (content) {
                FValue = Wide(NodeValue(content));
            } else if (HasFieldAttributes(node)) {
                FKind = TXMPPropertyKind::xpStructure;
                content = node;
            } else if (const std::string resource = Attribute(node, "resource", RDFNamespace);
                       !resource.empty()) {
                FValue = Wide(resource);
                FIsResourceReference = true;
            } else if (blank) {
                FValue = Wide(NodeValue(blank));
            }
        }
    }

    const TXMPPropertyKind parentKind =
        FParentProperty ? FParentProperty->FKind : TXMPPropertyKind::xpSimple;
    if (parentKind == TXMPPropertyKind::xpAltArray) {
        FName = Wide(Attribute(node, "lang", XMLNamespace));
    } else if (IsArray(parentKind)) {
        FName.clear();
    } else {
        FName = Wide(LocalName(node));
        FNamespaceInfo.Update(Wide(NodePrefix(node)), Wide(NamespaceURI(node)));
    }

    if (FKind == TXMPPropertyKind::xpSimple) return;
    auto loadSub = [this](xmlNode* subNode) {
        auto sub = std::make_unique<TXMPProperty>(FSchema, this);
        sub->LoadFrom(subNode);
        FSubProperties.push_back(std::move(sub));
    };
    if (FKind == TXMPPropertyKind::xpStructure && !parseTypeResource && IsElement(content)) {
        for (xmlAttr* attribute = content->properties; attribute; attribute = attribute->next)
            if (IsFieldAttribute(attribute)) loadSub(reinterpret_cast<xmlNode*>(attribute));
    }
    for (xmlNode* child = content->children; child; child = child->next) {
        if (!IsElement(child)) continue;
        if (IsArray(FKind) && NodeName(child) != "rdf:li") continue;
        if (FKind == TXMPPropertyKind::xpAltArray && !HasLanguage(child)) continue;
        loadSub(child);
    }
}

void TXMPSchema::LoadProperty(xmlNode* node) {
    FLoading = true;
    try {
        if (FProperties.empty()) FNamespaceInfo.SetCustomPrefix(Wide(NodePrefix(node)));
        auto property = std::make_unique<TXMPProperty>(*this, nullptr);
        property->LoadFrom(node);
        FProperties.push_back(std::move(property));
    } catch (...) {
        FLoading = false;
        throw;
    }
    FLoading = false;
}

bool TXMPPacket::TryLoadFromStream(TStream& stream) {
    FHasSignature = ReadAndCompare(stream, XMPSignature);
    const int64_t remaining = stream.Size() - stream.Position();
    if (remaining <= 0 || remaining > std::numeric_limits<int>::max()) return false;
    std::vector<char> buffer(size_t(remaining), 0);
    buffer.resize(size_t(std::max<int64_t>(stream.Read(buffer.data(), remaining), 0)));
    if (!IsUtf16Text(buffer)) std::replace(buffer.begin(), buffer.end(), '\0', ' ');

    const TDocPtr doc = ParseDocument(buffer);
    if (!doc) return false;
    xmlNode* root = FindRDFRoot(doc.get());
    if (!root) return false;

    ClearSilently();
    FToolkit = ToolkitOf(doc.get());
    constexpr std::string_view wrapperStart = "<?xpacket ";
    if (std::string_view(buffer.data(), buffer.size()).starts_with(wrapperStart))
        FRawXML.assign(buffer.begin(), buffer.end());
    else
        FRawXML = SerialisedDocument(doc.get());

    for (xmlNode* description = root->children; description; description = description->next) {
        if (!IsElement(description) || !IsRDFNamespace(NamespaceURI(description)) ||
            !SameTextA(NodeName(description), "rdf:Description"))
            continue;
        if (FAbout.empty()) {
            FAbout = Wide(Attribute(description, "about", RDFNamespace));
            if (FAbout.empty())
                FAbout = Wide(OwnedText(XMLLibrary().GetNoNsProp(description, Xml("about"))));
        }
        for (xmlAttr* attribute = description->properties; attribute; attribute = attribute->next) {
            xmlNode* node = reinterpret_cast<xmlNode*>(attribute);
            const std::string uri = NamespaceURI(node);
            if (IsNamespaceDeclaration(attribute) || uri.empty() || IsRDFNamespace(uri)) continue;
            GetSchema(Wide(uri)).LoadProperty(node);
        }
        for (xmlNode* child = description->children; child; child = child->next)
            if (IsElement(child) && !NamespaceURI(child).empty())
                GetSchema(Wide(NamespaceURI(child))).LoadProperty(child);
    }
    Changed(false);
    return true;
}

} // namespace Vexa::Exif
