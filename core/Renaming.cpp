#include "Renaming.h"

#include "RenameHistory.h"
#include "RenameJournal.h"
#include "platform/Exception.h"
#include "platform/FileOps.h"
#include "platform/TextConv.h"
#include "platform/TextFormat.h"

#include <algorithm>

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
    const std::string journal = JournalFileFor(journalFolder, folderPath);
    try {
        WriteRenameJournal(journal, folderPath, plan);
    } catch (const std::exception& e) {
        throw Exception(std::string(Texts::SJournalNotWritten) + " " + e.what());
    }

    const int total = static_cast<int>(plan.size());
    TRenameResult result;
    std::vector<bool> atTemporaryName(plan.size(), false);
    for (const auto& step : plan)
        result.Names.push_back(step.OldName);

    for (int i = 0; i < total; ++i) {
        const TRenameStep& step = plan[i];
        if (MoveFileNoReplace(folderPath, step.OldName, step.TemporaryName)) {
            result.Names[i] = step.TemporaryName;
            atTemporaryName[i] = true;
        }
        if (progress) progress(i + 1, 2 * total);
    }
    for (int i = 0; i < total; ++i) {
        const TRenameStep& step = plan[i];
        if (atTemporaryName[i]) {
            if (MoveFileNoReplace(folderPath, step.TemporaryName, step.FinalName))
                result.Names[i] = step.FinalName;
            else if (MoveFileNoReplace(folderPath, step.TemporaryName, step.OldName))
                result.Names[i] = step.OldName;
        }
        if (result.Names[i] != step.FinalName) result.KeptNames.push_back(result.Names[i]);
        if (progress) progress(total + i + 1, 2 * total);
    }
    // Kept before the journal goes, so that a kill in between loses no record.
    RecordCompletedRenaming(journalFolder, folderPath, plan, result);
    RemoveRenameJournal(journal);
    return result;
}

std::string KeptNamesMessage(const std::vector<std::string>& keptNames) {
    std::string text = Texts::SFilesKeptNames;
    for (const auto& name : keptNames)
        text += "\n\r" + BytesToDisplayText(name);
    return text;
}

} // namespace Quillet
