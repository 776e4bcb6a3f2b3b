// Quillet: puts a folder of photos in order.

#include "ErrorTexts.h"
#include "Texts.h"
#include "UQuillet.h"
#include "formats/PCXPlugin.h"
#include "platform/FormatSettings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDebug>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Exit status of a command line that cannot be followed, as quillet-cli has it.
constexpr int UsageExitCode = 2;
constexpr int MissingPathExitCode = 1;
constexpr int NoDisplayExitCode = 1;
constexpr int IconSizes[] = {16, 24, 32, 48, 64, 128, 256};

QString Text(const char* text) {
    return QString::fromUtf8(text);
}

void DescribeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(Text(Quillet::Texts::SCommandLineDescription));
    // Qt's own --help-all is left out: its text can only be printed by a parse that
    // needs the display.
    parser.addOption(
        {{QStringLiteral("h"), QStringLiteral("help")}, Text(Quillet::Texts::SHelpOption)});
    parser.addOption(
        {{QStringLiteral("v"), QStringLiteral("version")}, Text(Quillet::Texts::SVersionOption)});
    parser.addPositionalArgument(QStringLiteral("PFAD"), Text(Quillet::Texts::SPathArgument),
                                 Text(Quillet::Texts::SPathSyntax));
}

// Prints help or version and ends the program when the command line asks for either.
void AnswerHelpOrVersion(QCommandLineParser& parser) {
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(EXIT_SUCCESS);
    if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
}

int UsageError(const QString& message) {
    std::fprintf(stderr, "quillet: %s\n%s\n", qPrintable(message), Quillet::Texts::STryHelp);
    return UsageExitCode;
}

// What Qt says while it opens the display, held back: when no display can be opened, Qt
// ends with several lines of its own and an abort, where the user gets one line instead.
QStringList HeldStartMessages;

void HoldStartMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtFatalMsg) {
        HeldStartMessages << text;
        return;
    }
    const QString display = qEnvironmentVariable("DISPLAY");
    std::fprintf(stderr, "quillet: %s\n",
                 qPrintable(Text(Quillet::Texts::SNoDisplay)
                                .arg(display.isEmpty() ? Text(Quillet::Texts::SDisplayNotSet)
                                                       : "\"" + display + "\"")));
    std::_Exit(NoDisplayExitCode);
}

QIcon ApplicationIcon() {
    QIcon icon;
    for (int size : IconSizes)
        icon.addFile(QStringLiteral(":/icons/%1/quillet.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

int main(int argc, char** argv) {
    QApplication::setApplicationName(QStringLiteral("quillet"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLET_VERSION));
    QCommandLineParser parser;
    // Help and version are answered before the display is opened, so that they also work
    // in a terminal without one. Qt's own options (-platform, ...) are known only to the
    // window application, which takes them out before the full parse below.
    {
        QCoreApplication withoutDisplay(argc, argv);
        // Qt's parts of the help ("Optionen:") in German as well.
        Quillet::InstallGermanTexts(withoutDisplay);
        DescribeCommandLine(parser);
        if (parser.parse(QCoreApplication::arguments())) AnswerHelpOrVersion(parser);
    }

    const QtMessageHandler previousHandler = qInstallMessageHandler(HoldStartMessage);
    QApplication application(argc, argv);
    qInstallMessageHandler(previousHandler);
    Quillet::InstallGermanTexts(application);
    for (const QString& message : std::exchange(HeldStartMessages, {}))
        qWarning().noquote() << message;
    if (!parser.parse(QApplication::arguments())) return UsageError(parser.errorText());
    AnswerHelpOrVersion(parser);
    const QStringList paths = parser.positionalArguments();
    if (paths.size() > 1) return UsageError(Text(Quillet::Texts::SOnePathOnly).arg(paths.size()));
    QString startPath;
    if (!paths.isEmpty()) {
        const QFileInfo start(paths.first());
        if (!start.exists()) {
            std::fprintf(stderr, "quillet: %s\n",
                         qPrintable(Text(Quillet::Texts::SPathNotFound).arg(paths.first())));
            return MissingPathExitCode;
        }
        startPath = start.absoluteFilePath();
    }

    QuilletRegisterImageFormats();
    QApplication::setApplicationDisplayName(QString::fromUtf8(Quillet::Texts::SApplicationTitle));
    QApplication::setDesktopFileName(QStringLiteral(QUILLET_DESKTOP_ID));
    QApplication::setWindowIcon(ApplicationIcon());
    Quillet::FormatSettings().DecimalSeparator = QLocale().decimalPoint().at(0).toLatin1();
    Quillet::TForm1 form(Quillet::TForm1::DefaultSettingsFile(), startPath);
    Quillet::Form1 = &form;
    form.show();
    return QApplication::exec();
}
