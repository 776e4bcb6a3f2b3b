// quillet-cli comment: prints or sets the EXIF comment of JPEG files.

#include "CliCommand.h"
#include "CliTexts.h"
#include "core/CommentEdit.h"
#include "core/PictureKind.h"
#include "platform/Exception.h"

#include <cstdio>
#include <exception>

namespace Quillet::Cli {

namespace {

void CheckCommentKind(const std::string& fileName) {
    RequireExifEdit(fileName, SNoCommentForKind);
    SettleSavesBeside(fileName);
}

int Run(const TParsedArgs& args) {
    const auto& operands = args.Operands;
    if (args.Has("--set")) {
        if (operands.empty()) return UsageError("comment", Texts::SNoFileGiven);
        const std::string text = ToStoredLineBreaks(args.Value("--set"));
        return ForEachFile(operands, [&text](const std::string& fileName) {
            CheckCommentKind(fileName);
            WriteComment(fileName, text);
        });
    }
    if (operands.empty() || operands.size() > 2)
        return UsageError("comment", Format(Texts::SExpectedForms, {"DATEI [TEXT]"}));
    return ForEachFile({operands[0]}, [&operands](const std::string& fileName) {
        CheckCommentKind(fileName);
        if (operands.size() == 1)
            std::printf("%s\n", TextValue(ToEditLineBreaks(ReadComment(fileName))).c_str());
        else
            WriteComment(fileName, ToStoredLineBreaks(operands[1]));
    });
}

} // namespace

QUILLET_CLI_COMMAND(Comment, "comment", Run);

} // namespace Quillet::Cli
