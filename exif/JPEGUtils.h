#pragma once
// The marker segments at the head of a JPEG file: the walk that reports them, segments
// built from data, writing segments, and the length of an embedded JPEG picture.

#include "ExifErrors.h"
#include "StreamHelper.h"

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vexa::Exif {

using Quillet::IStreamPersist;
using Quillet::TMemoryStream;

namespace JPEGMarker {
inline constexpr uint8_t TEM = 0x01;
inline constexpr uint8_t SOF0 = 0xC0;
inline constexpr uint8_t DHT = 0xC4;
inline constexpr uint8_t RST0 = 0xD0;
inline constexpr uint8_t RST7 = 0xD7;
inline constexpr uint8_t SOI = 0xD8;
inline constexpr uint8_t EOI = 0xD9;
inline constexpr uint8_t SOS = 0xDA;
inline constexpr uint8_t DQT = 0xDB;
inline constexpr uint8_t APP0 = 0xE0;
inline constexpr uint8_t APP1 = 0xE1;
inline constexpr uint8_t APP13 = 0xED;
inline constexpr uint8_t COM = 0xFE;
} // namespace JPEGMarker

// The largest payload one segment can carry: its 16-bit length counts itself too.
inline constexpr int64_t MaxJPEGSegmentPayload = 65533;

using TJPEGMarkers = std::bitset<256>;
TJPEGMarkers MakeJPEGMarkers(std::initializer_list<uint8_t> markers);
// Markers that stand alone, without a length field.
bool MarkerHasLength(uint8_t marker);
// The marker's name as the JPEG standard gives it ("APP1", "SOF0", "RST3"), or "0xNN".
std::string JPEGMarkerName(uint8_t marker);

// One Adobe resource block ("8BIM" record) inside an APP13 payload.
class IAdobeBlock {
public:
    virtual ~IAdobeBlock() = default;
    virtual std::string Signature() const = 0;
    virtual uint16_t TypeID() const = 0;
    virtual std::string Name() const = 0;
    virtual const std::vector<uint8_t>& Data() const = 0;
};

// Walks the resource blocks of a payload from a start offset; stops at the first block
// that does not fit.
class TAdobeApp13Enumerator {
public:
    TAdobeApp13Enumerator(std::vector<uint8_t> payload, int64_t startOffset);
    bool MoveNext();
    std::shared_ptr<IAdobeBlock> Current() const { return FCurrent; }

private:
    std::vector<uint8_t> FPayload;
    int64_t FNextOffset;
    std::shared_ptr<IAdobeBlock> FCurrent;
};

class IJPEGSegment {
public:
    virtual ~IJPEGSegment() = default;
    // The payload only: no 0xFF, marker or length bytes.
    virtual TMemoryStream& Data() = 0;
    virtual TAdobeApp13Enumerator AdobeBlocks() = 0;
    virtual uint8_t MarkerNum() const = 0;
    virtual bool IsAdobeApp13() = 0;
};

class IFoundJPEGSegment : public virtual IJPEGSegment {
public:
    // Position of the 0xFF directly before the marker byte.
    virtual int64_t Offset() const = 0;
    virtual int64_t OffsetOfData() const = 0;
    // The payload's length in the stream, also when the walk left it there.
    virtual int32_t PayloadLength() const = 0;
    virtual int32_t TotalSize() = 0;
};

// Whether a walk copies the payload of each segment it reports into the segment's Data(),
// or leaves it in the stream at OffsetOfData() for a reader that needs only a few of them.
enum class TJPEGPayloads { jpCopied, jpLeftInStream };

class TUserJPEGSegment : public virtual IJPEGSegment {
public:
    explicit TUserJPEGSegment(uint8_t marker, const IStreamPersist* source = nullptr);
    TMemoryStream& Data() override { return FData; }
    TAdobeApp13Enumerator AdobeBlocks() override;
    uint8_t MarkerNum() const override { return FMarker; }
    bool IsAdobeApp13() override;

protected:
    int32_t FAdobeHeaderSize = 0;
    TMemoryStream FData;
    uint8_t FMarker;
};

class TFoundJPEGSegment : public TUserJPEGSegment, public IFoundJPEGSegment {
public:
    // The stream stands right after the length field, or after the marker byte for
    // markers without one; the payload is read from it or skipped, and the stream left
    // behind it.
    TFoundJPEGSegment(uint8_t marker, uint16_t payloadLength, TStream& stream,
                      TJPEGPayloads payloads = TJPEGPayloads::jpCopied);
    int64_t Offset() const override { return FOffset; }
    int64_t OffsetOfData() const override { return FOffset + 4; }
    int32_t PayloadLength() const override { return FPayloadLength; }
    int32_t TotalSize() override;

private:
    int64_t FOffset;
    int32_t FPayloadLength;
};

class IJPEGHeaderParser {
public:
    virtual ~IJPEGHeaderParser() = default;
    virtual std::shared_ptr<IFoundJPEGSegment> GetCurrent() const = 0;
    virtual bool MoveNext() = 0;
};

// Lets a walk be written as: for (const auto& segment : JPEGHeader(stream, markers)).
// The iterator keeps the parser alive for the whole loop.
class TJPEGSegmentIterator {
public:
    explicit TJPEGSegmentIterator(std::shared_ptr<IJPEGHeaderParser> parser)
        : FParser(std::move(parser)) {
        Advance();
    }
    const std::shared_ptr<IFoundJPEGSegment>& operator*() const { return FCurrent; }
    TJPEGSegmentIterator& operator++() {
        Advance();
        return *this;
    }
    bool operator!=(std::nullptr_t) const { return FParser != nullptr; }

private:
    void Advance();
    std::shared_ptr<IJPEGHeaderParser> FParser;
    std::shared_ptr<IFoundJPEGSegment> FCurrent;
};
inline TJPEGSegmentIterator begin(const std::shared_ptr<IJPEGHeaderParser>& parser) {
    return TJPEGSegmentIterator(parser);
}
inline std::nullptr_t end(const std::shared_ptr<IJPEGHeaderParser>&) {
    return nullptr;
}

class TJPEGHeaderParser : public IJPEGHeaderParser {
public:
    TJPEGHeaderParser(TStream& stream, const TJPEGMarkers& markers,
                      std::unique_ptr<TStream> ownedStream = nullptr,
                      TJPEGPayloads payloads = TJPEGPayloads::jpCopied);
    std::shared_ptr<IFoundJPEGSegment> GetCurrent() const override { return FCurrent; }
    bool MoveNext() override;

private:
    bool SearchEOI();
    void ReleaseStream();
    void SkipFillBytes();

    std::shared_ptr<IFoundJPEGSegment> FCurrent;
    uint8_t FLastMarker = 0;
    TJPEGMarkers FMarkers;
    TJPEGPayloads FPayloads;
    int64_t FNextPos;
    int64_t FStartPos;
    TStream* FStream;
    std::unique_ptr<TStream> FOwnedStream;
};

// A walk from the stream's position; raises EInvalidJPEGHeader unless FF D8 stands there.
std::shared_ptr<IJPEGHeaderParser> JPEGHeader(TStream& stream, const TJPEGMarkers& markers,
                                              TJPEGPayloads payloads = TJPEGPayloads::jpCopied);
// The same over a stream that the walk owns and frees when it ends.
std::shared_ptr<IJPEGHeaderParser> JPEGHeader(std::unique_ptr<TStream> stream,
                                              const TJPEGMarkers& markers);

bool HasJPEGHeader(TStream& stream);

// The picture's size from its first frame header (SOF0 to SOF15); nothing when the header
// segments end without one. Walks from the position, which is restored; raises
// EInvalidJPEGHeader unless FF D8 stands there.
struct TJPEGFrameSize {
    uint32_t Width = 0;
    uint32_t Height = 0;
};
std::optional<TJPEGFrameSize> ReadJPEGFrameSize(TStream& stream);

// Length of the JPEG picture at the position, up to and including its EOI (or the rest
// of the stream); the position is restored.
int64_t GetJPEGDataSize(TStream& stream);

// Each form refuses a payload above MaxJPEGSegmentPayload before writing anything.
void WriteJPEGSegment(TStream& stream, uint8_t marker, const void* data, int64_t size);
// size 0 stands for the whole payload stream, which is then rewound first.
void WriteJPEGSegment(TStream& stream, uint8_t marker, TStream& payload, int64_t size = 0);
void WriteJPEGSegment(TStream& stream, IJPEGSegment& segment);

} // namespace Vexa::Exif
