// The XMP packet's model: known namespaces, schemas and properties, and the updates
// under the write policy.

#include "XMPUtils.h"

#include "Consts.h"
#include "StreamHelper.h"
#include "XMPInternal.h"
#include "platform/Digits.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace Vexa::Exif {

using namespace XMPInternal;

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

constexpr std::u16string_view XDefault = u"x-default";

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

bool HasNamedItems(TXMPPropertyKind kind) {
    return kind == TXMPPropertyKind::xpStructure || kind == TXMPPropertyKind::xpAltArray;
}

std::u16string SubPropName(int index) {
    return u"SubProp" + Wide(std::to_string(index));
}

// The update operations store texts without trailing blanks and control characters.
std::u16string_view TrimRight(std::u16string_view text) {
    while (!text.empty() && text.back() <= u' ')
        text.remove_suffix(1);
    return text;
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

EInvalidXMPPacket::EInvalidXMPPacket()
    : EVexaExifException(Quillet::TErrorCode::erInvalidXMPPacket, Consts::SInvalidXMPPacket) {}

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
    if (name.empty())
        throw EInvalidXMPOperation(Quillet::TErrorCode::erInvalidXMPOperation,
                                   Consts::SXMPPropertyNameEmpty);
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
        throw EInvalidXMPOperation(Quillet::TErrorCode::erInvalidXMPOperation,
                                   Consts::SCannotWriteSingleValueToStructureProperty);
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
        throw EInvalidXMPOperation(Quillet::TErrorCode::erInvalidXMPOperation,
                                   Consts::SSubPropertiesNotSupported);
    if (HasNamedItems(FKind) && name.empty())
        throw EInvalidXMPOperation(Quillet::TErrorCode::erInvalidXMPOperation,
                                   Consts::SSubPropertiesMustBeNamed);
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
        throw EInvalidXMPOperation(Quillet::TErrorCode::erInvalidXMPOperation,
                                   Consts::SSubPropertiesNotSupported);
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
    if (PreferredPrefix().empty())
        throw EInvalidXMPOperation(Quillet::TErrorCode::erInvalidXMPOperation,
                                   Consts::SPreferredPrefixMustBeSet);
    if (name.empty())
        throw EInvalidXMPOperation(Quillet::TErrorCode::erInvalidXMPOperation,
                                   Consts::SXMPPropertyNameEmpty);
    auto property = std::make_unique<TXMPProperty>(*this, nullptr);
    property->FName = name;
    FProperties.push_back(std::move(property));
    Changed();
    return *FProperties.back();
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
    FToolkit.clear();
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

namespace {

// Schemas are listed by URI without regard to case, and a URI with a trailing slash sorts
// with its spelling without one: packets that carry a namespace in both spellings keep
// them in the order they were loaded, as readers that merge the two spellings take the
// last value they meet.
std::u16string_view SchemaOrderKey(std::u16string_view uri) {
    return uri.ends_with(u'/') ? uri.substr(0, uri.size() - 1) : uri;
}

struct TSchemaOrder {
    using TSchema = std::unique_ptr<TXMPSchema>;
    bool operator()(const TSchema& schema, std::u16string_view key) const {
        return CompareText(SchemaOrderKey(schema->URI()), key) < 0;
    }
    bool operator()(std::u16string_view key, const TSchema& schema) const {
        return CompareText(key, SchemaOrderKey(schema->URI())) < 0;
    }
};

} // namespace

auto TXMPPacket::SchemasSortingWith(std::u16string_view uri) const
    -> std::pair<TSchemaList::const_iterator, TSchemaList::const_iterator> {
    return std::equal_range(FSchemas.begin(), FSchemas.end(), SchemaOrderKey(uri), TSchemaOrder{});
}

TXMPSchema* TXMPPacket::FindSchema(std::u16string_view uri) const {
    const auto [first, last] = SchemasSortingWith(uri);
    const auto found =
        std::find_if(first, last, [&](const auto& schema) { return SameText(schema->URI(), uri); });
    return found != last ? found->get() : nullptr;
}

TXMPSchema& TXMPPacket::GetSchema(std::u16string_view uri) {
    if (TXMPSchema* schema = FindSchema(uri)) return *schema;
    const auto place = SchemasSortingWith(uri).second;
    return **FSchemas.insert(place, std::make_unique<TXMPSchema>(*this, uri));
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

namespace {

using Quillet::ReadDigits;

bool ReadChar(std::u16string_view text, size_t& at, char16_t c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

} // namespace

TXMPDateParts SplitXMPDate(std::u16string_view text) {
    const size_t timeStart = text.find(u'T');
    if (timeStart == std::u16string_view::npos) return {text, {}};
    const size_t zoneStart = std::min(text.find_first_of(u"+-Z", timeStart), text.size());
    return {text.substr(0, zoneStart), text.substr(zoneStart)};
}

std::optional<int> XMPZoneMinutes(std::u16string_view zone) {
    if (zone == u"Z") return 0;
    size_t at = 1;
    int hours, minutes;
    if (zone.size() != 6 || (zone[0] != u'+' && zone[0] != u'-') ||
        !ReadDigits(zone, at, 2, 2, hours) || !ReadChar(zone, at, u':') ||
        !ReadDigits(zone, at, 2, 2, minutes) || hours > 23 || minutes > 59)
        return std::nullopt;
    const int offset = hours * 60 + minutes;
    return zone[0] == u'-' ? -offset : offset;
}

std::optional<TXMPDate> ParseXMPDate(std::u16string_view text) {
    const TXMPDateParts parts = SplitXMPDate(text);
    const std::u16string_view local = parts.Local;
    size_t at = 0;
    int year, month, day, hour = 0, minute = 0, second = 0, milliSecond = 0;
    if (!ReadDigits(local, at, 4, 4, year) || !ReadChar(local, at, u'-') ||
        !ReadDigits(local, at, 2, 2, month) || !ReadChar(local, at, u'-') ||
        !ReadDigits(local, at, 2, 2, day))
        return std::nullopt;
    if (ReadChar(local, at, u'T')) {
        if (!ReadDigits(local, at, 2, 2, hour) || !ReadChar(local, at, u':') ||
            !ReadDigits(local, at, 2, 2, minute))
            return std::nullopt;
        if (ReadChar(local, at, u':')) {
            if (!ReadDigits(local, at, 2, 2, second)) return std::nullopt;
            if (ReadChar(local, at, u'.')) {
                // Milliseconds from the first three digits of any fraction.
                const size_t fractionStart = at;
                int digit;
                for (int scale = 100; ReadDigits(local, at, 1, 1, digit); scale /= 10)
                    milliSecond += digit * scale;
                if (at == fractionStart) return std::nullopt;
            }
        }
    }
    TXMPDate date;
    if (at != local.size() || !Quillet::TryEncodeDateTime(year, month, day, hour, minute, second,
                                                          milliSecond, date.Value))
        return std::nullopt;
    if (!parts.Zone.empty()) {
        date.ZoneMinutes = XMPZoneMinutes(parts.Zone);
        if (!date.ZoneMinutes) return std::nullopt;
    }
    return date;
}

namespace {

// The zone designator the date-time text of an XMP property ends with, if well formed.
std::u16string_view ZoneOf(std::u16string_view text) {
    const std::u16string_view zone = SplitXMPDate(text).Zone;
    return XMPZoneMinutes(zone) ? zone : std::u16string_view();
}

} // namespace

void TXMPPacket::UpdateDateTimeProperty(TXMPKnownNamespace schemaKind, std::u16string_view name,
                                        Quillet::TDateTime value, bool utc) {
    if (value == 0) {
        RemoveProperty(schemaKind, name);
        return;
    }
    Quillet::TDateParts date;
    Quillet::TTimeParts time;
    Quillet::DecodeDateTime(value, date, time);
    // A local time carries the zone that the packet already gave it; without one it
    // carries none, as a "Z" would claim UTC and readers would move the time by the
    // zone's offset. A UTC value says so.
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", date.Year, date.Month,
                  date.Day, time.Hour, time.Minute, time.Second, time.MilliSecond);
    std::u16string zone = utc ? u"Z" : u"";
    const TXMPSchema* schema = FindSchema(schemaKind);
    const TXMPProperty* property = schema ? schema->FindProperty(name) : nullptr;
    if (!utc && property && property->Kind() == TXMPPropertyKind::xpSimple)
        zone = ZoneOf(property->Value());
    UpdateProperty(schemaKind, name, Wide(text) + zone);
}

void TXMPPacket::RemoveProperty(TXMPKnownNamespace schemaKind, std::u16string_view name) {
    RemoveProperties(schemaKind, {name});
}

void TXMPPacket::RemoveProperties(TXMPKnownNamespace schemaKind,
                                  std::initializer_list<std::u16string_view> names) {
    if (TXMPSchema* schema = FindSchema(schemaKind)) schema->RemoveProperties(names);
}

} // namespace Vexa::Exif
