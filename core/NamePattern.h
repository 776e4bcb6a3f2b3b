#pragma once
// Names people choose: a pattern such as "Urlaub {Datum:TT.MM.} 001" or
// "{Datum} {Zeit} {Kamera}" turned into the new names of a numbering. A pattern without
// braces is the plain numbering of Renaming.h; fields take the picture's capture time (the
// one rule of CaptureTime.h), its camera (CameraName.h) and its present name.

#include "Companions.h"
#include "Renaming.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Quillet {

namespace Texts {
inline constexpr const char* SUnknownField =
    "Das Feld \"{%s}\" im Muster gibt es nicht. Möglich sind {Datum}, {Datum:JJJJMMTT}, "
    "{Zeit}, {Zeit:hh.mm}, {Kamera}, {Name} und {Nr:01}.";
inline constexpr const char* SUnclosedField =
    "Im Muster fehlt die schließende Klammer \"}\" nach \"{%s\".";
inline constexpr const char* SFormWithoutParts =
    "Die Form von \"{%s}\" enthält keinen ihrer Bausteine (%s).";
inline constexpr const char* SCounterFormNotNumber =
    "Die Form von \"{%s}\" ist keine Zahl wie 01, die Breite und erste Nummer angibt.";
inline constexpr const char* SNoNameFromPattern =
    "Das Muster ergibt für \"%s\" keinen Namen: \"{%s}\" ist dort leer.";
} // namespace Texts

enum class TNameField { nfText, nfDate, nfTime, nfCamera, nfName, nfDayCounter, nfListCounter };

// One piece of a pattern: literal text, or a field with its form.
struct TPatternPiece {
    TNameField Field = TNameField::nfText;
    // The literal text, or the field as written (for messages), or its form.
    std::string Text;
    std::string Form;
    // A counter's width and first number.
    int Width = 0;
    int32_t Start = 0;
};

class TNamePattern {
public:
    // Reads a trimmed pattern. One without braces is a plain numbering (ParseNumberPattern,
    // with its errors). Raises EConvertError naming the field for an unknown field, a form
    // without any of its parts, or a brace left open.
    static TNamePattern Parse(std::string_view trimmedPattern);

    bool HasFields() const { return FHasFields; }
    // The plain numbering, for a pattern without fields.
    const TNumberPattern& Numbers() const { return FNumbers; }
    const std::vector<TPatternPiece>& Pieces() const { return FPieces; }

private:
    bool FHasFields = false;
    TNumberPattern FNumbers;
    std::vector<TPatternPiece> FPieces;
};

// What a picture gives the fields.
struct TNameFacts {
    TDateTime CaptureTime = 0; // 0: none, the date and time fields stay empty
    std::string Camera;
};

// What the folder's file system allows in a name.
struct TNameRules {
    // Besides "/" and NUL, which no name holds.
    std::string_view Forbidden;
    // The longest name in bytes.
    size_t Limit = 255;
};
// For a folder on FAT, exFAT, NTFS, a Windows share or in user space (where the kind below
// cannot be told) also : * ? " < > | \ and control characters.
TNameRules NameRulesFor(std::string_view fileSystemName, size_t nameLimit);
TNameRules NameRulesOf(const std::string& folderPath);

// Why a new name is not the pattern's plain text; several can hold.
enum TNameMark : unsigned {
    nmNone = 0,
    nmNumbered = 1,   // " (2)" added: another picture before it has that name
    nmReplaced = 2,   // a character the file system refuses became "_"
    nmShortened = 4,  // cut to keep under the file system's name length
    nmFieldEmpty = 8, // a field the picture lacks gave no text
    nmTaken = 16,     // a file outside the renaming holds a new name: the group keeps its names
};

// A renaming's steps (as PlanGroupNumbering's) and per group its marks.
struct TNamingPlan {
    std::vector<TRenameStep> Steps;
    std::vector<unsigned> Marks;
};

// The renaming of groups in list order after pattern, facts in the same order. Names with
// fields have any character that rules refuse replaced by "_", doubled blanks closed up,
// are cut to rules' length and made unique within the renaming by " (2)", " (3)". Raises
// EConvertError (SNoNameFromPattern) when a picture would get no name. Marks nmTaken is
// not set here: see MarkTakenNames.
TNamingPlan PlanNaming(const TNamePattern& pattern, const std::vector<TPictureGroup>& groups,
                       const std::vector<TNameFacts>& facts, const TNameRules& rules);

// Marks the groups of plan that a file of folderPath outside the plan keeps from their new
// names (RunRenaming leaves those as they are).
void MarkTakenNames(const std::string& folderPath, TNamingPlan& plan);

} // namespace Quillet
