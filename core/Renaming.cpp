#include "Renaming.h"

#include "FileCommands.h"
#include "RenameHistory.h"
#include "RenameJournal.h"
#include "ThumbnailCache.h"
#include "platform/Exception.h"
#include "platform/FileOps.h"
#include "platform/TextConv.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace Quillet {

namespace {

// A number is never padded with more zeros than this.
constexpr std::string_view MaxPadding = "00000000000000000";

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string TrimPattern(std::string_view text) {
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

TNumberPattern ParseNumberPattern(std::string_view trimmedPattern) {
    const auto last = std::find_if(trimmedPattern.rbegin(), trimmedPattern.rend(), IsAsciiDigit);
    if (last == trimmedPattern.rend()) throw EConvertError(Texts::SNoNumberInPattern);
    const size_t end = trimmedPattern.size() - static_cast<size_t>(last - trimmedPattern.rbegin());
    size_t begin = end - 1;
    while (begin > 0 && IsAsciiDigit(trimmedPattern[begin - 1]))
        --begin;
    const std::string_view digits = trimmedPattern.substr(begin, end - begin);

    int64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) throw EConvertError(Format(Texts::SInvalidInteger, {digits}));
    }
    TNumberPattern pattern;
    pattern.Prefix = std::string(trimmedPattern.substr(0, begin));
    pattern.Suffix = std::string(trimmedPattern.substr(end));
    pattern.Width = static_cast<int>(digits.size());
    pattern.Start = static_cast<int32_t>(value);
    return pattern;
}

std::string NumberText(int64_t n, int width) {
    const std::string digits = std::to_string(n);
    const int padding =
        std::clamp(width - static_cast<int>(digits.size()), 0, static_cast<int>(MaxPadding.size()));
    return std::string(MaxPadding.substr(0, static_cast<size_t>(padding))) + digits;
}

std::string ExtensionOf(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string TemporaryName(const TNumberPattern& pattern, int index, std::string_view face,
                          std::string_view member) {
    return pattern.Prefix + std::string(TemporaryNameMark) +
           NumberText(int64_t(pattern.Start) + index, pattern.Width) + pattern.Suffix +
           std::string(MemberTail(face, member));
}

std::string FinalName(const TNumberPattern& pattern, int index, std::string_view face,
                      std::string_view member) {
    return pattern.Prefix + NumberText(int64_t(pattern.Start) + index, pattern.Width) +
           pattern.Suffix + std::string(MemberTail(face, member));
}

std::string TemporaryName(const TNumberPattern& pattern, int index, std::string_view name) {
    return TemporaryName(pattern, index, name, name);
}

std::string FinalName(const TNumberPattern& pattern, int index, std::string_view name) {
    return FinalName(pattern, index, name, name);
}

std::vector<TRenameStep> PlanNumberedRenaming(const TNumberPattern& pattern,
                                              const std::vector<std::string>& names) {
    std::vector<TPictureGroup> groups;
    groups.reserve(names.size());
    for (const auto& name : names)
        groups.push_back({name, {}});
    return PlanGroupNumbering(pattern, groups);
}

std::vector<TRenameStep> PlanGroupNumbering(const TNumberPattern& pattern,
                                            const std::vector<TPictureGroup>& groups) {
    std::vector<TRenameStep> plan;
    plan.reserve(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        const int index = static_cast<int>(i);
        const std::string& face = groups[i].Face;
        plan.push_back(
            {face, TemporaryName(pattern, index, face), FinalName(pattern, index, face), i});
        for (const auto& member : groups[i].Companions)
            plan.push_back({member, TemporaryName(pattern, index, face, member),
                            FinalName(pattern, index, face, member), i});
    }
    return plan;
}

const std::string& NameAt(const TRenameStep& step, TRenamePlace place) {
    switch (place) {
    case TRenamePlace::rpTemporary:
        return step.TemporaryName;
    case TRenamePlace::rpFinal:
        return step.FinalName;
    default:
        return step.OldName;
    }
}

namespace {

// The shared thumbnails follow each file that reached its final name. Until then they keep
// the old name, also through an interruption: a renaming finished or undone later moves
// them from there.
void KeepThumbnails(const std::string& folderPath, const std::vector<TRenameStep>& plan,
                    const std::vector<TRenamePlace>& places) {
    std::vector<TRenamedPicture> moved;
    for (size_t i = 0; i < plan.size(); ++i)
        if (places[i] == TRenamePlace::rpFinal)
            moved.push_back({plan[i].OldName, plan[i].FinalName});
    MoveThumbnails(folderPath, moved);
}

} // namespace

TRenameResult MoveRenameGroups(const std::string& folderPath, const std::vector<TRenameStep>& plan,
                               std::vector<TRenamePlace> places, TRenamePlace goal,
                               bool backToStart, const TRenameProgress& progress, bool& stranded,
                               std::vector<int> blocked) {
    using enum TRenamePlace;
    const TRenamePlace start = goal == rpFinal ? rpOld : rpFinal;
    const size_t total = plan.size();
    std::vector<int> errors = blocked.empty() ? std::vector<int>(total, 0) : std::move(blocked);
    // Each group as the range of its steps, and the step whose move failed (or that was
    // blocked) in it.
    std::vector<std::pair<size_t, size_t>> groups;
    for (size_t i = 0; i < total; ++i) {
        if (groups.empty() || plan[i].Group != plan[i - 1].Group) groups.push_back({i, i});
        groups.back().second = i + 1;
    }
    std::vector<size_t> failed(groups.size(), total);
    for (size_t g = 0; g < groups.size(); ++g)
        for (size_t i = groups[g].first; i < groups[g].second && failed[g] == total; ++i)
            if (errors[i] != 0) failed[g] = i;

    auto move = [&](size_t i, TRenamePlace to, int* error) {
        if (!MoveFileNoReplace(folderPath, NameAt(plan[i], places[i]), NameAt(plan[i], to), error))
            return false;
        places[i] = to;
        return true;
    };
    // Back to the temporary names, and on to where the group started.
    auto takeBack = [&](size_t g) {
        int ignored = 0;
        for (size_t i = groups[g].first; i < groups[g].second; ++i)
            if (places[i] == goal) move(i, rpTemporary, &ignored);
        for (size_t i = groups[g].first; i < groups[g].second && backToStart; ++i)
            if (places[i] == rpTemporary) move(i, start, &ignored);
    };
    auto report = [&](int done) {
        if (progress) progress(done, static_cast<int>(2 * total));
    };

    for (size_t g = 0; g < groups.size(); ++g) {
        for (size_t i = groups[g].first; i < groups[g].second; ++i) {
            if (failed[g] == total && places[i] == start && !move(i, rpTemporary, &errors[i]))
                failed[g] = i;
            report(static_cast<int>(i + 1));
        }
        if (failed[g] != total) takeBack(g);
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        for (size_t i = groups[g].first; i < groups[g].second; ++i) {
            if (failed[g] == total && places[i] == rpTemporary && !move(i, goal, &errors[i]))
                failed[g] = i;
            report(static_cast<int>(total + i + 1));
        }
        if (failed[g] != total) takeBack(g);
    }

    TRenameResult result;
    for (size_t i = 0; i < total; ++i) {
        result.Names.push_back(NameAt(plan[i], places[i]));
        stranded = stranded || places[i] == rpTemporary;
    }
    KeepThumbnails(folderPath, plan, places);
    for (size_t g = 0; g < groups.size(); ++g) {
        const auto [first, end] = groups[g];
        const bool whole = std::all_of(places.begin() + first, places.begin() + end,
                                       [&](TRenamePlace p) { return p == goal || p == rpMissing; });
        if (whole) continue;
        // The picture is named, or its first file still there when it is gone itself.
        size_t shown = first;
        while (shown + 1 < end && places[shown] == rpMissing)
            ++shown;
        const size_t cause = failed[g] == total ? shown : failed[g];
        result.KeptNames.push_back(result.Names[shown]);
        result.KeptErrors.push_back(errors[cause]);
        result.KeptCompanions.push_back(
            cause == first ? TCompanionMove()
                           : TCompanionMove{result.Names[cause], NameAt(plan[cause], goal)});
    }
    return result;
}

std::vector<int> BlockedSteps(const std::string& folderPath, const std::vector<TRenameStep>& plan) {
    std::unordered_set<std::string> outside;
    for (std::string& name : FolderEntryNames(folderPath))
        outside.insert(std::move(name));
    for (const TRenameStep& step : plan)
        outside.erase(step.OldName);
    std::vector<int> blocked(plan.size(), 0);
    for (size_t i = 0; i < plan.size(); ++i)
        if (outside.count(plan[i].FinalName)) blocked[i] = EEXIST;
    return blocked;
}

TRenameResult RunRenaming(const std::string& folderPath, const std::vector<TRenameStep>& plan,
                          const std::string& journalFolder, const TRenameProgress& progress) {
    RequireWritableFolder(folderPath);
    if (FindPendingRenaming(journalFolder, folderPath))
        throw Exception(Texts::SRenamingPendingFirst);
    const std::string journal = JournalFileFor(journalFolder, folderPath);
    try {
        WriteRenameJournal(journal, folderPath, plan);
    } catch (const std::exception& e) {
        throw Exception(std::string(Texts::SJournalNotWritten) + " " + e.what());
    }
    bool stranded = false;
    const TRenameResult result = MoveRenameGroups(
        folderPath, plan, std::vector<TRenamePlace>(plan.size(), TRenamePlace::rpOld),
        TRenamePlace::rpFinal, true, progress, stranded, BlockedSteps(folderPath, plan));
    // The journal stays for a file stranded under its temporary name, so that finishing or
    // undoing the renaming later still reaches it; otherwise the renaming is kept as the
    // folder's last one before the journal goes, so that a kill in between loses no record.
    if (!stranded) {
        RecordCompletedRenaming(journalFolder, folderPath, plan, result);
        RemoveRenameJournal(journal);
    }
    return result;
}

namespace {

// Moves each member of a group from its name in from to its name in to, in order; when one
// move fails, the members moved so far go back and the failure is reported for the group.
// A member whose name does not change is not moved.
void MoveGroupDirectly(const std::string& folderPath, const std::vector<std::string>& from,
                       const std::vector<std::string>& to, TRenameResult& result) {
    int error = 0;
    size_t moved = 0;
    while (moved < from.size() && (from[moved] == to[moved] ||
                                   MoveFileNoReplace(folderPath, from[moved], to[moved], &error)))
        ++moved;
    if (moved == from.size()) {
        std::vector<TRenamedPicture> renamed;
        for (size_t i = 0; i < from.size(); ++i)
            renamed.push_back({from[i], to[i]});
        MoveThumbnails(folderPath, renamed);
        result.Names.insert(result.Names.end(), to.begin(), to.end());
        return;
    }
    const size_t failed = moved;
    int ignored = 0;
    std::vector<std::string> names = from;
    while (moved-- > 0)
        if (from[moved] != to[moved] &&
            !MoveFileNoReplace(folderPath, to[moved], from[moved], &ignored))
            names[moved] = to[moved];
    result.Names.insert(result.Names.end(), names.begin(), names.end());
    result.KeptNames.push_back(names[0]);
    result.KeptErrors.push_back(error);
    result.KeptCompanions.push_back(failed == 0 ? TCompanionMove()
                                                : TCompanionMove{from[failed], to[failed]});
}

} // namespace

TRenameResult ChangeExtensionCases(const std::string& folderPath,
                                   const std::vector<std::string>& names, bool upper) {
    std::vector<TPictureGroup> groups;
    for (const auto& name : names)
        groups.push_back({name, {}});
    // Without companions nothing is journaled.
    return ChangeExtensionCases(folderPath, groups, upper, std::string());
}

namespace {

// Moves the members of every group from their names in from to those in to, through
// temporary names and the journal like a numbering, so that a kill cannot part a group.
// Names holds the name of every member afterwards, group by group.
TRenameResult MoveGroupsJournaled(const std::string& folderPath,
                                  const std::vector<std::vector<std::string>>& from,
                                  const std::vector<std::vector<std::string>>& to,
                                  const std::string& journalFolder) {
    std::vector<TRenameStep> plan;
    std::vector<size_t> member; // per step, its place in Names
    TRenameResult result;
    for (size_t g = 0; g < from.size(); ++g)
        for (size_t m = 0; m < from[g].size(); ++m) {
            result.Names.push_back(from[g][m]);
            if (from[g][m] == to[g][m]) continue;
            plan.push_back({from[g][m], std::string(TemporaryNameMark) + to[g][m], to[g][m], g});
            member.push_back(result.Names.size() - 1);
        }
    if (plan.empty()) return result;
    TRenameResult moved = RunRenaming(folderPath, plan, journalFolder);
    for (size_t i = 0; i < plan.size(); ++i)
        result.Names[member[i]] = moved.Names[i];
    result.KeptNames = std::move(moved.KeptNames);
    result.KeptErrors = std::move(moved.KeptErrors);
    result.KeptCompanions = std::move(moved.KeptCompanions);
    return result;
}

} // namespace

TRenameResult ChangeExtensionCases(const std::string& folderPath,
                                   const std::vector<TPictureGroup>& groups, bool upper,
                                   const std::string& journalFolder) {
    // Per group the old and new names of the face and of every companion; those that
    // carry the face's full name change with it, the others keep theirs.
    std::vector<std::vector<std::string>> from, to;
    bool changes = false, sidecarsChange = false;
    for (const auto& group : groups) {
        const std::string face = ChangeExtensionCase(group.Face, upper);
        from.push_back({group.Face});
        to.push_back({face});
        for (const auto& member : group.Companions) {
            from.back().push_back(member);
            const bool carriesFace =
                member.size() > group.Face.size() && member.rfind(group.Face, 0) == 0;
            to.back().push_back(carriesFace ? face + member.substr(group.Face.size()) : member);
            sidecarsChange = sidecarsChange || to.back().back() != member;
        }
        changes = changes || face != group.Face;
    }
    if (sidecarsChange) return MoveGroupsJournaled(folderPath, from, to, journalFolder);
    // Pictures alone: one move each, where nothing can part.
    if (changes) RequireWritableFolder(folderPath);
    TRenameResult result;
    for (size_t g = 0; g < groups.size(); ++g)
        MoveGroupDirectly(folderPath, from[g], to[g], result);
    return result;
}

TRenameResult RenameGroup(const std::string& folderPath, const TPictureGroup& group,
                          const std::string& newFace, const std::string& journalFolder) {
    std::vector<std::string> from{group.Face}, to{newFace};
    const std::string newStem(StemOf(newFace));
    for (const auto& member : group.Companions) {
        from.push_back(member);
        to.push_back(newStem + std::string(MemberTail(group.Face, member)));
    }
    if (!group.Companions.empty())
        return MoveGroupsJournaled(folderPath, {from}, {to}, journalFolder);
    TRenameResult result;
    MoveGroupDirectly(folderPath, from, to, result);
    return result;
}

std::string KeptNamesMessage(const TRenameResult& result) {
    std::string text = CountForm(int64_t(result.KeptNames.size()), Texts::SFilesKeptNamesOne,
                                 Texts::SFilesKeptNames);
    for (size_t i = 0; i < result.KeptNames.size(); ++i) {
        text += "\n\r" + BytesToDisplayText(result.KeptNames[i]);
        if (i < result.KeptCompanions.size() && !result.KeptCompanions[i].Name.empty())
            text += ": " + Format(Texts::SCompanionKept,
                                  {BytesToDisplayText(result.KeptCompanions[i].Name),
                                   BytesToDisplayText(result.KeptCompanions[i].NewName)});
        if (i < result.KeptErrors.size() && result.KeptErrors[i] != 0)
            text += ": " + GermanSystemErrorText(result.KeptErrors[i]);
    }
    return text;
}

} // namespace Quillet
