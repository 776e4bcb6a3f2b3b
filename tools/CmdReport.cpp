// quillet-cli report: the properties report that "Eigenschaften" shows.

#include "CliCommand.h"
#include "core/PropertiesReport.h"
#include "platform/FileSystem.h"
#include "platform/FormatSettings.h"
#include "platform/TextConv.h"

#include <QLocale>

#include <cstdio>
#include <exception>

namespace Quillet::Cli {

namespace {

int Run(const std::vector<std::string>& args);
const TCliCommand Command{
    "report",
    "Usage: quillet-cli report FILE\n\n"
    "Prints the properties report of FILE as the window shows it, in the locale's number\n"
    "and date forms, lines ending in LF. HEIF, AVIF, WebP, TIFF and RAW files report their\n"
    "EXIF data as a JPEG does; for a PNG, BMP, GIF or PCX picture the capture time is the one\n"
    "the window's list gives it.\n",
    Run};

int Run(const std::vector<std::string>& args) {
    if (args.size() != 1) return UsageError(Command, "expected FILE");
    const std::string& fileName = args[0];
    FormatSettings().DecimalSeparator = QLocale().decimalPoint().at(0).toLatin1();
    try {
        TFileTime fileTime;
        if (!LastWriteTime(fileName, fileTime)) {
            ReportFileError(fileName, "Datei nicht gefunden");
            return ecFileFailed;
        }
        std::string lines = MessageLines(PictureReport(fileName));
        if (lines.empty() || lines.back() != '\n') lines += '\n';
        std::fputs(lines.c_str(), stdout);
    } catch (const std::exception& e) {
        ReportFileError(fileName, e.what());
        return ecFileFailed;
    }
    return ecSuccess;
}

} // namespace

QUILLET_CLI_COMMAND(Report, Command);

} // namespace Quillet::Cli
