// quillet-cli list: the pictures of a folder as the window lists them.

#include "CliCommand.h"
#include "CliJSON.h"
#include "PictureFolder.h"
#include "core/CaptureTimeEdit.h"

#include <cstdio>
#include <string>

namespace Quillet::Cli {

namespace {

int Run(const std::vector<std::string>& args);
const TCliCommand Command{
    "list",
    "Usage: quillet-cli list [--sort name|time] [--json] FOLDER\n\n"
    "Lists the pictures of FOLDER as Quillet's window does (.bmp .gif .pcx .jpg .jpeg .png,\n"
    "hidden files skipped), one line per picture: the name, the capture time as\n"
    "YYYY-MM-DD HH:MM:SS and the turn code (quarter turns clockwise that show it upright),\n"
    "separated by tabs. A JPEG takes its time from EXIF DateTimeOriginal, every other file\n"
    "its modification time. Without --sort the order is the folder's own; --sort name and\n"
    "--sort time order as the window's sort buttons do. --json prints a JSON array of\n"
    "objects with name, captureTime and turnCode.\n",
    Run};

int Run(const std::vector<std::string>& args) {
    TSortKey sort = TSortKey::skNone;
    bool json = false;
    std::vector<std::string> folders;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--sort") {
            const auto key = i + 1 < args.size() ? ParseSortKey(args[++i]) : std::nullopt;
            if (!key) return UsageError(Command, "--sort needs name or time");
            sort = *key;
        } else if (args[i] == "--json") {
            json = true;
        } else if (args[i].rfind("--", 0) == 0) {
            return UsageError(Command, "unknown option '" + args[i] + "'");
        } else {
            folders.push_back(args[i]);
        }
    }
    if (folders.size() != 1) return UsageError(Command, "expected one FOLDER");
    if (!IsFolder(folders[0])) {
        ReportFileError(folders[0], "not a folder");
        return ecFileFailed;
    }
    const std::string folderPath = FolderPathOf(folders[0]);
    if (const auto pending =
            FindPendingRenaming(DefaultJournalFolder(UserStateFolder()), folderPath))
        ReportPendingRenaming(*pending, folders[0]);

    const auto pictures = ReadPictureFolder(folderPath, sort);
    if (json) std::fputs("[", stdout);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const auto& picture = pictures[i];
        const std::string time = IsoDateTimeText(picture.Zusatz->CaptureTime, ' ', false);
        if (json)
            std::printf("%s\n  {\"name\": %s, \"captureTime\": \"%s\", \"turnCode\": %d}",
                        i == 0 ? "" : ",", JSONString(picture.Name).c_str(), time.c_str(),
                        picture.Zusatz->TurnCode);
        else
            std::printf("%s\t%s\t%d\n", picture.Name.c_str(), time.c_str(),
                        picture.Zusatz->TurnCode);
    }
    if (json) std::fputs(pictures.empty() ? "]\n" : "\n]\n", stdout);
    return ecSuccess;
}

} // namespace

QUILLET_CLI_COMMAND(List, Command);

} // namespace Quillet::Cli
