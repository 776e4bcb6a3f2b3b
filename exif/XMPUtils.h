#pragma once
// The XMP packet beside the EXIF data: a tree of schemas (one per namespace) and
// properties, read from RDF/XML through libxml2, written back as text, and updated under
// a write policy.

#include "ExifErrors.h"
#include "platform/DateTime.h"
#include "platform/Streams.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;

namespace Vexa::Exif {

using Quillet::TStream;

// The first bytes of an APP1 payload that holds an XMP packet: the XMP basic namespace
// URI and one zero byte.
inline constexpr std::string_view XMPSignature{"http://ns.adobe.com/xap/1.0/\0", 29};

// An XMP date text cut at its zone designator: Zone is what follows the time's first "Z",
// "+" or "-" (well formed: "Z", "+hh:mm" or "-hh:mm"); a date without a time has none.
struct TXMPDateParts {
    std::u16string_view Local, Zone;
};
TXMPDateParts SplitXMPDate(std::u16string_view text);

// Minutes east of UTC of a well-formed zone designator: "Z", "+hh:mm" or "-hh:mm".
std::optional<int> XMPZoneMinutes(std::u16string_view zone);

struct TXMPDate {
    Quillet::TDateTime Value = 0; // as written, in the zone the text names if any
    std::optional<int> ZoneMinutes;
};
// An XMP date "YYYY-MM-DD", optionally with "Thh:mm", ":ss", a fraction of a second and a
// zone designator; nullopt for anything else, an impossible date or time included.
std::optional<TXMPDate> ParseXMPDate(std::u16string_view text);

class EInvalidXMPPacket : public EVexaExifException {
public:
    EInvalidXMPPacket();
};

class EInvalidXMPOperation : public EVexaExifException {
    using EVexaExifException::EVexaExifException;
};

enum class TXMPWritePolicy : uint8_t { wpAlways, wpExistingOnly, wpRemove };

enum class TXMPPropertyKind : uint8_t { xpSimple, xpStructure, xpAltArray, xpBagArray, xpSeqArray };

// The namespaces the engine knows by number; xsUnknown stands for a custom one.
enum class TXMPKnownNamespace : uint8_t {
    xsUnknown,
    xsRDF,
    xsCameraRaw,
    xsGraphics,
    xsDimensions,
    xsDublinCore,
    xsFont,
    xsExif,
    xsExifAux,
    xsIPTC,
    xsJob,
    xsMicrosoftPhoto,
    xsPDF,
    xsPhotoshop,
    xsResourceEvent,
    xsResourceRef,
    xsGraphicsImage,
    xsTIFF,
    xsVersion,
    xsXMPBasic,
    xsBasicJob,
    xsDynamicMedia,
    xsMediaManagement,
    xsPagedText,
    xsRights
};

inline constexpr int XMPKnownNamespaceCount = 24;

// The standard prefix and URI of a known namespace (empty for xsUnknown).
std::u16string_view KnownXMPPrefix(TXMPKnownNamespace kind);
std::u16string_view KnownXMPURI(TXMPKnownNamespace kind);
// The known namespace with this URI, compared without regard to case; xsUnknown if none.
TXMPKnownNamespace FindKnownXMPNamespace(std::u16string_view uri);

class TXMPPacket;
class TXMPSchema;
class TXMPProperty;

// The prefix and URI of a schema or property: a known namespace, optionally with a
// prefix of its own, or a custom pair.
class TXMPNamespaceInfo {
public:
    TXMPNamespaceInfo() = default;
    TXMPNamespaceInfo(const TXMPNamespaceInfo&) = delete;
    TXMPNamespaceInfo& operator=(const TXMPNamespaceInfo&) = delete;

    TXMPKnownNamespace Kind() const { return FKind; }
    std::u16string Prefix() const;
    std::u16string URI() const;
    const std::u16string& CustomPrefix() const { return FCustomPrefix; }
    const std::u16string& CustomURI() const { return FCustomURI; }

    // A prefix that equals the known namespace's standard one stores no custom prefix.
    void SetCustomPrefix(std::u16string_view prefix);
    // Takes a prefix and URI as found in a document; returns whether anything changed.
    bool Update(std::u16string_view prefix, std::u16string_view uri);
    // Copies kind and custom pair from source without calling OnChange, which stays.
    void Assign(const TXMPNamespaceInfo& source);

    // Installed by the owning schema or property.
    std::function<void()> OnChange;

private:
    void SetFields(TXMPKnownNamespace kind, std::u16string prefix, std::u16string uri);
    bool SameAs(TXMPKnownNamespace kind, const std::u16string& prefix,
                const std::u16string& uri) const;

    TXMPKnownNamespace FKind = TXMPKnownNamespace::xsUnknown;
    std::u16string FCustomPrefix;
    std::u16string FCustomURI;
};

// One property of a schema, or a field or item of a structure or array. Every change
// tells the packet, which then drops its loaded text.
class TXMPProperty {
public:
    TXMPProperty(TXMPSchema& schema, TXMPProperty* parentProperty);
    ~TXMPProperty();
    TXMPProperty(const TXMPProperty&) = delete;
    TXMPProperty& operator=(const TXMPProperty&) = delete;

    // The local name; an alt-array item's name is its language, bag and sequence items
    // have none.
    const std::u16string& Name() const { return FName; }
    // An empty name raises EInvalidXMPOperation.
    void SetName(std::u16string_view name);
    TXMPPropertyKind Kind() const { return FKind; }
    void SetKind(TXMPPropertyKind kind);
    // The raw text of a simple property.
    const std::u16string& Value() const { return FValue; }
    // A simple value that was read from rdf:resource: a URI, written back as one.
    bool IsResourceReference() const { return FIsResourceReference; }
    // The value as one text, whatever the kind; defaultValue where there is none.
    std::u16string ReadValue(std::u16string_view defaultValue = {}) const;
    void WriteValue(std::u16string_view text);

    TXMPNamespaceInfo& NamespaceInfo() { return FNamespaceInfo; }
    const TXMPNamespaceInfo& NamespaceInfo() const { return FNamespaceInfo; }
    bool InheritsNamespace() const { return FInheritsNamespace; }
    TXMPProperty* ParentProperty() const { return FParentProperty; }
    TXMPSchema& Schema() const { return FSchema; }

    int SubPropertyCount() const { return static_cast<int>(FSubProperties.size()); }
    TXMPProperty& SubProperties(int index) const { return *FSubProperties.at(index); }
    // The last sub-property with exactly this name, or nullptr.
    TXMPProperty* FindSubProperty(std::u16string_view name) const;
    TXMPProperty& AddSubProperty(std::u16string_view name);
    TXMPProperty& SubPropertyByName(std::u16string_view name);
    // Removes the first sub-property with this name; returns whether there was one.
    bool RemoveSubProperty(std::u16string_view name);
    void SetSubPropertyCount(int count);

    // Sets, adds or removes a sub-property under the owning packet's write policy.
    void UpdateSubProperty(std::u16string_view name, TXMPPropertyKind kind,
                           std::u16string_view text);
    void UpdateIntSubProperty(std::u16string_view name, int value);
    void UpdateBoolSubProperty(std::u16string_view name, bool value);

private:
    friend class TXMPSchema;
    void LoadFrom(_xmlNode* node);
    void NamespaceChanged();
    void PassNamespaceOn();
    TXMPProperty& AppendSubProperty(std::u16string name);
    void Changed();

    TXMPSchema& FSchema;
    TXMPProperty* FParentProperty;
    std::u16string FName;
    TXMPPropertyKind FKind = TXMPPropertyKind::xpSimple;
    std::u16string FValue;
    TXMPNamespaceInfo FNamespaceInfo;
    bool FInheritsNamespace = true;
    bool FIsResourceReference = false;
    std::vector<std::unique_ptr<TXMPProperty>> FSubProperties;
};

// The properties of one namespace, in load or creation order.
class TXMPSchema {
public:
    TXMPSchema(TXMPPacket& owner, std::u16string_view uri);
    ~TXMPSchema();
    TXMPSchema(const TXMPSchema&) = delete;
    TXMPSchema& operator=(const TXMPSchema&) = delete;

    TXMPPacket& Owner() const { return FOwner; }
    // The URI is the schema's key in its packet; only the prefix can change.
    const TXMPNamespaceInfo& NamespaceInfo() const { return FNamespaceInfo; }
    std::u16string PreferredPrefix() const { return FNamespaceInfo.Prefix(); }
    void SetPreferredPrefix(std::u16string_view prefix);
    std::u16string URI() const { return FNamespaceInfo.URI(); }

    int PropertyCount() const { return static_cast<int>(FProperties.size()); }
    TXMPProperty& Properties(int index) const { return *FProperties.at(index); }
    // The first property with exactly this name, or nullptr.
    TXMPProperty* FindProperty(std::u16string_view name) const;
    TXMPProperty& AddProperty(std::u16string_view name);
    // Builds a property from an element or attribute of a document being loaded.
    void LoadProperty(_xmlNode* node);
    // Deletes every property with one of these names; returns whether any was deleted.
    bool RemoveProperties(std::initializer_list<std::u16string_view> names);
    bool RemoveProperty(std::u16string_view name) { return RemoveProperties({name}); }

private:
    friend class TXMPProperty;
    void Changed();

    TXMPPacket& FOwner;
    TXMPNamespaceInfo FNamespaceInfo;
    std::vector<std::unique_ptr<TXMPProperty>> FProperties;
    bool FLoading = false;
};

// An XMP packet: its schemas sorted by namespace URI without regard to case, the text
// it was loaded from (written back unchanged until the model changes), and the policy
// under which the update operations write.
class TXMPPacket : public Quillet::IStreamPersist {
public:
    using TNotifyEvent = std::function<void(TXMPPacket& sender)>;
    using TLoadErrorEvent = std::function<void(TXMPPacket& sender, TStream& stream)>;

    TXMPPacket();
    ~TXMPPacket() override;
    TXMPPacket(const TXMPPacket&) = delete;
    TXMPPacket& operator=(const TXMPPacket&) = delete;

    // Loads another packet's text and signature flag; nullptr clears.
    void Assign(const TXMPPacket* source);

    void LoadFromStream(TStream& stream) override;
    // Reads a packet from the position to the end; on false the schemas, About and
    // RawXML are unchanged.
    bool TryLoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const override;

    // The packet text as loaded, or the model serialised when it changed since.
    const std::string& RawXML() const;
    // Empty text clears the packet; anything else is loaded and raises when invalid.
    void SetRawXML(std::string_view text);

    void Clear();
    bool IsEmpty() const { return FSchemas.empty(); }

    const std::u16string& About() const { return FAbout; }
    void SetAbout(std::u16string_view about);

    int SchemaCount() const { return static_cast<int>(FSchemas.size()); }
    TXMPSchema& Schemas(int index) const { return *FSchemas.at(index); }
    TXMPSchema* FindSchema(TXMPKnownNamespace kind) const;
    TXMPSchema* FindSchema(std::u16string_view uri) const;
    // The schema of this URI, created empty (and without notification) when absent.
    TXMPSchema& GetSchema(std::u16string_view uri);

    // Mirrors a value under the write policy: wpAlways creates schema and property,
    // wpExistingOnly rewrites only what is there, wpRemove or an empty text deletes. A
    // TIFF name in upper case also rewrites an existing copy spelt in lower case.
    void UpdateProperty(TXMPKnownNamespace schemaKind, std::u16string_view name,
                        std::u16string_view text,
                        TXMPPropertyKind kind = TXMPPropertyKind::xpSimple);
    void UpdateIntProperty(TXMPKnownNamespace schemaKind, std::u16string_view name, int value);
    // Written as yyyy-mm-ddThh:nn:ss.zzz, followed by "Z" for a UTC value, else by the
    // zone offset the property had; the value 0 (no date) deletes.
    void UpdateDateTimeProperty(TXMPKnownNamespace schemaKind, std::u16string_view name,
                                Quillet::TDateTime value, bool utc = false);
    void RemoveProperty(TXMPKnownNamespace schemaKind, std::u16string_view name);
    void RemoveProperties(TXMPKnownNamespace schemaKind,
                          std::initializer_list<std::u16string_view> names);

    TXMPWritePolicy XMPWritePolicy() const { return FWritePolicy; }
    void SetXMPWritePolicy(TXMPWritePolicy policy) { FWritePolicy = policy; }
    bool HasSignature() const { return FHasSignature; }
    void SetHasSignature(bool value) { FHasSignature = value; }

    TNotifyEvent OnChange;
    TLoadErrorEvent OnLoadError;

protected:
    // Drops RawXML when dropRawXML is set, then raises OnChange.
    virtual void Changed(bool dropRawXML = true);
    // Calls OnLoadError, or raises EInvalidXMPPacket when none is set.
    virtual void DoLoadError(TStream& stream);

private:
    friend class TXMPSchema;
    friend class TXMPProperty;
    void UpdateOneProperty(TXMPKnownNamespace schemaKind, std::u16string_view name,
                           std::u16string_view text, TXMPPropertyKind kind, TXMPWritePolicy policy);
    bool ClearSilently();
    std::string Serialise() const;

    std::u16string FAbout;
    // The x:xmptk of the loaded packet: the toolkit that wrote it, kept on a rewrite.
    std::string FToolkit;
    using TSchemaList = std::vector<std::unique_ptr<TXMPSchema>>;
    std::pair<TSchemaList::const_iterator, TSchemaList::const_iterator>
    SchemasSortingWith(std::u16string_view uri) const;

    TSchemaList FSchemas;
    TXMPWritePolicy FWritePolicy = TXMPWritePolicy::wpAlways;
    bool FHasSignature = false;
    mutable std::string FRawXML;
};

} // namespace Vexa::Exif
