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

int Run(const TParsedArgs& args) {
    const auto sort = ParseSortKey(args);
    if (!sort) return UsageError("list", Format(Texts::SBadSortKey, {args.Value("--sort")}));
    if (args.Operands.size() != 1) return UsageError("list", Texts::SExpectedOneFolder);
    const std::string& folder = args.Operands[0];
    if (const int status = CheckFolderOperand("list", folder); status != ecSuccess) return status;
    const bool json = args.Has("--json");
    const std::string folderPath = FolderPathOf(folder);
    if (const auto pending =
            FindPendingRenaming(DefaultJournalFolder(UserStateFolder()), folderPath))
        ReportPendingRenaming(*pending, folder);

    const auto pictures = ReadPictureFolder(folderPath, *sort);
    if (json) std::fputs("[", stdout);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const auto& picture = pictures[i];
        const std::string time = IsoDateTimeText(picture.Zusatz->CaptureTime, ' ', false);
        const auto& companions = picture.Zusatz->Companions;
        const TPictureView view = OrientationToView(picture.Zusatz->Orientation);
        if (json) {
            std::string array;
            for (const auto& name : companions)
                array += (array.empty() ? "" : ", ") + JSONFileName(name);
            std::printf("%s\n  {\"name\": %s, \"captureTime\": \"%s\", \"turnCode\": %d, "
                        "\"orientation\": %d, "
                        "\"companions\": [%s]}",
                        i == 0 ? "" : ",", JSONFileName(picture.Name).c_str(), time.c_str(),
                        view.QuarterTurns, picture.Zusatz->Orientation, array.c_str());
        } else {
            std::string column;
            for (const auto& name : companions)
                column += (column.empty() ? "\t" : ", ") + TextValue(name);
            std::printf("%s\t%s\t%d%s\n", TextValue(picture.Name).c_str(), time.c_str(),
                        view.QuarterTurns, column.c_str());
        }
    }
    if (json) std::fputs(pictures.empty() ? "]\n" : "\n]\n", stdout);
    return ecSuccess;
}

} // namespace

QUILLET_CLI_COMMAND(List, "list", Run);

} // namespace Quillet::Cli
