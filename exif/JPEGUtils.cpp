#include "JPEGUtils.h"

#include "Consts.h"
#include "platform/Checked.h"
#include "platform/Exception.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Vexa::Exif {

using Quillet::TSeekOrigin;

EInvalidJPEGHeader::EInvalidJPEGHeader()
    : Quillet::EInvalidGraphic(Quillet::TErrorCode::erInvalidJPEGHeader,
                               Consts::SInvalidJPEGHeader) {}

EJPEGSegmentTooLarge::EJPEGSegmentTooLarge(int64_t payloadSize)
    : EVexaExifException(
          Quillet::TErrorCode::erJPEGSegmentTooLarge,
          Quillet::Format(Consts::SJPEGSegmentTooLarge, {std::to_string(payloadSize)}),
          payloadSize) {}

TJPEGMarkers MakeJPEGMarkers(std::initializer_list<uint8_t> markers) {
    TJPEGMarkers set;
    for (const uint8_t m : markers)
        set.set(m);
    return set;
}

bool MarkerHasLength(uint8_t marker) {
    return !(marker == 0x00 || marker == JPEGMarker::TEM ||
             (marker >= JPEGMarker::RST0 && marker <= JPEGMarker::RST7) ||
             marker == JPEGMarker::SOI || marker == JPEGMarker::EOI);
}

std::string JPEGMarkerName(uint8_t marker) {
    static const char* const fixed[] = {"SOF0", "SOF1",  "SOF2",  "SOF3", "DHT",   "SOF5",
                                        "SOF6", "SOF7",  "JPG",   "SOF9", "SOF10", "SOF11",
                                        "DAC",  "SOF13", "SOF14", "SOF15"};
    if (marker >= 0xC0 && marker <= 0xCF) return fixed[marker - 0xC0];
    if (marker >= JPEGMarker::RST0 && marker <= JPEGMarker::RST7)
        return "RST" + std::to_string(marker - 0xD0);
    if (marker >= JPEGMarker::APP0 && marker <= 0xEF) return "APP" + std::to_string(marker - 0xE0);
    switch (marker) {
    case 0x01:
        return "TEM";
    case 0xD8:
        return "SOI";
    case 0xD9:
        return "EOI";
    case 0xDA:
        return "SOS";
    case 0xDB:
        return "DQT";
    case 0xDC:
        return "DNL";
    case 0xDD:
        return "DRI";
    case 0xDE:
        return "DHP";
    case 0xDF:
        return "EXP";
    case 0xFE:
        return "COM";
    }
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", marker);
    return buffer;
}

namespace {

class TAdobeBlock : public IAdobeBlock {
public:
    TAdobeBlock(std::string signature, uint16_t typeID, std::string name, std::vector<uint8_t> data)
        : FSignature(std::move(signature)), FTypeID(typeID), FName(std::move(name)),
          FData(std::move(data)) {}
    std::string Signature() const override { return FSignature; }
    uint16_t TypeID() const override { return FTypeID; }
    std::string Name() const override { return FName; }
    const std::vector<uint8_t>& Data() const override { return FData; }

private:
    std::string FSignature;
    uint16_t FTypeID;
    std::string FName;
    std::vector<uint8_t> FData;
};

// Where the enumerator starts when the payload holds no resource blocks: past any payload.
constexpr int64_t NoAdobeBlocks = 2147483647;

} // namespace

TAdobeApp13Enumerator::TAdobeApp13Enumerator(std::vector<uint8_t> payload, int64_t startOffset)
    : FPayload(std::move(payload)), FNextOffset(startOffset) {}

bool TAdobeApp13Enumerator::MoveNext() {
    // A block: 4-byte signature, 16-bit type, a Pascal name padded to an even length,
    // a 32-bit big-endian size and the data padded to an even length.
    FCurrent.reset();
    const int64_t total = static_cast<int64_t>(FPayload.size());
    int64_t pos = FNextOffset;
    if (pos < 0 || pos > total || total - pos < 4 + 2 + 1) return false;
    const uint8_t* p = FPayload.data();
    std::string signature(reinterpret_cast<const char*>(p + pos), 4);
    const uint16_t typeID = static_cast<uint16_t>(p[pos + 4] << 8 | p[pos + 5]);
    pos += 6;
    const int64_t nameLength = p[pos];
    const int64_t nameField = (nameLength + 2) & ~int64_t(1);
    if (total - pos < nameField + 4) return false;
    std::string name(reinterpret_cast<const char*>(p + pos + 1), static_cast<size_t>(nameLength));
    pos += nameField;
    const int64_t dataSize =
        int64_t(p[pos]) << 24 | int64_t(p[pos + 1]) << 16 | int64_t(p[pos + 2]) << 8 | p[pos + 3];
    pos += 4;
    if (total - pos < dataSize) return false;
    std::vector<uint8_t> data(p + pos, p + pos + dataSize);
    pos += dataSize + (dataSize & 1);
    FNextOffset = pos;
    FCurrent = std::make_shared<TAdobeBlock>(std::move(signature), typeID, std::move(name),
                                             std::move(data));
    return true;
}

TUserJPEGSegment::TUserJPEGSegment(uint8_t marker, const IStreamPersist* source) : FMarker(marker) {
    if (source) {
        source->SaveToStream(FData);
        FData.SetPosition(0);
    }
}

bool TUserJPEGSegment::IsAdobeApp13() {
    FAdobeHeaderSize = 0;
    if (FMarker != JPEGMarker::APP13 || FData.Size() < 20) return false;
    const char* payload = reinterpret_cast<const char*>(FData.Memory());
    if (std::memcmp(payload, "Photoshop 3.0\0", 14) == 0)
        FAdobeHeaderSize = 14;
    else if (std::memcmp(payload, "Adobe_Photoshop2.5:", 19) == 0)
        FAdobeHeaderSize = 19;
    return FAdobeHeaderSize != 0;
}

TAdobeApp13Enumerator TUserJPEGSegment::AdobeBlocks() {
    const int64_t start = IsAdobeApp13() ? FAdobeHeaderSize : NoAdobeBlocks;
    return TAdobeApp13Enumerator(FData.Bytes(), start);
}

TFoundJPEGSegment::TFoundJPEGSegment(uint8_t marker, uint16_t payloadLength, TStream& stream,
                                     TJPEGPayloads payloads)
    : TUserJPEGSegment(marker) {
    const bool hasLength = MarkerHasLength(marker);
    FOffset = stream.Position() - (hasLength ? 4 : 2);
    FPayloadLength = hasLength ? payloadLength : 0;
    if (FPayloadLength == 0) return;
    if (payloads == TJPEGPayloads::jpLeftInStream) {
        stream.Seek(FPayloadLength, TSeekOrigin::soCurrent);
        return;
    }
    FData.SetSize(FPayloadLength);
    stream.ReadBuffer(FData.Memory(), FPayloadLength);
}

int32_t TFoundJPEGSegment::TotalSize() {
    return FPayloadLength + (MarkerHasLength(FMarker) ? 4 : 2);
}

void TJPEGSegmentIterator::Advance() {
    if (FParser && FParser->MoveNext()) {
        FCurrent = FParser->GetCurrent();
    } else {
        FParser = nullptr;
        FCurrent.reset();
    }
}

TJPEGHeaderParser::TJPEGHeaderParser(TStream& stream, const TJPEGMarkers& markers,
                                     std::unique_ptr<TStream> ownedStream, TJPEGPayloads payloads)
    : FMarkers(markers), FPayloads(payloads), FStream(&stream),
      FOwnedStream(std::move(ownedStream)) {
    FStartPos = stream.Position();
    FNextPos = FStartPos + 2;
    if (!HasJPEGHeader(stream)) throw EInvalidJPEGHeader();
}

void TJPEGHeaderParser::ReleaseStream() {
    FStream = nullptr;
    FOwnedStream.reset();
}

// Reads past a run of 0xFF bytes in chunks, so a long run costs linear time on any stream;
// leaves the stream at the first byte that is not 0xFF, or raises the read error at the end.
void TJPEGHeaderParser::SkipFillBytes() {
    uint8_t chunk[4096];
    for (;;) {
        const int64_t n = FStream->Read(chunk, sizeof chunk);
        if (n <= 0) throw Quillet::EReadError();
        const uint8_t* begin = chunk;
        const uint8_t* end = chunk + n;
        const auto* other = std::find_if(begin, end, [](uint8_t b) { return b != 0xFF; });
        if (other != end) {
            FStream->Seek(other - end, TSeekOrigin::soCurrent);
            return;
        }
    }
}

bool TJPEGHeaderParser::MoveNext() {
    FCurrent.reset();
    if (!FStream || FLastMarker == JPEGMarker::EOI) return false;
    FStream->SetPosition(FNextPos);
    // Where the last segment begun starts: the data ran out in it or right behind it.
    int64_t segmentStart = FNextPos;
    // Behind SOS comes entropy-coded data, where FF 00 is a stuffed byte and not a marker.
    try {
        while (FLastMarker != JPEGMarker::SOS) {
            const int64_t markerStart = FStream->Position();
            if (ReadByte(*FStream) != 0xFF) break;
            segmentStart = markerStart;
            // Fill bytes are rare: only a second 0xFF calls for the search past a run of them.
            uint8_t marker = ReadByte(*FStream);
            if (marker == 0xFF) {
                SkipFillBytes();
                marker = ReadByte(*FStream);
            }
            FLastMarker = marker;
            uint16_t payloadLength = 0;
            if (MarkerHasLength(marker))
                payloadLength =
                    static_cast<uint16_t>(ReadWord(*FStream, TByteOrder::boBigEndian) - 2);
            if (FMarkers.test(marker)) {
                FCurrent =
                    std::make_shared<TFoundJPEGSegment>(marker, payloadLength, *FStream, FPayloads);
                FNextPos = FStream->Position();
                return true;
            }
            if (marker == JPEGMarker::EOI) break;
            FStream->Seek(payloadLength, TSeekOrigin::soCurrent);
        }
    } catch (const Quillet::EReadError&) {
        // The data ends inside the segments before the picture: the file was cut short.
        throw Quillet::EReadError(Quillet::TErrorCode::erJPEGTruncated, segmentStart);
    }
    if (FLastMarker == JPEGMarker::SOS && FMarkers.test(JPEGMarker::EOI) && SearchEOI())
        return true;
    ReleaseStream();
    return false;
}

// Looks for FF D9 behind the entropy-coded data, beginning with the second remaining
// byte; any other byte after an 0xFF is skipped with it.
bool TJPEGHeaderParser::SearchEOI() {
    FNextPos = FStream->Position();
    const int64_t remaining = FStream->Size() - FNextPos;
    auto found = [this](int64_t ffPosition) {
        FStream->SetPosition(ffPosition + 2);
        FCurrent = std::make_shared<TFoundJPEGSegment>(JPEGMarker::EOI, 0, *FStream);
        FLastMarker = JPEGMarker::EOI;
        return true;
    };
    if (auto* memory = dynamic_cast<Quillet::TCustomMemoryStream*>(FStream)) {
        const uint8_t* p = memory->Memory() + FNextPos;
        for (int64_t i = 1; i + 1 < remaining; ++i) {
            if (p[i] != 0xFF) continue;
            if (p[i + 1] == 0xD9) return found(FNextPos + i);
            ++i;
        }
    } else {
        // Other streams are scanned chunk by chunk; a 0xFF at a chunk's end is carried over.
        std::vector<uint8_t> chunk(
            static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(remaining, 0), 1 << 16)));
        int64_t base = FNextPos;
        int64_t skip = 1;
        bool pendingFF = false;
        while (base < FNextPos + remaining) {
            const int64_t n = FStream->Read(chunk.data(), static_cast<int64_t>(chunk.size()));
            if (n <= 0) break;
            for (int64_t i = 0; i < n; ++i) {
                if (skip > 0) {
                    --skip;
                    continue;
                }
                if (pendingFF) {
                    pendingFF = false;
                    if (chunk[i] == 0xD9) return found(base + i - 1);
                    continue;
                }
                if (chunk[i] == 0xFF) pendingFF = true;
            }
            base += n;
        }
    }
    FStream->Seek(0, TSeekOrigin::soEnd);
    return false;
}

std::shared_ptr<IJPEGHeaderParser> JPEGHeader(TStream& stream, const TJPEGMarkers& markers,
                                              TJPEGPayloads payloads) {
    return std::make_shared<TJPEGHeaderParser>(stream, markers, nullptr, payloads);
}

std::shared_ptr<IJPEGHeaderParser> JPEGHeader(std::unique_ptr<TStream> stream,
                                              const TJPEGMarkers& markers) {
    TStream& ref = *stream;
    return std::make_shared<TJPEGHeaderParser>(ref, markers, std::move(stream));
}

bool HasJPEGHeader(TStream& stream) {
    const int64_t position = stream.Position();
    uint8_t head[2];
    const bool result = stream.Read(head, 2) == 2 && head[0] == 0xFF && head[1] == JPEGMarker::SOI;
    stream.SetPosition(position);
    return result;
}

std::optional<TJPEGFrameSize> ReadJPEGFrameSize(TStream& stream) {
    const int64_t start = stream.Position();
    // C4 (DHT), C8 (JPG) and CC (DAC) lie among the frame markers without being one.
    const TJPEGMarkers frames = MakeJPEGMarkers(
        {0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF});
    std::optional<TJPEGFrameSize> size;
    for (const auto& segment : JPEGHeader(stream, frames)) {
        TMemoryStream& payload = segment->Data();
        if (payload.Size() < 6) continue;
        const uint8_t* p = payload.Memory();
        size = TJPEGFrameSize{uint32_t(p[3] << 8 | p[4]), uint32_t(p[1] << 8 | p[2])};
        break;
    }
    stream.SetPosition(start);
    return size;
}

int64_t GetJPEGDataSize(TStream& stream) {
    const int64_t start = stream.Position();
    int64_t result = stream.Size() - start;
    for (const auto& segment : JPEGHeader(stream, MakeJPEGMarkers({JPEGMarker::EOI}))) {
        (void)segment;
        result = stream.Position() - start;
    }
    stream.SetPosition(start);
    return result;
}

void WriteJPEGSegment(TStream& stream, uint8_t marker, const void* data, int64_t size) {
    if (size < 0 || size > MaxJPEGSegmentPayload) throw EJPEGSegmentTooLarge(size);
    const uint16_t length = static_cast<uint16_t>(size + 2);
    const uint8_t head[4] = {0xFF, marker, static_cast<uint8_t>(length >> 8),
                             static_cast<uint8_t>(length)};
    stream.WriteBuffer(head, 4);
    if (size > 0) stream.WriteBuffer(data, size);
}

void WriteJPEGSegment(TStream& stream, uint8_t marker, TStream& payload, int64_t size) {
    if (size == 0) {
        payload.SetPosition(0);
        size = payload.Size();
    }
    if (size > MaxJPEGSegmentPayload) throw EJPEGSegmentTooLarge(size);
    if (auto* memory = dynamic_cast<Quillet::TCustomMemoryStream*>(&payload)) {
        const int64_t position = memory->Position();
        if (!Quillet::RangeInside(position, size, memory->Size())) throw Quillet::EReadError();
        WriteJPEGSegment(stream, marker, memory->Memory() + position, size);
        memory->SetPosition(position + size);
        return;
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(size));
    payload.ReadBuffer(buffer.data(), size);
    WriteJPEGSegment(stream, marker, buffer.data(), size);
}

void WriteJPEGSegment(TStream& stream, IJPEGSegment& segment) {
    WriteJPEGSegment(stream, segment.MarkerNum(), segment.Data(), 0);
}

} // namespace Vexa::Exif
