// Writing a JPEG file with a new EXIF block and XMP packet in place of the old ones.

#include "Exif.h"

#include "platform/FileOps.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Vexa::Exif {

namespace {

using SK = TExifSectionKind;

bool IsSPIFFHeader(IFoundJPEGSegment& segment) {
    constexpr std::string_view signature{"SPIFF\0", 6};
    TMemoryStream& payload = segment.Data();
    return segment.MarkerNum() == 0xE8 && payload.Size() >= int64_t(signature.size()) &&
           std::memcmp(payload.Memory(), signature.data(), signature.size()) == 0;
}

void CopyRange(TStream& source, TStream& destination, int64_t count) {
    if (count > 0) destination.CopyFrom(source, count);
}

} // namespace

int64_t TExifData::SaveJPEGHead(TStream& source, TStream& destination) {
    if (!HasJPEGHeader(source)) throw EInvalidJPEGHeader();
    RefuseDamagedBlock();
    const int64_t sourceStart = source.Position();

    // A new Exif directory is given the size too, as readers require it.
    TExifSection& exif = Sections(SK::skExif);
    const bool newExif = exif.Count() > 0 && !LoadedBlock().HadExifDirectory;
    if (newExif || exif.Find(TagIDs::PixelXDimension) || exif.Find(TagIDs::PixelYDimension)) {
        if (const auto frame = ReadJPEGFrameSize(source)) {
            SetPixelXDimension({frame->Width, false});
            SetPixelYDimension({frame->Height, false});
        }
    }

    // Everything new is built before the first byte is written, so that a block too large
    // for one segment fails with nothing written.
    TMemoryStream exifBlock;
    if (!Empty()) {
        SaveToStream(exifBlock);
        if (exifBlock.Size() > MaxJPEGSegmentPayload) throw EJPEGSegmentTooLarge(exifBlock.Size());
    }
    // XMP: a segment kept as it was, or the packet written anew when it holds anything.
    TMemoryStream xmpPayload;
    const std::vector<uint8_t>& keptXMP = XMPSegmentToKeep();
    if (!keptXMP.empty()) {
        xmpPayload.WriteBuffer(keptXMP.data(), static_cast<int64_t>(keptXMP.size()));
    } else if (!XMPPacket().IsEmpty()) {
        XMPPacket().SetHasSignature(true);
        XMPPacket().SaveToStream(xmpPayload);
    }
    if (xmpPayload.Size() > MaxJPEGSegmentPayload) throw EJPEGSegmentTooLarge(xmpPayload.Size());

    // Every segment keeps its place: the new EXIF and XMP segments take the places of the
    // old ones, so that offsets that count across segments (the pictures of a
    // multi-picture file) still hold and readers meet the segments in the order they
    // expect. Without an old one, a new segment goes behind SOI and the APP0 segments (or
    // a SPIFF header) that open the file. The walk reports every header segment, so that
    // the fill bytes before a segment that is taken out go with it: left behind, they
    // would run into whatever follows.
    struct TReplaced {
        int64_t Start;
        int64_t End;
        std::vector<TMemoryStream*> Payloads;
    };
    TReplaced opening{sourceStart + 2, sourceStart + 2, {}};
    std::vector<TReplaced> replaced;
    bool exifFound = false, xmpFound = false, opensFile = true;
    int64_t previousEnd = sourceStart + 2;
    TJPEGMarkers header;
    header.set();
    header.reset(JPEGMarker::EOI);
    for (const auto& segment : JPEGHeader(source, header)) {
        const uint8_t marker = segment->MarkerNum();
        const int64_t end = segment->Offset() + segment->TotalSize();
        opensFile = opensFile && (marker == JPEGMarker::APP0 || IsSPIFFHeader(*segment));
        if (opensFile) opening.Start = opening.End = end;
        TMemoryStream* payload = nullptr;
        if (marker == JPEGMarker::APP1) {
            TMemoryStream& data = segment->Data();
            data.SetPosition(0);
            if (!exifFound && HasExifHeader(data, false)) {
                exifFound = true;
                payload = &exifBlock;
            } else if (!xmpFound && data.Size() >= int64_t(XMPSignature.size()) &&
                       std::memcmp(data.Memory(), XMPSignature.data(), XMPSignature.size()) == 0) {
                xmpFound = true;
                payload = &xmpPayload;
            }
        }
        if (payload) replaced.push_back({previousEnd, end, {payload}});
        previousEnd = end;
        if (marker == JPEGMarker::SOS) break;
    }
    // The XMP segment follows the EXIF segment when it is new.
    if (!xmpFound) {
        if (exifFound)
            std::find_if(replaced.begin(), replaced.end(), [&](const TReplaced& r) {
                return r.Payloads[0] == &exifBlock;
            })->Payloads.push_back(&xmpPayload);
        else
            opening.Payloads.push_back(&xmpPayload);
    }
    if (!exifFound) opening.Payloads.insert(opening.Payloads.begin(), &exifBlock);
    replaced.insert(replaced.begin(), opening);

    const uint8_t soi[] = {0xFF, JPEGMarker::SOI};
    destination.WriteBuffer(soi, 2);
    source.SetPosition(sourceStart + 2);
    for (const TReplaced& segment : replaced) {
        CopyRange(source, destination, segment.Start - source.Position());
        source.SetPosition(segment.End);
        for (TMemoryStream* payload : segment.Payloads)
            if (payload->Size() > 0) WriteJPEGSegment(destination, JPEGMarker::APP1, *payload);
    }
    return source.Position();
}

void TExifData::SaveToJPEG(TStream& source, TStream& destination) {
    const int64_t keepFrom = SaveJPEGHead(source, destination);
    CopyRange(source, destination, source.Size() - keepFrom);
    destination.SetSize(destination.Position());
}

void TExifData::SaveToJPEG(const std::string& fileName, bool) {
    // Only the head is read and built anew; the picture data goes from the old file to the
    // new one inside the kernel. The file is replaced only when the new one is complete.
    Quillet::TFileToReplace original(fileName);
    TMemoryStream head;
    const int64_t keepFrom = SaveJPEGHead(original.Content(), head);
    Quillet::SafeReplaceFile(original, head.Memory(), static_cast<size_t>(head.Size()), keepFrom);
}

} // namespace Vexa::Exif
