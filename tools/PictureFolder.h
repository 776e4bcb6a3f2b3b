#pragma once
// What the list and rename commands share: reading a folder as the window does, ordering
// it, and the notice of an interrupted renaming.

#include "CliCommand.h"
#include "CliTexts.h"
#include "ProgressLine.h"
#include "core/FolderScan.h"
#include "core/RenameJournal.h"
#include "core/Sorting.h"
#include "platform/Exception.h"
#include "platform/FileOps.h"
#include "platform/FileSystem.h"
#include "platform/TextConv.h"
#include "platform/UserFolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace Quillet::Cli {

enum class TSortKey { skNone, skName, skTime };

// Parses the value of --sort, if given; nullopt for anything but name and time.
inline std::optional<TSortKey> ParseSortKey(const TParsedArgs& args) {
    if (!args.Has("--sort")) return TSortKey::skNone;
    const std::string& text = args.Value("--sort");
    if (text == "name") return TSortKey::skName;
    if (text == "time") return TSortKey::skTime;
    return std::nullopt;
}

// Checks the FOLDER argument of command: ecSuccess for a folder; a usage error for something
// else that exists; ecFileFailed, after naming the reason, for one that cannot be reached.
inline int CheckFolderOperand(const char* command, const std::string& folder) {
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0) {
        ReportFileError(folder, GermanSystemErrorText(errno));
        return ecFileFailed;
    }
    if (!S_ISDIR(info.st_mode)) return UsageError(command, folder + ": " + Texts::SNotAFolder);
    return ecSuccess;
}

// The folder argument as a folder path ending in "/".
inline std::string FolderPathOf(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The pictures of the folder as the window lists them, in the order asked for.
inline std::vector<TScannedPicture> ReadPictureFolder(const std::string& folderPath,
                                                      TSortKey sort) {
    // What an interrupted save left behind is settled before the folder is read.
    const auto rescued = FinishInterruptedSaves(folderPath);
    if (!rescued.empty()) {
        std::fprintf(stderr, "%s\n", MessageLines(RescuedSavesMessage(rescued)).c_str());
    }
    TProgressLine progress;
    auto pictures = ScanPictureFolder(folderPath, ReadCaptureInfo, [&progress](int read) {
        progress.Show(Format(Texts::SPicturesRead, {std::to_string(read)}));
    });
    progress.Finish();
    if (sort == TSortKey::skName)
        SortByName(pictures, [](const TScannedPicture& picture) { return picture.Name; });
    else if (sort == TSortKey::skTime)
        SortByTime(
            pictures, [](const TScannedPicture& picture) { return picture.Zusatz->CaptureTime; },
            [](const TScannedPicture& picture) { return picture.Name; });
    return pictures;
}

// Tells on stderr that a renaming of the folder was interrupted and how to settle it.
inline void ReportPendingRenaming(const TPendingRenaming& pending, const std::string& folder) {
    std::fprintf(stderr, "%s\n%s\n", PendingRenamingText(pending).c_str(),
                 Format(Texts::SPendingRenamingHint, {folder, folder}).c_str());
}

} // namespace Quillet::Cli
