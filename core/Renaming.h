#pragma once
// Numbered renaming: new names from a pattern such as "Bild 001", and the two passes of
// moves that give every file its new name without ever replacing another file. A picture
// and its companions (Companions.h) move as one group: all of them or none.

#include "Companions.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillet {

namespace Texts {
inline constexpr const char* SNoNumberInPattern =
    " Das \"neue Bildernamen\"-Feld enthält keine Zahl - bitte ändern! ";
inline constexpr const char* SInvalidInteger = "'%s' ist kein gültiger Integerwert";
inline constexpr const char* SFilesKeptNamesOne = "Diese Datei konnte nicht umbenannt werden:";
inline constexpr const char* SFilesKeptNames = "Diese Dateien konnten nicht umbenannt werden:";
// Between a picture's name and the reason, when one of its companions could not move.
inline constexpr const char* SCompanionKept = "zugehörige Datei %s -> %s";
inline constexpr const char* SRenamingPendingFirst =
    "Ein unterbrochenes Umbenennen in diesem Ordner muss erst zu Ende geführt oder rückgängig "
    "gemacht werden; kein Bild wurde umbenannt.";
} // namespace Texts

// Marks the temporary names of the first pass.
inline constexpr std::string_view TemporaryNameMark = "$%";

// Removes blanks and control characters at both ends.
std::string TrimPattern(std::string_view text);

// A pattern cut at its last run of ASCII digits.
struct TNumberPattern {
    std::string Prefix;
    std::string Suffix;
    int Width = 0;     // length of the digit run
    int32_t Start = 0; // its value
};

// Raises EConvertError with SNoNumberInPattern when the pattern holds no digit, and with
// SInvalidInteger when the digit run does not fit a signed 32-bit integer.
TNumberPattern ParseNumberPattern(std::string_view trimmedPattern);

// n with leading zeros up to width, but never more than 17 of them.
std::string NumberText(int64_t n, int width);
// The part of a name from its last dot, dot included; empty without a dot.
std::string ExtensionOf(std::string_view name);

// The names of the index-th picture of a numbering, or of a member of its group: the
// numbered stem and what name carries after its face's stem (its extension for the face).
std::string TemporaryName(const TNumberPattern& pattern, int index, std::string_view name);
std::string FinalName(const TNumberPattern& pattern, int index, std::string_view name);
std::string TemporaryName(const TNumberPattern& pattern, int index, std::string_view face,
                          std::string_view member);
std::string FinalName(const TNumberPattern& pattern, int index, std::string_view face,
                      std::string_view member);

// The names one file passes through.
struct TRenameStep {
    std::string OldName;
    std::string TemporaryName;
    std::string FinalName;
    // The picture the file belongs to, counted in plan order: a picture's file and its
    // companions share it, so a group stays one however the steps are filtered.
    size_t Group = 0;
};

// One step per name, numbered in the order given.
std::vector<TRenameStep> PlanNumberedRenaming(const TNumberPattern& pattern,
                                              const std::vector<std::string>& names);
// One group of steps per picture, numbered in the order given; every companion takes its
// picture's new stem and keeps the rest of its name.
std::vector<TRenameStep> PlanGroupNumbering(const TNumberPattern& pattern,
                                            const std::vector<TPictureGroup>& groups);

struct TCompanionMove {
    std::string Name;
    std::string NewName;
};

struct TRenameResult {
    // Per step, the name its file has now (the old one when it could not be moved).
    std::vector<std::string> Names;
    // The names, as they are now, of the pictures (or lone files) that did not get their new
    // name, and beside each the errno value of the move that failed and, when that move was
    // a companion's, the companion and the name it could not take (else empty names).
    std::vector<std::string> KeptNames;
    std::vector<int> KeptErrors;
    std::vector<TCompanionMove> KeptCompanions;
};

// Where the file of a step is.
enum class TRenamePlace { rpOld, rpTemporary, rpFinal, rpMissing };
const std::string& NameAt(const TRenameStep& step, TRenamePlace place);

using TRenameProgress = std::function<void(int done, int total)>;

// Moves each group of plan whose files are in places to goal (rpOld or rpFinal): those at
// the other end first to their temporary names, then all to goal, group by group. A group
// one of whose moves fails goes whole to its temporary names and, with backToStart, on to
// the other end where it can; a group left at temporary names sets stranded. blocked,
// when given, holds per step an errno value that keeps the step's group where it is.
TRenameResult MoveRenameGroups(const std::string& folderPath, const std::vector<TRenameStep>& plan,
                               std::vector<TRenamePlace> places, TRenamePlace goal,
                               bool backToStart, const TRenameProgress& progress, bool& stranded,
                               std::vector<int> blocked = {});

// Per step, the errno value that keeps its group from moving: a final name held by an
// entry of the folder that is none of the plan's own (those move out of the way). Told by
// one listing of the folder; what it cannot see (another spelling on a file system that
// ignores case) the move itself refuses.
std::vector<int> BlockedSteps(const std::string& folderPath, const std::vector<TRenameStep>& plan);

// Moves every file of plan in folderPath (ending in "/") first to its temporary name, then
// to its final name, in plan order. A group (a picture and its companions) any of whose
// final names is held by a file outside the plan keeps its names; one whose move fails
// goes back to its old names. Before the first move it writes a journal of the plan
// into journalFolder, flushed to disk, so that an interrupted renaming can be finished or
// undone; once the moves are done the journal goes and the renaming is kept as the
// folder's last one (see RenameHistory.h). A file whose second move fails is moved back to
// its old name when it can be; one that still carries its temporary name keeps the journal,
// which goes only when no file does. Raises before any file is touched when the folder
// cannot be written (a card mounted read-only), when an interrupted renaming of the folder
// is still pending (its journal would be lost), or when the journal cannot be written.
TRenameResult RunRenaming(const std::string& folderPath, const std::vector<TRenameStep>& plan,
                          const std::string& journalFolder, const TRenameProgress& progress = {});

// Gives the extension of every picture upper or lower case, and the sidecars named after
// its full name along (IMG_1.JPG.xmp -> IMG_1.jpg.xmp), without ever replacing a file; a
// picture whose sidecar cannot follow keeps its name. Where sidecars move, every move goes
// through temporary names and the journal in journalFolder as RunRenaming's do (and raises
// as it does); pictures alone move at once. Names holds the name of every file afterwards:
// per group the picture's, then its companions'. Raises before any move when the folder
// cannot be written.
TRenameResult ChangeExtensionCases(const std::string& folderPath,
                                   const std::vector<std::string>& names, bool upper);
TRenameResult ChangeExtensionCases(const std::string& folderPath,
                                   const std::vector<TPictureGroup>& groups, bool upper,
                                   const std::string& journalFolder);

// Gives the face of group the new name newFace and each companion the new stem, all or
// none; a picture with companions through the journal as above. Names holds the names
// afterwards (face, then companions); on failure KeptNames holds the face's name,
// KeptErrors the reason and KeptCompanions the companion whose move failed, if it was one.
TRenameResult RenameGroup(const std::string& folderPath, const TPictureGroup& group,
                          const std::string& newFace, const std::string& journalFolder);

// "Diese Dateien konnten nicht umbenannt werden:" and the names with the reason, one per
// line, as text for the user (line breaks as line feed and carriage return).
std::string KeptNamesMessage(const TRenameResult& result);

} // namespace Quillet
