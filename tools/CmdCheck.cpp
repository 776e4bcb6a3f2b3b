// quillet-cli check: the pictures of a folder whose capture time is doubtful, as the
// window's "Datumsprüfung" lists them.

#include "CliCommand.h"
#include "CliJSON.h"
#include "CliTexts.h"
#include "PictureFolder.h"
#include "core/DateCheck.h"

#include <cstdio>

namespace Quillet::Cli {

namespace {

int Run(const TParsedArgs& args) {
    if (args.Operands.size() != 1) return UsageError("check", Texts::SExpectedOneFolder);
    const std::string& folder = args.Operands[0];
    if (const int status = CheckFolderOperand("check", folder); status != ecSuccess) return status;
    const bool json = args.Has("--json");
    TProgressLine progress;
    const auto findings = CheckFolderDates(FolderPathOf(folder), Now(), [&progress](int read) {
        progress.Show(Format(CountForm(read, Texts::SPicturesReadOne, Texts::SPicturesRead),
                             {std::to_string(read)}));
    });
    progress.Finish();
    if (json) std::fputs("[", stdout);
    for (size_t i = 0; i < findings.size(); ++i) {
        const TDateFinding& finding = findings[i];
        if (json)
            std::printf("%s\n  {\"name\": %s, \"reason\": \"%s\", \"text\": %s}", i == 0 ? "" : ",",
                        JSONFileName(finding.Name).c_str(), DateDoubtCode(finding.Doubt),
                        JSONString(finding.Text).c_str());
        else
            std::printf("%s\t%s\t%s\n", TextValue(finding.Name).c_str(),
                        DateDoubtCode(finding.Doubt), TextValue(finding.Text).c_str());
    }
    if (json) std::fputs(findings.empty() ? "]\n" : "\n]\n", stdout);
    return findings.empty() ? ecSuccess : ecFileFailed;
}

} // namespace

QUILLET_CLI_COMMAND(Check, "check", Run);

} // namespace Quillet::Cli
