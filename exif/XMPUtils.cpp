#include "XMPUtils.h"

#include "Consts.h"
#include "StreamHelper.h"
#include "platform/TextConv.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

namespace Vexa::Exif {

using Quillet::Utf16ToUtf8;
using Quillet::Utf8ToUtf16;

namespace {

// ---- known namespaces ----

struct TKnownNamespace {
    std::u16string_view Prefix;
    std::u16string_view URI;
};

// Indexed by TXMPKnownNamespace - 1. The graphics and Microsoft photo URIs end without
// the final slash of their published form; a packet that uses the published form loads
// them as custom namespaces, URI unchanged.
constexpr std::array<TKnownNamespace, XMPKnownNamespaceCount> KnownNamespaces{{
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
}};

constexpr const char* RDFNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr const char* XMLNSNamespace = "http://www.w3.org/2000/xmlns/";
constexpr std::u16string_view XDefault = u"x-default";
// The packet id that the XMP standard fixes for every packet wrapper.
constexpr const char* XPacketHeader = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
constexpr const char* XMPMetaStart =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" VexaExifVersion=\"1.1.2\">\n";
constexpr const char* XPacketTrailer = "\t</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?> ";

char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}
char16_t AsciiUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

int CompareText(std::u16string_view a, std::u16string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = AsciiLower(a[i]), y = AsciiLower(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::u16string_view a, std::u16string_view b) {
    return CompareText(a, b) == 0;
}

bool SameTextA(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(char16_t(uint8_t(x))) == AsciiLower(char16_t(uint8_t(y)));
           });
}

std::u16string LowerCase(std::u16string_view text) {
    std::u16string result(text);
    for (char16_t& c : result)
        c = AsciiLower(c);
    return result;
}

// The URIs sorted without regard to case, built on first use.
const std::vector<TXMPKnownNamespace>& SortedKnownNamespaces() {
    static const std::vector<TXMPKnownNamespace> sorted = [] {
        std::vector<TXMPKnownNamespace> list;
        for (int i = 1; i <= XMPKnownNamespaceCount; ++i)
            list.push_back(static_cast<TXMPKnownNamespace>(i));
        std::sort(list.begin(), list.end(),
                  [](auto a, auto b) { return CompareText(KnownXMPURI(a), KnownXMPURI(b)) < 0; });
        return list;
    }();
    return sorted;
}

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
    std::string uri(node->ns ? Chars(node->ns->href) : std::string_view());
    constexpr std::string_view ampersand = "&#38;";
    for (size_t at = uri.find(ampersand); at != std::string::npos; at = uri.find(ampersand, at + 1))
        uri.replace(at, ampersand.size(), "&");
    return uri;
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

// Attributes of the RDF syntax (rdf:about, rdf:resource, rdf:parseType ...) describe the
// node and are no fields of it; written back as elements they would break the packet.
bool IsFieldAttribute(const xmlAttr* attribute) {
    return !IsNamespaceDeclaration(attribute) &&
           !IsRDFNamespace(NamespaceURI(reinterpret_cast<const xmlNode*>(attribute)));
}

bool HasFieldAttributes(const xmlNode* node) {
    if (!IsElement(node)) return false;
    for (const xmlAttr* a = node->properties; a; a = a->next)
        if (IsFieldAttribute(a)) return true;
    return false;
}

std::string OwnedText(xmlChar* text) {
    std::string result(Chars(text));
    xmlFree(text);
    return result;
}

std::string Attribute(const xmlNode* node, const char* name, const char* uri) {
    if (!IsElement(node)) return {};
    return OwnedText(xmlGetNsProp(node, Xml(name), Xml(uri)));
}

bool HasLanguage(const xmlNode* node) {
    return IsElement(node) && xmlHasNsProp(node, Xml("lang"), XML_XML_NAMESPACE);
}

// The DOM value of a node: the text of text nodes and attributes, nothing for elements.
std::string NodeValue(const xmlNode* node) {
    if (IsText(node)) return std::string(Chars(node->content));
    if (node->type == XML_ATTRIBUTE_NODE) return OwnedText(xmlNodeGetContent(node));
    return {};
}

std::u16string Wide(std::string_view text) {
    return Utf8ToUtf16(text);
}

// ---- writing ----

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

// An empty prefix stands for the default namespace: declared as xmlns="...", and the
// names in it go without prefix.
std::string NamespaceDeclaration(std::u16string_view prefix, std::u16string_view uri) {
    const std::string name = prefix.empty() ? "xmlns" : "xmlns:" + Utf16ToUtf8(prefix);
    return ' ' + name + "=\"" + EscapedAttribute(uri) + '"';
}

std::string QualifiedName(std::u16string_view prefix, std::u16string_view name) {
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

bool IsArray(TXMPPropertyKind kind) {
    return kind == TXMPPropertyKind::xpAltArray || kind == TXMPPropertyKind::xpBagArray ||
           kind == TXMPPropertyKind::xpSeqArray;
}

bool HasNamedItems(TXMPPropertyKind kind) {
    return kind == TXMPPropertyKind::xpStructure || kind == TXMPPropertyKind::xpAltArray;
}

std::u16string SubPropName(int index) {
    return u"SubProp" + Wide(std::to_string(index));
}

void WriteProperty(std::string& out, const TXMPProperty& property, int depth) {
    const std::string indent(size_t(depth), '\t');
    const TXMPProperty* parent = property.ParentProperty();
    const bool isItem = parent && IsArray(parent->Kind());
    const std::string qualifiedName =
        QualifiedName(property.NamespaceInfo().Prefix(), property.Name());
    // The start tag without its closing '>'.
    std::string startTag;
    if (isItem && parent->Kind() == TXMPPropertyKind::xpAltArray)
        startTag = "<rdf:li xml:lang=\"" + EscapedAttribute(property.Name()) + '"';
    else if (isItem)
        startTag = "<rdf:li";
    else {
        startTag = '<' + qualifiedName;
        if (!property.InheritsNamespace())
            startTag += NamespaceDeclaration(property.NamespaceInfo().Prefix(),
                                             property.NamespaceInfo().URI());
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
    const std::string container = ContainerName(property.Kind());
    out += ">\n" + indent + "\t<" + container + ">\n";
    for (int i = 0; i < property.SubPropertyCount(); ++i)
        WriteProperty(out, property.SubProperties(i), depth + 2);
    out += indent + "\t</" + container + ">\n";
    out += indent + endTag + '\n';
}

// The update operations store texts without trailing blanks and control characters.
std::u16string_view TrimRight(std::u16string_view text) {
    while (!text.empty() && text.back() <= u' ')
        text.remove_suffix(1);
    return text;
}

// Stops a parse at a document type declaration, before any entity is declared: such a
// packet is refused whole, so no entity can expand or name a file.
void RefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    *static_cast<bool*>(parser->_private) = true;
    xmlStopParser(parser);
}

void IgnoreXMLMessage(void*, const char*, ...) {}

// The parser reports some faults (encodings, output) on its generic error channel, which
// prints to stderr; here the result alone tells the outcome.
class TQuietXML {
public:
    TQuietXML() : FHandler(xmlGenericError), FContext(xmlGenericErrorContext) {
        xmlSetGenericErrorFunc(nullptr, IgnoreXMLMessage);
    }
    ~TQuietXML() { xmlSetGenericErrorFunc(FContext, FHandler); }
    TQuietXML(const TQuietXML&) = delete;
    TQuietXML& operator=(const TQuietXML&) = delete;

private:
    xmlGenericErrorFunc FHandler;
    void* FContext;
};

struct TDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using TDocPtr = std::unique_ptr<xmlDoc, TDocFree>;

TDocPtr ParseDocument(const std::vector<char>& buffer) {
    if (buffer.size() > size_t(std::numeric_limits<int>::max())) return nullptr;
    xmlInitParser();
    const TQuietXML quiet;
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> parser(xmlNewParserCtxt(),
                                                                        &xmlFreeParserCtxt);
    if (!parser) return nullptr;
    bool sawDocumentType = false;
    parser->_private = &sawDocumentType;
    parser->sax->internalSubset = RefuseDocumentType;
    TDocPtr doc(xmlCtxtReadMemory(parser.get(), buffer.data(), int(buffer.size()), nullptr, nullptr,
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
    xmlDocDumpMemoryEnc(doc, &text, &size, "UTF-8");
    if (!text) return {};
    std::string result(reinterpret_cast<const char*>(text), size_t(std::max(size, 0)));
    xmlFree(text);
    return result;
}

} // namespace

// ---- known namespaces ----

std::u16string_view KnownXMPPrefix(TXMPKnownNamespace kind) {
    const int index = static_cast<int>(kind);
    return index >= 1 && index <= XMPKnownNamespaceCount ? KnownNamespaces[index - 1].Prefix
                                                         : std::u16string_view();
}

std::u16string_view KnownXMPURI(TXMPKnownNamespace kind) {
    const int index = static_cast<int>(kind);
    return index >= 1 && index <= XMPKnownNamespaceCount ? KnownNamespaces[index - 1].URI
                                                         : std::u16string_view();
}

TXMPKnownNamespace FindKnownXMPNamespace(std::u16string_view uri) {
    const auto& sorted = SortedKnownNamespaces();
    const auto found = std::lower_bound(sorted.begin(), sorted.end(), uri, [](auto kind, auto key) {
        return CompareText(KnownXMPURI(kind), key) < 0;
    });
    return found != sorted.end() && SameText(KnownXMPURI(*found), uri)
               ? *found
               : TXMPKnownNamespace::xsUnknown;
}

EInvalidXMPPacket::EInvalidXMPPacket() : Exception(Consts::SInvalidXMPPacket) {}

// ---- TXMPNamespaceInfo ----

std::u16string TXMPNamespaceInfo::Prefix() const {
    if (!FCustomPrefix.empty() || FKind == TXMPKnownNamespace::xsUnknown) return FCustomPrefix;
    return std::u16string(KnownXMPPrefix(FKind));
}

std::u16string TXMPNamespaceInfo::URI() const {
    if (FKind == TXMPKnownNamespace::xsUnknown) return FCustomURI;
    return std::u16string(KnownXMPURI(FKind));
}

bool TXMPNamespaceInfo::SameAs(TXMPKnownNamespace kind, const std::u16string& prefix,
                               const std::u16string& uri) const {
    return kind == FKind && prefix == FCustomPrefix && uri == FCustomURI;
}

void TXMPNamespaceInfo::SetFields(TXMPKnownNamespace kind, std::u16string prefix,
                                  std::u16string uri) {
    if (SameAs(kind, prefix, uri)) return;
    FKind = kind;
    FCustomPrefix = std::move(prefix);
    FCustomURI = std::move(uri);
    if (OnChange) OnChange();
}

void TXMPNamespaceInfo::SetCustomPrefix(std::u16string_view prefix) {
    const bool standard = FKind != TXMPKnownNamespace::xsUnknown && prefix == KnownXMPPrefix(FKind);
    SetFields(FKind, standard ? std::u16string() : std::u16string(prefix), FCustomURI);
}

bool TXMPNamespaceInfo::Update(std::u16string_view prefix, std::u16string_view uri) {
    if (prefix == Prefix() && SameText(uri, URI())) return false;
    const TXMPKnownNamespace kind = FindKnownXMPNamespace(uri);
    if (kind != TXMPKnownNamespace::xsUnknown && prefix == KnownXMPPrefix(kind))
        SetFields(kind, {}, {});
    else
        SetFields(kind, std::u16string(prefix), std::u16string(uri));
    return true;
}

void TXMPNamespaceInfo::Assign(const TXMPNamespaceInfo& source) {
    FKind = source.FKind;
    FCustomPrefix = source.FCustomPrefix;
    FCustomURI = source.FCustomURI;
}

// ---- TXMPProperty ----

TXMPProperty::TXMPProperty(TXMPSchema& schema, TXMPProperty* parentProperty)
    : FSchema(schema), FParentProperty(parentProperty) {
    FNamespaceInfo.Assign(parentProperty ? parentProperty->FNamespaceInfo : schema.FNamespaceInfo);
    FNamespaceInfo.OnChange = [this] { NamespaceChanged(); };
}

TXMPProperty::~TXMPProperty() = default;

void TXMPProperty::Changed() {
    FSchema.Changed();
}

void TXMPProperty::NamespaceChanged() {
    FInheritsNamespace = false;
    PassNamespaceOn();
    Changed();
}

void TXMPProperty::PassNamespaceOn() {
    for (auto& sub : FSubProperties) {
        if (!sub->FInheritsNamespace) continue;
        sub->FNamespaceInfo.Assign(FNamespaceInfo);
        sub->PassNamespaceOn();
    }
}

void TXMPProperty::SetName(std::u16string_view name) {
    if (name.empty()) throw EInvalidXMPOperation(Consts::SXMPPropertyNameEmpty);
    if (name == FName) return;
    FName = name;
    Changed();
}

void TXMPProperty::SetKind(TXMPPropertyKind kind) {
    if (kind == FKind) return;
    if (HasNamedItems(kind)) {
        for (size_t i = 0; i < FSubProperties.size(); ++i)
            if (FSubProperties[i]->FName.empty()) FSubProperties[i]->FName = SubPropName(int(i));
    } else if (kind == TXMPPropertyKind::xpSimple) {
        FSubProperties.clear();
    } else {
        for (auto& sub : FSubProperties)
            sub->FName.clear();
    }
    FKind = kind;
    Changed();
}

std::u16string TXMPProperty::ReadValue(std::u16string_view defaultValue) const {
    switch (FKind) {
    case TXMPPropertyKind::xpSimple:
        return FValue.empty() ? std::u16string(defaultValue) : FValue;
    case TXMPPropertyKind::xpAltArray: {
        // Reading adds no item: a look at the value must not change the packet.
        const TXMPProperty* item = FindSubProperty(XDefault);
        return item ? item->ReadValue() : std::u16string();
    }
    case TXMPPropertyKind::xpBagArray:
    case TXMPPropertyKind::xpSeqArray: {
        if (FSubProperties.empty()) return std::u16string(defaultValue);
        std::u16string joined;
        for (size_t i = 0; i < FSubProperties.size(); ++i) {
            if (i > 0) joined += u',';
            joined += FSubProperties[i]->ReadValue();
        }
        return joined;
    }
    case TXMPPropertyKind::xpStructure:
        break;
    }
    return std::u16string(defaultValue);
}

void TXMPProperty::WriteValue(std::u16string_view text) {
    switch (FKind) {
    case TXMPPropertyKind::xpSimple:
        FValue = text;
        Changed();
        return;
    case TXMPPropertyKind::xpStructure:
        throw EInvalidXMPOperation(Consts::SCannotWriteSingleValueToStructureProperty);
    case TXMPPropertyKind::xpAltArray:
        SubPropertyByName(XDefault).WriteValue(text);
        return;
    case TXMPPropertyKind::xpBagArray:
    case TXMPPropertyKind::xpSeqArray: {
        // Each ',' or ';' ends an item; text after the last one is an item when not empty.
        std::vector<std::u16string_view> parts;
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != u',' && text[i] != u';') continue;
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
        if (start < text.size()) parts.push_back(text.substr(start));
        SetSubPropertyCount(int(parts.size()));
        for (size_t i = 0; i < parts.size(); ++i)
            FSubProperties[i]->WriteValue(parts[i]);
        return;
    }
    }
}

TXMPProperty* TXMPProperty::FindSubProperty(std::u16string_view name) const {
    for (auto it = FSubProperties.rbegin(); it != FSubProperties.rend(); ++it)
        if ((*it)->FName == name) return it->get();
    return nullptr;
}

TXMPProperty& TXMPProperty::AppendSubProperty(std::u16string name) {
    auto sub = std::make_unique<TXMPProperty>(FSchema, this);
    sub->FName = std::move(name);
    FSubProperties.push_back(std::move(sub));
    return *FSubProperties.back();
}

TXMPProperty& TXMPProperty::AddSubProperty(std::u16string_view name) {
    if (FKind == TXMPPropertyKind::xpSimple)
        throw EInvalidXMPOperation(Consts::SSubPropertiesNotSupported);
    if (HasNamedItems(FKind) && name.empty())
        throw EInvalidXMPOperation(Consts::SSubPropertiesMustBeNamed);
    TXMPProperty& sub =
        AppendSubProperty(HasNamedItems(FKind) ? std::u16string(name) : std::u16string());
    Changed();
    return sub;
}

TXMPProperty& TXMPProperty::SubPropertyByName(std::u16string_view name) {
    TXMPProperty* found = FindSubProperty(name);
    return found ? *found : AddSubProperty(name);
}

bool TXMPProperty::RemoveSubProperty(std::u16string_view name) {
    const auto found = std::find_if(FSubProperties.begin(), FSubProperties.end(),
                                    [&](const auto& sub) { return sub->FName == name; });
    if (found == FSubProperties.end()) return false;
    FSubProperties.erase(found);
    Changed();
    return true;
}

void TXMPProperty::SetSubPropertyCount(int count) {
    count = std::max(count, 0);
    if (count == SubPropertyCount()) return;
    if (FKind == TXMPPropertyKind::xpSimple)
        throw EInvalidXMPOperation(Consts::SSubPropertiesNotSupported);
    if (count < SubPropertyCount())
        FSubProperties.resize(size_t(count));
    else
        for (int i = SubPropertyCount(); i < count; ++i)
            AppendSubProperty(HasNamedItems(FKind) ? SubPropName(i) : std::u16string());
    Changed();
}

void TXMPProperty::UpdateSubProperty(std::u16string_view name, TXMPPropertyKind kind,
                                     std::u16string_view text) {
    const TXMPWritePolicy policy = FSchema.Owner().XMPWritePolicy();
    if (policy == TXMPWritePolicy::wpRemove || text.empty()) {
        RemoveSubProperty(name);
        return;
    }
    TXMPProperty* sub = FindSubProperty(name);
    if (!sub) {
        if (policy == TXMPWritePolicy::wpExistingOnly) return;
        if (FKind != TXMPPropertyKind::xpAltArray) SetKind(TXMPPropertyKind::xpStructure);
        sub = &AddSubProperty(name);
    }
    sub->SetKind(kind);
    sub->WriteValue(text);
}

void TXMPProperty::UpdateIntSubProperty(std::u16string_view name, int value) {
    UpdateSubProperty(name, TXMPPropertyKind::xpSimple, Wide(std::to_string(value)));
}

void TXMPProperty::UpdateBoolSubProperty(std::u16string_view name, bool value) {
    UpdateSubProperty(name, TXMPPropertyKind::xpSimple, value ? u"True" : u"False");
}

void TXMPProperty::LoadFrom(xmlNode* node) {
    xmlNode* content = nullptr;
    const bool parseTypeResource = Attribute(node, "parseType", RDFNamespace) == "Resource";
    if (parseTypeResource) {
        FKind = TXMPPropertyKind::xpStructure;
        content = node;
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
        FName = Wide(Attribute(node, "lang", reinterpret_cast<const char*>(XML_XML_NAMESPACE)));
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

// ---- TXMPSchema ----

TXMPSchema::TXMPSchema(TXMPPacket& owner, std::u16string_view uri) : FOwner(owner) {
    const TXMPKnownNamespace kind = FindKnownXMPNamespace(uri);
    FNamespaceInfo.Update(kind == TXMPKnownNamespace::xsUnknown ? u"" : KnownXMPPrefix(kind), uri);
    // Properties that use the schema's namespace follow a change of its prefix.
    FNamespaceInfo.OnChange = [this] {
        for (auto& property : FProperties) {
            if (!property->FInheritsNamespace) continue;
            property->FNamespaceInfo.Assign(FNamespaceInfo);
            property->PassNamespaceOn();
        }
        Changed();
    };
}

TXMPSchema::~TXMPSchema() = default;

void TXMPSchema::Changed() {
    if (!FLoading) FOwner.Changed(true);
}

void TXMPSchema::SetPreferredPrefix(std::u16string_view prefix) {
    FNamespaceInfo.SetCustomPrefix(prefix);
}

TXMPProperty* TXMPSchema::FindProperty(std::u16string_view name) const {
    for (const auto& property : FProperties)
        if (property->FName == name) return property.get();
    return nullptr;
}

TXMPProperty& TXMPSchema::AddProperty(std::u16string_view name) {
    if (PreferredPrefix().empty()) throw EInvalidXMPOperation(Consts::SPreferredPrefixMustBeSet);
    if (name.empty()) throw EInvalidXMPOperation(Consts::SXMPPropertyNameEmpty);
    auto property = std::make_unique<TXMPProperty>(*this, nullptr);
    property->FName = name;
    FProperties.push_back(std::move(property));
    Changed();
    return *FProperties.back();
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

bool TXMPSchema::RemoveProperties(std::initializer_list<std::u16string_view> names) {
    const size_t removed = std::erase_if(FProperties, [&](const auto& property) {
        return std::find(names.begin(), names.end(), property->FName) != names.end();
    });
    if (removed > 0) Changed();
    return removed > 0;
}

// ---- TXMPPacket ----

TXMPPacket::TXMPPacket() = default;
TXMPPacket::~TXMPPacket() = default;

void TXMPPacket::Changed(bool dropRawXML) {
    if (dropRawXML) FRawXML.clear();
    if (OnChange) OnChange(*this);
}

void TXMPPacket::DoLoadError(TStream& stream) {
    if (!OnLoadError) throw EInvalidXMPPacket();
    OnLoadError(*this, stream);
}

void TXMPPacket::Assign(const TXMPPacket* source) {
    if (!source) {
        Clear();
        return;
    }
    const std::string text = source->RawXML();
    const bool hasSignature = source->FHasSignature;
    SetRawXML(text);
    FHasSignature = hasSignature;
}

void TXMPPacket::LoadFromStream(TStream& stream) {
    if (!TryLoadFromStream(stream)) DoLoadError(stream);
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
            if (FAbout.empty()) FAbout = Wide(OwnedText(xmlGetNoNsProp(description, Xml("about"))));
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

std::string TXMPPacket::Serialise() const {
    std::string out = XPacketHeader;
    out += XMPMetaStart;
    out += std::string("\t<rdf:RDF xmlns:rdf=\"") + RDFNamespace + "\">\n";
    for (const auto& schema : FSchemas) {
        out += "\t\t<rdf:Description rdf:about=\"" + EscapedAttribute(FAbout) + '"' +
               NamespaceDeclaration(schema->PreferredPrefix(), schema->URI()) + ">\n";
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

const std::string& TXMPPacket::RawXML() const {
    if (FRawXML.empty()) FRawXML = Serialise();
    return FRawXML;
}

void TXMPPacket::SetRawXML(std::string_view text) {
    if (text.empty()) {
        Clear();
        return;
    }
    TUserMemoryStream stream(text.data(), int64_t(text.size()));
    LoadFromStream(stream);
}

bool TXMPPacket::ClearSilently() {
    if (FSchemas.empty() && FAbout.empty()) return false;
    FSchemas.clear();
    FAbout.clear();
    return true;
}

void TXMPPacket::Clear() {
    if (ClearSilently()) Changed(true);
}

void TXMPPacket::SetAbout(std::u16string_view about) {
    if (about == FAbout) return;
    FAbout = about;
    Changed(true);
}

TXMPSchema* TXMPPacket::FindSchema(TXMPKnownNamespace kind) const {
    if (kind == TXMPKnownNamespace::xsUnknown) return nullptr;
    return FindSchema(KnownXMPURI(kind));
}

TXMPSchema* TXMPPacket::FindSchema(std::u16string_view uri) const {
    const auto found =
        std::lower_bound(FSchemas.begin(), FSchemas.end(), uri, [](const auto& schema, auto key) {
            return CompareText(schema->URI(), key) < 0;
        });
    return found != FSchemas.end() && SameText((*found)->URI(), uri) ? found->get() : nullptr;
}

TXMPSchema& TXMPPacket::GetSchema(std::u16string_view uri) {
    const auto found =
        std::lower_bound(FSchemas.begin(), FSchemas.end(), uri, [](const auto& schema, auto key) {
            return CompareText(schema->URI(), key) < 0;
        });
    if (found != FSchemas.end() && SameText((*found)->URI(), uri)) return **found;
    return **FSchemas.insert(found, std::make_unique<TXMPSchema>(*this, uri));
}

void TXMPPacket::UpdateOneProperty(TXMPKnownNamespace schemaKind, std::u16string_view name,
                                   std::u16string_view text, TXMPPropertyKind kind,
                                   TXMPWritePolicy policy) {
    if (policy == TXMPWritePolicy::wpRemove || text.empty()) {
        RemoveProperty(schemaKind, name);
        return;
    }
    TXMPSchema* schema = policy == TXMPWritePolicy::wpAlways ? &GetSchema(KnownXMPURI(schemaKind))
                                                             : FindSchema(schemaKind);
    if (!schema) return;
    TXMPProperty* property = schema->FindProperty(name);
    if (!property) {
        if (policy == TXMPWritePolicy::wpExistingOnly) return;
        property = &schema->AddProperty(name);
    }
    property->SetKind(kind);
    property->WriteValue(TrimRight(text));
}

void TXMPPacket::UpdateProperty(TXMPKnownNamespace schemaKind, std::u16string_view name,
                                std::u16string_view text, TXMPPropertyKind kind) {
    UpdateOneProperty(schemaKind, name, text, kind, FWritePolicy);
    // Some writers spell the TIFF names in lower case; such a copy is kept in step but
    // never created.
    if (schemaKind == TXMPKnownNamespace::xsTIFF && kind == TXMPPropertyKind::xpSimple &&
        !name.empty() && AsciiUpper(name[0]) == name[0]) {
        const TXMPWritePolicy policy = FWritePolicy == TXMPWritePolicy::wpAlways
                                           ? TXMPWritePolicy::wpExistingOnly
                                           : FWritePolicy;
        UpdateOneProperty(schemaKind, LowerCase(name), text, kind, policy);
    }
}

void TXMPPacket::UpdateIntProperty(TXMPKnownNamespace schemaKind, std::u16string_view name,
                                   int value) {
    UpdateProperty(schemaKind, name, Wide(std::to_string(value)));
}

void TXMPPacket::UpdateDateTimeProperty(TXMPKnownNamespace schemaKind, std::u16string_view name,
                                        Quillet::TDateTime value) {
    if (value == 0) {
        RemoveProperty(schemaKind, name);
        return;
    }
    Quillet::TDateParts date;
    Quillet::TTimeParts time;
    Quillet::DecodeDateTime(value, date, time);
    // Date-times are local times of an unknown zone, so the text carries no zone: a "Z"
    // would claim UTC, and readers would move the capture time by the zone's offset.
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", date.Year, date.Month,
                  date.Day, time.Hour, time.Minute, time.Second, time.MilliSecond);
    UpdateProperty(schemaKind, name, Wide(text));
}

void TXMPPacket::RemoveProperty(TXMPKnownNamespace schemaKind, std::u16string_view name) {
    RemoveProperties(schemaKind, {name});
}

void TXMPPacket::RemoveProperties(TXMPKnownNamespace schemaKind,
                                  std::initializer_list<std::u16string_view> names) {
    if (TXMPSchema* schema = FindSchema(schemaKind)) schema->RemoveProperties(names);
}

} // namespace Vexa::Exif
