#pragma once
// The journal of a numbered renaming. It is written and flushed to disk before the first
// file is moved and removed after the last, so a renaming that was interrupted (the
// program killed, the power gone) can be finished or undone the next time the folder is
// read. Journals live in the user's state folder, one per picture folder, never among the
// pictures. The record of a folder's last renaming (RenameHistory.h) is a file of the same
// format.

#include "Renaming.h"
#include "platform/FileSystem.h"

#include <optional>
#include <string>
#include <vector>

namespace Quillet {

namespace Texts {
inline constexpr const char* SRenamingInterruptedOne =
    "Das Umbenennen der Bilder in diesem Ordner wurde unterbrochen: %s Bild trägt noch "
    "einen vorläufigen Namen mit \"$%\".";
inline constexpr const char* SRenamingInterrupted =
    "Das Umbenennen der Bilder in diesem Ordner wurde unterbrochen: %s Bilder tragen noch "
    "einen vorläufigen Namen mit \"$%\".";
inline constexpr const char* SJournalNotWritten =
    "Das Protokoll des Umbenennens konnte nicht geschrieben werden; kein Bild wurde umbenannt.";
} // namespace Texts

// The program's folder in the user's state folder (see UserStateFolder).
std::string DefaultJournalFolder(const std::string& stateFolder);
// A name or folder as one blank-free field of a journal or renaming record, and back.
std::string EncodeJournalField(const std::string& text);
std::string DecodeJournalField(const std::string& text);
// The folder as the file system knows it (ending in "/"), so that every spelling of it
// finds one journal.
std::string CanonicalFolder(const std::string& folderPath);

// The journal of the renaming in folderPath.
std::string JournalFileFor(const std::string& journalFolder, const std::string& folderPath);

// One file of a journal or record: the file as it was when it was written down, and the
// names it passes through.
struct TJournalLine {
    TFileIdentity File;
    std::vector<std::string> Names;
    // The picture the file belongs to, as TRenameStep::Group; the file keeps only whether
    // a line belongs to the picture of the line before.
    size_t Group = 0;
};

// What sets a kind of journal file apart: its first line, the first line its former
// version had (read as well), and the number of names on each line.
struct TJournalFormat {
    std::string_view Header;
    std::string_view FormerHeader;
    size_t NameCount = 0;
};

// Writes a journal file for folderPath durably: complete or not at all. Creates its folder
// if needed.
void WriteJournalFile(const std::string& file, const TJournalFormat& format,
                      const std::string& folderPath, const std::vector<TJournalLine>& lines);
// The lines of a journal file of that format written for folderPath (in any spelling);
// nullopt when there is none, or it is of another format, folder or damaged.
std::optional<std::vector<TJournalLine>> ReadJournalFile(const std::string& file,
                                                         const TJournalFormat& format,
                                                         const std::string& folderPath);
// Removes a journal file; never raises.
void RemoveJournalFile(const std::string& file);

// Writes the journal durably: complete or not at all. Creates journalFolder if needed.
void WriteRenameJournal(const std::string& journalFile, const std::string& folderPath,
                        const std::vector<TRenameStep>& plan);
void RemoveRenameJournal(const std::string& journalFile);

struct TPendingRenaming {
    std::string JournalFile;
    std::string FolderPath;
    std::vector<TRenameStep> Steps;
    std::vector<TFileIdentity> Files; // each step's file when the renaming began
    int AtTemporaryNames = 0; // pictures (groups) of which a file still carries a temporary name
};

// The interrupted renaming of folderPath, if its journal exists and some file still
// carries a temporary name. A journal that nothing is left to do for is removed.
std::optional<TPendingRenaming> FindPendingRenaming(const std::string& journalFolder,
                                                    const std::string& folderPath);

// The first line of the message that offers to finish or undo it.
std::string PendingRenamingText(const TPendingRenaming& pending);

// Gives every file of the interrupted renaming its new name, or its old name back, in two
// passes through the temporary names, never replacing a file; then removes the journal.
TRenameResult FinishPendingRenaming(const TPendingRenaming& pending);
TRenameResult UndoPendingRenaming(const TPendingRenaming& pending);

} // namespace Quillet
