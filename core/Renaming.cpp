#include "Renaming.h"

#include "FileCommands.h"
#include "RenameHistory.h"
#include "RenameJournal.h"
#include "platform/Exception.h"
#include "platform/FileOps.h"
#include "platform/TextConv.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <cstring>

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

std::string TemporaryName(const TNumberPattern& pattern, int index, std::string_view name) {
    return pattern.Prefix + std::string(TemporaryNameMark) +
           NumberText(int64_t(pattern.Start) + index, pattern.Width) + pattern.Suffix +
           ExtensionOf(name);
}

std::string FinalName(const TNumberPattern& pattern, int index, std::string_view name) {
    return pattern.Prefix + NumberText(int64_t(pattern.Start) + index, pattern.Width) +
           pattern.Suffix + ExtensionOf(name);
}

std::vector<TRenameStep> PlanNumberedRenaming(const TNumberPattern& pattern,
                                              const std::vector<std::string>& names) {
    std::vector<TRenameStep> plan;
    plan.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const int index = static_cast<int>(i);
        plan.push_back({names[i], TemporaryName(pattern, index, names[i]),
                        FinalName(pattern, index, names[i])});
    }
    return plan;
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

    const int total = static_cast<int>(plan.size());
    TRenameResult result;
    std::vector<int> errors(plan.size(), 0);
    for (const auto& step : plan)
        result.Names.push_back(step.OldName);

    for (int i = 0; i < total; ++i) {
        const TRenameStep& step = plan[i];
        if (MoveFileNoReplace(folderPath, step.OldName, step.TemporaryName, &errors[i]))
            result.Names[i] = step.TemporaryName;
        if (progress) progress(i + 1, 2 * total);
    }
    bool stranded = false;
    for (int i = 0; i < total; ++i) {
        const TRenameStep& step = plan[i];
        if (result.Names[i] == step.TemporaryName) {
            // The reason told is that of the move to the new name, not of the way back.
            int ignored = 0;
            if (MoveFileNoReplace(folderPath, step.TemporaryName, step.FinalName, &errors[i]))
                result.Names[i] = step.FinalName;
            else if (MoveFileNoReplace(folderPath, step.TemporaryName, step.OldName, &ignored))
                result.Names[i] = step.OldName;
            else
                stranded = true;
        }
        if (result.Names[i] != step.FinalName) {
            result.KeptNames.push_back(result.Names[i]);
            result.KeptErrors.push_back(errors[i]);
        }
        if (progress) progress(total + i + 1, 2 * total);
    }
    // The journal stays for a file stranded under its temporary name, so that finishing or
    // undoing the renaming later still reaches it; otherwise the renaming is kept as the
    // folder's last one before the journal goes, so that a kill in between loses no record.
    if (!stranded) {
        RecordCompletedRenaming(journalFolder, folderPath, plan, result);
        RemoveRenameJournal(journal);
    }
    return result;
}

TRenameResult ChangeExtensionCases(const std::string& folderPath,
                                   const std::vector<std::string>& names, bool upper) {
    TRenameResult result;
    std::vector<std::string> newNames;
    for (const auto& name : names)
        newNames.push_back(ChangeExtensionCase(name, upper));
    if (newNames != names) RequireWritableFolder(folderPath);
    for (size_t i = 0; i < names.size(); ++i) {
        int error = 0;
        const bool moved =
            newNames[i] == names[i] || MoveFileNoReplace(folderPath, names[i], newNames[i], &error);
        result.Names.push_back(moved ? newNames[i] : names[i]);
        if (moved) continue;
        result.KeptNames.push_back(names[i]);
        result.KeptErrors.push_back(error);
    }
    return result;
}

std::string KeptNamesMessage(const TRenameResult& result) {
    std::string text = Texts::SFilesKeptNames;
    for (size_t i = 0; i < result.KeptNames.size(); ++i) {
        text += "\n\r" + BytesToDisplayText(result.KeptNames[i]);
        if (i < result.KeptErrors.size() && result.KeptErrors[i] != 0)
            text += ": " + GermanSystemErrorText(result.KeptErrors[i]);
    }
    return text;
}

} // namespace Quillet
