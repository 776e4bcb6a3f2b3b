#pragma once
// File operations that never lose a user's file: the durable rewrite of a file's content
// and the move to a new name that never replaces another file.

#include "Streams.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace Quillet {

namespace Texts {
inline constexpr const char* SFileChangedMeanwhile =
    "die Datei wurde während des Speicherns von einem anderen Programm verändert; sie wurde "
    "nicht überschrieben";
inline constexpr const char* SFileBeingSaved =
    "die Datei wird gerade von einem anderen Vorgang gespeichert";
inline constexpr const char* SRedoCopyKept =
    "das Überschreiben wurde unterbrochen; der neue Inhalt liegt vollständig in \"%s\" daneben "
    "und wird beim nächsten Lesen des Ordners eingespielt";
inline constexpr const char* SRescuedSaves =
    "Eine unterbrochene Speicherung konnte ihre Datei nicht mehr finden. Der gespeicherte "
    "Inhalt liegt nun unter diesem Namen im Ordner:";
} // namespace Texts

// A file that a save is about to rewrite, opened for reading before its head is read and held
// open to the end of the save, so that a change by someone else in between is noticed.
// Opening it refuses a file the user may not write, or one without any write permission bit
// (even for root, as rm and editors treat it), and first completes an in-place rewrite of it
// that was interrupted. A symbolic link is followed: its target is rewritten, the link stays.
class TFileToReplace {
public:
    explicit TFileToReplace(const std::string& path);
    TFileToReplace(const TFileToReplace&) = delete;
    TFileToReplace& operator=(const TFileToReplace&) = delete;

    // The file's bytes as they were opened, read in blocks: the walk over a head costs a
    // read call or two.
    TBufferedFileStream& Content() { return *FContent; }
    // The file that is rewritten: the path, or the target of the link it names.
    const std::string& Path() const { return FPath; }
    // The status of the open file when it was opened.
    const struct stat& Info() const { return FContent->Info(); }

private:
    std::string FPath;
    std::unique_ptr<TBufferedFileStream> FContent;
};

// Gives the file new content: the size bytes of head, followed by the original's bytes from
// keepFrom to its end (copied by the kernel, never through this process's memory).
//
// The new content goes into a temporary file beside the original, created exclusively and
// locked for its whole life, written in full and flushed to disk. Where nothing would be
// lost, it takes the original's owner, group, mode, ACL and extended attributes and is
// renamed over it, and the folder is flushed. Where renaming would lose something (a file
// with several hard links, an owner, ACL or attribute this user cannot give a new file), the
// temporary file becomes a redo copy and is copied over the original in place, which keeps
// its inode and everything on it; a kill in between is finished by the next save of the
// file or reading of its folder. Before the original is touched, it must still be the file
// that was opened, unchanged. On any failure EOSError or Exception names the file and the
// reason; the original is then unchanged, except after a failure while it was overwritten
// in place, when the message names the complete redo copy beside it.
void SafeReplaceFile(TFileToReplace& original, const void* head, size_t headSize, int64_t keepFrom);

// Writes a file with exactly size bytes of data as above; a file that does not exist yet is
// created with the mode the umask gives.
void SafeReplaceFile(const std::string& path, const void* data, size_t size);

// True for the names of the temporary files and redo copies of SafeReplaceFile.
bool IsOwnTemporaryFileName(std::string_view name);

// Settles what interrupted saves left in folder: temporary files that no living save holds
// are removed; a redo copy is copied over its file, and one whose file is gone is renamed to
// a visible name, "<name> (gerettet)<extension>". Returns those new names (empty in the
// usual case); files of any other name are never touched.
std::vector<std::string> FinishInterruptedSaves(const std::string& folder);

// The notice of redo copies that FinishInterruptedSaves rescued under a visible name: a
// line of explanation and the names as display text, with line feed and carriage return
// between.
std::string RescuedSavesMessage(const std::vector<std::string>& names);

// Raises EOSError naming the folder and the reason when this user cannot create or rename
// files in it: a card mounted read-only, a folder without write permission.
void RequireWritableFolder(const std::string& folder);

// Moves folder/oldName to folder/newName unless a different file already has that name.
// A change of letter case only, on a file system that ignores case, succeeds. A name
// holding "/" or NUL, or an empty name, fails. Returns false with errno-style error set
// when the move did not happen.
bool MoveFileNoReplace(const std::string& folder, const std::string& oldName,
                       const std::string& newName, int* error = nullptr);

// Every name in folder: files, folders, links, hidden ones too ("." and ".." left out);
// empty when it cannot be read.
std::vector<std::string> FolderEntryNames(const std::string& folder);
// Removes the file at path (a link itself, not its target). Returns false with errno-style
// error set when it is still there; a file that is already gone counts as removed.
bool RemoveFile(const std::string& path, int* error = nullptr);

} // namespace Quillet
