// quillet-cli comment: prints or sets the EXIF comment of JPEG files.

#include "CliCommand.h"
#include "core/CommentEdit.h"
#include "core/PictureKind.h"
#include "platform/Exception.h"

#include <cstdio>
#include <exception>

namespace Quillet::Cli {

namespace {

int Run(const std::vector<std::string>& args);
const TCliCommand Command{
    "comment",
    "Usage: quillet-cli comment FILE [TEXT]\n"
    "       quillet-cli comment --set TEXT FILE...\n\n"
    "Without TEXT prints the EXIF comment of FILE. With TEXT sets it; an empty TEXT\n"
    "removes the comment. Line breaks in TEXT are stored as CR LF. --set gives every FILE\n"
    "the comment TEXT; a file that fails is named on stderr, the others are still set\n"
    "(exit status 1).\n",
    Run};

void CheckCommentKind(const std::string& fileName) {
    RequireExifEdit(fileName, SNoCommentForKind);
    SettleSavesBeside(fileName);
}

int Run(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "--set") {
        if (args.size() < 3) return UsageError(Command, "expected --set TEXT FILE...");
        const std::string text = ToStoredLineBreaks(args[1]);
        return ForEachFile({args.begin() + 2, args.end()}, [&text](const std::string& fileName) {
            CheckCommentKind(fileName);
            WriteComment(fileName, text);
        });
    }
    if (args.empty() || args.size() > 2) return UsageError(Command, "expected FILE [TEXT]");
    return ForEachFile({args[0]}, [&args](const std::string& fileName) {
        CheckCommentKind(fileName);
        if (args.size() == 1)
            std::printf("%s\n", ToEditLineBreaks(ReadComment(fileName)).c_str());
        else
            WriteComment(fileName, ToStoredLineBreaks(args[1]));
    });
}

} // namespace

QUILLET_CLI_COMMAND(Comment, Command);

} // namespace Quillet::Cli
