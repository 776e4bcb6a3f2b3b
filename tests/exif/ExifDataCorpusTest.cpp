// Every JPEG of the corpus of real photos: loading never crashes; for undamaged files a
// save without change keeps every other segment, the picture data, the maker note and
// every tag, saving twice gives the same bytes, and exiftool reads the same tags.

#include "TestSupport.h"
#include "TiffBuilder.h"

#include "exif/Exif.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>

using namespace Vexa::Exif;
using namespace QuilletTest;

namespace {

// Compares a photo before and after a load and save, once with code of its own and once through
// exiftool. Split cuts a file into header segments and picture data without using the engine, and
// OtherSegments puts both sides into one order so that they compare by index. AllTags turns a
// loaded TExifData into a map that ExpectSameTags compares in both directions. SaveUnchanged is
// the round trip that two of the tests share. CorpusFiles supplies the photos, and the text of
// truth.json tells which are damaged and which maker-note type exiftool found.
struct TRawSegment {
    uint8_t Marker;
    TBytes Bytes; // marker, length and payload
};

// An independent walk of the header segments up to SOS; Rest is the SOS segment and
// everything behind it.
struct TSplitJPEG {
    std::vector<TRawSegment> Segments;
    TBytes Rest;
};

// Starts at 2, behind the SOI marker, and moves from segment to segment by the stored lengths.
// Each step advances by at least one byte, so the walk ends even on a length of zero.
TSplitJPEG Split(const TBytes& file) {
    TSplitJPEG split;
    size_t i = 2;
    while (i + 4 <= file.size() && file[i] == 0xFF) {
        const uint8_t marker = file[i + 1];
        // A marker may be preceded by extra 0xFF fill bytes. They are stepped over one at a time
        // and land in no segment, so a difference in fill before a segment goes unreported.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xDA) break;
        // The big-endian length counts its own two bytes but not the marker. FF E1 00 10 at offset
        // 2 gives length 16 and end 20, so Bytes holds 18 bytes. A length that runs past the file
        // is cut at its end.
        const size_t length = size_t(file[i + 2]) << 8 | file[i + 3];
        const size_t end = std::min(file.size(), i + 2 + length);
        split.Segments.push_back(
            {marker, TBytes(file.begin() + long(i), file.begin() + long(end))});
        i = end;
    }
    // The minimum matters for a file of fewer than two bytes, where i already starts behind the
    // end.
    split.Rest.assign(file.begin() + long(std::min(i, file.size())), file.end());
    return split;
}

// The payload starts at offset 4, behind marker and length. The six signature bytes end at 10,
// hence the size check before the comparison.
bool IsExifSegment(const TRawSegment& s) {
    return s.Marker == 0xE1 && s.Bytes.size() >= 10 &&
           std::equal(s.Bytes.begin() + 4, s.Bytes.begin() + 10, "Exif\0\0");
}

bool IsXMPSegment(const TRawSegment& s) {
    // The length is given because the signature includes its closing zero byte; built from the
    // bare literal, the string would stop before it.
    static const std::string signature("http://ns.adobe.com/xap/1.0/\0", 29);
    return s.Marker == 0xE1 && s.Bytes.size() >= 4 + signature.size() &&
           std::equal(signature.begin(), signature.end(), s.Bytes.begin() + 4);
}

// The segments without the first EXIF APP1, in the order a save writes them: the APP0
// segments first, then the first XMP APP1, then the rest as they stood.
std::vector<TRawSegment> OtherSegments(const TSplitJPEG& split) {
    // XMP, APP0, EXIF, DQT comes out as APP0, XMP, DQT. Both sides of a comparison pass through
    // here, so a mere move of these segments is no difference. A second EXIF or XMP segment stays
    // in rest and is compared like the others.
    std::vector<TRawSegment> app0, xmp, rest;
    bool exifSeen = false;
    for (const auto& s : split.Segments) {
        if (!exifSeen && IsExifSegment(s))
            exifSeen = true;
        else if (s.Marker == 0xE0)
            app0.push_back(s);
        else if (xmp.empty() && IsXMPSegment(s))
            xmp.push_back(s);
        else
            rest.push_back(s);
    }
    app0.insert(app0.end(), xmp.begin(), xmp.end());
    app0.insert(app0.end(), rest.begin(), rest.end());
    return app0;
}

// The section is part of the key because the same ID may stand in several directories. The
// defaulted comparison orders by Kind, then ID, which std::map needs.
struct TTagKey {
    int Kind;
    uint16_t ID;
    auto operator<=>(const TTagKey&) const = default;
};
// Equality is strict: the same number stored under another data type counts as a changed tag.
struct TTagValue {
    TTiffDataType Type;
    int32_t Count;
    TBytes Data;
    bool operator==(const TTagValue& o) const {
        return Type == o.Type && Count == o.Count && Data == o.Data;
    }
};

// Tags whose values a save rewrites: the pointers, the thumbnail length, padding and the
// maker-note offset schema.
bool ChangesOnSave(TExifSectionKind kind, uint16_t id) {
    switch (id) {
    case TagIDs::ExifIFDPointer:
    case TagIDs::GPSIFDPointer:
    case TagIDs::InteropIFDPointer:
    case TagIDs::Padding:
    case TagIDs::OffsetSchema:
        return true;
    // Only the Exif section is exempt; the same IDs in another section must survive unchanged.
    case TagIDs::PixelXDimension:
    case TagIDs::PixelYDimension:
        return kind == TExifSectionKind::skExif; // set from the frame header
    // In the main section these tags are compared as usual, since only the thumbnail's are
    // rewritten.
    case TagIDs::JPEGInterchangeFormat:
    case TagIDs::JPEGInterchangeFormatLength:
    case TagIDs::Compression:
        return kind == TExifSectionKind::skThumbnail;
    default:
        return false;
    }
}

// Copies the value bytes, so the map does not depend on the TExifData afterwards. Should a section
// yield two tags with one ID, the later replaces the earlier, and only that one is compared.
std::map<TTagKey, TTagValue> AllTags(TExifData& data, bool withThumbnailSection) {
    std::map<TTagKey, TTagValue> tags;
    for (TExifSection& section : data) {
        if (section.Kind() == TExifSectionKind::skThumbnail && !withThumbnailSection) continue;
        for (TExifTag* tag : section) {
            if (ChangesOnSave(section.Kind(), tag->ID())) continue;
            tags[{int(section.Kind()), tag->ID()}] = {
                tag->DataType(), tag->ElementCount(),
                TBytes(tag->Data(), tag->Data() + tag->DataSize())};
        }
    }
    return tags;
}

void ExpectSameTags(const std::map<TTagKey, TTagValue>& before,
                    const std::map<TTagKey, TTagValue>& after) {
    // The first pass finds lost and changed tags, the second those that appear only after the
    // save. The failures do not stop the loop, so one run lists them all.
    for (const auto& [key, value] : before) {
        const auto found = after.find(key);
        if (found == after.end())
            ADD_FAILURE() << "tag lost: section " << key.Kind << " ID " << std::hex << key.ID;
        else if (!(found->second == value))
            ADD_FAILURE() << "tag changed: section " << key.Kind << " ID " << std::hex << key.ID;
    }
    for (const auto& [key, value] : after)
        if (!before.count(key))
            ADD_FAILURE() << "tag added: section " << key.Kind << " ID " << std::hex << key.ID;
}

TBytes SaveUnchanged(const TBytes& file) {
    TExifData data;
    TUserMemoryStream in(file.data(), int64_t(file.size()));
    data.LoadFromJPEG(in);
    // The same stream serves as the source of the save, and loading has moved its position, so it
    // goes back to the start first.
    in.SetPosition(0);
    Quillet::TMemoryStream out;
    data.SaveToJPEG(in, out);
    return out.Bytes();
}

std::set<std::string> DamagedFiles() {
    // truth.json marks damaged files with "damaged": true; a small scan keeps the test free of
    // a JSON library.
    std::set<std::string> damaged;
    std::ifstream in(CorpusDir() / "truth.json");
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const std::string mark = "\"damaged\": true", file = "\"file\": \"";
    // Each mark is paired with the first file name behind it, so an entry must hold "damaged"
    // before "file". The match is literal, down to the single space after the colon.
    for (size_t at = all.find(mark); at != std::string::npos; at = all.find(mark, at + 1)) {
        const size_t start = all.find(file, at);
        if (start == std::string::npos) break;
        const size_t nameStart = start + file.size();
        damaged.insert(all.substr(nameStart, all.find('"', nameStart) - nameStart));
    }
    return damaged;
}

std::vector<fs::path> CorpusFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(CorpusDir() / "jpeg"))
        files.push_back(entry.path());
    // Directory order is unspecified; sorting gives the same order of files in each run.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

TEST(ExifDataCorpus, LoadNeverCrashes) {
    QUILLET_REQUIRE_CORPUS();
    int loaded = 0, failed = 0;
    for (const auto& path : CorpusFiles()) {
        TExifData data;
        try {
            data.LoadFromJPEG(path.string());
            // The text is thrown away. The call is there to run the decoding of each tag's value,
            // which loading alone may not reach.
            for (TExifSection& section : data)
                for (TExifTag* tag : section)
                    tag->AsString();
            ++loaded;
        } catch (const Quillet::Exception&) {
            ++failed;
        }
    }
    std::printf("corpus: %d files loaded, %d ended with an error\n", loaded, failed);
    // Guards against a run that proves nothing, such as an empty folder or a loader that rejects
    // nearly every file.
    EXPECT_GT(loaded, 100);
}

TEST(ExifDataCorpus, UnchangedSaveKeepsEverything) {
    QUILLET_REQUIRE_CORPUS();
    const std::set<std::string> damaged = DamagedFiles();
    // An unreadable truth.json gives an empty set, and damaged photos would then be held to the
    // strict checks below.
    ASSERT_FALSE(damaged.empty());
    int checked = 0, identicalTwice = 0;
    for (const auto& path : CorpusFiles()) {
        const std::string name = path.filename().string();
        if (damaged.count(name)) continue;
        SCOPED_TRACE(name);
        const TBytes original = ReadFileBytes(path);
        TBytes saved;
        try {
            saved = SaveUnchanged(original);
        } catch (const Quillet::Exception& e) {
            ADD_FAILURE() << "save failed: " << e.what();
            continue;
        }
        ++checked;
        const TSplitJPEG before = Split(original), after = Split(saved);
        const auto othersBefore = OtherSegments(before), othersAfter = OtherSegments(after);
        EXPECT_EQ(othersBefore.size(), othersAfter.size());
        // A differing count is reported above without ending the test, so the loop must stay
        // within the shorter list.
        for (size_t i = 0; i < std::min(othersBefore.size(), othersAfter.size()); ++i) {
            // A save sets the pixel size, which rewrites an XMP packet that holds it.
            if (IsXMPSegment(othersBefore[i]) && IsXMPSegment(othersAfter[i])) continue;
            EXPECT_TRUE(othersBefore[i].Bytes == othersAfter[i].Bytes)
                << "segment " << i << " marker " << std::hex << int(othersBefore[i].Marker)
                << " size " << std::dec << othersBefore[i].Bytes.size() << " / "
                << othersAfter[i].Bytes.size();
        }
        EXPECT_TRUE(before.Rest == after.Rest) << "picture data differs";

        TExifData first, second;
        TUserMemoryStream a(original.data(), int64_t(original.size())),
            b(saved.data(), int64_t(saved.size()));
        first.LoadFromJPEG(a);
        second.LoadFromJPEG(b);
        // The original decides for both sides. Without a thumbnail picture in it, the tags of its
        // thumbnail section are left out of both maps.
        const bool thumbnail = first.HasThumbnailPicture();
        ExpectSameTags(AllTags(first, thumbnail), AllTags(second, thumbnail));
        EXPECT_EQ(thumbnail, second.HasThumbnailPicture());
        if (thumbnail && second.HasThumbnailPicture()) {
            EXPECT_TRUE(first.Thumbnail().Data() == second.Thumbnail().Data());
        }
        EXPECT_EQ(first.MakerNoteType(), second.MakerNoteType());
        const TExifTag* noteBefore =
            first.Sections(TExifSectionKind::skExif).Find(TagIDs::MakerNote);
        const TExifTag* noteAfter =
            second.Sections(TExifSectionKind::skExif).Find(TagIDs::MakerNote);
        // A TIFF value of up to four bytes sits inside its directory entry and has no place of its
        // own to keep. Offsets below 8 would lie in the TIFF header, so they name no value's
        // place.
        if (noteBefore && noteAfter && noteBefore->DataSize() > 4 &&
            noteBefore->LoadedDataOffset() >= 8) {
            // A save that keeps the loaded block keeps the maker note where it was.
            EXPECT_EQ(noteAfter->LoadedDataOffset(), noteBefore->LoadedDataOffset());
            EXPECT_TRUE(TBytes(noteBefore->Data(), noteBefore->Data() + noteBefore->DataSize()) ==
                        TBytes(noteAfter->Data(), noteAfter->Data() + noteAfter->DataSize()));
        }

        // The input is the saved file, not the original: the first save may normalize the layout,
        // but the next must find nothing left to change.
        if (SaveUnchanged(saved) == saved)
            ++identicalTwice;
        else
            ADD_FAILURE() << "a second save gives other bytes";
    }
    std::printf("corpus: %d undamaged files saved unchanged, %d identical on a second save\n",
                checked, identicalTwice);
}

namespace {

// exiftool's "-Group:Tag=value" lines per file name, for the files of a folder.
std::map<std::string, std::set<std::string>> ExiftoolTags(const std::vector<std::string>& files) {
    // One call reads the whole list, which saves starting exiftool per photo. -a keeps duplicate
    // tags, -G1 names the exact directory, and -n prints raw numbers instead of descriptions.
    std::string command = "exiftool -q -q -a -G1 -n -args";
    for (const auto& file : files)
        command += " " + ShellQuote(file);
    std::string output;
    RunCommand(command + " 2>/dev/null", &output);
    std::map<std::string, std::set<std::string>> tags;
    std::istringstream lines(output);
    std::string line, current;
    while (std::getline(lines, line)) {
        // The prefix is 17 characters long, so substr(17) is the bare name. Lines that follow are
        // filed under it until the next name; the name line itself is dropped by the "-System:"
        // prefix below.
        if (line.rfind("-System:FileName=", 0) == 0) current = line.substr(17);
        // What a rewrite changes by design: file facts and positions, the thumbnail cut at
        // its EOI, the pixel size taken from the frame and the values derived from it, and
        // the moved maker note's record.
        static const char* const ignored[] = {"-System:",
                                              "-ExifTool:",
                                              "-File:",
                                              "-Composite:",
                                              "-IFD1:ThumbnailOffset=",
                                              "-IFD1:ThumbnailLength=",
                                              "-IFD1:ThumbnailImage=",
                                              "-IFD1:Compression=",
                                              "-ExifIFD:OffsetSchema=",
                                              "-ExifIFD:ExifImageWidth=",
                                              "-ExifIFD:ExifImageHeight=",
                                              "-ExifIFD:Padding=",
                                              "-IFD0:Padding="};
        if (std::any_of(std::begin(ignored), std::end(ignored),
                        [&](const char* prefix) { return line.rfind(prefix, 0) == 0; }) ||
            line.find(":PreviewImageStart=") != std::string::npos ||
            line.find(":MPImageStart=") != std::string::npos)
            continue;
        // An entry comes into being only with its first kept line, so a file of which nothing is
        // kept is absent from the result.
        tags[current].insert(line);
    }
    return tags;
}

} // namespace

TEST(ExifDataCorpus, ExiftoolReadsTheSameTagsAfterAnUnchangedSave) {
    QUILLET_REQUIRE_CORPUS();
    QUILLET_REQUIRE_TOOL("exiftool");
    const std::set<std::string> damaged = DamagedFiles();
    TTempDir dir;
    std::vector<std::string> originals, copies;
    for (const auto& path : CorpusFiles()) {
        const std::string name = path.filename().string();
        if (damaged.count(name)) continue;
        try {
            // The copy keeps the original's file name, because the two exiftool results are
            // matched by that name.
            WriteFileBytes(dir.Path() / name, SaveUnchanged(ReadFileBytes(path)));
        } catch (const Quillet::Exception& e) {
            ADD_FAILURE() << name << ": " << e.what();
            continue;
        }
        // Both lists grow only after a successful write, so they name the same photos.
        originals.push_back(path.string());
        copies.push_back((dir.Path() / name).string());
    }
    const auto before = ExiftoolTags(originals);
    const auto after = ExiftoolTags(copies);
    int agreeing = 0, xmpDifferences = 0;
    for (const auto& [name, tags] : before) {
        SCOPED_TRACE(name);
        const auto found = after.find(name);
        ASSERT_NE(found, after.end());
        const std::set<std::string>& expected = tags;
        std::vector<std::string> lost, gained;
        // std::set iterates in sorted order, as set_difference requires. A changed value shows up
        // twice: its old line in lost and its new one in gained.
        std::set_difference(expected.begin(), expected.end(), found->second.begin(),
                            found->second.end(), std::back_inserter(lost));
        std::set_difference(found->second.begin(), found->second.end(), expected.begin(),
                            expected.end(), std::back_inserter(gained));
        // The XMP packet is written anew when the save mirrors the pixel size into it; what
        // the packet writer does not keep is counted here and left to its own suite.
        const auto isXMP = [](const std::string& line) { return line.rfind("-XMP-", 0) == 0; };
        // Counted before the XMP lines are erased. A photo that differs only in XMP therefore
        // counts here and as agreeing too.
        if (std::any_of(lost.begin(), lost.end(), isXMP) ||
            std::any_of(gained.begin(), gained.end(), isXMP))
            ++xmpDifferences;
        std::erase_if(lost, isXMP);
        std::erase_if(gained, isXMP);
        for (const auto& line : lost)
            ADD_FAILURE() << "exiftool no longer reads " << line.substr(0, 160);
        for (const auto& line : gained)
            ADD_FAILURE() << "exiftool now reads " << line.substr(0, 160);
        if (lost.empty() && gained.empty()) ++agreeing;
    }
    std::printf(
        "corpus: exiftool reads the same tags in %d of %zu rewritten files (%d rewritten XMP "
        "packets read differently)\n",
        agreeing, before.size(), xmpDifferences);
}

TEST(ExifDataCorpus, MakerNoteClassMatchesExiftool) {
    QUILLET_REQUIRE_CORPUS();
    std::ifstream in(CorpusDir() / "truth.json");
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    // exiftool's maker-note types for the layouts the engine knows; a Sony note counts only
    // with the "SONY DSC" header.
    const std::map<std::string, std::string> expectedClass = {
        {"MakerNoteCanon", "TCanonMakerNote"},         {"MakerNoteNikon", "TNikonType3MakerNote"},
        {"MakerNoteNikon2", "TNikonType1MakerNote"},   {"MakerNoteNikon3", "TNikonType2MakerNote"},
        {"MakerNotePanasonic", "TPanasonicMakerNote"}, {"MakerNoteSony", "TSonyMakerNote"}};
    int compared = 0;
    for (const auto& path : CorpusFiles()) {
        const std::string name = path.filename().string();
        // The quotes around the name make the match exact, so a name that is the tail or the start
        // of another does not find the wrong entry. The type is then looked up behind this
        // position.
        const size_t entry = all.find("\"file\": \"" + name + "\"");
        ASSERT_NE(entry, std::string::npos) << name;
        const std::string typeKey = "\"exiftool_type\": ";
        const size_t typeAt = all.find(typeKey, entry);
        const size_t valueAt = typeAt + typeKey.size();
        if (all.compare(valueAt, 1, "\"") != 0) continue; // null: no maker note
        // For "MakerNoteCanon" the closing quote is 15 characters behind the opening one, and 15 -
        // 1 gives the 14 characters of the type.
        const std::string type = all.substr(valueAt + 1, all.find('"', valueAt + 1) - valueAt - 1);
        const auto expected = expectedClass.find(type);
        // Types outside the table are skipped, so nothing is claimed about how the engine classes
        // them.
        if (expected == expectedClass.end()) continue;
        TExifData data;
        try {
            data.LoadFromJPEG(path.string());
        } catch (const Quillet::Exception&) {
            continue;
        }
        const TExifTag* note = data.Sections(TExifSectionKind::skExif).Find(TagIDs::MakerNote);
        // The size check comes first because memcmp reads eight bytes of the note.
        if (type == "MakerNoteSony" &&
            !(note && note->DataSize() >= 8 && std::memcmp(note->Data(), "SONY DSC", 8) == 0))
            continue;
        EXPECT_STREQ(data.MakerNoteType()->Name, expected->second.c_str()) << name;
        ++compared;
    }
    std::printf("corpus: maker-note class compared with exiftool for %d files\n", compared);
    // The loop has several ways to skip a photo; without a minimum the test could pass having
    // compared none.
    EXPECT_GT(compared, 30);
}
