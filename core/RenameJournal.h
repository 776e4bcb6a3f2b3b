#pragma once
// The journal of a numbered renaming. It is written and flushed to disk before the first
// file is moved and removed after the last, so a renaming that was interrupted (the
// program killed, the power gone) can be finished or undone the next time the folder is
// read. Journals live in the user's state folder, one per picture folder, never among the
// pictures.

#include "Renaming.h"
#include "platform/FileSystem.h"

#include <optional>
#include <string>
#include <vector>

namespace Quillet {

namespace Texts {
inline constexpr const char* SRenamingInterrupted =
    "Das Umbenennen der Bilder in diesem Ordner wurde unterbrochen: %s Bilder tragen noch "
    "einen vorläufigen Namen mit \"$%\".";
inline constexpr const char* SRenamingRecoveryQuestion =
    "Soll das Umbenennen jetzt zu Ende geführt werden?\n\r\"Ja\" gibt den Bildern ihre neuen "
    "Namen, \"Nein\" gibt ihnen ihre alten Namen zurück, \"Abbrechen\" lässt alles, wie es ist.";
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

// Writes the journal durably: complete or not at all. Creates journalFolder if needed.
void WriteRenameJournal(const std::string& journalFile, const std::string& folderPath,
                        const std::vector<TRenameStep>& plan);
void RemoveRenameJournal(const std::string& journalFile);

struct TPendingRenaming {
    std::string JournalFile;
    std::string FolderPath;
    std::vector<TRenameStep> Steps;
    std::vector<TFileIdentity> Files; // each step's file when the renaming began
    int AtTemporaryNames = 0;         // files that still carry a temporary name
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
