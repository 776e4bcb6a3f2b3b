// Every byte of a small two-directory TIFF block flipped in turn, and the block cut at
// every length: reading raises our own errors or succeeds, never more.

#include "TiffBuilder.h"

#include "exif/Exif.h"

#include <gtest/gtest.h>

using namespace Vexa::Exif;
using QuilletTest::TBytes;
using QuilletTest::TTiffBuilder;

namespace {

// Directories 0 and 1 form the chain, while directory 2 can be reached only through the pointer
// tag. That pointer names index 2 before the directory is added, so the order of the AddDirectory
// calls must not change. The entries mix data inside the value field with out-of-line data.
TBytes SampleBlock(bool bigEndian) {
    TTiffBuilder b(bigEndian);
    const size_t main = b.AddDirectory({b.Ascii(0x010F, "Canon"), b.Short(0x0112, {6}),
                                        b.Rational(0x011A, {{72, 1}}), b.Pointer(0x8769, 2)});
    const size_t thumbnail =
        b.AddDirectory({b.Short(0x0103, {6}), b.Long(0x0201, {0}), b.Long(0x0202, {0})});
    b.AddDirectory({b.Ascii(0x9003, "2016:03:05 14:07:09"), b.Undefined(0x927C, {1, 2, 3, 4, 5, 6}),
                    b.Double(0x9999, {1.5}), b.Byte(0x9C9C, {'H', 0, 0, 0})});
    return b.Build({main, thumbnail});
}

// Reads the block as the engine does: the chain, the sections, every tag's text, and
// writes every tag back.
void ReadEverything(const TBytes& bytes) {
    TUserMemoryStream stream(bytes.data(), int64_t(bytes.size()));
    const TTiffInfo info = LoadTiffInfo(stream);
    std::vector<std::unique_ptr<TExifSection>> sections;
    for (const auto& directory : info.Directories) {
        // Every directory of the chain is loaded as a main section, the thumbnail's too; the kind
        // does not matter for this sweep.
        auto section = std::make_unique<TExtendableExifSection>(nullptr, TExifSectionKind::skMain);
        section->LoadFromDirectory(info, directory);
        sections.push_back(std::move(section));
    }
    // Damage to the first offset can leave the chain without directories.
    if (!sections.empty()) {
        uint32_t offset;
        if (sections[0]->TryGetLongWordValue(0x8769, 0, offset)) {
            auto exif = std::make_unique<TExtendableExifSection>(nullptr, TExifSectionKind::skExif);
            // An offset with its top bit set, as a 0x80 flip in its highest byte gives, arrives
            // here as a negative number.
            exif->LoadFromDirectory(info, int32_t(offset), 0);
            sections.push_back(std::move(exif));
        }
    }
    // Nothing reads this output; the writing is done only to see what it raises.
    Quillet::TMemoryStream out;
    for (const auto& section : sections) {
        for (TExifTag* tag : *section) {
            tag->AsString();
            WriteTagEntry(*tag, out, info.ByteOrder, 0);
            WriteTagData(*tag, out, info.ByteOrder);
        }
    }
}

// The handler for our own errors stands first, so they pass silently even where they are standard
// exceptions too. Another standard exception is recorded as a failure with the damaged place, and
// the sweep goes on.
void ExpectOnlyOurErrors(const TBytes& bytes, const std::string& what) {
    try {
        ReadEverything(bytes);
    } catch (const Quillet::Exception&) {
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": " << e.what();
    }
}

} // namespace

TEST(TiffSweep, FlipEveryByteAndCutAtEveryLength) {
    for (bool big : {false, true}) {
        const TBytes block = SampleBlock(big);
        // Runs without the error filter: the undamaged block has to read without any exception.
        ReadEverything(block);
        for (size_t i = 0; i < block.size(); ++i) {
            // All bits, the highest bit and the lowest bit: the complement of a value, a huge or
            // negative one, and a neighbour, such as offset 8 turning into 9.
            for (uint8_t mask : {uint8_t(0xFF), uint8_t(0x80), uint8_t(0x01)}) {
                TBytes flipped = block;
                flipped[i] ^= mask;
                ExpectOnlyOurErrors(flipped, "byte " + std::to_string(i));
            }
        }
        // Starts with an empty block and stops one byte short of the whole, which was read above.
        for (size_t length = 0; length < block.size(); ++length)
            ExpectOnlyOurErrors(TBytes(block.begin(), block.begin() + long(length)),
                                "length " + std::to_string(length));
    }
}
