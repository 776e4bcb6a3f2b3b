// quillet-cli comment: prints or sets the EXIF comment of a JPEG file.

#include "CliCommand.h"
#include "core/CommentEdit.h"
#include "core/PictureKind.h"

#include <cstdio>
#include <exception>

namespace Quillet::Cli {

namespace {

int Run(const std::vector<std::string>& args);
const TCliCommand Command{
    "comment", "print or set the comment of a JPEG picture",
    "Usage: quillet-cli comment FILE [TEXT]\n\n"
    "Without TEXT prints the EXIF comment of FILE. With TEXT sets it; an empty TEXT\n"
    "removes the comment. Line breaks in TEXT are stored as CR LF.\n",
    Run};

int Run(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) return UsageError(Command, "expected FILE [TEXT]");
    const std::string& fileName = args[0];
    if (!IsJPEGName(fileName)) {
        ReportFileError(fileName, SNoCommentForKind);
        return ecFileFailed;
    }
    try {
        RemoveStaleSavesBeside(fileName);
        if (args.size() == 1)
            std::printf("%s\n", ToEditLineBreaks(ReadComment(fileName)).c_str());
        else
            WriteComment(fileName, ToStoredLineBreaks(args[1]));
    } catch (const std::exception& e) {
        ReportFileError(fileName, e.what());
        return ecFileFailed;
    }
    return ecSuccess;
}

} // namespace

QUILLET_CLI_COMMAND(Comment, Command);

} // namespace Quillet::Cli
