#include "RenameHistory.h"

#include "RenameJournal.h"

#include <algorithm>

namespace Quillet {

namespace {

constexpr TJournalFormat RecordFormat{"Quillet-Umbenennen-zuletzt 2",
                                      "Quillet-Umbenennen-zuletzt 1", 2};

// Beside the journals, one record per picture folder, named as its journal is.
std::string RecordFileFor(const std::string& journalFolder, const std::string& folderPath) {
    return JournalFileFor(journalFolder + "/zuletzt", folderPath);
}

} // namespace

void RecordLastRenaming(const std::string& journalFolder, const std::string& folderPath,
                        const std::vector<TRenamedFile>& renamed) {
    const std::string recordFile = RecordFileFor(journalFolder, folderPath);
    try {
        std::vector<TJournalLine> lines;
        for (const auto& file : renamed) {
            const TFileIdentity identity = FileIdentityOf(folderPath + file.NewName);
            if (!identity.Exists || file.OldName == file.NewName) continue;
            lines.push_back({identity, {file.OldName, file.NewName}, file.Group});
        }
        WriteJournalFile(recordFile, RecordFormat, folderPath, lines);
    } catch (const std::exception&) {
        RemoveJournalFile(recordFile);
    }
}

void RecordCompletedRenaming(const std::string& journalFolder, const std::string& folderPath,
                             const std::vector<TRenameStep>& plan, const TRenameResult& result) {
    std::vector<TRenamedFile> renamed;
    for (size_t i = 0; i < plan.size() && i < result.Names.size(); ++i)
        if (result.Names[i] == plan[i].FinalName)
            renamed.push_back({plan[i].OldName, plan[i].FinalName, plan[i].Group});
    RecordLastRenaming(journalFolder, folderPath, renamed);
}

void ForgetLastRenaming(const std::string& journalFolder, const std::string& folderPath) {
    RemoveJournalFile(RecordFileFor(journalFolder, folderPath));
}

std::optional<TLastRenaming> FindLastRenaming(const std::string& journalFolder,
                                              const std::string& folderPath) {
    const auto lines =
        ReadJournalFile(RecordFileFor(journalFolder, folderPath), RecordFormat, folderPath);
    if (!lines) return std::nullopt;
    TLastRenaming last;
    last.FolderPath = CanonicalFolder(folderPath);
    std::optional<size_t> lastCounted;
    for (const TJournalLine& line : *lines) {
        const TFileIdentity& identity = line.File;
        TRenamedFile file{line.Names[0], line.Names[1], line.Group};
        const bool reversible = FileIdentityOf(last.FolderPath + file.NewName).Matches(identity);
        // A file back under its old name needs nothing and is no cause for a complaint.
        if (!reversible && !FileIdentityOf(last.FolderPath + file.OldName).Matches(identity))
            last.Changed.push_back(file.NewName);
        // A group counts once, by the first of its files that can go back.
        if (reversible && lastCounted != file.Group) {
            ++last.ReversibleCount;
            lastCounted = file.Group;
        }
        last.Reversible.push_back(reversible);
        last.Files.push_back(std::move(file));
        last.Identities.push_back(identity);
    }
    return last;
}

TRenameResult UndoLastRenaming(const std::string& journalFolder, const TLastRenaming& last,
                               const TRenameProgress& progress) {
    std::vector<TRenameStep> plan;
    for (size_t i = 0; i < last.Files.size(); ++i)
        if (last.Reversible[i])
            plan.push_back({last.Files[i].NewName,
                            std::string(TemporaryNameMark) + last.Files[i].OldName,
                            last.Files[i].OldName, last.Files[i].Group});
    TRenameResult result;
    if (!plan.empty()) result = RunRenaming(last.FolderPath, plan, journalFolder, progress);
    // Undone once; the undo is not itself offered for undoing.
    ForgetLastRenaming(journalFolder, last.FolderPath);
    result.KeptNames.insert(result.KeptNames.begin(), last.Changed.begin(), last.Changed.end());
    return result;
}

} // namespace Quillet
