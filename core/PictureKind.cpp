#include "PictureKind.h"

#include <algorithm>

namespace Quillet {

namespace {

using C = Vexa::Exif::TPictureContainer;
using D = TPreviewDecoder;

} // namespace

const std::vector<TPictureKind>& PictureKinds() {
    static const std::vector<TPictureKind> kinds = {
        {"JPEG", {".jpg", ".jpeg"}, C::pcJPEG, D::pdJPEG, true, false},
        {"PNG", {".png"}, C::pcPNG, D::pdImageReader, false, false},
        {"BMP", {".bmp"}, C::pcNone, D::pdImageReader, false, false},
        {"GIF", {".gif"}, C::pcNone, D::pdImageReader, false, false},
        {"PCX", {".pcx"}, C::pcNone, D::pdImageReader, false, false},
        {"HEIF", {".heic", ".heif", ".hif"}, C::pcHEIF, D::pdHEIF, false, false},
        {"AVIF", {".avif"}, C::pcHEIF, D::pdHEIF, false, false},
        {"WebP", {".webp"}, C::pcWebP, D::pdImageReader, false, false},
        {"TIFF", {".tif", ".tiff"}, C::pcTIFF, D::pdImageReader, false, false},
        {"RAW",
         {".dng", ".cr2", ".nef", ".nrw", ".arw", ".orf", ".rw2", ".pef", ".srw"},
         C::pcTIFF,
         D::pdRawPreview,
         false,
         true},
        {"RAW", {".cr3"}, C::pcCR3, D::pdRawPreview, false, true},
        {"RAW", {".raf"}, C::pcRAF, D::pdRawPreview, false, true},
    };
    return kinds;
}

namespace {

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

bool ReportsFromExif(std::string_view name) {
    const TPictureKind* kind = PictureKindOf(name);
    // A PNG keeps the short report it has always had, though its eXIf chunk now dates it.
    return kind && kind->Container != C::pcNone && kind->Container != C::pcPNG;
}

bool IsEditablePictureName(std::string_view name) {
    const TPictureKind* kind = PictureKindOf(name);
    return kind && kind->Editable;
}

bool IsReadOnlyExifKind(std::string_view name) {
    return ReportsFromExif(name) && !IsEditablePictureName(name);
}

std::string NotEditableMessage(std::string_view name, const char* commandMessage) {
    std::string message = commandMessage;
    if (IsReadOnlyExifKind(name))
        message += " " + std::string(PictureKindOf(name)->Name) + "-Bilder werden nur gelesen.";
    return message;
}

} // namespace Quillet
