#pragma once
// The folder's last completed renaming (a numbering, a new name, a change of extension
// case), kept in the user's state folder beside the journals so that it can be reversed,
// also after a restart. A file goes back only while it is still the file that was renamed.

#include "Renaming.h"
#include "platform/FileSystem.h"

#include <optional>
#include <string>
#include <vector>

namespace Quillet {

namespace Texts {
inline constexpr const char* SFilesLeftAloneOne =
    "Diese Datei wurde seit dem Umbenennen verändert, verschoben oder gelöscht und behält "
    "ihren Namen:";
inline constexpr const char* SFilesLeftAlone =
    "Diese Dateien wurden seit dem Umbenennen verändert, verschoben oder gelöscht und "
    "behalten ihren Namen:";
} // namespace Texts

// One file of a completed renaming.
struct TRenamedFile {
    std::string OldName;
    std::string NewName;
    // The picture the file belongs to, as TRenameStep::Group.
    size_t Group = 0;
};

// Stores renamed, whose files now carry their new names in folderPath, as the folder's last
// renaming, in place of the one before. Never raises: when it cannot be stored, the former
// one is forgotten, so that an undo never reverses an older renaming.
void RecordLastRenaming(const std::string& journalFolder, const std::string& folderPath,
                        const std::vector<TRenamedFile>& renamed);
// The steps of a numbering that reached their final names, recorded as above.
void RecordCompletedRenaming(const std::string& journalFolder, const std::string& folderPath,
                             const std::vector<TRenameStep>& plan, const TRenameResult& result);
void ForgetLastRenaming(const std::string& journalFolder, const std::string& folderPath);

struct TLastRenaming {
    std::string FolderPath;
    std::vector<TRenamedFile> Files;
    std::vector<TFileIdentity> Identities; // each file as it was under its new name
    // Per file: still the renamed file under its new name, so it can go back.
    std::vector<bool> Reversible;
    // The pictures (groups) that can go back, each with every file of it that can.
    int ReversibleCount = 0;
    // New names of files that were replaced, moved or deleted since, and that an undo
    // leaves alone.
    std::vector<std::string> Changed;
};

// The last renaming of folderPath as its files are now; nullopt when none is kept.
std::optional<TLastRenaming> FindLastRenaming(const std::string& journalFolder,
                                              const std::string& folderPath);

// Gives every reversible file of last its old name back, group by group, journaled and
// without ever replacing a file, like any renaming; then the record is forgotten. Names holds, per
// reversible file in record order, the name it has now; KeptNames the files left alone:
// those changed since and those whose move failed.
TRenameResult UndoLastRenaming(const std::string& journalFolder, const TLastRenaming& last,
                               const TRenameProgress& progress = {});

} // namespace Quillet
