#include "PictureKind.h"

#include <algorithm>

namespace Quillet {

namespace {

using C = Vexa::Exif::TPictureContainer;
using D = TPreviewDecoder;

const std::vector<TPictureKind>& PictureKinds() {
    static const std::vector<TPictureKind> kinds = {
        {"JPEG", {".jpg", ".jpeg"}, C::pcJPEG, D::pdJPEG, true},
        {"PNG", {".png"}, C::pcNone, D::pdImageReader, false},
        {"BMP", {".bmp"}, C::pcNone, D::pdImageReader, false},
        {"GIF", {".gif"}, C::pcNone, D::pdImageReader, false},
        {"PCX", {".pcx"}, C::pcNone, D::pdImageReader, false},
    };
    return kinds;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), [](char s, char t) {
        return s == ((t >= 'A' && t <= 'Z') ? char(t - 'A' + 'a') : t);
    });
}

} // namespace

const TPictureKind* PictureKindOf(std::string_view name) {
    for (const TPictureKind& kind : PictureKinds())
        for (std::string_view suffix : kind.Suffixes)
            if (EndsWithIgnoringCase(name, suffix)) return &kind;
    return nullptr;
}

bool IsPictureName(std::string_view name) {
    return PictureKindOf(name) != nullptr;
}

bool IsJPEGName(std::string_view name) {
    const TPictureKind* kind = PictureKindOf(name);
    return kind && kind->Container == C::pcJPEG;
}

} // namespace Quillet
