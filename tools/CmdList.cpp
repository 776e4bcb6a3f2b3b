// quillet-cli list: the pictures of a folder as the window lists them.

#include "CliCommand.h"
#include "CliJSON.h"
#include "PictureFolder.h"
#include "core/CaptureTimeEdit.h"
#include "core/Orientation.h"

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
    "YYYY-MM-DD HH:MM:SS and the turn code (quarter turns clockwise that show it upright,\n"
    "for a mirrored picture after mirroring it left to right),\n"
    "separated by tabs, and for a picture with companions (its RAW file, video, sidecars;\n"
    "see 'quillet-cli rename --help') a fourth column with their names, separated by \", \".\n"
    "A picture takes its own metadata's time (EXIF DateTimeOriginal, else the XMP packet's,\n"
    "else IFD0 DateTime), else the date in its name, else its modification time. Without\n"
    "--sort the order is the folder's own; --sort name and --sort time order as the window's\n"
    "sort buttons do. --json prints a JSON array of objects with name,\n"
    "captureTime, turnCode, orientation (the EXIF value 1 to 8, which tells mirrored\n"
    "pictures apart; 0 for none) and companions (an array of names).\n",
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
        const auto& companions = picture.Zusatz->Companions;
        const TPictureView view = OrientationToView(picture.Zusatz->Orientation);
        if (json) {
            std::string array;
            for (const auto& name : companions)
                array += (array.empty() ? "" : ", ") + JSONString(name);
            std::printf("%s\n  {\"name\": %s, \"captureTime\": \"%s\", \"turnCode\": %d, "
                        "\"orientation\": %d, \"companions\": [%s]}",
                        i == 0 ? "" : ",", JSONString(picture.Name).c_str(), time.c_str(),
                        view.QuarterTurns, picture.Zusatz->Orientation, array.c_str());
        } else {
            std::string column;
            for (const auto& name : companions)
                column += (column.empty() ? "\t" : ", ") + name;
            std::printf("%s\t%s\t%d%s\n", picture.Name.c_str(), time.c_str(), view.QuarterTurns,
                        column.c_str());
        }
    }
    if (json) std::fputs(pictures.empty() ? "]\n" : "\n]\n", stdout);
    return ecSuccess;
}

} // namespace

QUILLET_CLI_COMMAND(List, Command);

} // namespace Quillet::Cli
