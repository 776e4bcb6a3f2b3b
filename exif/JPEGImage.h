#pragma once
// A JPEG picture held as its compressed bytes, as the EXIF thumbnail is: its size comes
// from the frame header, and it is decoded and encoded anew only when it is scaled.

#include "platform/Streams.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Vexa::Exif {

// Decoded pixels, rows top to bottom, 1 (grey) or 3 (RGB) bytes per pixel.
struct TBitmap {
    int Width = 0;
    int Height = 0;
    int Channels = 3;
    std::vector<uint8_t> Pixels;
};

// The bitmap drawn stretched into width x height; every source pixel counts towards the
// target pixels it covers.
TBitmap StretchBitmap(const TBitmap& source, int width, int height);

class TJPEGImage {
public:
    TJPEGImage() = default;
    TJPEGImage(const TJPEGImage&) = delete;
    TJPEGImage& operator=(const TJPEGImage&) = delete;

    bool Empty() const { return FData.empty(); }
    // 0 when the frame header cannot be found.
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    const std::vector<uint8_t>& Data() const { return FData; }

    // Takes compressed bytes as they are; raises nothing for odd data.
    void SetData(std::vector<uint8_t> data);
    void LoadFromStream(Quillet::TStream& stream, int64_t size);
    void SaveToStream(Quillet::TStream& stream) const;
    void Assign(const TJPEGImage& source);
    void Clear() { SetData({}); }

    // Raises EInvalidThumbnail when the bytes do not decode.
    TBitmap Decode() const;
    // Encodes the bitmap at CompressionQuality.
    void Assign(const TBitmap& bitmap);

    int CompressionQuality = 90;
    std::function<void(TJPEGImage& sender)> OnChange;

private:
    void Changed();
    std::vector<uint8_t> FData;
    int FWidth = 0;
    int FHeight = 0;
};

} // namespace Vexa::Exif
