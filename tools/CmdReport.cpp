// quillet-cli report: the properties report that "Eigenschaften" shows.

#include "CliCommand.h"
#include "CliTexts.h"
#include "core/PropertiesReport.h"
#include "platform/FileSystem.h"
#include "platform/FormatSettings.h"
#include "platform/TextConv.h"

#include <QLocale>

#include <cstdio>
#include <exception>

namespace Quillet::Cli {

namespace {

int Run(const TParsedArgs& args) {
    if (args.Operands.size() != 1) return UsageError("report", Texts::SExpectedOneFile);
    const std::string& fileName = args.Operands[0];
    if (IsFolder(fileName)) return UsageError("report", fileName + ": " + Texts::SIsAFolder);
    FormatSettings().DecimalSeparator = QLocale().decimalPoint().at(0).toLatin1();
    try {
        TFileTime fileTime;
        if (!LastWriteTime(fileName, fileTime)) {
            ReportFileError(fileName, Texts::SFileNotFound);
            return ecFileFailed;
        }
        std::string lines = MessageLines(PictureReport(fileName));
        if (lines.empty() || lines.back() != '\n') lines += '\n';
        std::fputs(lines.c_str(), stdout);
    } catch (const std::exception& e) {
        ReportFileError(fileName, e);
        return ecFileFailed;
    }
    return ecSuccess;
}

} // namespace

QUILLET_CLI_COMMAND(Report, "report", Run);

} // namespace Quillet::Cli
