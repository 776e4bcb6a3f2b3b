// The tags of one directory: loading, lookup, edits, typed values, and what the section
// tells its owner.

#include "TestSupport.h"
#include "TiffBuilder.h"

#include "exif/Exif.h"
#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Vexa::Exif;
using QuilletTest::TBytes;
using QuilletTest::TTiffBuilder;
using TD = TTiffDataType;
using SK = TExifSectionKind;

namespace {

// Records what the sections report, and batches like the EXIF data object does.
class TTestOwner : public IExifSectionOwner {
public:
    // Makes one section for each kind value from 1 to 6, in that order, so that OwnerSection can
    // use the kind minus 1 as the index. A kind outside that range has no section here.
    TTestOwner() {
        for (int k = 1; k <= 6; ++k)
            FSections.push_back(std::make_unique<TExtendableExifSection>(this, static_cast<SK>(k)));
    }
    // Inside a batch a change only sets the flag, however many there are; outside a batch each
    // change counts at once.
    void Changed(TExifSection*) override {
        if (UpdateCount > 0)
            Pending = true;
        else
            ++Notifications;
    }
    void BeginUpdate() override { ++UpdateCount; }
    // Only the end of the outermost batch reports, and only if something changed in it. Begin,
    // Begin, Changed, Changed, End, End gives one notification; Begin, End gives none.
    void EndUpdate() override {
        if (--UpdateCount == 0 && Pending) {
            Pending = false;
            ++Notifications;
        }
    }
    bool EnforceASCII() const override { return Enforce; }
    bool AlwaysWritePreciseTimes() const override { return Precise; }
    void ResetMakerNote() override { ++MakerNoteResets; }
    TExifSection& OwnerSection(SK kind) override {
        return *FSections[static_cast<size_t>(kind) - 1];
    }

    int Notifications = 0;
    // Depth of nested batches, not a total: it must be back at 0 once an operation is over, or
    // later changes would stay pending.
    int UpdateCount = 0;
    bool Pending = false;
    int MakerNoteResets = 0;
    // Both settings are read through the interface when a section asks, so a test can switch them
    // between two calls on the same section.
    bool Enforce = true;
    bool Precise = false;

private:
    // Declared last and so destroyed first: the sections hold a pointer to this owner, and its
    // counters are still there while they go.
    std::vector<std::unique_ptr<TExifSection>> FSections;
};

// Lists the IDs in the order of enumeration with duplicates kept, so one comparison checks order,
// content and count together.
std::vector<uint16_t> IDs(const TExifSection& section) {
    std::vector<uint16_t> ids;
    for (TExifTag* tag : section)
        ids.push_back(tag->ID());
    return ids;
}

// The bytes as the tag holds them in memory, where numbers are little-endian: a SHORT of 6 comes
// out as 6, 0.
TBytes DataOf(const TExifTag& tag) {
    return TBytes(tag.Data(), tag.Data() + tag.DataSize());
}

// Parses a block built in memory and loads its first directory into a section. The order of the
// members matters: the stream reads from Bytes without a copy of its own being made here, so Bytes
// comes first, and Section comes after the Owner it points to, so that it is destroyed before it.
struct TLoadedSection {
    TLoadedSection(TBytes bytes, SK kind = SK::skMain, bool extendable = true)
        : Bytes(std::move(bytes)), Stream(Bytes.data(), int64_t(Bytes.size())) {
        Info = LoadTiffInfo(Stream);
        if (extendable)
            Section = std::make_unique<TExtendableExifSection>(&Owner, kind);
        else
            Section = std::make_unique<TExifSection>(&Owner, kind);
        // at(0) throws if the block yielded no directory, so a badly built block stops the test
        // here instead of being read out of bounds.
        Section->LoadFromDirectory(Info, Info.Directories.at(0));
    }
    TBytes Bytes;
    TUserMemoryStream Stream;
    TTiffInfo Info;
    TTestOwner Owner;
    std::unique_ptr<TExifSection> Section;
};

} // namespace

// One bad entry must not cost the others. The entry 0x0100 has type 14, which TIFF does not
// define, and 0x0110 claims 30 characters at offset 5000, far behind the end of the block. Both
// stay in the section as empty tags, and each kind of error is noted once.
TEST(ExifSectionLoad, MalformedEntriesBecomeEmptyUndefinedTags) {
    TTiffBuilder b;
    b.AddDirectory({b.Short(0x0112, {6}), b.Raw(0x0100, 14, 1, 0), b.Ascii(0x010F, "Canon EOS"),
                    b.Raw(0x0110, 2, 30, 5000), b.Short(0x0001, {1})});
    TLoadedSection loaded(b.Build());
    const TExifSection& section = *loaded.Section;
    // The directory was written out of order, starting with 0x0112; loading sorts it by ID.
    EXPECT_EQ(IDs(section), (std::vector<uint16_t>{0x0001, 0x0100, 0x010F, 0x0110, 0x0112}));
    EXPECT_EQ(section.LoadErrors(),
              (TTiffLoadErrors{TTiffLoadError::leBadTagHeader, TTiffLoadError::leBadDataOffset}));
    for (uint16_t id : {0x0100, 0x0110}) {
        const TExifTag* tag = section.Find(id);
        EXPECT_EQ(tag->DataType(), TD::tdUndefined);
        EXPECT_EQ(tag->ElementCount(), 0);
        EXPECT_EQ(tag->DataSize(), 0);
    }
    // The offset from the file is kept even though nothing could be read there.
    EXPECT_EQ(section.Find(0x0110)->LoadedDataOffset(), 5000);
    EXPECT_EQ(section.GetStringValue(0x010F), "Canon EOS");
    // The text is the first data behind the directory: 8 bytes of header, 2 for the entry count, 5
    // entries of 12 bytes and 4 for the offset of the next directory make 74.
    EXPECT_EQ(section.Find(0x010F)->LoadedDataOffset(), 8 + 2 + 5 * 12 + 4);
    // Nine characters and the terminating null, which is too much for the 4 bytes of the value
    // field.
    EXPECT_EQ(section.Find(0x010F)->InitialDataSize(), 10);
    EXPECT_EQ(section.Find(0x0112)->AsString(), "6");
    // Filling a section from a file is not an edit, so the owner hears nothing.
    EXPECT_EQ(loaded.Owner.Notifications, 0);
}

// Both entries claim 0x7FFFFFFF elements, about 2 GB, in a block of fewer than 64 bytes. The count
// has to be checked against the block before memory is reserved for it; the section ends up with a
// single empty tag and the error noted.
TEST(ExifSectionLoad, HugeCountInASmallBlockAllocatesNothing) {
    TTiffBuilder b;
    b.AddDirectory({b.Raw(0x927C, 7, 0x7FFFFFFF, 8), b.Raw(0x927D, 1, 0x7FFFFFFF, 8)});
    TBytes bytes = b.Build();
    ASSERT_LT(bytes.size(), 64u);
    TLoadedSection loaded(bytes, SK::skExif);
    ASSERT_EQ(loaded.Section->Count(), 1);
    EXPECT_EQ(loaded.Section->Tags(0)->DataSize(), 0);
    EXPECT_TRUE(loaded.Section->LoadErrors().Contains(TTiffLoadError::leBadTagCount));
}

// Add refuses a second tag with the same ID, but loading takes what the file holds. With the IDs
// 3, 5, 5 the search for 5 must give index 1, the lower of the two matches, and not whichever it
// hits first.
TEST(ExifSectionLoad, DuplicateIDsAreKeptAndTheFirstIsFound) {
    TTiffBuilder b;
    b.AddDirectory({b.Short(5, {1}), b.Short(5, {2}), b.Short(3, {3})});
    TLoadedSection loaded(b.Build());
    EXPECT_EQ(IDs(*loaded.Section), (std::vector<uint16_t>{3, 5, 5}));
    int index = -1;
    ASSERT_TRUE(loaded.Section->FindIndex(5, index));
    EXPECT_EQ(index, 1);
}

TEST(ExifSection, AddKeepsOrderAndRefusesDuplicates) {
    TTestOwner owner;
    TExtendableExifSection section(&owner, SK::skMain);
    section.Add(0x0112, TD::tdShort, 1);
    section.Add(0x010F, TD::tdAscii, 1);
    section.Add(0x8769, TD::tdLong, 1);
    EXPECT_EQ(IDs(section), (std::vector<uint16_t>{0x010F, 0x0112, 0x8769}));
    // No batch is open, so each of the three additions reports by itself.
    EXPECT_EQ(owner.Notifications, 3);
    // The message shows the ID in decimal: 274 is 0x0112, which was added above.
    EXPECT_THROW_MSG(section.Add(274, TD::tdShort, 1), ETagAlreadyExists,
                     "Tag with ID of \"274\" already exists in section");
    int index = -1;
    EXPECT_FALSE(section.FindIndex(0x0110, index));
    // The tag must have one of the listed types, and the count matters too: it holds one element,
    // so asking for 1 succeeds and asking for 2 fails.
    EXPECT_TRUE(section.TagExists(0x0112, {TD::tdShort, TD::tdLong}, 1));
    EXPECT_FALSE(section.TagExists(0x0112, {TD::tdLong}));
    EXPECT_FALSE(section.TagExists(0x0112, {TD::tdShort}, 2));
}

TEST(ExifSection, IDChangeMovesTheTagAndChecksDuplicates) {
    TTestOwner owner;
    TExtendableExifSection section(&owner, SK::skMain);
    for (uint16_t id : {10, 20, 30})
        section.Add(id, TD::tdShort, 1);
    // Setting an ID moves the tag to its sorted place: 30 becomes 5 and goes from the end to the
    // front, then 5 becomes 25 and goes back to the end. Find is called anew each time, by the
    // current ID.
    section.Find(30)->SetID(5);
    EXPECT_EQ(IDs(section), (std::vector<uint16_t>{5, 10, 20}));
    section.Find(5)->SetID(25);
    EXPECT_EQ(IDs(section), (std::vector<uint16_t>{10, 20, 25}));
    // The duplicate is noticed before anything moves, so the tag keeps the ID 25 and its place.
    EXPECT_THROW_MSG(section.Find(25)->SetID(10), ETagAlreadyExists,
                     "Tag with ID of \"10\" already exists in section");
    EXPECT_EQ(IDs(section), (std::vector<uint16_t>{10, 20, 25}));
}

// A section that is not extendable must keep its tags in the space they have in the file. Adding a
// tag, changing an ID or outgrowing that space is refused.
TEST(ExifSection, PlainSectionAllowsOnlyEditsThatKeepTheStructure) {
    TTiffBuilder b;
    b.AddDirectory({b.Short(0x0112, {1}), b.Ascii(0x010F, "Canon")});
    TLoadedSection loaded(b.Build(), SK::skMain, false);
    TExifSection& section = *loaded.Section;
    const char* illegalEdit = "Illegal attempt to edit the Exif data in such a way that it would "
                              "change the file structure";
    EXPECT_THROW_MSG(section.Add(1, TD::tdShort, 1), EIllegalEditOfExifData, illegalEdit);
    EXPECT_THROW_MSG(section.Find(0x0112)->SetID(1), EIllegalEditOfExifData, illegalEdit);
    // Three SHORTs need 6 bytes, more than the 2 the tag was loaded with and more than the 4 that
    // fit into the entry itself. Two SHORTs need exactly 4.
    EXPECT_THROW_MSG(section.Find(0x0112)->SetElementCount(3), EIllegalEditOfExifData, illegalEdit);
    // Within the initial size, or within 4 bytes, is allowed.
    section.Find(0x0112)->SetElementCount(2);
    // "Nikon" takes 6 bytes with its null, the same as "Canon"; "Olympus" would take 8.
    section.SetStringValue(0x010F, "Nikon");
    EXPECT_THROW_MSG(section.SetStringValue(0x010F, "Olympus"), EIllegalEditOfExifData,
                     illegalEdit);
    EXPECT_EQ(section.GetStringValue(0x010F), "Nikon");
}

// The owner may hold a parsed form of the maker note, which is stale as soon as the raw tag 0x927C
// changes. Growing the tag and removing it must each cause exactly one reset.
TEST(ExifSection, MakerNoteChangesDropTheParsedMakerNote) {
    TTestOwner owner;
    // The cast is valid because the owner creates all its sections as extendable ones.
    TExtendableExifSection& exif =
        static_cast<TExtendableExifSection&>(owner.OwnerSection(SK::skExif));
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    exif.AddOrUpdate(0x927C, TD::tdUndefined, 6, bytes);
    // Adding a tag and filling it may reset more than once, so the later checks count from here
    // and not from a fixed number.
    const int afterAdd = owner.MakerNoteResets;
    EXPECT_GE(afterAdd, 1);
    exif.Find(0x927C)->SetElementCount(7);
    EXPECT_EQ(owner.MakerNoteResets, afterAdd + 1);
    exif.Remove(0x927C);
    EXPECT_EQ(owner.MakerNoteResets, afterAdd + 2);

    // The same ID in another section is an ordinary tag.
    TExifSection& main = owner.OwnerSection(SK::skMain);
    main.AddOrUpdate(0x927C, TD::tdUndefined, 6, bytes);
    main.Remove(0x927C);
    EXPECT_EQ(owner.MakerNoteResets, afterAdd + 2);
}

TEST(ExifSection, BulkOperationsNotifyOnce) {
    TTestOwner owner;
    TExifSection& section = owner.OwnerSection(SK::skMain);
    for (uint16_t id : {1, 2, 3, 4})
        section.Add(id, TD::tdShort, 1);
    // Forgets the four notifications of the additions, which were made outside a batch.
    owner.Notifications = 0;
    // The ID 99 is not there and is passed over without an error; the two real removals report
    // together.
    section.Remove(std::vector<uint16_t>{1, 3, 99});
    EXPECT_EQ(IDs(section), (std::vector<uint16_t>{2, 4}));
    EXPECT_EQ(owner.Notifications, 1);

    TExifSection& other = owner.OwnerSection(SK::skGPS);
    other.Add(7, TD::tdAscii, 2);
    owner.Notifications = 0;
    // Assign replaces the content and does not merge: tag 7 is gone afterwards. Dropping the old
    // tag and copying two new ones is still one notification.
    other.Assign(section);
    EXPECT_EQ(IDs(other), (std::vector<uint16_t>{2, 4}));
    EXPECT_EQ(owner.Notifications, 1);

    owner.Notifications = 0;
    section.Clear();
    EXPECT_EQ(section.Count(), 0);
    EXPECT_EQ(owner.Notifications, 1);
    // Each batch that was opened has been closed again.
    EXPECT_EQ(owner.UpdateCount, 0);
}

// Deleting a tag directly is allowed: its destructor takes it out of the section, so no dangling
// pointer stays behind, and the owner is told once.
TEST(ExifSection, FreeingATagTakesItOutOfItsSection) {
    TTestOwner owner;
    TExifSection& section = owner.OwnerSection(SK::skMain);
    section.Add(1, TD::tdShort, 1);
    section.Add(2, TD::tdShort, 1);
    owner.Notifications = 0;
    delete section.Find(1);
    EXPECT_EQ(IDs(section), (std::vector<uint16_t>{2}));
    EXPECT_EQ(owner.Notifications, 1);
}

TEST(ExifSection, EnumerationSurvivesFreeingTheCurrentTag) {
    TTestOwner owner;
    TExifSection& section = owner.OwnerSection(SK::skExif);
    // The padding tag is known by its data as well as its ID: the first two bytes repeat 0xEA1C in
    // little-endian order.
    const uint8_t padding[] = {0x1C, 0xEA, 0, 0};
    section.Add(0x0001, TD::tdShort, 1);
    section.AddOrUpdate(0xEA1C, TD::tdUndefined, 4, padding);
    section.Add(0xEA1D, TD::tdSLong, 1);
    section.Add(0x9000, TD::tdUndefined, 4);
    std::vector<uint16_t> visited;
    // In sorted order the padding tag comes third, before 0xEA1D. When it is deleted the rest
    // moves up by one, so an enumeration that simply went on to the next index would skip 0xEA1D.
    for (TExifTag* tag : section) {
        if (tag->IsPadding()) {
            delete tag;
            // The tag no longer exists here, so its ID must not be read.
            continue;
        }
        visited.push_back(tag->ID());
    }
    EXPECT_EQ(visited, (std::vector<uint16_t>{0x0001, 0x9000, 0xEA1D}));
    EXPECT_EQ(IDs(section), visited);

    section.AddOrUpdate(0xEA1C, TD::tdUndefined, 4, padding);
    // The result tells whether there was a tag to remove, hence false the second time.
    EXPECT_TRUE(section.RemovePaddingTag());
    EXPECT_FALSE(section.RemovePaddingTag());
}

// The optional last argument of the builder calls replaces the type with its signed counterpart: 6
// is SBYTE, 8 SSHORT, 9 SLONG and 10 SRATIONAL.
TEST(ExifSection, TypedGetters) {
    TTiffBuilder b;
    b.AddDirectory({
        b.Byte(1, {200, 7}),
        b.Byte(2, {0x80}, 6),
        b.Undefined(3, {9}),
        b.Short(4, {60000, 5}),
        b.Short(5, {0xFFFE}, 8),
        b.Long(6, {70000}),
        b.Long(7, {0xFFFFFFFF}, 9),
        b.Rational(8, {{72, 1}, {1, 3}}),
        b.Rational(9, {{0xFFFFFFFF, 3}}, 10),
        b.Ascii(10, "abc"),
        b.Byte(11, {'H', 0, 'i', 0, 0, 0}),
        b.Raw(12, 2, 0, 0),
    });
    TLoadedSection loaded(b.Build());
    const TExifSection& s = *loaded.Section;

    // The three flags say which getters succeed. A value may be read into a wider type but not
    // into a narrower one, UNDEFINED is readable only as bytes, and a RATIONAL not at all. Signed
    // values come out as their unsigned bits: 0xFFFE in an SSHORT gives 65534 and is not
    // sign-extended. An index of -1 or past the end fails like a missing tag.
    struct {
        uint16_t ID;
        int Index;
        bool Byte, Word, Long;
        uint32_t Value;
    } cases[] = {
        {1, 0, true, true, true, 200},     {1, 1, true, true, true, 7},
        {1, 2, false, false, false, 0},    {1, -1, false, false, false, 0},
        {2, 0, true, true, true, 0x80},    {3, 0, true, false, false, 9},
        {4, 0, false, true, true, 60000},  {5, 0, false, true, true, 0xFFFE},
        {6, 0, false, false, true, 70000}, {7, 0, false, false, true, 0xFFFFFFFF},
        {8, 0, false, false, false, 0},    {99, 0, false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ID << "[" << c.Index << "]");
        uint8_t byte = 0;
        uint16_t word = 0;
        uint32_t longWord = 0;
        EXPECT_EQ(s.TryGetByteValue(c.ID, c.Index, byte), c.Byte);
        EXPECT_EQ(s.TryGetWordValue(c.ID, c.Index, word), c.Word);
        EXPECT_EQ(s.TryGetLongWordValue(c.ID, c.Index, longWord), c.Long);
        // In the rows without a LONG result the value is not compared.
        if (c.Long) {
            EXPECT_EQ(longWord, c.Value);
        }
        EXPECT_EQ(s.GetLongWordValue(c.ID, c.Index),
                  (c.Long ? TOptionalLongWord{c.Value, false} : TOptionalLongWord{}));
    }

    EXPECT_EQ(s.GetFractionValue(8, 1), (TFractionValue{1, 3}));
    // A signed numerator is returned as raw bits, here those of -1.
    EXPECT_EQ(s.GetFractionValue(9, 0), (TFractionValue{0xFFFFFFFF, 3}));
    // An index past the end gives 0/0, the form of a missing fraction, unless the caller passes a
    // default as in the next check.
    EXPECT_EQ(s.GetFractionValue(8, 2), (TFractionValue{0, 0}));
    EXPECT_EQ(s.GetFractionValue(6, 0, {1, 2}), (TFractionValue{1, 2}));
    EXPECT_EQ(s.GetStringValue(10), "abc");
    // An ASCII tag without any elements counts as having no string, and so does a tag of another
    // type.
    EXPECT_EQ(s.GetStringValue(12, "none"), "none");
    EXPECT_EQ(s.GetStringValue(4, "none"), "none");
    // The bytes are read as UTF-16 in little-endian order, and the closing null is left out of the
    // result.
    EXPECT_EQ(s.GetWideStringValue(11), u"Hi");
    EXPECT_EQ(s.GetWideStringValue(10, u"none"), u"none");
}

TEST(ExifSection, SetElementGrowsOrCreates) {
    TTestOwner owner;
    TExifSection& s = owner.OwnerSection(SK::skMain);
    s.SetWordValue(0x0112, 0, 6);
    EXPECT_EQ(DataOf(*s.Find(0x0112)), (TBytes{6, 0}));
    // Writing index 2 of a tag with one element grows it to three; the element skipped over
    // becomes 0.
    s.SetWordValue(0x0112, 2, 8);
    EXPECT_EQ(DataOf(*s.Find(0x0112)), (TBytes{6, 0, 0, 0, 8, 0}));
    s.SetLongWordValue(0x0112, 1, 0x01020304); // widens and keeps the values
    EXPECT_EQ(DataOf(*s.Find(0x0112)), (TBytes{6, 0, 0, 0, 4, 3, 2, 1, 8, 0, 0, 0}));
    owner.Notifications = 0;
    s.SetLongWordValue(0x0112, 1, 0x01020304); // unchanged: no notification
    EXPECT_EQ(owner.Notifications, 0);
    // There is no tag 1 yet, so it is created with the type and the size that the value needs.
    s.SetByteValue(0x0001, 0, 0xFF);
    EXPECT_EQ(DataOf(*s.Find(0x0001)), (TBytes{0xFF}));
    EXPECT_THROW_MSG(s.SetByteValue(0x0001, -1, 0), Quillet::ERangeError,
                     "Fehler bei Bereichsprüfung");
}

TEST(ExifSection, SetFractionValueWithTheMissingValue) {
    TTestOwner owner;
    TExifSection& s = owner.OwnerSection(SK::skExif);
    s.SetFractionValue(0x829D, 0, {28, 10});
    EXPECT_EQ(s.Find(0x829D)->AsString(), "28/10");
    // 0/0 stands for "no value". Setting it on the only element removes the whole tag.
    s.SetFractionValue(0x829D, 0, {0, 0});
    EXPECT_EQ(s.Find(0x829D), nullptr);

    // Writing index 2 first creates three elements, the first two of them 0/0 until they are set.
    s.SetFractionValue(1, 2, {3, 1});
    s.SetFractionValue(1, 0, {1, 1});
    s.SetFractionValue(1, 1, {2, 1});
    s.SetFractionValue(1, 1, {0, 0}); // in the middle: stored as 0/0
    // A denominator of 1 is not shown, and 0/0 becomes empty text between its commas.
    EXPECT_EQ(s.Find(1)->AsString(), "1,,3");
    s.SetFractionValue(1, 2, {0, 0}); // the last: the tag shrinks
    // Only the last element is dropped. The 0/0 at index 1 is now the last one, but it stays.
    EXPECT_EQ(s.Find(1)->ElementCount(), 2);
    s.SetFractionValue(1, 5, {0, 0}); // beyond: nothing
    s.SetFractionValue(2, 0, {0, 0}); // missing: nothing
    EXPECT_EQ(s.Find(2), nullptr);
    s.SetFractionValue(3, 0, {0xFFFFFFFF, 3}, TD::tdSRational);
    EXPECT_EQ(s.Find(3)->DataType(), TD::tdSRational);
    // With the signed type the same 32 bits read as -1.
    EXPECT_EQ(s.Find(3)->AsString(), "-1/3");
}

TEST(ExifSection, StringValuesAndEnforceASCII) {
    TTestOwner owner;
    TExifSection& s = owner.OwnerSection(SK::skMain);
    s.SetStringValue(0x010F, "Canon");
    // The terminating null is part of the data.
    EXPECT_EQ(DataOf(*s.Find(0x010F)), (TBytes{'C', 'a', 'n', 'o', 'n', 0}));
    // The accented letter is two UTF-8 bytes above 0x7F. The text is checked before the tag is
    // touched, so "Canon" survives.
    EXPECT_THROW_MSG(s.SetStringValue(0x010F, "Caf\xC3\xA9"), ENotOnlyASCIIError,
                     "Tag may contain only ASCII string data");
    EXPECT_EQ(s.GetStringValue(0x010F), "Canon");
    // The rule holds on the way through the tag as well, not only through the section.
    EXPECT_THROW_MSG(s.Find(0x010F)->SetAsString("\xC3\xA9"), ENotOnlyASCIIError,
                     "Tag may contain only ASCII string data");
    owner.Enforce = false;
    s.SetStringValue(0x010F, "Caf\xC3\xA9");
    EXPECT_EQ(s.GetStringValue(0x010F), "Caf\xC3\xA9");
    s.SetStringValue(0x010F, "");
    EXPECT_EQ(s.Find(0x010F), nullptr);

    s.SetWideStringValue(0x9C9B, u"Kühe");
    // Four characters and a null of 2 bytes each. The tag is of a byte type, so its count is 10
    // and not 5.
    EXPECT_EQ(DataOf(*s.Find(0x9C9B)), (TBytes{'K', 0, 0xFC, 0, 'h', 0, 'e', 0, 0, 0}));
    EXPECT_EQ(s.Find(0x9C9B)->ElementCount(), 10);
    EXPECT_EQ(s.Find(0x9C9B)->AsString(), "K\xC3\xBChe");
    s.SetWideStringValue(0x9C9B, u"");
    EXPECT_EQ(s.Find(0x9C9B), nullptr);
}

TEST(ExifSection, DateTimeValues) {
    TTestOwner owner;
    TExifSection& main = owner.OwnerSection(SK::skMain);
    TExifSection& exif = owner.OwnerSection(SK::skExif);
    const Quillet::TDateTime value = Quillet::EncodeDateTime(2016, 3, 5, 14, 7, 9, 50);

    // The time goes to this section, its fraction to the Exif section. With precise times off and
    // no fraction stored yet, the 50 ms are dropped.
    main.SetDateTimeValue(0x0132, 0x9290, value);
    EXPECT_EQ(main.GetStringValue(0x0132), "2016:03:05 14:07:09");
    EXPECT_EQ(exif.Find(0x9290), nullptr);
    owner.Precise = true;
    main.SetDateTimeValue(0x0132, 0x9290, value);
    ASSERT_NE(exif.Find(0x9290), nullptr);
    EXPECT_EQ(exif.Find(0x9290)->ElementCount(), 4);
    // Fractions are decimal digits after the point, so 50 ms needs the leading zero: "50" would
    // read as half a second.
    EXPECT_EQ(exif.GetStringValue(0x9290), "050");
    // Date values count in days, so the tolerance is half a millisecond as a part of a day.
    EXPECT_NEAR(main.GetDateTimeValue(0x0132, 0x9290), value, 0.5 / Quillet::MSecsPerDay);

    // Digits after the third are cut off, so "1234" is 123 ms; text without digits counts as 0
    // instead of spoiling the whole time.
    struct {
        const char* SubSeconds;
        int Milliseconds;
    } subCases[] = {{"5", 500}, {"045", 45}, {"1234", 123}, {"", 0}, {"x", 0}};
    for (const auto& c : subCases) {
        exif.SetStringValue(0x9291, c.SubSeconds);
        if (!*c.SubSeconds) exif.AddOrUpdate(0x9291, TD::tdAscii, 1, "");
        exif.SetStringValue(0x9003, "2016:03:05 14:07:09");
        EXPECT_NEAR(exif.GetDateTimeValue(0x9003, 0x9291),
                    Quillet::EncodeDateTime(2016, 3, 5, 14, 7, 9, c.Milliseconds),
                    0.5 / Quillet::MSecsPerDay)
            << c.SubSeconds;
    }

    // A day that does not exist, wrong separators, a missing digit and hour 24 are all refused;
    // the default of -1 comes back, which no valid case here gives.
    for (const char* bad : {"2016:02:30 14:07:09", "2016-03-05 14:07:09", "2016:03:05 14:07:0", "",
                            "2016:03:05 24:00:00"}) {
        exif.SetStringValue(0x9004, bad);
        EXPECT_EQ(exif.GetDateTimeValue(0x9004, 0x9292, -1), -1) << bad;
    }

    // A time of 0 means "none" and removes both tags, including the fraction in the other section.
    main.SetDateTimeValue(0x0132, 0x9290, 0);
    EXPECT_EQ(main.Find(0x0132), nullptr);
    EXPECT_EQ(exif.Find(0x9290), nullptr);
}
