#include "RenameHistory.h"

#include "RenameJournal.h"
#include "platform/FileOps.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace Quillet {

namespace {

constexpr std::string_view RecordHeader = "Quillet-Umbenennen-zuletzt 1";

// Beside the journals, one record per picture folder, named as its journal is.
std::string RecordFileFor(const std::string& journalFolder, const std::string& folderPath) {
    return JournalFileFor(journalFolder + "/zuletzt", folderPath);
}

} // namespace

void RecordLastRenaming(const std::string& journalFolder, const std::string& folderPath,
                        const std::vector<TRenamedFile>& renamed) {
    const std::string recordFile = RecordFileFor(journalFolder, folderPath);
    try {
        const std::filesystem::path recordFolder = std::filesystem::path(recordFile).parent_path();
        std::filesystem::create_directories(recordFolder);
        FinishInterruptedSaves(recordFolder.string());
        std::string text = std::string(RecordHeader) + "\n" +
                           EncodeJournalField(CanonicalFolder(folderPath)) + "\n";
        for (const auto& file : renamed) {
            const TFileIdentity identity = FileIdentityOf(folderPath + file.NewName);
            if (!identity.Exists || file.OldName == file.NewName) continue;
            text += std::to_string(identity.Inode) + " " + std::to_string(identity.Size) + " " +
                    std::to_string(identity.MTimeSeconds) + " " +
                    std::to_string(identity.MTimeNanoseconds) + " " +
                    EncodeJournalField(file.OldName) + " " + EncodeJournalField(file.NewName) +
                    "\n";
        }
        SafeReplaceFile(recordFile, text.data(), text.size());
    } catch (const std::exception&) {
        ::unlink(recordFile.c_str());
    }
}

void RecordCompletedRenaming(const std::string& journalFolder, const std::string& folderPath,
                             const std::vector<TRenameStep>& plan, const TRenameResult& result) {
    std::vector<TRenamedFile> renamed;
    for (size_t i = 0; i < plan.size() && i < result.Names.size(); ++i)
        if (result.Names[i] == plan[i].FinalName)
            renamed.push_back({plan[i].OldName, plan[i].FinalName});
    RecordLastRenaming(journalFolder, folderPath, renamed);
}

void ForgetLastRenaming(const std::string& journalFolder, const std::string& folderPath) {
    ::unlink(RecordFileFor(journalFolder, folderPath).c_str());
}

std::optional<TLastRenaming> FindLastRenaming(const std::string& journalFolder,
                                              const std::string& folderPath) {
    std::ifstream in(RecordFileFor(journalFolder, folderPath));
    std::string line;
    if (!in || !std::getline(in, line) || line != RecordHeader) return std::nullopt;
    if (!std::getline(in, line) || DecodeJournalField(line) != CanonicalFolder(folderPath))
        return std::nullopt;
    TLastRenaming last;
    last.FolderPath = DecodeJournalField(line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        TFileIdentity identity;
        std::string oldName, newName;
        if (!(fields >> identity.Inode >> identity.Size >> identity.MTimeSeconds >>
              identity.MTimeNanoseconds >> oldName >> newName))
            return std::nullopt;
        identity.Exists = true;
        TRenamedFile file{DecodeJournalField(oldName), DecodeJournalField(newName)};
        const bool reversible = FileIdentityOf(last.FolderPath + file.NewName).Matches(identity);
        // A file back under its old name needs nothing and is no cause for a complaint.
        if (!reversible && !FileIdentityOf(last.FolderPath + file.OldName).Matches(identity))
            last.Changed.push_back(file.NewName);
        last.ReversibleCount += reversible;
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
                            last.Files[i].OldName});
    TRenameResult result;
    if (!plan.empty()) result = RunRenaming(last.FolderPath, plan, journalFolder, progress);
    // Undone once; the undo is not itself offered for undoing.
    ForgetLastRenaming(journalFolder, last.FolderPath);
    result.KeptNames.insert(result.KeptNames.begin(), last.Changed.begin(), last.Changed.end());
    return result;
}

} // namespace Quillet
