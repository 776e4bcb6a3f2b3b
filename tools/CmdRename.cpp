// quillet-cli rename: numbered renaming of a folder's pictures, as "alle umbenennen" does.

#include "CliCommand.h"
#include "PictureFolder.h"
#include "core/RenameHistory.h"
#include "core/RenameJournal.h"
#include "core/Renaming.h"
#include "platform/Exception.h"

#include <cstdio>
#include <string>

namespace Quillet::Cli {

namespace {

int ReportKeptNames(const TRenameResult& result) {
    if (result.KeptNames.empty()) return ecSuccess;
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", MessageLines(KeptNamesMessage(result)).c_str());
    return ecFileFailed;
}

// Gives the files of the folder's last completed renaming their names from before it.
int UndoLast(const std::string& journalFolder, const std::string& folderPath,
             const std::string& folder) {
    const auto last = FindLastRenaming(journalFolder, folderPath);
    if (!last || (last->ReversibleCount == 0 && last->Changed.empty())) {
        std::fprintf(stderr, "quillet-cli rename: no renaming to undo in %s\n", folder.c_str());
        return ecSuccess;
    }
    TProgressLine progress;
    const TRenameResult result =
        UndoLastRenaming(journalFolder, *last, [&progress](int done, int total) {
            progress.Show(std::to_string(done) + "/" + std::to_string(total) + " moves");
        });
    progress.Finish();
    size_t step = 0;
    for (size_t i = 0; i < last->Files.size(); ++i)
        if (last->Reversible[i] && result.Names[step++] == last->Files[i].OldName)
            std::printf("%s\t%s\n", last->Files[i].NewName.c_str(), last->Files[i].OldName.c_str());
    if (result.KeptNames.empty()) return ecSuccess;
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", Texts::SFilesLeftAlone);
    for (const auto& name : result.KeptNames)
        std::fprintf(stderr, "%s\n", name.c_str());
    return ecFileFailed;
}

int Run(const std::vector<std::string>& args);
const TCliCommand Command{
    "rename",
    "Usage: quillet-cli rename --pattern PATTERN [--sort name|time] [--no-companions]\n"
    "                          [--dry-run] FOLDER\n"
    "       quillet-cli rename --finish FOLDER\n"
    "       quillet-cli rename --undo FOLDER\n\n"
    "Gives every picture of FOLDER (as 'quillet-cli list' shows them) a numbered name after\n"
    "PATTERN, such as \"Bild 001\": the last run of digits is the first number and its\n"
    "width; every picture keeps its extension. The order is the folder's own, or that of\n"
    "--sort name or --sort time. A picture's companions (its RAW file, video, .thm, .wav,\n"
    ".aae and .xmp of the same stem, and NAME.xmp, .pp3, .dop sidecars) take its new stem\n"
    "and keep the rest of their names: IMG_1.JPG.xmp becomes \"Bild 001.JPG.xmp\". A picture\n"
    "moves with all of them or keeps every old name; --no-companions leaves them alone.\n"
    "Every file first takes a temporary name holding \"$%\", then its new name, so numbered\n"
    "names can swap; no file is ever replaced. Prints each move as OLD<tab>NEW; --dry-run\n"
    "prints them and touches nothing. Pictures that could not be renamed are named on\n"
    "stderr (exit status 1).\n\n"
    "A renaming that was interrupted (killed, power lost) leaves files with \"$%\" names and\n"
    "a journal in $XDG_STATE_HOME/quillet (default ~/.local/state/quillet). --finish gives\n"
    "them their new names, --undo their old ones, picture by picture with its companions; a\n"
    "new renaming of that folder waits until one of them was run.\n\n"
    "Without an interrupted renaming, --undo gives the files of the folder's last completed\n"
    "renaming (by this command or the window: numbering, new name, extension case) their\n"
    "names from before it, printing NEW<tab>OLD. A file replaced, moved or deleted since is\n"
    "left alone and named on stderr (exit status 1).\n",
    Run};

int Run(const std::vector<std::string>& args) {
    std::optional<std::string> pattern;
    TSortKey sort = TSortKey::skNone;
    bool dryRun = false, finish = false, undo = false, companions = true;
    std::vector<std::string> folders;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--pattern") {
            if (i + 1 >= args.size()) return UsageError(Command, "--pattern needs a PATTERN");
            pattern = args[++i];
        } else if (args[i] == "--sort") {
            const auto key = i + 1 < args.size() ? ParseSortKey(args[++i]) : std::nullopt;
            if (!key) return UsageError(Command, "--sort needs name or time");
            sort = *key;
        } else if (args[i] == "--dry-run") {
            dryRun = true;
        } else if (args[i] == "--no-companions") {
            companions = false;
        } else if (args[i] == "--finish") {
            finish = true;
        } else if (args[i] == "--undo") {
            undo = true;
        } else if (args[i].rfind("--", 0) == 0) {
            return UsageError(Command, "unknown option '" + args[i] + "'");
        } else {
            folders.push_back(args[i]);
        }
    }
    if (folders.size() != 1) return UsageError(Command, "expected one FOLDER");
    if (int(finish) + int(undo) + int(pattern.has_value()) != 1)
        return UsageError(Command, "expected one of --pattern, --finish and --undo");
    if ((finish || undo) && (dryRun || sort != TSortKey::skNone || !companions))
        return UsageError(Command, "--finish and --undo take no other option");
    const std::string& folder = folders[0];
    if (!IsFolder(folder)) {
        ReportFileError(folder, "not a folder");
        return ecFileFailed;
    }
    const std::string folderPath = FolderPathOf(folder);
    const std::string journalFolder = DefaultJournalFolder(UserStateFolder());
    const auto pending = FindPendingRenaming(journalFolder, folderPath);

    if (undo && !pending) return UndoLast(journalFolder, folderPath, folder);
    if (finish || undo) {
        if (!pending) {
            std::fprintf(stderr, "quillet-cli rename: no interrupted renaming in %s\n",
                         folder.c_str());
            return ecSuccess;
        }
        return ReportKeptNames(finish ? FinishPendingRenaming(*pending)
                                      : UndoPendingRenaming(*pending));
    }
    if (pending) {
        ReportPendingRenaming(*pending, folder);
        return ecFileFailed;
    }

    TNumberPattern numbers;
    try {
        numbers = ParseNumberPattern(TrimPattern(*pattern));
    } catch (const EConvertError& e) {
        return UsageError(Command, e.what());
    }
    std::vector<TPictureGroup> groups;
    for (auto& picture : ReadPictureFolder(folderPath, sort))
        groups.push_back({std::move(picture.Name), companions
                                                       ? std::move(picture.Zusatz->Companions)
                                                       : std::vector<std::string>()});
    const auto plan = PlanGroupNumbering(numbers, groups);
    if (dryRun) {
        for (const auto& step : plan)
            std::printf("%s\t%s\n", step.OldName.c_str(), step.FinalName.c_str());
        return ecSuccess;
    }
    if (plan.empty()) return ecSuccess;

    TProgressLine progress;
    const TRenameResult result =
        RunRenaming(folderPath, plan, journalFolder, [&progress](int done, int total) {
            progress.Show(std::to_string(done) + "/" + std::to_string(total) + " moves");
        });
    progress.Finish();
    for (size_t i = 0; i < plan.size(); ++i)
        if (result.Names[i] == plan[i].FinalName)
            std::printf("%s\t%s\n", plan[i].OldName.c_str(), plan[i].FinalName.c_str());
    return ReportKeptNames(result);
}

} // namespace

QUILLET_CLI_COMMAND(Rename, Command);

} // namespace Quillet::Cli
