// The thumbnail picture over libjpeg.

#include "JPEGImage.h"

#include "Consts.h"
#include "ExifErrors.h"
#include "JPEGErrorManager.h"
#include "JPEGUtils.h"

#include "platform/Exception.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vexa::Exif {

namespace {

// A thumbnail is at most one segment of data; a larger picture than this is a forged header.
constexpr JDIMENSION MaxDecodedSide = 8192;

// Decodes into pixels that the caller allocated once the size is known.
bool DecodeInto(const std::vector<uint8_t>& data, TBitmap& bitmap) {
    jpeg_decompress_struct info;
    TJPEGErrorManager errors;
    info.err = InitJPEGErrors(errors);
    if (setjmp(errors.Jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width > MaxDecodedSide || info.image_height > MaxDecodedSide) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    bitmap.Width = static_cast<int>(info.output_width);
    bitmap.Height = static_cast<int>(info.output_height);
    bitmap.Channels = info.output_components;
    bitmap.Pixels.resize(size_t(bitmap.Width) * size_t(bitmap.Height) * size_t(bitmap.Channels));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = bitmap.Pixels.data() + size_t(info.output_scanline) * size_t(bitmap.Width) *
                                                  size_t(bitmap.Channels);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool EncodeInto(const TBitmap& bitmap, int quality, unsigned char*& buffer, unsigned long& size) {
    jpeg_compress_struct info;
    TJPEGErrorManager errors;
    info.err = InitJPEGErrors(errors);
    if (setjmp(errors.Jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(bitmap.Width);
    info.image_height = static_cast<JDIMENSION>(bitmap.Height);
    info.input_components = bitmap.Channels;
    info.in_color_space = bitmap.Channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPROW>(bitmap.Pixels.data() + size_t(info.next_scanline) *
                                                                    size_t(bitmap.Width) *
                                                                    size_t(bitmap.Channels));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

bool IsFrameMarker(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

} // namespace

TBitmap StretchBitmap(const TBitmap& source, int width, int height) {
    TBitmap target;
    target.Width = width;
    target.Height = height;
    target.Channels = source.Channels;
    target.Pixels.assign(size_t(width) * size_t(height) * size_t(source.Channels), 0);
    if (source.Width <= 0 || source.Height <= 0 || width <= 0 || height <= 0) return target;
    const double scaleX = double(source.Width) / width;
    const double scaleY = double(source.Height) / height;
    const int channels = source.Channels;
    // An area average: each target pixel is the mean of the source area it covers, with
    // partly covered source pixels weighted by their share.
    for (int y = 0; y < height; ++y) {
        const double top = y * scaleY, bottom = (y + 1) * scaleY;
        for (int x = 0; x < width; ++x) {
            const double left = x * scaleX, right = (x + 1) * scaleX;
            double sums[4] = {0, 0, 0, 0};
            double weightSum = 0;
            for (int sy = int(top); sy < std::min(source.Height, int(std::ceil(bottom))); ++sy) {
                const double wy = std::min<double>(sy + 1, bottom) - std::max<double>(sy, top);
                for (int sx = int(left); sx < std::min(source.Width, int(std::ceil(right))); ++sx) {
                    const double w =
                        wy * (std::min<double>(sx + 1, right) - std::max<double>(sx, left));
                    if (w <= 0) continue;
                    const uint8_t* p =
                        &source.Pixels[(size_t(sy) * size_t(source.Width) + size_t(sx)) *
                                       size_t(channels)];
                    for (int c = 0; c < channels; ++c)
                        sums[c] += w * p[c];
                    weightSum += w;
                }
            }
            uint8_t* q = &target.Pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels)];
            for (int c = 0; c < channels; ++c)
                q[c] = static_cast<uint8_t>(std::clamp(std::lround(sums[c] / weightSum), 0L, 255L));
        }
    }
    return target;
}

void TJPEGImage::SetData(std::vector<uint8_t> data) {
    FData = std::move(data);
    FWidth = FHeight = 0;
    if (!FData.empty()) {
        try {
            TUserMemoryStream stream(FData.data(), static_cast<int64_t>(FData.size()));
            TJPEGMarkers frames;
            for (int marker = 0xC0; marker <= 0xCF; ++marker)
                if (IsFrameMarker(uint8_t(marker))) frames.set(size_t(marker));
            for (const auto& segment : JPEGHeader(stream, frames)) {
                TMemoryStream& payload = segment->Data();
                if (payload.Size() < 5) continue;
                const uint8_t* p = payload.Memory();
                FHeight = p[1] << 8 | p[2];
                FWidth = p[3] << 8 | p[4];
                break;
            }
        } catch (const Quillet::Exception&) {
            // Not a picture we can measure: the bytes are kept all the same.
        }
    }
    Changed();
}

void TJPEGImage::LoadFromStream(Quillet::TStream& stream, int64_t size) {
    std::vector<uint8_t> data(static_cast<size_t>(size));
    stream.ReadBuffer(data.data(), size);
    SetData(std::move(data));
}

void TJPEGImage::SaveToStream(Quillet::TStream& stream) const {
    if (!FData.empty()) stream.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

void TJPEGImage::Assign(const TJPEGImage& source) {
    if (&source == this) return;
    CompressionQuality = source.CompressionQuality;
    SetData(source.FData);
}

TBitmap TJPEGImage::Decode() const {
    TBitmap bitmap;
    if (FData.empty() || !DecodeInto(FData, bitmap))
        throw EInvalidThumbnail(Quillet::TErrorCode::erThumbnailNotDecodable,
                                Consts::SThumbnailNotDecodable);
    return bitmap;
}

void TJPEGImage::Assign(const TBitmap& bitmap) {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool encoded = EncodeInto(bitmap, CompressionQuality, buffer, size);
    std::vector<uint8_t> data;
    if (encoded) data.assign(buffer, buffer + size);
    std::free(buffer);
    if (!encoded)
        throw EInvalidThumbnail(Quillet::TErrorCode::erThumbnailNotEncodable,
                                Consts::SThumbnailNotEncodable);
    SetData(std::move(data));
}

void TJPEGImage::Changed() {
    if (OnChange) OnChange(*this);
}

} // namespace Vexa::Exif
