// quillet-cli check: the pictures of a folder whose capture time is doubtful, as the
// window's "Datumsprüfung" lists them.

#include "CliCommand.h"
#include "CliJSON.h"
#include "PictureFolder.h"
#include "core/DateCheck.h"

#include <cstdio>

namespace Quillet::Cli {

namespace {

int Run(const std::vector<std::string>& args);
const TCliCommand Command{
    "check",
    "Usage: quillet-cli check [--json] FOLDER\n\n"
    "Lists the pictures of FOLDER whose capture time is doubtful, one line per picture and\n"
    "reason: the name, a tab and the reason. The reasons:\n"
    "  noCaptureTime    neither the metadata nor the file name gives a time\n"
    "  nameOtherDay     the date in the name is another day than the EXIF time\n"
    "  xmpDisagrees     the XMP capture time lies more than a minute from the EXIF one\n"
    "                   (in UTC where both have a zone)\n"
    "  implausibleTime  the time lies in the future or before 1990\n"
    "  outOfSeries      in one camera's series (Make, Model, BodySerialNumber) a higher file\n"
    "                   number, but an earlier time than the pictures before and after it\n"
    "--json prints a JSON array of objects with name, reason (the names above) and text.\n"
    "The exit status is 1 when any picture is listed, else 0.\n",
    Run};

int Run(const std::vector<std::string>& args) {
    bool json;
    std::vector<std::string> folders;
    if (const int usage = ParseJSONAndFiles(Command, args, json, folders); usage != ecSuccess)
        return usage;
    if (folders.size() != 1) return UsageError(Command, "expected one FOLDER");
    if (!IsFolder(folders[0])) {
        ReportFileError(folders[0], "not a folder");
        return ecFileFailed;
    }
    TProgressLine progress;
    const auto findings = CheckFolderDates(FolderPathOf(folders[0]), Now(), [&progress](int read) {
        progress.Show(std::to_string(read) + " pictures read");
    });
    progress.Finish();
    if (json) std::fputs("[", stdout);
    for (size_t i = 0; i < findings.size(); ++i) {
        const TDateFinding& finding = findings[i];
        if (json)
            std::printf("%s\n  {\"name\": %s, \"reason\": \"%s\", \"text\": %s}", i == 0 ? "" : ",",
                        JSONString(finding.Name).c_str(), DateDoubtCode(finding.Doubt),
                        JSONString(finding.Text).c_str());
        else
            std::printf("%s\t%s\n", finding.Name.c_str(), finding.Text.c_str());
    }
    if (json) std::fputs(findings.empty() ? "]\n" : "\n]\n", stdout);
    return findings.empty() ? ecSuccess : ecFileFailed;
}

} // namespace

QUILLET_CLI_COMMAND(Check, Command);

} // namespace Quillet::Cli
