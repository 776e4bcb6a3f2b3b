// Loads the input as a JPEG file, reads every section (the maker note too), sets the
// orientation, saves into memory and loads the result again: it must load, hold the new
// orientation, and hold every other tag with the same type, count and bytes as before.
// A block whose directories were loaded with an error that leaves part of it unaccounted
// for (anything but an entry of an unknown type) must never be saved.
// Only what a save rewrites by design may differ: the pointers to directories and to the
// thumbnail's data, the thumbnail's own tags when its picture is encoded anew, the pixel
// size, which is taken from the frame, the tags a directory new to the block gets, and the
// entries that readers skip, which a save leaves out.

#include "exif/Exif.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

using namespace Vexa::Exif;
using SK = TExifSectionKind;

struct TTagValue {
    TTiffDataType Type;
    int32_t Count;
    std::vector<uint8_t> Bytes;
    bool operator==(const TTagValue&) const = default;
};
using TTagKey = std::pair<SK, uint16_t>;

bool RewrittenBySave(SK kind, uint16_t id) {
    switch (id) {
    case TagIDs::ExifIFDPointer:
    case TagIDs::GPSIFDPointer:
    case TagIDs::InteropIFDPointer:
        return true;
    case TagIDs::Orientation:
        return kind == SK::skMain;
    case TagIDs::PixelXDimension:
    case TagIDs::PixelYDimension:
        return kind == SK::skExif;
    default:
        // A thumbnail's offsets, and its length and compression when it is encoded anew.
        return kind == SK::skThumbnail;
    }
}

// The maker note's own entries are left out: its bytes are compared as the Exif tag. So is
// padding (0xEA1C), which a save drops by design. Entries that readers skip are left out
// too, and their keys noted in `unreadable`.
std::map<TTagKey, TTagValue> TagsOf(TExifData& exif, std::set<TTagKey>* unreadable = nullptr) {
    std::map<TTagKey, TTagValue> tags;
    for (const SK kind : {SK::skMain, SK::skExif, SK::skGPS, SK::skInterop, SK::skThumbnail})
        for (const TExifTag* tag : exif.Sections(kind)) {
            if (RewrittenBySave(kind, tag->ID()) || tag->IsPadding()) continue;
            if (tag->Unreadable()) {
                if (unreadable) unreadable->insert({kind, tag->ID()});
                continue;
            }
            tags[{kind, tag->ID()}] = {
                tag->DataType(), tag->ElementCount(),
                std::vector<uint8_t>(tag->Data(), tag->Data() + tag->DataSize())};
        }
    return tags;
}

bool RequiredOfNewDirectory(TTagKey key) {
    const auto [kind, id] = key;
    switch (kind) {
    case SK::skMain:
        return id == TagIDs::Main::XResolution || id == TagIDs::Main::YResolution ||
               id == TagIDs::Main::ResolutionUnit || id == TagIDs::Main::YCbCrPositioning;
    case SK::skExif:
        return id == TagIDs::Exif::ExifVersion || id == TagIDs::Exif::ComponentsConfiguration ||
               id == TagIDs::Exif::FlashPixVersion || id == TagIDs::Exif::ColorSpace;
    default:
        return false;
    }
}

bool LoadedWithLoss(TExifData& exif) {
    for (const SK kind : {SK::skMain, SK::skExif, SK::skGPS, SK::skInterop, SK::skThumbnail}) {
        TTiffLoadErrors errors = exif.Sections(kind).LoadErrors();
        if (!(errors == TTiffLoadErrors{}) &&
            !(errors == TTiffLoadErrors{TTiffLoadError::leBadTagHeader}))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 17) return 0;
    Quillet::TMemoryStream saved;
    std::map<TTagKey, TTagValue> before;
    std::set<TTagKey> unreadable;
    try {
        TUserMemoryStream input(data, static_cast<int64_t>(size));
        TExifData exif;
        exif.LoadFromJPEG(input);
        for (TExifSection& section : exif)
            for (TExifTag* tag : section)
                tag->AsString();
        exif.Sections(SK::skMain).SetWordValue(TagIDs::Orientation, 0, 6);
        before = TagsOf(exif, &unreadable);
        input.SetPosition(0);
        const bool damaged = LoadedWithLoss(exif);
        try {
            exif.SaveToJPEG(input, saved);
        } catch (const EExifBlockDamaged&) {
            return 0;
        }
        if (damaged) std::abort();
    } catch (const Quillet::Exception&) {
        return 0;
    }
    // What we wrote we must read again, with nothing lost or changed.
    try {
        saved.SetPosition(0);
        TExifData again;
        again.LoadFromJPEG(saved);
        uint16_t orientation = 0;
        if (!again.Sections(SK::skMain).TryGetWordValue(TagIDs::Orientation, 0, orientation) ||
            orientation != 6)
            std::abort();
        std::map<TTagKey, TTagValue> after = TagsOf(again);
        // A main or Exif directory that the written block did not have (the file had none,
        // or its tags come from a second EXIF segment) gets the tags a reader requires of
        // it. An entry that was unreadable may be read after the save from a second EXIF
        // segment that holds it intact: its value was in the file.
        std::erase_if(after, [&](const auto& tag) {
            return !before.count(tag.first) &&
                   (RequiredOfNewDirectory(tag.first) || unreadable.count(tag.first));
        });
        if (after != before) std::abort();
    } catch (const Quillet::Exception&) {
        std::abort();
    }
    return 0;
}
