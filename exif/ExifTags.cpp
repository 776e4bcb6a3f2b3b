// One tag with its raw data: changing type, count and data, its text form, and writing
// it as a directory entry.

#include "Exif.h"

#include "ExifInternal.h"

#include "platform/Checked.h"
#include "platform/Digits.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Vexa::Exif {

namespace {

using ExifInternal::HasNonASCII;
using ExifInternal::LoadAt;
using ExifInternal::StoreAt;

bool IsKeptIntegerType(TTiffDataType type) {
    switch (type) {
    case TTiffDataType::tdByte:
    case TTiffDataType::tdShort:
    case TTiffDataType::tdLong:
    case TTiffDataType::tdSByte:
    case TTiffDataType::tdSShort:
        return true;
    default:
        return false;
    }
}

// The exact data size of count elements; a size that no tag can hold is the caller's error.
int32_t CheckedDataSize(TTiffDataType type, int32_t count) {
    const auto size = Quillet::CheckedMul<int32_t>(count, TiffElementSize(type));
    if (!size) throw Quillet::ERangeError();
    return *size;
}

uint32_t ElementAsUnsigned(const uint8_t* data, int width, int index) {
    switch (width) {
    case 1:
        return data[index];
    case 2:
        return LoadAt<uint16_t>(data, index);
    default:
        return LoadAt<uint32_t>(data, index);
    }
}

void StoreUnsigned(uint8_t* data, int width, int index, uint32_t value) {
    switch (width) {
    case 1:
        data[index] = static_cast<uint8_t>(value);
        break;
    case 2:
        StoreAt<uint16_t>(data, index, static_cast<uint16_t>(value));
        break;
    default:
        StoreAt<uint32_t>(data, index, value);
        break;
    }
}

std::string FractionText(uint32_t numerator, uint32_t denominator, bool isSigned) {
    if (denominator == 0) return {};
    if (!isSigned) {
        if (denominator == 1) return std::to_string(numerator);
        return std::to_string(numerator) + "/" + std::to_string(denominator);
    }
    const auto signedNumerator = static_cast<int32_t>(numerator);
    if (denominator == 1) return std::to_string(signedNumerator);
    return std::to_string(signedNumerator) + "/" +
           std::to_string(static_cast<int32_t>(denominator));
}

std::string ElementText(TTiffDataType type, const uint8_t* data, int index) {
    switch (type) {
    case TTiffDataType::tdByte:
        return std::to_string(data[index]);
    case TTiffDataType::tdShort:
        return std::to_string(LoadAt<uint16_t>(data, index));
    case TTiffDataType::tdLong:
        return std::to_string(LoadAt<uint32_t>(data, index));
    case TTiffDataType::tdSByte:
        return std::to_string(static_cast<int8_t>(data[index]));
    case TTiffDataType::tdSShort:
        return std::to_string(LoadAt<int16_t>(data, index));
    case TTiffDataType::tdSLong:
    case TTiffDataType::tdIFD:
        return std::to_string(LoadAt<int32_t>(data, index));
    case TTiffDataType::tdRational:
    case TTiffDataType::tdSRational:
        return FractionText(LoadAt<uint32_t>(data, 2 * index),
                            LoadAt<uint32_t>(data, 2 * index + 1),
                            type == TTiffDataType::tdSRational);
    case TTiffDataType::tdFloat:
        return Quillet::FloatToStr(LoadAt<float>(data, index));
    case TTiffDataType::tdDouble:
        return Quillet::FloatToStr(LoadAt<double>(data, index));
    default:
        return {};
    }
}

// Items of a comma-separated list; an item may be enclosed in double quotes, with a
// doubled quote standing for one, so that a list joined by AsString reads back.
std::vector<std::string> SplitCommaText(const std::string& text) {
    std::vector<std::string> items(1);
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                items.back() += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == ',' && !quoted) {
            items.emplace_back();
        } else {
            items.back() += c;
        }
    }
    return items;
}

std::string JoinCommaText(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += ',';
        const std::string& item = items[i];
        if (item.find_first_of(" ,\"") == std::string::npos) {
            text += item;
            continue;
        }
        text += '"';
        for (char c : item)
            text += c == '"' ? std::string("\"\"") : std::string(1, c);
        text += '"';
    }
    return text;
}

int64_t IntegerInRange(const std::string& item, int64_t low, int64_t high) {
    int64_t value;
    if (!Quillet::TryStrToInt64(item, value))
        Quillet::StrToInt(item); // raises the conversion error
    if (value < low || value > high) throw Quillet::ERangeError();
    return value;
}

// A fraction item: "n/d" or "n"; anything else is the missing value 0/0.
TFractionValue ParseFraction(std::string_view item, bool isSigned) {
    const int64_t low = isSigned ? std::numeric_limits<int32_t>::min() : 0;
    const int64_t high =
        isSigned ? std::numeric_limits<int32_t>::max() : std::numeric_limits<uint32_t>::max();
    auto part = [&](std::string_view text, uint32_t& value) {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        if (text.empty() || text.front() == '$' ||
            text.find_first_not_of("+-0123456789") != text.npos)
            return false;
        int64_t wide;
        if (!Quillet::TryStrToInt64(text, wide) || wide < low || wide > high) return false;
        value = static_cast<uint32_t>(wide);
        return true;
    };
    TFractionValue fraction{0, 1};
    const auto slash = item.find('/');
    const bool ok = slash == std::string_view::npos
                        ? part(item, fraction.Numerator)
                        : part(item.substr(0, slash), fraction.Numerator) &&
                              part(item.substr(slash + 1), fraction.Denominator);
    return ok ? fraction : TFractionValue{};
}

std::vector<uint8_t> ASCIIData(const std::string& text) {
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    return data;
}

} // namespace

// -------------------------------------------------------------------------------------

TExifTag::TExifTag(TExifSection* section, uint16_t id, TTiffDataType type, int32_t count)
    : FDataType(type), FElementCount(std::max(count, 0)), FID(id), FSection(section) {
    FData.assign(static_cast<size_t>(CheckedDataSize(type, FElementCount)), 0);
    FInitialDataSize = DataSize();
}

TExifTag::TExifTag(TExifSection* section, const TTiffDirectoryEntry& entry, const TTiffInfo& info)
    : FDataType(TTiffDataType::tdUndefined), FElementCount(0), FID(entry.ID),
      FLoadedDataOffset(entry.DataOffset), FSection(section) {
    if (IsWellFormed(entry)) {
        FDataType = entry.DataType;
        FElementCount = entry.ElementCount;
        // The reader has checked that these bytes lie inside the stream.
        FData.assign(static_cast<size_t>(EntryDataSize(entry)), 0);
        if (FElementCount > 0) ReadTagData(info, entry, FData.data());
    } else {
        FUnreadable = true;
    }
    FInitialDataSize = DataSize();
}

TExifTag::~TExifTag() {
    if (FSection) FSection->TagDestroying(this);
}

void TExifTag::Assign(const TExifTag* source) {
    if (!source) {
        SetElementCount(0);
        return;
    }
    if (!FSection || FSection != source->FSection) SetID(source->FID);
    UpdateData(source->FDataType, source->FElementCount, source->FData.data());
}

void TExifTag::SetID(uint16_t value) {
    if (value == FID) return;
    if (FSection) FSection->CheckTagChange(this, value, FDataType, FElementCount);
    FID = value;
    Changed(TExifTagChangeKind::tcID);
}

void TExifTag::SetDataType(TTiffDataType value) {
    if (value != FDataType) UpdateData(value, FElementCount, nullptr);
}

void TExifTag::SetElementCount(int32_t value) {
    if (value != FElementCount) UpdateData(FDataType, value, nullptr);
}

void TExifTag::UpdateData(TTiffDataType newType, int32_t newCount, const void* newData) {
    newCount = std::max(newCount, 0);
    if (!newData && newType == FDataType && newCount == FElementCount) return;
    const int oldWidth = TiffElementSize(FDataType);
    const int newWidth = TiffElementSize(newType);
    if (newWidth == 0) throw EInvalidTiffData();
    const int32_t oldSize = DataSize();
    const int32_t newSize = CheckedDataSize(newType, newCount);
    if (FSection) FSection->CheckTagChange(this, FID, newType, newCount);

    // The new data may be our own block, so it is copied before anything is resized.
    std::vector<uint8_t> given;
    if (newData) {
        const auto* bytes = static_cast<const uint8_t*>(newData);
        given.assign(bytes, bytes + newSize);
    }
    std::vector<uint32_t> keptValues;
    if (!newData && oldSize != newSize && IsKeptIntegerType(FDataType) &&
        IsKeptIntegerType(newType) && FElementCount > 0 && newCount > 0) {
        const int kept = std::min(FElementCount, newCount);
        for (int i = 0; i < kept; ++i)
            keptValues.push_back(ElementAsUnsigned(FData.data(), oldWidth, i));
    }

    FData.resize(static_cast<size_t>(newSize), 0);
    if (newData) {
        FData = std::move(given);
    } else if (oldWidth != newWidth) {
        std::fill_n(FData.begin(), std::min(oldSize, newSize), 0);
        for (size_t i = 0; i < keptValues.size(); ++i)
            StoreUnsigned(FData.data(), newWidth, static_cast<int>(i), keptValues[i]);
    }
    FDataType = newType;
    FElementCount = newCount;
    Changed(oldSize != newSize ? TExifTagChangeKind::tcDataSize : TExifTagChangeKind::tcData);
}

void TExifTag::UpdateData(const void* newData) {
    if (!FData.empty()) std::memmove(FData.data(), newData, FData.size());
    Changed(TExifTagChangeKind::tcData);
}

bool TExifTag::IsPadding() const {
    return FID == TagIDs::Padding && FDataType == TTiffDataType::tdUndefined && FElementCount > 1 &&
           FData[0] == 0x1C && FData[1] == 0xEA;
}

bool TExifTag::IsWideStringTag() const {
    return FDataType == TTiffDataType::tdByte && FSection &&
           FSection->Kind() == TExifSectionKind::skMain && FID >= TagIDs::XPTitle &&
           FID <= TagIDs::XPSubject;
}

void TExifTag::Changed(TExifTagChangeKind kind) {
    if (kind != TExifTagChangeKind::tcID) {
        FTextCache.clear();
        FUnreadable = false;
    }
    if (FSection) FSection->TagChanged(this, kind);
}

bool TExifTag::EnforcesASCII() const {
    return FSection && FSection->Owner() && FSection->Owner()->EnforceASCII();
}

std::string TExifTag::AsString() {
    if (!FTextCache.empty() || FElementCount == 0) return FTextCache;
    FTextCache = ComputeText();
    return FTextCache;
}

std::string TExifTag::ComputeText() const {
    const auto* bytes = reinterpret_cast<const char*>(FData.data());
    if (FDataType == TTiffDataType::tdAscii) return std::string(bytes, bytes + FElementCount - 1);
    if (FDataType == TTiffDataType::tdUndefined) {
        static const char digits[] = "0123456789ABCDEF";
        std::string text;
        text.reserve(FData.size() * 2);
        for (uint8_t b : FData) {
            text += digits[b >> 4];
            text += digits[b & 15];
        }
        return text;
    }
    if (IsWideStringTag()) {
        const int units = FElementCount < 2 ? 0 : FElementCount / 2 - 1;
        std::u16string wide(static_cast<size_t>(units), u'\0');
        std::memcpy(wide.data(), FData.data(), static_cast<size_t>(units) * 2);
        return Quillet::Utf16ToUtf8(wide);
    }
    if (FElementCount == 1) return ElementText(FDataType, FData.data(), 0);
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(FElementCount));
    for (int i = 0; i < FElementCount; ++i)
        items.push_back(ElementText(FDataType, FData.data(), i));
    return JoinCommaText(items);
}

void TExifTag::SetAsString(const std::string& value) {
    if (value.empty()) {
        SetElementCount(0);
    } else if (FDataType == TTiffDataType::tdAscii) {
        if (EnforcesASCII() && HasNonASCII(value)) throw ENotOnlyASCIIError();
        const auto data = ASCIIData(value);
        UpdateData(TTiffDataType::tdAscii, static_cast<int32_t>(data.size()), data.data());
    } else if (FDataType == TTiffDataType::tdUndefined) {
        std::vector<uint8_t> data(value.size() / 2, 0);
        for (size_t i = 0; i < data.size(); ++i) {
            const int high = Quillet::HexDigitValue(value[2 * i]);
            const int low = Quillet::HexDigitValue(value[2 * i + 1]);
            if (high < 0 || low < 0) break;
            data[i] = static_cast<uint8_t>(high * 16 + low);
        }
        UpdateData(TTiffDataType::tdUndefined, static_cast<int32_t>(data.size()), data.data());
    } else if (IsWideStringTag()) {
        std::u16string wide = Quillet::Utf8ToUtf16(value);
        wide.push_back(u'\0');
        UpdateData(TTiffDataType::tdByte, static_cast<int32_t>(wide.size() * 2), wide.data());
    } else {
        const auto items = SplitCommaText(value);
        const int width = TiffElementSize(FDataType);
        std::vector<uint8_t> data(items.size() * static_cast<size_t>(width), 0);
        for (size_t n = 0; n < items.size(); ++n) {
            const std::string& item = items[n];
            const int i = static_cast<int>(n);
            switch (FDataType) {
            case TTiffDataType::tdByte:
                data[n] = static_cast<uint8_t>(IntegerInRange(item, 0, 255));
                break;
            case TTiffDataType::tdShort:
                StoreAt<uint16_t>(data.data(), i,
                                  static_cast<uint16_t>(IntegerInRange(item, 0, 65535)));
                break;
            case TTiffDataType::tdLong:
                StoreAt<uint32_t>(data.data(), i,
                                  static_cast<uint32_t>(IntegerInRange(item, 0, 4294967295)));
                break;
            case TTiffDataType::tdSByte:
                data[n] = static_cast<uint8_t>(IntegerInRange(item, -128, 127));
                break;
            case TTiffDataType::tdSShort:
                StoreAt<int16_t>(data.data(), i,
                                 static_cast<int16_t>(IntegerInRange(item, -32768, 32767)));
                break;
            case TTiffDataType::tdSLong:
            case TTiffDataType::tdIFD:
                StoreAt<int32_t>(data.data(), i, Quillet::StrToInt(item));
                break;
            case TTiffDataType::tdRational:
            case TTiffDataType::tdSRational:
                StoreAt<TFractionValue>(
                    data.data(), i, ParseFraction(item, FDataType == TTiffDataType::tdSRational));
                break;
            case TTiffDataType::tdFloat:
                StoreAt<float>(data.data(), i, static_cast<float>(Quillet::StrToFloat(item)));
                break;
            case TTiffDataType::tdDouble:
                StoreAt<double>(data.data(), i, Quillet::StrToFloat(item));
                break;
            default:
                break;
            }
        }
        UpdateData(FDataType, static_cast<int32_t>(items.size()), data.data());
    }
    FTextCache = value;
}

// -------------------------------------------------------------------------------------

void WriteTagEntry(const TExifTag& tag, TStream& stream, TByteOrder order, int64_t dataOffset) {
    WriteWord(stream, tag.ID(), order);
    WriteWord(stream, static_cast<uint16_t>(tag.DataType()), order);
    WriteLongInt(stream, tag.ElementCount(), order);
    const int32_t size = tag.DataSize();
    if (size > 4) {
        WriteLongInt(stream, static_cast<int32_t>(dataOffset), order);
        return;
    }
    uint8_t field[4] = {0, 0, 0, 0};
    if (size > 0) std::memcpy(field, tag.Data(), static_cast<size_t>(size));
    switch (TiffElementSize(tag.DataType())) {
    case 2:
        WriteWord(stream, LoadAt<uint16_t>(field, 0), order);
        WriteWord(stream, LoadAt<uint16_t>(field, 1), order);
        break;
    case 4:
        WriteLongWord(stream, LoadAt<uint32_t>(field, 0), order);
        break;
    default:
        stream.WriteBuffer(field, 4);
        break;
    }
}

void WriteTagData(const TExifTag& tag, TStream& stream, TByteOrder order) {
    const int32_t size = tag.DataSize();
    if (size <= 4) return;
    const uint8_t* data = tag.Data();
    if (tag.DataType() == TTiffDataType::tdDouble) {
        for (int i = 0; i < tag.ElementCount(); ++i)
            WriteDouble(stream, LoadAt<double>(data, i), order);
        return;
    }
    switch (TiffElementSize(tag.DataType())) {
    case 1:
        stream.WriteBuffer(data, size);
        break;
    case 2:
        for (int i = 0; i < size / 2; ++i)
            WriteWord(stream, LoadAt<uint16_t>(data, i), order);
        break;
    default:
        for (int i = 0; i < size / 4; ++i)
            WriteLongWord(stream, LoadAt<uint32_t>(data, i), order);
        break;
    }
}

// -------------------------------------------------------------------------------------

std::string DateTimeToExifString(TDateTime value) {
    Quillet::TDateParts date;
    Quillet::TTimeParts time;
    Quillet::DecodeDateTime(value, date, time);
    char text[64];
    std::snprintf(text, sizeof text, "%.4d:%.2d:%.2d %.2d:%.2d:%.2d", date.Year, date.Month,
                  date.Day, time.Hour, time.Minute, time.Second);
    return text;
}

bool TryExifStringToDateTime(std::string_view text, TDateTime& value) {
    if (text.size() != 19 || text[4] != ':' || text[7] != ':') return false;
    int fields[6];
    const size_t starts[6] = {0, 5, 8, 11, 14, 17};
    const size_t lengths[6] = {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i)
        if (!Quillet::TryStrToInt(text.substr(starts[i], lengths[i]), fields[i])) return false;
    return Quillet::TryEncodeDateTime(fields[0], fields[1], fields[2], fields[3], fields[4],
                                      fields[5], 0, value);
}

} // namespace Vexa::Exif
