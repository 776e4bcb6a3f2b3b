#include "PictureKind.h"

#include <algorithm>

namespace Quillet {

namespace {

using C = Vexa::Exif::TPictureContainer;
using D = TPreviewDecoder;
using E = TKindEdits;

// Every camera RAW known by its extension, with the container its EXIF block is read from.
// pcNone: a RAW we cannot read, listed never on its own but still going with a picture of
// its stem.
struct TCameraRaw {
    std::string_view Suffix;
    C Container;
};
constexpr TCameraRaw CameraRaws[] = {
    {".dng", C::pcTIFF}, {".cr2", C::pcTIFF}, {".nef", C::pcTIFF}, {".nrw", C::pcTIFF},
    {".arw", C::pcTIFF}, {".orf", C::pcTIFF}, {".rw2", C::pcTIFF}, {".pef", C::pcTIFF},
    {".srw", C::pcTIFF}, {".cr3", C::pcCR3},  {".raf", C::pcRAF},  {".crw", C::pcNone},
    {".srf", C::pcNone}, {".sr2", C::pcNone}, {".x3f", C::pcNone}, {".3fr", C::pcNone},
    {".iiq", C::pcNone}, {".rwl", C::pcNone}, {".erf", C::pcNone}, {".mrw", C::pcNone},
    {".kdc", C::pcNone}, {".dcr", C::pcNone}, {".mos", C::pcNone},
};

std::vector<std::string_view> CameraRawSuffixes(C container) {
    std::vector<std::string_view> suffixes;
    for (const TCameraRaw& raw : CameraRaws)
        if (raw.Container == container) suffixes.push_back(raw.Suffix);
    return suffixes;
}

} // namespace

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
        {"RAW", CameraRawSuffixes(C::pcTIFF), C::pcTIFF, D::pdRawPreview, E::keNone, true},
        {"RAW", CameraRawSuffixes(C::pcCR3), C::pcCR3, D::pdRawPreview, E::keNone, true},
        {"RAW", CameraRawSuffixes(C::pcRAF), C::pcRAF, D::pdRawPreview, E::keNone, true},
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

bool IsCameraRawName(std::string_view name) {
    return std::any_of(std::begin(CameraRaws), std::end(CameraRaws), [name](const TCameraRaw& raw) {
        return EndsWithIgnoringCase(name, raw.Suffix);
    });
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
