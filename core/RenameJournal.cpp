#include "RenameJournal.h"

#include "platform/FileOps.h"
#include "platform/FileSystem.h"
#include "platform/TextFormat.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Quillet {

namespace {

constexpr TJournalFormat JournalFormat{"Quillet-Umbenennen 3", "Quillet-Umbenennen 2", 3};

// Marks the line of a companion.
constexpr std::string_view CompanionMark = "+";

// Where the file of one step is now. A temporary name holds our own file; the old and the
// final name count only when they still hold the file the renaming began with.
TRenamePlace Locate(const TPendingRenaming& pending, size_t i, TRenamePlace preferred) {
    const TRenameStep& step = pending.Steps[i];
    const std::string& folder = pending.FolderPath;
    if (IsRegularFile(folder + step.TemporaryName)) return TRenamePlace::rpTemporary;
    const TFileIdentity& file = pending.Files[i];
    if (!file.Exists) return TRenamePlace::rpMissing;
    const TRenamePlace other =
        preferred == TRenamePlace::rpFinal ? TRenamePlace::rpOld : TRenamePlace::rpFinal;
    for (const TRenamePlace place : {preferred, other})
        if (FileIdentityOf(folder + NameAt(step, place)).Matches(file)) return place;
    return TRenamePlace::rpMissing;
}

TRenameResult Settle(const TPendingRenaming& pending, TRenamePlace goal) {
    std::vector<TRenamePlace> places;
    for (size_t i = 0; i < pending.Steps.size(); ++i)
        places.push_back(Locate(pending, i, goal));
    bool stranded = false;
    TRenameResult result =
        MoveRenameGroups(pending.FolderPath, pending.Steps, places, goal, false, {}, stranded);
    // A group that could not be settled waits under its temporary names, with the journal
    // that can reach it, for the other way or another try.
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

void WriteJournalFile(const std::string& file, const TJournalFormat& format,
                      const std::string& folderPath, const std::vector<TJournalLine>& lines) {
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::filesystem::create_directories(folder);
    // What a journal write that was cut short left behind.
    FinishInterruptedSaves(folder.string());
    std::string text =
        std::string(format.Header) + "\n" + EncodeJournalField(CanonicalFolder(folderPath)) + "\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        const TFileIdentity& identity = lines[i].File;
        if (i > 0 && lines[i].Group == lines[i - 1].Group) text += std::string(CompanionMark) + " ";
        text += std::to_string(identity.Exists) + " " + std::to_string(identity.Inode) + " " +
                std::to_string(identity.Size) + " " + std::to_string(identity.MTimeSeconds) + " " +
                std::to_string(identity.MTimeNanoseconds);
        for (const std::string& name : lines[i].Names)
            text += " " + EncodeJournalField(name);
        text += "\n";
    }
    SafeReplaceFile(file, text.data(), text.size());
}

std::optional<std::vector<TJournalLine>> ReadJournalFile(const std::string& file,
                                                         const TJournalFormat& format,
                                                         const std::string& folderPath) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    const bool former = !format.FormerHeader.empty() && line == format.FormerHeader;
    if (line != format.Header && !former) return std::nullopt;
    if (!std::getline(in, line) || DecodeJournalField(line) != CanonicalFolder(folderPath))
        return std::nullopt;
    std::vector<TJournalLine> lines;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> tokens;
        for (std::string token; fields >> token;)
            tokens.push_back(std::move(token));
        TJournalLine entry;
        const bool companion = !tokens.empty() && tokens[0] == CompanionMark;
        if (companion) tokens.erase(tokens.begin());
        if (!lines.empty()) entry.Group = lines.back().Group + (companion ? 0 : 1);
        // The first record format wrote no existence flag: its files all existed.
        const size_t identityFields = tokens.size() == format.NameCount + 4 && former ? 4 : 5;
        if (tokens.size() != format.NameCount + identityFields) return std::nullopt;
        std::istringstream numbers(line.substr(companion ? line.find(CompanionMark) + 1 : 0));
        TFileIdentity& identity = entry.File;
        identity.Exists = true;
        if (identityFields == 5 && !(numbers >> identity.Exists)) return std::nullopt;
        if (!(numbers >> identity.Inode >> identity.Size >> identity.MTimeSeconds >>
              identity.MTimeNanoseconds))
            return std::nullopt;
        for (size_t i = identityFields; i < tokens.size(); ++i)
            entry.Names.push_back(DecodeJournalField(tokens[i]));
        lines.push_back(std::move(entry));
    }
    return lines;
}

void RemoveJournalFile(const std::string& file) {
    RemoveFile(file);
}

void WriteRenameJournal(const std::string& journalFile, const std::string& folderPath,
                        const std::vector<TRenameStep>& plan) {
    std::vector<TJournalLine> lines;
    lines.reserve(plan.size());
    for (const auto& step : plan)
        lines.push_back({FileIdentityOf(folderPath + step.OldName),
                         {step.OldName, step.TemporaryName, step.FinalName},
                         step.Group});
    WriteJournalFile(journalFile, JournalFormat, folderPath, lines);
}

void RemoveRenameJournal(const std::string& journalFile) {
    RemoveJournalFile(journalFile);
}

std::optional<TPendingRenaming> FindPendingRenaming(const std::string& journalFolder,
                                                    const std::string& folderPath) {
    TPendingRenaming pending;
    pending.JournalFile = JournalFileFor(journalFolder, folderPath);
    const auto lines = ReadJournalFile(pending.JournalFile, JournalFormat, folderPath);
    if (!lines) return std::nullopt;
    pending.FolderPath = CanonicalFolder(folderPath);
    std::optional<size_t> lastCounted;
    for (const TJournalLine& line : *lines) {
        pending.Steps.push_back({line.Names[0], line.Names[1], line.Names[2], line.Group});
        pending.Files.push_back(line.File);
        // A picture counts once, however many of its companions wait with it.
        if (lastCounted != line.Group &&
            IsRegularFile(pending.FolderPath + pending.Steps.back().TemporaryName)) {
            ++pending.AtTemporaryNames;
            lastCounted = line.Group;
        }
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
    std::string text = CountForm(pending.AtTemporaryNames, Texts::SRenamingInterruptedOne,
                                 Texts::SRenamingInterrupted);
    text.replace(text.find("%s"), 2, std::to_string(pending.AtTemporaryNames));
    return text;
}

TRenameResult FinishPendingRenaming(const TPendingRenaming& pending) {
    return Settle(pending, TRenamePlace::rpFinal);
}

TRenameResult UndoPendingRenaming(const TPendingRenaming& pending) {
    return Settle(pending, TRenamePlace::rpOld);
}

} // namespace Quillet
