// Names people choose, without files: the camera-name rule, the forms of the fields, what
// the file system allows, names kept under the length limit, and the refusals.

#include "core/NamePattern.h"
#include "core/CameraName.h"
#include "platform/Exception.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Quillet;

namespace {

// The final face names of a naming of pictures with the given names and facts.
std::vector<std::string> Names(const std::string& pattern, const std::vector<std::string>& faces,
                               const std::vector<TNameFacts>& facts,
                               const TNameRules& rules = NameRulesFor("ext4", 255)) {
    std::vector<TPictureGroup> groups;
    for (const auto& face : faces)
        groups.push_back({face, {}});
    std::vector<std::string> names;
    for (const auto& step : PlanNaming(TNamePattern::Parse(pattern), groups, facts, rules).Steps)
        names.push_back(step.FinalName);
    return names;
}

const TDateTime July14 = EncodeDateTime(2024, 7, 14, 10, 21, 37, 0);

} // namespace

TEST(CameraName, ModelWithTheMakersFirstWordOnlyWhereItLacksIt) {
    const struct {
        const char* Make;
        const char* Model;
        const char* Expected;
    } cases[] = {
        {"Canon", "Canon EOS R6", "Canon EOS R6"},
        {"NIKON CORPORATION", "NIKON D90", "NIKON D90"},
        {"NIKON CORPORATION", "NIKON D750", "NIKON D750"},
        {"Apple", "iPhone 13 Pro Max", "Apple iPhone 13 Pro Max"},
        {"samsung", "SM-G991B", "samsung SM-G991B"},
        {"OLYMPUS IMAGING CORP.  ", "E-M10MarkII", "OLYMPUS E-M10MarkII"},
        {"RICOH IMAGING COMPANY, LTD.", "PENTAX K-1", "RICOH PENTAX K-1"},
        {"Trust.", "Gemini11", "Trust Gemini11"},
        {"Leica Camera AG", "LEICA Q2", "LEICA Q2"},
        // The first word only: Kodak's model lacks "EASTMAN".
        {"EASTMAN KODAK COMPANY", "KODAK Z740", "EASTMAN KODAK Z740"},
        {"OM Digital Solutions", "OM-1", "OM-1"},
        // A maker's name inside a word of the model is not the maker's name.
        {"HP", "PhotoSmart C945", "HP PhotoSmart C945"},
        {"Canon", "", "Canon"},
        {"", "DMC-FZ200", "DMC-FZ200"},
        {"", "", ""},
        {" FUJIFILM ", " X-T3\t", "FUJIFILM X-T3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CameraName(c.Make, c.Model), c.Expected) << c.Make << " / " << c.Model;
}

TEST(NamePattern, FieldsAndForms) {
    const TNameFacts nikon{July14, "NIKON D750"};
    const struct {
        const char* Pattern;
        const char* Expected;
    } cases[] = {
        {"{Datum}", "2024-07-14.jpg"},
        {"{Zeit}", "10-21-37.jpg"},
        {"{Datum:TT.MM.}", "14.07..jpg"},
        {"{Datum:JJJJMMTT}", "20240714.jpg"},
        {"{Datum:JJ-MM} Urlaub", "24-07 Urlaub.jpg"},
        {"{Zeit:hh.mm}", "10.21.jpg"},
        {"{Zeit:hhmmss}", "102137.jpg"},
        {"{datum} {ZEIT}", "2024-07-14 10-21-37.jpg"},
        {"{Kamera}", "NIKON D750.jpg"},
        {"{Name} {Kamera}", "DSC_0001 NIKON D750.jpg"},
        {"{Datum:JJJJMMTT}_{Nr:01}", "20240714_01.jpg"},
        {"{Datum:JJJJMMTT}_{Nr:7}", "20240714_7.jpg"},
        {"{Datum:JJJJMMTT}_{Nr}", "20240714_1.jpg"},
        {"Urlaub {Datum:TT.MM.} 001", "Urlaub 14.07. 001.jpg"},
        // No digits outside the braces: no counter over the list.
        {"Urlaub {Datum}", "Urlaub 2024-07-14.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(c.Pattern, {"DSC_0001.jpg"}, {nikon}), std::vector<std::string>{c.Expected})
            << c.Pattern;
}

TEST(NamePattern, PerDayCounterListCounterAndSameNames) {
    const TDateTime july15 = EncodeDateTime(2024, 7, 15, 8, 0, 0, 0);
    const std::vector<TNameFacts> facts = {{July14, "NIKON D750"},
                                           {July14, "NIKON D750"},
                                           {July14, "NIKON D750"},
                                           {july15, ""},
                                           {july15, ""}};
    const std::vector<std::string> faces = {"a.jpg", "b.jpg", "c.png", "d.jpg", "e.jpg"};
    EXPECT_EQ(Names("{Datum:JJJJMMTT}_{Nr:01}", faces, facts),
              (std::vector<std::string>{"20240714_01.jpg", "20240714_02.jpg", "20240714_03.png",
                                        "20240715_01.jpg", "20240715_02.jpg"}));
    EXPECT_EQ(Names("Urlaub {Datum:TT.MM.} 001", faces, facts),
              (std::vector<std::string>{"Urlaub 14.07. 001.jpg", "Urlaub 14.07. 002.jpg",
                                        "Urlaub 14.07. 003.png", "Urlaub 15.07. 004.jpg",
                                        "Urlaub 15.07. 005.jpg"}));
    // A burst in one second: the first keeps the name, the next get " (2)", " (3)"; another
    // extension is another name. A missing camera leaves no doubled blank.
    EXPECT_EQ(Names("{Datum} {Zeit} {Kamera}", faces, facts),
              (std::vector<std::string>{"2024-07-14 10-21-37 NIKON D750.jpg",
                                        "2024-07-14 10-21-37 NIKON D750 (2).jpg",
                                        "2024-07-14 10-21-37 NIKON D750.png",
                                        "2024-07-15 08-00-00.jpg", "2024-07-15 08-00-00 (2).jpg"}));
    // A name the pattern gives outright is taken by no later copy either.
    EXPECT_EQ(Names("{Name}", {"x (2).jpg", "x.jpg", "x.JPG"}, {{}, {}, {}}),
              (std::vector<std::string>{"x (2).jpg", "x.jpg", "x (3).JPG"}));
}

TEST(NamePattern, CompanionsAndMarks) {
    const std::vector<TPictureGroup> groups = {
        {"a.jpg", {"a.CR2", "a.xmp"}}, {"b.png", {"b.xmp"}}, {"c.jpg", {"c.xmp"}}};
    const std::vector<TNameFacts> facts = {{July14, "X"}, {July14, "X"}, {July14, ""}};
    const TNamingPlan plan = PlanNaming(TNamePattern::Parse("{Datum} {Kamera}"), groups, facts,
                                        NameRulesFor("ext4", 255));
    std::vector<std::string> names;
    std::vector<size_t> pictures;
    for (const auto& step : plan.Steps) {
        names.push_back(step.TemporaryName + " | " + step.FinalName);
        pictures.push_back(step.Group);
    }
    // A picture and its companions move as one group.
    EXPECT_EQ(pictures, (std::vector<size_t>{0, 0, 0, 1, 1, 2, 2}));
    // b.png's own name is free, but its .xmp would take a.jpg's stem: numbered as a whole.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "$%2024-07-14 X.jpg | 2024-07-14 X.jpg",
                         "$%2024-07-14 X.CR2 | 2024-07-14 X.CR2",
                         "$%2024-07-14 X.xmp | 2024-07-14 X.xmp",
                         "$%2024-07-14 X (2).png | 2024-07-14 X (2).png",
                         "$%2024-07-14 X (2).xmp | 2024-07-14 X (2).xmp",
                         "$%2024-07-14.jpg | 2024-07-14.jpg",
                         "$%2024-07-14.xmp | 2024-07-14.xmp",
                     }));
    EXPECT_EQ(plan.Marks, (std::vector<unsigned>{nmNone, nmNumbered, nmFieldEmpty}));
}

TEST(NamePattern, WhatTheFileSystemAllows) {
    const TNameFacts odd{July14, "A:B*C?\"<>|\\D/E"};
    EXPECT_EQ(Names("{Kamera} x:y", {"a.jpg"}, {odd}, NameRulesFor("vfat", 255)),
              std::vector<std::string>{"A_B_C______D_E x_y.jpg"});
    EXPECT_EQ(Names("{Kamera}", {"a.jpg"}, {odd}, NameRulesFor("exfat", 1530)),
              std::vector<std::string>{"A_B_C______D_E.jpg"});
    // A Linux file system takes all of them but "/".
    EXPECT_EQ(Names("{Kamera}", {"a.jpg"}, {odd}, NameRulesFor("ext4", 255)),
              std::vector<std::string>{"A:B*C?\"<>|\\D_E.jpg"});
    // A name beginning with a dot would be hidden from every list.
    EXPECT_EQ(Names("{Kamera}.{Datum}", {"a.jpg"}, {{July14, ""}}),
              std::vector<std::string>{"_2024-07-14.jpg"});
    const TNamingPlan plan = PlanNaming(TNamePattern::Parse("{Kamera}"), {{"a.jpg", {}}}, {odd},
                                        NameRulesFor("ntfs3", 255));
    EXPECT_EQ(plan.Marks, std::vector<unsigned>{nmReplaced});
}

TEST(NamePattern, NamesStayUnderTheLengthLimit) {
    // 200 two-byte letters: 400 bytes, cut between characters, never inside one.
    std::string camera;
    for (int i = 0; i < 200; ++i)
        camera += "ä";
    const std::vector<TPictureGroup> groups = {{"a.jpg", {"a.jpg.xmp"}}, {"b.jpg", {"b.jpg.xmp"}}};
    const TNamingPlan plan =
        PlanNaming(TNamePattern::Parse("{Kamera}"), groups, {{July14, camera}, {July14, camera}},
                   NameRulesFor("ext4", 4096));
    ASSERT_EQ(plan.Steps.size(), 4u);
    for (const auto& step : plan.Steps)
        EXPECT_LE(step.TemporaryName.size(), 255u) << step.FinalName;
    // 255 - 2 ("$%") - 8 (".jpg.xmp") leaves 245 bytes: 122 letters; with " (2)" 120.
    std::string letters122, letters120;
    for (int i = 0; i < 122; ++i)
        (i < 120 ? letters120 : letters122) += "ä";
    letters122 = letters120 + letters122;
    EXPECT_EQ(plan.Steps[0].FinalName, letters122 + ".jpg");
    EXPECT_EQ(plan.Steps[2].FinalName, letters120 + " (2).jpg");
    EXPECT_EQ(plan.Marks, (std::vector<unsigned>{nmShortened, nmShortened | nmNumbered}));
}

TEST(NamePattern, RefusalsNameTheField) {
    const struct {
        const char* Pattern;
        const char* Message;
    } cases[] = {
        {"{Ort} 001",
         "Das Feld \"{Ort}\" im Muster gibt es nicht. Möglich sind {Datum}, {Datum:JJJJMMTT}, "
         "{Zeit}, {Zeit:hh.mm}, {Kamera}, {Name} und {Nr:01}."},
        {"{Kamera:kurz}",
         "Das Feld \"{Kamera:kurz}\" im Muster gibt es nicht. Möglich sind {Datum}, "
         "{Datum:JJJJMMTT}, {Zeit}, {Zeit:hh.mm}, {Kamera}, {Name} und {Nr:01}."},
        {"{}", "Das Feld \"{}\" im Muster gibt es nicht. Möglich sind {Datum}, {Datum:JJJJMMTT}, "
               "{Zeit}, {Zeit:hh.mm}, {Kamera}, {Name} und {Nr:01}."},
        {"{Datum:XYZ}",
         "Die Form von \"{Datum:XYZ}\" enthält keinen ihrer Bausteine (JJJJ, JJ, MM, TT)."},
        {"{Zeit:HH}", "Die Form von \"{Zeit:HH}\" enthält keinen ihrer Bausteine (hh, mm, ss)."},
        {"{Nr:a1}",
         "Die Form von \"{Nr:a1}\" ist keine Zahl wie 01, die Breite und erste Nummer angibt."},
        {"Urlaub {Datum", "Im Muster fehlt die schließende Klammer \"}\" nach \"{Datum\"."},
        {"{Nr:99999999999}", "'99999999999' ist kein gültiger Integerwert"},
        // Without braces, as always.
        {"Urlaub", " Das \"neue Bildernamen\"-Feld enthält keine Zahl - bitte ändern! "},
    };
    for (const auto& c : cases)
        EXPECT_THROW_MSG(TNamePattern::Parse(c.Pattern), EConvertError, c.Message);

    const auto plan = [](const char* pattern) {
        return PlanNaming(TNamePattern::Parse(pattern), {{"a.jpg", {}}, {"IMG_7.jpg", {}}},
                          {{July14, "X"}, {0, ""}}, NameRulesFor("ext4", 255));
    };
    EXPECT_THROW_MSG(plan("{Kamera}"), EConvertError,
                     "Das Muster ergibt für \"IMG_7.jpg\" keinen Namen: \"{Kamera}\" ist "
                     "dort leer.");
    EXPECT_THROW_MSG(plan("  {Datum:TT.MM.} {Kamera}"), EConvertError,
                     "Das Muster ergibt für \"IMG_7.jpg\" keinen Namen: "
                     "\"{Datum:TT.MM.}\" ist dort leer.");
}
