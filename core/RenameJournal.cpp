#include "RenameJournal.h"

#include "platform/FileOps.h"
#include "platform/FileSystem.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace Quillet {

namespace {

constexpr std::string_view JournalHeader = "Quillet-Umbenennen 2";

enum class TPlace { plOld, plTemporary, plFinal, plMissing };

// Where the file of one step is now. A temporary name holds our own file; the old and the
// final name count only when they still hold the file the renaming began with.
TPlace Locate(const TPendingRenaming& pending, size_t i, TPlace preferred) {
    const TRenameStep& step = pending.Steps[i];
    const std::string& folder = pending.FolderPath;
    if (IsRegularFile(folder + step.TemporaryName)) return TPlace::plTemporary;
    const TFileIdentity& file = pending.Files[i];
    if (!file.Exists) return TPlace::plMissing;
    const TPlace other = preferred == TPlace::plFinal ? TPlace::plOld : TPlace::plFinal;
    for (const TPlace place : {preferred, other}) {
        const std::string& name = place == TPlace::plFinal ? step.FinalName : step.OldName;
        if (FileIdentityOf(folder + name).Matches(file)) return place;
    }
    return TPlace::plMissing;
}

TRenameResult Settle(const TPendingRenaming& pending, TPlace goal) {
    const TPlace start = goal == TPlace::plFinal ? TPlace::plOld : TPlace::plFinal;
    auto nameAt = [](const TRenameStep& step, TPlace place) -> const std::string& {
        switch (place) {
        case TPlace::plTemporary:
            return step.TemporaryName;
        case TPlace::plFinal:
            return step.FinalName;
        default:
            return step.OldName;
        }
    };
    const auto& steps = pending.Steps;
    std::vector<TPlace> places(steps.size());
    std::vector<int> errors(steps.size(), 0);
    for (size_t i = 0; i < steps.size(); ++i) {
        places[i] = Locate(pending, i, goal);
        if (places[i] == start && MoveFileNoReplace(pending.FolderPath, nameAt(steps[i], start),
                                                    steps[i].TemporaryName, &errors[i]))
            places[i] = TPlace::plTemporary;
    }
    TRenameResult result;
    bool stranded = false;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (places[i] == TPlace::plTemporary &&
            MoveFileNoReplace(pending.FolderPath, steps[i].TemporaryName, nameAt(steps[i], goal),
                              &errors[i]))
            places[i] = goal;
        stranded = stranded || places[i] == TPlace::plTemporary;
        result.Names.push_back(nameAt(steps[i], places[i]));
        if (places[i] != goal && places[i] != TPlace::plMissing) {
            result.KeptNames.push_back(result.Names.back());
            result.KeptErrors.push_back(errors[i]);
        }
    }
    // A file still under its temporary name keeps the journal that can reach it.
    if (!stranded) RemoveRenameJournal(pending.JournalFile);
    return result;
}

} // namespace

std::string EncodeJournalField(const std::string& text) {
    return QByteArray::fromStdString(text).toPercentEncoding().toStdString();
}

std::string DecodeJournalField(const std::string& text) {
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(text)).toStdString();
}

std::string CanonicalFolder(const std::string& folderPath) {
    std::string folder = RealPath(folderPath);
    if (folder.empty()) return folderPath;
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string DefaultJournalFolder(const std::string& stateFolder) {
    return stateFolder + "/quillet";
}

std::string JournalFileFor(const std::string& journalFolder, const std::string& folderPath) {
    const QByteArray hash = QCryptographicHash::hash(
        QByteArray::fromStdString(CanonicalFolder(folderPath)), QCryptographicHash::Sha256);
    return journalFolder + "/umbenennen-" + hash.toHex().left(32).toStdString() + ".journal";
}

void WriteRenameJournal(const std::string& journalFile, const std::string& folderPath,
                        const std::vector<TRenameStep>& plan) {
    const std::filesystem::path journalFolder = std::filesystem::path(journalFile).parent_path();
    std::filesystem::create_directories(journalFolder);
    // What a journal write that was cut short left behind.
    FinishInterruptedSaves(journalFolder.string());
    const std::string folder = CanonicalFolder(folderPath);
    std::string text = std::string(JournalHeader) + "\n" + EncodeJournalField(folder) + "\n";
    for (const auto& step : plan) {
        const TFileIdentity file = FileIdentityOf(folderPath + step.OldName);
        text += std::to_string(file.Exists) + " " + std::to_string(file.Inode) + " " +
                std::to_string(file.Size) + " " + std::to_string(file.MTimeSeconds) + " " +
                std::to_string(file.MTimeNanoseconds) + " " + EncodeJournalField(step.OldName) +
                " " + EncodeJournalField(step.TemporaryName) + " " +
                EncodeJournalField(step.FinalName) + "\n";
    }
    SafeReplaceFile(journalFile, text.data(), text.size());
}

void RemoveRenameJournal(const std::string& journalFile) {
    ::unlink(journalFile.c_str());
}

std::optional<TPendingRenaming> FindPendingRenaming(const std::string& journalFolder,
                                                    const std::string& folderPath) {
    TPendingRenaming pending;
    pending.JournalFile = JournalFileFor(journalFolder, folderPath);
    std::ifstream in(pending.JournalFile);
    std::string line;
    if (!in || !std::getline(in, line) || line != JournalHeader) return std::nullopt;
    if (!std::getline(in, line) || DecodeJournalField(line) != CanonicalFolder(folderPath))
        return std::nullopt;
    pending.FolderPath = DecodeJournalField(line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        TFileIdentity file;
        std::string oldName, temporaryName, finalName;
        if (!(fields >> file.Exists >> file.Inode >> file.Size >> file.MTimeSeconds >>
              file.MTimeNanoseconds >> oldName >> temporaryName >> finalName))
            return std::nullopt;
        pending.Steps.push_back({DecodeJournalField(oldName), DecodeJournalField(temporaryName),
                                 DecodeJournalField(finalName)});
        pending.Files.push_back(file);
        if (IsRegularFile(pending.FolderPath + pending.Steps.back().TemporaryName))
            ++pending.AtTemporaryNames;
    }
    if (pending.AtTemporaryNames == 0) {
        // Interrupted before the first move or after the last: nothing to finish.
        RemoveRenameJournal(pending.JournalFile);
        return std::nullopt;
    }
    return pending;
}

std::string PendingRenamingText(const TPendingRenaming& pending) {
    // Not through Format: the text holds "$%" itself.
    std::string text = Texts::SRenamingInterrupted;
    text.replace(text.find("%s"), 2, std::to_string(pending.AtTemporaryNames));
    return text;
}

TRenameResult FinishPendingRenaming(const TPendingRenaming& pending) {
    return Settle(pending, TPlace::plFinal);
}

TRenameResult UndoPendingRenaming(const TPendingRenaming& pending) {
    return Settle(pending, TPlace::plOld);
}

} // namespace Quillet
