// The tags of one directory, kept in ascending ID order, and their typed reads and writes.

#include "Exif.h"

#include "ExifInternal.h"
#include "ExifUpdateBatch.h"
#include "platform/Checked.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"

#include <algorithm>
#include <cstring>

namespace Vexa::Exif {

namespace {

using ExifInternal::LoadAt;

constexpr int SubSecondDigits = 3;

} // namespace

TExifSection::~TExifSection() {
    // Freed without notifications: the tags no longer know their section.
    for (auto& tag : FTags)
        tag->FSection = nullptr;
    FTags.clear();
}

void TExifSection::TEnumerator::MoveNext() {
    const auto& tags = FSection->FTags;
    if (FIndex < tags.size() && tags[FIndex].get() == FCurrent) ++FIndex;
    FCurrent = FIndex < tags.size() ? tags[FIndex].get() : nullptr;
}

void TExifSection::LoadFromDirectory(const TTiffInfo& info, const TTiffDirectory& directory) {
    Clear();
    FLoadErrors = directory.LoadErrors;
    FTags.reserve(directory.Entries.size());
    for (const auto& entry : directory.Entries)
        FTags.push_back(std::make_unique<TExifTag>(this, entry, info));
    std::stable_sort(FTags.begin(), FTags.end(),
                     [](const auto& a, const auto& b) { return a->ID() < b->ID(); });
}

void TExifSection::LoadFromDirectory(const TTiffInfo& info, int64_t offset, int64_t adjustment) {
    LoadFromDirectory(info, LoadTiffDirectory(info, offset, adjustment));
}

bool TExifSection::FindIndex(uint16_t id, int& index) const {
    for (size_t i = 0; i < FTags.size(); ++i) {
        if (FTags[i]->ID() < id) continue;
        if (FTags[i]->ID() > id) break;
        index = static_cast<int>(i);
        return true;
    }
    return false;
}

bool TExifSection::Find(uint16_t id, TExifTag*& tag) const {
    int index;
    if (!FindIndex(id, index)) return false;
    tag = FTags[static_cast<size_t>(index)].get();
    return true;
}

TExifTag* TExifSection::Find(uint16_t id) const {
    TExifTag* tag = nullptr;
    Find(id, tag);
    return tag;
}

bool TExifSection::TagExists(uint16_t id, TTiffDataTypes allowedTypes, int32_t minCount) const {
    const TExifTag* tag = Find(id);
    return tag && allowedTypes.Contains(tag->DataType()) && tag->ElementCount() >= minCount;
}

size_t TExifSection::InsertPosition(uint16_t id) const {
    size_t i = 0;
    while (i < FTags.size() && FTags[i]->ID() <= id)
        ++i;
    return i;
}

TExifTag* TExifSection::Add(uint16_t id, TTiffDataType type, int32_t count) {
    if (!FExtendable) throw EIllegalEditOfExifData();
    if (Find(id)) throw ETagAlreadyExists(id);
    auto tag = std::make_unique<TExifTag>(this, id, type, count);
    TExifTag* added = tag.get();
    FTags.insert(FTags.begin() + static_cast<ptrdiff_t>(InsertPosition(id)), std::move(tag));
    Changed();
    return added;
}

TExifTag* TExifSection::AddOrUpdate(uint16_t id, TTiffDataType type, int32_t count,
                                    const void* data) {
    TExifTag* tag = Find(id);
    if (!tag) tag = Add(id, type, count);
    tag->UpdateData(type, count, data);
    return tag;
}

std::unique_ptr<TExifTag> TExifSection::Detach(size_t index) {
    std::unique_ptr<TExifTag> tag = std::move(FTags[index]);
    FTags.erase(FTags.begin() + static_cast<ptrdiff_t>(index));
    tag->FSection = nullptr;
    if (tag->ID() == TagIDs::MakerNote && FKind == TExifSectionKind::skExif && FOwner)
        FOwner->ResetMakerNote();
    return tag;
}

void TExifSection::TagDestroying(TExifTag* tag) {
    for (size_t i = 0; i < FTags.size(); ++i) {
        if (FTags[i].get() != tag) continue;
        // The tag is being freed already: give up ownership instead of freeing it again.
        Detach(i).release();
        Changed();
        return;
    }
}

bool TExifSection::Remove(uint16_t id) {
    int index;
    if (!FindIndex(id, index)) return false;
    Detach(static_cast<size_t>(index)).reset();
    Changed();
    return true;
}

void TExifSection::Remove(std::initializer_list<uint16_t> ids) {
    Remove(std::vector<uint16_t>(ids));
}

void TExifSection::Remove(const std::vector<uint16_t>& ids) {
    TExifUpdateBatch batch(FOwner);
    for (size_t i = FTags.size(); i-- > 0;) {
        if (std::find(ids.begin(), ids.end(), FTags[i]->ID()) == ids.end()) continue;
        Detach(i).reset();
        Changed();
    }
}

void TExifSection::Clear() {
    TExifUpdateBatch batch(FOwner);
    FLoadErrors = {};
    while (!FTags.empty()) {
        Detach(FTags.size() - 1).reset();
        Changed();
    }
}

void TExifSection::Assign(const TExifSection& source) {
    if (&source == this) return;
    TExifUpdateBatch batch(FOwner);
    Clear();
    for (const auto& tag : source.FTags)
        AddOrUpdate(tag->ID(), tag->DataType(), tag->ElementCount(), tag->Data());
}

bool TExifSection::RemovePaddingTag() {
    for (size_t i = 0; i < FTags.size(); ++i) {
        if (!FTags[i]->IsPadding()) continue;
        Detach(i).reset();
        Changed();
        return true;
    }
    return false;
}

void TExifSection::RemoveUnreadableTags() {
    bool removed = false;
    for (size_t i = FTags.size(); i-- > 0;)
        if (FTags[i]->Unreadable()) {
            Detach(i).reset();
            removed = true;
        }
    if (removed) Changed();
}

void TExifSection::TakeMissingTags(const TExifSection& source,
                                   std::initializer_list<uint16_t> skipped) {
    for (const auto& tag : source.FTags) {
        if (tag->Unreadable() || Find(tag->ID()) ||
            std::find(skipped.begin(), skipped.end(), tag->ID()) != skipped.end())
            continue;
        auto copy =
            std::make_unique<TExifTag>(this, tag->ID(), tag->DataType(), tag->ElementCount());
        copy->FData = tag->FData;
        FTags.insert(FTags.begin() + static_cast<ptrdiff_t>(InsertPosition(tag->ID())),
                     std::move(copy));
    }
}

// -------------------------------------------------------------------------------------

bool TExifSection::TryGetByteValue(uint16_t id, int index, uint8_t& value) const {
    const TExifTag* tag = Find(id);
    if (!tag || index < 0 || index >= tag->ElementCount()) return false;
    switch (tag->DataType()) {
    case TTiffDataType::tdByte:
    case TTiffDataType::tdSByte:
    case TTiffDataType::tdUndefined:
        value = tag->Data()[index];
        return true;
    default:
        return false;
    }
}

bool TExifSection::TryGetWordValue(uint16_t id, int index, uint16_t& value) const {
    const TExifTag* tag = Find(id);
    if (!tag || index < 0 || index >= tag->ElementCount()) return false;
    switch (tag->DataType()) {
    case TTiffDataType::tdByte:
    case TTiffDataType::tdSByte:
        value = tag->Data()[index];
        return true;
    case TTiffDataType::tdShort:
    case TTiffDataType::tdSShort:
        value = LoadAt<uint16_t>(tag->Data(), index);
        return true;
    default:
        return false;
    }
}

bool TExifSection::TryGetLongWordValue(uint16_t id, int index, uint32_t& value) const {
    const TExifTag* tag = Find(id);
    if (!tag || index < 0 || index >= tag->ElementCount()) return false;
    switch (tag->DataType()) {
    case TTiffDataType::tdByte:
    case TTiffDataType::tdSByte:
        value = tag->Data()[index];
        return true;
    case TTiffDataType::tdShort:
    case TTiffDataType::tdSShort:
        value = LoadAt<uint16_t>(tag->Data(), index);
        return true;
    case TTiffDataType::tdLong:
    case TTiffDataType::tdSLong:
        value = LoadAt<uint32_t>(tag->Data(), index);
        return true;
    default:
        return false;
    }
}

TOptionalLongWord TExifSection::GetLongWordValue(uint16_t id, int index) const {
    uint32_t value;
    if (!TryGetLongWordValue(id, index, value)) return {};
    return {value, false};
}

TFractionValue TExifSection::GetFractionValue(uint16_t id, int index,
                                              TFractionValue defaultValue) const {
    const TExifTag* tag = Find(id);
    if (!tag || index < 0 || index >= tag->ElementCount()) return defaultValue;
    if (tag->DataType() != TTiffDataType::tdRational &&
        tag->DataType() != TTiffDataType::tdSRational)
        return defaultValue;
    return {LoadAt<uint32_t>(tag->Data(), 2 * index), LoadAt<uint32_t>(tag->Data(), 2 * index + 1)};
}

bool TExifSection::TryGetStringValue(uint16_t id, std::string& value) const {
    const TExifTag* tag = Find(id);
    if (!tag || tag->DataType() != TTiffDataType::tdAscii || tag->ElementCount() < 1) return false;
    // The text ends at its first zero. Some writers leave the terminating zero out of the
    // count, others count bytes of other data behind it.
    const auto* bytes = reinterpret_cast<const char*>(tag->Data());
    const auto* zero =
        static_cast<const char*>(std::memchr(bytes, 0, static_cast<size_t>(tag->ElementCount())));
    value.assign(bytes, zero ? zero : bytes + tag->ElementCount());
    return true;
}

std::string TExifSection::GetStringValue(uint16_t id, const std::string& defaultValue) const {
    std::string value;
    return TryGetStringValue(id, value) ? value : defaultValue;
}

bool TExifSection::TryGetWideStringValue(uint16_t id, std::u16string& value) const {
    const TExifTag* tag = Find(id);
    if (!tag || tag->DataType() != TTiffDataType::tdByte || tag->ElementCount() < 2) return false;
    value.assign(static_cast<size_t>(tag->ElementCount() / 2 - 1), u'\0');
    std::memcpy(value.data(), tag->Data(), value.size() * 2);
    return true;
}

std::u16string TExifSection::GetWideStringValue(uint16_t id,
                                                const std::u16string& defaultValue) const {
    std::u16string value;
    return TryGetWideStringValue(id, value) ? value : defaultValue;
}

TExifSection& TExifSection::SubSecondSection() const {
    if (FOwner) return FOwner->OwnerSection(TExifSectionKind::skExif);
    return const_cast<TExifSection&>(*this);
}

namespace {

// The milliseconds a sub-second tag gives its date-time: its first three digits, padded;
// 0 when it is missing or unreadable.
int SubSecondMilliseconds(const TExifTag* subSeconds) {
    if (!subSeconds || subSeconds->DataType() != TTiffDataType::tdAscii ||
        subSeconds->ElementCount() <= 1)
        return 0;
    const auto* bytes = reinterpret_cast<const char*>(subSeconds->Data());
    std::string digits(bytes, bytes + std::min(subSeconds->ElementCount() - 1, SubSecondDigits));
    digits.resize(SubSecondDigits, '0');
    int milliseconds;
    return Quillet::TryStrToInt(digits, milliseconds) ? milliseconds : 0;
}

} // namespace

TDateTime TExifSection::GetDateTimeValue(uint16_t mainID, uint16_t subSecondID,
                                         TDateTime defaultValue) const {
    TDateTime value;
    if (!TryExifStringToDateTime(GetStringValue(mainID), value)) return defaultValue;
    const int milliseconds = SubSecondMilliseconds(SubSecondSection().Find(subSecondID));
    return value + (value < 0 ? -1 : 1) * milliseconds / Quillet::MSecsPerDay;
}

// -------------------------------------------------------------------------------------

TExifTag* TExifSection::SetElement(uint16_t id, TTiffDataType type, int index, const void* value) {
    if (index < 0) throw Quillet::ERangeError();
    TExifTag* tag = Find(id);
    if (tag)
        tag->UpdateData(type, std::max(tag->ElementCount(), index + 1), nullptr);
    else
        tag = Add(id, type, index + 1);
    const int width = TiffElementSize(type);
    uint8_t* element = tag->FData.data() + static_cast<size_t>(index) * static_cast<size_t>(width);
    if (std::memcmp(element, value, static_cast<size_t>(width)) != 0) {
        std::memcpy(element, value, static_cast<size_t>(width));
        tag->Changed(TExifTagChangeKind::tcData);
    }
    return tag;
}

TExifTag* TExifSection::SetByteValue(uint16_t id, int index, uint8_t value) {
    return SetElement(id, TTiffDataType::tdByte, index, &value);
}

TExifTag* TExifSection::SetWordValue(uint16_t id, int index, uint16_t value) {
    return SetElement(id, TTiffDataType::tdShort, index, &value);
}

TExifTag* TExifSection::SetLongWordValue(uint16_t id, int index, uint32_t value) {
    return SetElement(id, TTiffDataType::tdLong, index, &value);
}

void TExifSection::SetFractionValue(uint16_t id, int index, TFractionValue value,
                                    TTiffDataType type) {
    if (value != TFractionValue{0, 0}) {
        SetElement(id, type, index, &value);
        return;
    }
    TExifTag* tag = Find(id);
    if (!tag || index < 0 || index >= tag->ElementCount()) return;
    if (index == tag->ElementCount() - 1) {
        if (index == 0)
            Remove(id);
        else
            tag->SetElementCount(index);
    } else {
        SetElement(id, type, index, &value);
    }
}

void TExifSection::SetStringValue(uint16_t id, const std::string& value) {
    if (value.empty()) {
        Remove(id);
        return;
    }
    if (FOwner && FOwner->EnforceASCII() && std::any_of(value.begin(), value.end(), [](char c) {
            return static_cast<uint8_t>(c) > 127;
        }))
        throw ENotOnlyASCIIError();
    std::vector<uint8_t> data(value.begin(), value.end());
    data.push_back(0);
    const auto count = static_cast<int32_t>(data.size());
    TExifTag* tag = Find(id);
    if (!tag) tag = Add(id, TTiffDataType::tdAscii, count);
    tag->UpdateData(TTiffDataType::tdAscii, count, data.data());
}

void TExifSection::SetWideStringValue(uint16_t id, const std::u16string& value) {
    if (value.empty()) {
        Remove(id);
        return;
    }
    std::u16string data = value;
    data.push_back(u'\0');
    const auto count = static_cast<int32_t>(data.size() * 2);
    TExifTag* tag = Find(id);
    if (!tag) tag = Add(id, TTiffDataType::tdByte, count);
    tag->UpdateData(TTiffDataType::tdByte, count, data.data());
}

void TExifSection::SetDateTimeValue(uint16_t mainID, uint16_t subSecondID, TDateTime value) {
    TExifSection& subSection = SubSecondSection();
    TExifTag* subSeconds = subSection.Find(subSecondID);
    if (!subSeconds && value != 0 && FOwner && FOwner->AlwaysWritePreciseTimes())
        subSeconds = subSection.Add(subSecondID, TTiffDataType::tdAscii, SubSecondDigits + 1);
    if (value == 0) {
        Remove(mainID);
        if (subSeconds) subSection.Remove(subSecondID);
        return;
    }
    const TExifDateTimeTexts& texts = ExifDateTimeTexts(value);
    SetStringValue(mainID, texts.DateTime);
    // A sub-second tag that already gives the value's milliseconds stays as it was written:
    // it may hold more digits than milliseconds, and a time moved by whole seconds keeps
    // every one of them.
    if (subSeconds && SubSecondMilliseconds(subSeconds) != Quillet::MilliSecondOf(value)) {
        subSeconds->SetDataType(TTiffDataType::tdAscii);
        subSeconds->SetAsString(texts.MilliSeconds);
    }
}

// -------------------------------------------------------------------------------------

void TExifSection::Changed() {
    if (FOwner) FOwner->Changed(this);
}

void TExifSection::TagChanged(TExifTag* tag, TExifTagChangeKind kind) {
    if (kind == TExifTagChangeKind::tcID) {
        const auto it = std::find_if(FTags.begin(), FTags.end(),
                                     [tag](const auto& held) { return held.get() == tag; });
        if (it != FTags.end()) {
            std::unique_ptr<TExifTag> moved = std::move(*it);
            FTags.erase(it);
            const auto before = std::find_if(FTags.begin(), FTags.end(), [tag](const auto& held) {
                return held->ID() > tag->ID();
            });
            FTags.insert(before, std::move(moved));
        }
    }
    Changed();
}

void TExifSection::CheckTagChange(TExifTag* tag, uint16_t newID, TTiffDataType newType,
                                  int32_t newCount) {
    if (newID != tag->ID()) {
        if (!FExtendable) throw EIllegalEditOfExifData();
        const TExifTag* other = Find(newID);
        if (other && other != tag) throw ETagAlreadyExists(newID);
    }
    const auto newSize =
        Quillet::CheckedMul<int64_t>(std::max(newCount, 0), TiffElementSize(newType));
    if (!FExtendable && *newSize > 4 && *newSize > tag->InitialDataSize())
        throw EIllegalEditOfExifData();
    if (FKind == TExifSectionKind::skExif && tag->ID() == TagIDs::MakerNote && FOwner)
        FOwner->ResetMakerNote();
}

} // namespace Vexa::Exif
