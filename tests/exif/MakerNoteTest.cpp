// Maker notes: the class chosen at load, and the parse of each layout into the maker-note
// section, with damaged and misread directories.

#include "TestSupport.h"
#include "TiffBuilder.h"

#include "exif/Exif.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Vexa::Exif;
using namespace QuilletTest;
using SK = TExifSectionKind;

namespace {

struct TNoteFixture {
    TNoteFixture(std::string make, std::string model, bool bigEndian)
        : Make(std::move(make)), Model(std::move(model)), BigEndian(bigEndian) {}
    std::string Make, Model;
    bool BigEndian;
    uint16_t NoteType = 7;
    std::vector<TTestEntry> ExtraExifEntries;
};

// Loads a JPEG whose maker note is made by note(offset), offset being where the maker
// note's bytes land relative to the TIFF header.
std::unique_ptr<TExifData> LoadWithMakerNote(const TNoteFixture& f,
                                             const std::function<TBytes(uint32_t)>& note) {
    auto build = [&](const TBytes& noteBytes) {
        TTiffBuilder b(f.BigEndian);
        std::vector<TTestEntry> main;
        if (!f.Make.empty()) main.push_back(b.Ascii(0x010F, f.Make));
        if (!f.Model.empty()) main.push_back(b.Ascii(0x0110, f.Model));
        main.push_back(b.Pointer(0x8769, 1));
        b.AddDirectory(main);
        std::vector<TTestEntry> exif = {b.Byte(0x927C, noteBytes, f.NoteType)};
        exif.insert(exif.end(), f.ExtraExifEntries.begin(), f.ExtraExifEntries.end());
        b.AddDirectory(exif);
        return MakeJPEG({Segment(0xE1, ExifPayload(b.Build()))});
    };
    // The layout does not depend on the bytes: build once to learn the offset.
    const TBytes probe = build(note(0));
    auto data = std::make_unique<TExifData>();
    TUserMemoryStream first(probe.data(), int64_t(probe.size()));
    data->LoadFromJPEG(first);
    const auto offset = uint32_t(data->Sections(SK::skExif).Find(0x927C)->LoadedDataOffset());
    const TBytes jpeg = build(note(offset));
    TUserMemoryStream second(jpeg.data(), int64_t(jpeg.size()));
    data->LoadFromJPEG(second);
    return data;
}

void Put16(TBytes& out, uint16_t v, bool big) {
    if (big) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    } else {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
}

void Put32(TBytes& out, uint32_t v, bool big) {
    Put16(out, uint16_t(big ? v >> 16 : v), big);
    Put16(out, uint16_t(big ? v : v >> 16), big);
}

// A directory of two entries: SHORT 0x0001 = 7 and ASCII 0x0002 "EOS 5D" stored at
// dataOffset (as written in the entry), the text itself following the directory.
TBytes TwoEntryDirectory(bool big, uint32_t dataOffset) {
    TBytes out;
    Put16(out, 2, big);
    Put16(out, 0x0001, big);
    Put16(out, 3, big);
    Put32(out, 1, big);
    Put16(out, 7, big);
    Put16(out, 0, big);
    Put16(out, 0x0002, big);
    Put16(out, 2, big);
    Put32(out, 7, big);
    Put32(out, dataOffset, big);
    Put32(out, 0, big);
    const std::string text("EOS 5D\0", 7);
    out.insert(out.end(), text.begin(), text.end());
    return out;
}
constexpr uint32_t TextAfterDirectory = 2 + 2 * 12 + 4;

TBytes WithHeader(std::string_view header, const TBytes& rest) {
    TBytes out(header.begin(), header.end());
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

void ExpectParsed(TExifData& data, TByteOrder order) {
    const TExifSection& section = data.Sections(SK::skMakerNote);
    EXPECT_EQ(section.GetLongWordValue(0x0001, 0).Value, 7u);
    EXPECT_EQ(section.GetStringValue(0x0002), "EOS 5D");
    EXPECT_EQ(data.MakerNote().ByteOrder(), order);
}

} // namespace

TEST(MakerNote, RegistryOrder) {
    const std::vector<TExifMakerNoteClass> expected = {
        &TNikonType2MakerNote::Class, &TCanonMakerNote::Class,      &TSonyMakerNote::Class,
        &TNikonType1MakerNote::Class, &TNikonType3MakerNote::Class, &TPanasonicMakerNote::Class};
    EXPECT_EQ(MakerNoteTypes(), expected);
}

TEST(MakerNote, CanonIsLittleEndianFromByteZeroWithTiffOffsets) {
    auto data = LoadWithMakerNote({"Canon", "", true}, [](uint32_t at) {
        return TwoEntryDirectory(false, at + TextAfterDirectory);
    });
    EXPECT_EQ(data->MakerNoteType(), &TCanonMakerNote::Class);
    ExpectParsed(*data, TByteOrder::boLittleEndian);
    EXPECT_EQ(data->MakerNote().OffsetBase(), TMakerNoteOffsetBase::obTiffStart);
}

TEST(MakerNote, NikonType3HasItsOwnTiffHeader) {
    auto data = LoadWithMakerNote({"NIKON CORPORATION", "", false}, [](uint32_t) {
        // "Nikon" 00 02 00 00 00, then a TIFF header "MM" 42 8; offsets count from byte 10.
        TBytes tiff = {'M', 'M', 0, 42, 0, 0, 0, 8};
        const TBytes directory = TwoEntryDirectory(true, 8 + TextAfterDirectory);
        tiff.insert(tiff.end(), directory.begin(), directory.end());
        return WithHeader(std::string_view("Nikon\0\2\0\0\0", 10), tiff);
    });
    EXPECT_EQ(data->MakerNoteType(), &TNikonType3MakerNote::Class);
    ExpectParsed(*data, TByteOrder::boBigEndian);
    EXPECT_EQ(data->MakerNote().OffsetBase(), TMakerNoteOffsetBase::obEmbeddedHeader);
}

TEST(MakerNote, HeaderedLayouts) {
    struct {
        const char* Make;
        const char* Model;
        std::string Header;
        TExifMakerNoteClass Class;
        bool BigEndianDirectory;
        TByteOrder Order;
    } cases[] = {
        {"Panasonic", "", std::string("Panasonic\0\0\0", 12), &TPanasonicMakerNote::Class, false,
         TByteOrder::boLittleEndian},
        {"NIKON", "", std::string("Nikon\0\1\0", 8), &TNikonType1MakerNote::Class, false,
         TByteOrder::boLittleEndian},
        {"SONY", "DSC-W7", std::string("SONY DSC \0\0\0", 12), &TSonyMakerNote::Class, false,
         TByteOrder::boLittleEndian},
        {"SONY", "DSLR-A100", std::string("SONY DSC \0\0\0", 12), &TSonyMakerNote::Class, true,
         TByteOrder::boBigEndian},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class->Name);
        auto data = LoadWithMakerNote({c.Make, c.Model, false}, [&](uint32_t at) {
            return WithHeader(
                c.Header, TwoEntryDirectory(c.BigEndianDirectory,
                                            at + uint32_t(c.Header.size()) + TextAfterDirectory));
        });
        EXPECT_EQ(data->MakerNoteType(), c.Class);
        ExpectParsed(*data, c.Order);
    }
}

TEST(MakerNote, ByteTypedNoteTriesNoRegisteredClass) {
    TNoteFixture f{"Canon", "", false};
    f.NoteType = 1;
    auto data = LoadWithMakerNote(
        f, [](uint32_t at) { return TwoEntryDirectory(false, at + TextAfterDirectory); });
    EXPECT_EQ(data->MakerNoteType(), &THeaderlessMakerNote::Class);
    ExpectParsed(*data, TByteOrder::boLittleEndian);
}

TEST(MakerNote, WrongByteOrderIsReadAgainInTheOther) {
    // A big-endian directory in a little-endian block: the count reads as 512 entries.
    auto data = LoadWithMakerNote({"Unknown", "", false}, [](uint32_t at) {
        return TwoEntryDirectory(true, at + TextAfterDirectory);
    });
    EXPECT_EQ(data->MakerNoteType(), &THeaderlessMakerNote::Class);
    ExpectParsed(*data, TByteOrder::boBigEndian);
    EXPECT_TRUE(data->Sections(SK::skMakerNote).LoadErrors().Empty());
}

TEST(MakerNote, OffsetSchemaMovesEveryOutOfLineOffset) {
    TNoteFixture f{"Canon", "", false};
    TTiffBuilder b;
    f.ExtraExifEntries = {b.Long(0xEA1D, {100}, 9)};
    auto data = LoadWithMakerNote(
        f, [](uint32_t at) { return TwoEntryDirectory(false, at + TextAfterDirectory - 100); });
    ExpectParsed(*data, TByteOrder::boLittleEndian);
}

TEST(MakerNote, GarbageEndsAsAnUnrecognizedEmptyNoteAndIsSavedUnchanged) {
    const TBytes garbage = {0xFF, 0xFF, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    auto data = LoadWithMakerNote({"Unknown", "", false}, [&](uint32_t) { return garbage; });
    EXPECT_EQ(data->MakerNoteType(), &THeaderlessMakerNote::Class);
    EXPECT_EQ(data->Sections(SK::skMakerNote).Count(), 0);
    EXPECT_EQ(data->MakerNoteType(), &TUnrecognizedMakerNote::Class);
    EXPECT_EQ(data->Sections(SK::skMakerNote).LoadErrors(),
              TTiffLoadErrors{TTiffLoadError::leBadOffset});
    EXPECT_FALSE(data->Modified());

    Quillet::TMemoryStream block;
    data->SaveToStream(block);
    TExifData reread;
    block.SetPosition(0);
    reread.LoadFromStream(block);
    const TExifTag* note = reread.Sections(SK::skExif).Find(0x927C);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(TBytes(note->Data(), note->Data() + note->DataSize()), garbage);
}

TEST(MakerNote, ChangedMakeMakesTheChosenClassRefuse) {
    auto data = LoadWithMakerNote({"Canon", "", false}, [](uint32_t at) {
        return TwoEntryDirectory(false, at + TextAfterDirectory);
    });
    data->Sections(SK::skMain).SetStringValue(0x010F, "Nikon");
    EXPECT_THROW_MSG(data->MakerNote(), EInvalidMakerNoteFormat, "Invalid MakerNote format");
    // Dropping the MakerNote tag drops the maker note.
    data->Sections(SK::skExif).Remove(0x927C);
    EXPECT_EQ(data->MakerNoteType(), &TUnrecognizedMakerNote::Class);
}

// An OffsetSchema that would place the maker note far beyond what one segment carries
// leaves the note to be written like any other tag's data, instead of a block of gigabytes.
TEST(MakerNote, HostileOffsetSchemaDoesNotMoveTheNoteOutOfTheBlock) {
    TNoteFixture f{"Canon", "", false};
    TTiffBuilder b;
    f.ExtraExifEntries = {b.Long(0xEA1D, {0xAA000000u}, 9)}; // SLONG -1442840576
    auto data = LoadWithMakerNote(
        f, [](uint32_t at) { return TwoEntryDirectory(false, at + TextAfterDirectory); });
    const TExifTag* schema = data->Sections(SK::skExif).Find(0xEA1D);
    ASSERT_NE(schema, nullptr);

    Quillet::TMemoryStream block;
    data->SaveToStream(block);
    EXPECT_LT(block.Size(), 65533);
    TExifData reread;
    block.SetPosition(0);
    reread.LoadFromStream(block);
    const TExifTag* note = reread.Sections(SK::skExif).Find(0x927C);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->DataSize(), 2 + 2 * 12 + 4 + 7);
}
