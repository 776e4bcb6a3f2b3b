// quillet-cli rename: numbered renaming of a folder's pictures, as "alle umbenennen" does.

#include "CliCommand.h"
#include "CliTexts.h"
#include "PictureFolder.h"
#include "core/NamePattern.h"
#include "core/RenameHistory.h"
#include "core/RenameJournal.h"
#include "core/Renaming.h"
#include "platform/Exception.h"

#include <climits>
#include <cstdio>
#include <optional>
#include <string>

#include <unistd.h>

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
        std::fprintf(stderr, "quillet-cli rename: %s\n",
                     Format(Texts::SNothingToUndo, {folder}).c_str());
        return ecSuccess;
    }
    TProgressLine progress;
    const TRenameResult result =
        UndoLastRenaming(journalFolder, *last, [&progress](int done, int total) {
            progress.Show(Format(CountForm(total, Texts::SMovesDoneOne, Texts::SMovesDone),
                                 {std::to_string(done), std::to_string(total)}));
        });
    progress.Finish();
    size_t step = 0;
    for (size_t i = 0; i < last->Files.size(); ++i)
        if (last->Reversible[i] && result.Names[step++] == last->Files[i].OldName)
            std::printf("%s\t%s\n", TextValue(last->Files[i].NewName).c_str(),
                        TextValue(last->Files[i].OldName).c_str());
    if (result.KeptNames.empty()) return ecSuccess;
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n",
                 CountForm(int64_t(result.KeptNames.size()), Quillet::Texts::SFilesLeftAloneOne,
                           Quillet::Texts::SFilesLeftAlone));
    for (const auto& name : result.KeptNames)
        std::fprintf(stderr, "%s\n", TextValue(name).c_str());
    return ecFileFailed;
}

// The longest file name the folder's file system takes, in bytes.
size_t NameLimit(const std::string& folderPath) {
    const long limit = ::pathconf(folderPath.c_str(), _PC_NAME_MAX);
    return limit > 0 ? size_t(limit) : NAME_MAX;
}

// The first new name of the plan that cannot name a file: one holding "/", or one (or its
// temporary name) longer than limit. The real run and --dry-run refuse it before any move.
std::optional<std::string> FirstBadName(const std::vector<TRenameStep>& plan, size_t limit) {
    for (const TRenameStep& step : plan)
        for (const std::string* name : {&step.TemporaryName, &step.FinalName})
            if (name->find('/') != std::string::npos || name->size() > limit) return step.FinalName;
    return std::nullopt;
}

// The marks of a new name in words, ", " between them; empty without any.
std::string MarksText(unsigned marks) {
    static constexpr struct {
        TNameMark Mark;
        const char* Text;
    } words[] = {{nmTaken, Texts::SNameTaken},
                 {nmNumbered, Texts::SNameNumbered},
                 {nmReplaced, Texts::SNameCharactersReplaced},
                 {nmShortened, Texts::SNameShortened},
                 {nmFieldEmpty, Texts::SNameFieldEmpty}};
    std::string text;
    for (const auto& word : words)
        if (marks & word.Mark) text += (text.empty() ? "" : ", ") + std::string(word.Text);
    return text;
}

int Run(const TParsedArgs& args) {
    const auto sort = ParseSortKey(args);
    if (!sort) return UsageError("rename", Format(Texts::SBadSortKey, {args.Value("--sort")}));
    const bool dryRun = args.Has("--dry-run"), finish = args.Has("--finish"),
               undo = args.Has("--undo"), companions = !args.Has("--no-companions");
    const bool patternGiven = args.Has("--pattern");
    if (args.Operands.size() != 1) return UsageError("rename", Texts::SExpectedOneFolder);
    if (int(finish) + int(undo) + int(patternGiven) != 1)
        return UsageError("rename", Format(Texts::SOnlyOneMode, {"--pattern, --finish, --undo"}));
    if ((finish || undo) && (dryRun || *sort != TSortKey::skNone || !companions))
        return UsageError("rename", Format(Texts::SGoesOnlyWith,
                                           {"--dry-run, --sort, --no-companions", "--pattern"}));
    const std::string& folder = args.Operands[0];
    if (const int status = CheckFolderOperand("rename", folder); status != ecSuccess) return status;
    const std::string folderPath = FolderPathOf(folder);
    const std::string journalFolder = DefaultJournalFolder(UserStateFolder());
    const auto pending = FindPendingRenaming(journalFolder, folderPath);

    if (undo && !pending) return UndoLast(journalFolder, folderPath, folder);
    if (finish || undo) {
        if (!pending) {
            std::fprintf(stderr, "quillet-cli rename: %s\n",
                         Format(Texts::SNoInterruptedRenaming, {folder}).c_str());
            return ecSuccess;
        }
        return ReportKeptNames(finish ? FinishPendingRenaming(*pending)
                                      : UndoPendingRenaming(*pending));
    }
    if (pending) {
        ReportPendingRenaming(*pending, folder);
        return ecFileFailed;
    }

    const std::string patternText = TrimPattern(args.Value("--pattern"));
    if (patternText.find_first_of("{0123456789") == std::string::npos)
        return UsageError("rename", Format(Texts::SNoNumberInPattern, {patternText}));
    std::optional<TNamePattern> pattern;
    try {
        pattern = TNamePattern::Parse(patternText);
    } catch (const EConvertError& e) {
        return UsageError("rename", e.what());
    }
    std::vector<TPictureGroup> groups;
    std::vector<TNameFacts> facts;
    for (auto& picture : ReadPictureFolder(folderPath, *sort)) {
        facts.push_back({picture.Zusatz->CaptureTime, picture.Zusatz->Camera});
        groups.push_back({std::move(picture.Name), companions
                                                       ? std::move(picture.Zusatz->Companions)
                                                       : std::vector<std::string>()});
    }
    TNamingPlan naming;
    try {
        naming = PlanNaming(*pattern, groups, facts, NameRulesOf(folderPath));
    } catch (const EConvertError& e) {
        // A picture the pattern gives no name: refused before anything moves.
        return UsageError("rename", e.what());
    }
    const std::vector<TRenameStep>& plan = naming.Steps;
    const size_t limit = NameLimit(folderPath);
    if (const auto bad = FirstBadName(plan, limit))
        return UsageError("rename", Format(Texts::SBadNewName, {*bad, std::to_string(limit)}));
    if (dryRun) {
        MarkTakenNames(folderPath, naming);
        for (size_t i = 0; i < plan.size(); ++i) {
            // The marks stand beside the picture's own move, the first of its group.
            const bool first = i == 0 || plan[i].Group != plan[i - 1].Group;
            const std::string marks =
                first ? MarksText(naming.Marks[plan[i].Group]) : std::string();
            std::printf("%s\t%s%s%s\n", TextValue(plan[i].OldName).c_str(),
                        TextValue(plan[i].FinalName).c_str(), marks.empty() ? "" : "\t",
                        marks.c_str());
        }
        return ecSuccess;
    }
    if (plan.empty()) return ecSuccess;

    TProgressLine progress;
    const TRenameResult result =
        RunRenaming(folderPath, plan, journalFolder, [&progress](int done, int total) {
            progress.Show(Format(CountForm(total, Texts::SMovesDoneOne, Texts::SMovesDone),
                                 {std::to_string(done), std::to_string(total)}));
        });
    progress.Finish();
    for (size_t i = 0; i < plan.size(); ++i)
        if (result.Names[i] == plan[i].FinalName)
            std::printf("%s\t%s\n", TextValue(plan[i].OldName).c_str(),
                        TextValue(plan[i].FinalName).c_str());
    return ReportKeptNames(result);
}

} // namespace

QUILLET_CLI_COMMAND(Rename, "rename", Run);

} // namespace Quillet::Cli
