#include "PictureKind.h"

#include <algorithm>

namespace Quillet {

namespace {

using C = Vexa::Exif::TPictureContainer;
using D = TPreviewDecoder;
using E = TKindEdits;

const std::vector<TPictureKind>& PictureKinds() {
    static const std::vector<TPictureKind> kinds = {
        {"JPEG", {".jpg", ".jpeg"}, C::pcJPEG, D::pdJPEG, E::keExif, false},
        {"PNG", {".png"}, C::pcPNG, D::pdImageReader, E::keFileTime, false},
        {"BMP", {".bmp"}, C::pcNone, D::pdImageReader, E::keFileTime, false},
        {"GIF", {".gif"}, C::pcNone, D::pdImageReader, E::keFileTime, false},
        {"PCX", {".pcx"}, C::pcNone, D::pdImageReader, E::keFileTime, false},
        {"HEIF", {".heic", ".heif", ".hif"}, C::pcHEIF, D::pdHEIF, E::keNone, false},
        {"AVIF", {".avif"}, C::pcHEIF, D::pdHEIF, E::keNone, false},
        {"WebP", {".webp"}, C::pcWebP, D::pdImageReader, E::keNone, false},
        {"TIFF", {".tif", ".tiff"}, C::pcTIFF, D::pdImageReader, E::keNone, false},
        {"RAW",
         {".dng", ".cr2", ".nef", ".nrw", ".arw", ".orf", ".rw2", ".pef", ".srw"},
         C::pcTIFF,
         D::pdRawPreview,
         E::keNone,
         true},
        {"RAW", {".cr3"}, C::pcCR3, D::pdRawPreview, E::keNone, true},
        {"RAW", {".raf"}, C::pcRAF, D::pdRawPreview, E::keNone, true},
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

bool ReportsFromExif(std::string_view name) {
    const TPictureKind* kind = PictureKindOf(name);
    // A PNG keeps the short report it has always had, though its eXIf chunk now dates it.
    return kind && kind->Container != C::pcNone && kind->Container != C::pcPNG;
}

TKindEdits EditsOf(std::string_view name) {
    const TPictureKind* kind = PictureKindOf(name);
    return kind ? kind->Edits : TKindEdits::keNone;
}

std::string NotEditableMessage(std::string_view name, const char* commandMessage) {
    std::string message = commandMessage;
    const TPictureKind* kind = PictureKindOf(name);
    if (kind && kind->Edits == TKindEdits::keNone)
        message += " " + std::string(kind->Name) + "-Bilder werden nur gelesen.";
    return message;
}

void RequireExifEdit(std::string_view name, const char* commandMessage) {
    if (EditsOf(name) != TKindEdits::keExif)
        throw EPictureNotEditable(NotEditableMessage(name, commandMessage));
}

} // namespace Quillet
