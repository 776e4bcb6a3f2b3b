// The EXIF block wherever a kind keeps it: the known starts of a container's EXIF payload,
// the capture values and full load of a picture file by its container, and a TIFF file read
// as a block.

#include "PictureContainers.h"

#include "ContainerInternal.h"
#include "platform/SeekTarget.h"

#include <algorithm>

namespace Vexa::Exif {

using namespace ContainerInternal;

// IFD0's XMLPacket tag, where a TIFF keeps its XMP packet.
constexpr uint16_t TiffXMPTag = 0x02BC;

namespace {

bool IsTiffHeader(const uint8_t* p, size_t size) {
    if (size < 8) return false;
    return (p[0] == 'I' && p[1] == 'I' && p[2] == 0x2A && p[3] == 0) ||
           (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 0x2A);
}

std::vector<uint8_t> WithExifSignature(const uint8_t* tiff, size_t size) {
    std::vector<uint8_t> block(ExifSignature.begin(), ExifSignature.end());
    block.insert(block.end(), tiff, tiff + size);
    return block;
}

TContainerExif ReadContainerExif(TStream& file, TPictureContainer container, TXMPRead xmp) {
    switch (container) {
    case TPictureContainer::pcPNG:
        return ReadPNGExif(file, xmp);
    case TPictureContainer::pcWebP:
        return ReadWebPExif(file, xmp);
    case TPictureContainer::pcHEIF:
        return ReadHEIFExif(file, xmp);
    case TPictureContainer::pcCR3:
        return ReadCR3Exif(file);
    case TPictureContainer::pcRAF:
        return ReadRAFExif(file);
    default:
        return {};
    }
}

// Calls use(block, found) with the file's EXIF block at its "Exif" 00 00 (nullptr when there
// is none) and what the container said beside it. For a JPEG use JPEG's own readers.
template <class TUse>
auto WithExifBlock(const std::string& fileName, TPictureContainer container, TXMPRead xmp,
                   TUse use) {
    Quillet::TBufferedFileStream file = OpenScanStream(fileName);
    if (container == TPictureContainer::pcTIFF) {
        TExifHeaderedStream block(file);
        return use(&block, TContainerExif());
    }
    const TContainerExif found = ReadContainerExif(file, container, xmp);
    if (found.Block.empty()) return use(nullptr, found);
    TUserMemoryStream block(found.Block.data(), int64_t(found.Block.size()));
    return use(&block, found);
}

} // namespace

std::vector<uint8_t> NormalizedExifBlock(const uint8_t* data, size_t size) {
    if (IsTiffHeader(data, size)) return WithExifSignature(data, size);
    if (StartsWith(data, size, ExifSignature) && IsTiffHeader(data + 6, size - 6))
        return WithExifSignature(data + 6, size - 6);
    // A JPEG APP1 segment with its marker and length.
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xE1 &&
        StartsWith(data + 4, size - 4, ExifSignature) && IsTiffHeader(data + 10, size - 10))
        return WithExifSignature(data + 10, size - 10);
    // A HEIF Exif item: the offset of the TIFF header after the four bytes that give it. Some
    // writers count the "Exif" 00 00 in, others do not.
    if (size >= 4) {
        const uint64_t skip = BigEndian32(data);
        if (skip <= size - 4) {
            const uint8_t* rest = data + 4 + skip;
            const size_t restSize = size - 4 - size_t(skip);
            if (IsTiffHeader(rest, restSize)) return WithExifSignature(rest, restSize);
            if (StartsWith(rest, restSize, ExifSignature) && IsTiffHeader(rest + 6, restSize - 6))
                return WithExifSignature(rest + 6, restSize - 6);
        }
    }
    return {};
}

TCaptureValues ReadCaptureValues(const std::string& fileName, TPictureContainer container) {
    switch (container) {
    case TPictureContainer::pcNone:
        return {};
    case TPictureContainer::pcJPEG: {
        if (const auto values = TryReadCaptureValues(fileName)) return *values;
        // The quick read could not tell: the full load gives the values or the error.
        TExifData exifData;
        exifData.LoadFromJPEG(fileName);
        if (exifData.Empty()) return {};
        return {false, exifData.DateTimeOriginal(), exifData.Orientation(), exifData.CameraMake(),
                exifData.CameraModel()};
    }
    default:
        break;
    }
    return WithExifBlock(fileName, container, TXMPRead::Skip,
                         [container](TStream* block, const TContainerExif& found) {
                             TCaptureValues values =
                                 block ? CaptureValuesOfBlock(*block) : TCaptureValues();
                             if (!found.ExifDirectoryBlock.empty()) {
                                 TUserMemoryStream exif(found.ExifDirectoryBlock.data(),
                                                        int64_t(found.ExifDirectoryBlock.size()));
                                 values.DateTimeOriginal = DateTimeOriginalOfExifDirectory(exif);
                                 values.Empty = false;
                             }
                             if (container == TPictureContainer::pcHEIF) {
                                 // The container's transformation shows a HEIF upright; its EXIF
                                 // Orientation repeats or contradicts it and is never applied on
                                 // top.
                                 values.Orientation = found.Transform;
                                 if (found.Transform != TTiffOrientation::toUndefined)
                                     values.Empty = false;
                             }
                             return values;
                         });
}

void LoadPictureExif(TExifData& data, const std::string& fileName, TPictureContainer container) {
    if (container == TPictureContainer::pcJPEG) return data.LoadFromJPEG(fileName);
    data.Clear();
    if (container == TPictureContainer::pcNone) return;
    WithExifBlock(
        fileName, container, TXMPRead::Read, [&data](TStream* block, const TContainerExif& found) {
            if (block) data.LoadFromStream(*block);
            // A TIFF keeps its packet in IFD0; the other containers beside the block.
            std::vector<uint8_t> packet = found.XMP;
            if (const TExifTag* tag = data.Sections(TExifSectionKind::skMain).Find(TiffXMPTag);
                packet.empty() && tag)
                packet.assign(tag->Data(), tag->Data() + tag->DataSize());
            if (packet.empty()) return;
            TUserMemoryStream stream(packet.data(), int64_t(packet.size()));
            data.XMPPacket().TryLoadFromStream(stream);
        });
}

TExifHeaderedStream::TExifHeaderedStream(TStream& file) : FFile(file) {
    uint8_t head[4];
    file.SetPosition(0);
    if (file.Read(head, 4) != 4) return;
    // RAW kinds mark their TIFF header with a magic number of their own (Panasonic 0x55,
    // Olympus "RO" or "RS"); the block reads it as TIFF's 42 so that the directories load.
    const bool little = head[0] == 'I' && head[1] == 'I';
    const bool big = head[0] == 'M' && head[1] == 'M';
    const uint16_t magic = uint16_t(little ? head[2] | head[3] << 8 : head[2] << 8 | head[3]);
    if ((little || big) && (magic == 0x55 || magic == 0x4F52 || magic == 0x5352)) {
        FMagic[0] = little ? 0x2A : 0;
        FMagic[1] = little ? 0 : 0x2A;
        FPatchMagic = true;
    }
}

int64_t TExifHeaderedStream::Read(void* buffer, int64_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count && FPosition < HeaderSize)
        out[done++] = uint8_t(ExifSignature[size_t(FPosition++)]);
    if (done == count) return done;
    const int64_t filePosition = FPosition - HeaderSize;
    FFile.SetPosition(filePosition);
    const int64_t read = FFile.Read(out + done, count - done);
    if (FPatchMagic)
        for (int64_t at = std::max<int64_t>(filePosition, 2);
             at < std::min<int64_t>(filePosition + read, 4); ++at)
            out[done + at - filePosition] = FMagic[at - 2];
    FPosition += read;
    return done + read;
}

int64_t TExifHeaderedStream::Write(const void*, int64_t) {
    return 0;
}

int64_t TExifHeaderedStream::Seek(int64_t offset, Quillet::TSeekOrigin origin) {
    if (!Quillet::SeekTarget(FPosition, Size(), offset, origin, FPosition)) FPosition = 0;
    return FPosition;
}

void TExifHeaderedStream::SetSize(int64_t) {
    throw Quillet::EWriteError();
}

} // namespace Vexa::Exif
