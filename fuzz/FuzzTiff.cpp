// Reads the input as a TIFF block: the main chain, a section for each directory and for
// the sub-directories its pointer tags name, every tag's text, and writes every tag back.

#include "exif/Exif.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {
using namespace Vexa::Exif;

void LoadPointed(const TTiffInfo& info, const TExifSection& from, uint16_t pointer,
                 TExifSectionKind kind, std::vector<std::unique_ptr<TExifSection>>& sections) {
    uint32_t offset;
    if (!from.TryGetLongWordValue(pointer, 0, offset)) return;
    auto section = std::make_unique<TExtendableExifSection>(nullptr, kind);
    section->LoadFromDirectory(info, static_cast<int32_t>(offset), 0);
    sections.push_back(std::move(section));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    try {
        TUserMemoryStream stream(data, static_cast<int64_t>(size));
        const TTiffInfo info = LoadTiffInfo(stream);
        std::vector<std::unique_ptr<TExifSection>> sections;
        for (const auto& directory : info.Directories) {
            auto section =
                std::make_unique<TExtendableExifSection>(nullptr, TExifSectionKind::skMain);
            section->LoadFromDirectory(info, directory);
            sections.push_back(std::move(section));
        }
        if (!sections.empty()) {
            const TExifSection& main = *sections[0];
            LoadPointed(info, main, TagIDs::ExifIFDPointer, TExifSectionKind::skExif, sections);
            LoadPointed(info, main, TagIDs::GPSIFDPointer, TExifSectionKind::skGPS, sections);
        }
        Quillet::TMemoryStream out;
        for (const auto& section : sections) {
            for (TExifTag* tag : *section) {
                const std::string text = tag->AsString();
                WriteTagEntry(*tag, out, info.ByteOrder, 0);
                WriteTagData(*tag, out, info.ByteOrder);
                // Writing the text back must give a tag again, or one of our errors.
                try {
                    tag->SetAsString(text);
                } catch (const Quillet::Exception&) {
                }
            }
            section->RemovePaddingTag();
        }
    } catch (const Quillet::Exception&) {
    }
    return 0;
}
