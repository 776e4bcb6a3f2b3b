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

void DescribeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Puts the pictures of a folder in order and gives them numbered names.\n"
                       "Without PATH the settings file chooses the folder, else the current one."));
    // Qt's own --help-all is left out: its text can only be printed by a parse that
    // needs the display.
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")},
                      QStringLiteral("Displays help on commandline options.")});
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 QStringLiteral("A folder to list, or a picture to show in its "
                                                "folder."),
                                 QStringLiteral("[FOLDER | FILE]"));
}

// Prints help or version and ends the program when the command line asks for either.
void AnswerHelpOrVersion(QCommandLineParser& parser) {
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(EXIT_SUCCESS);
    if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
}

int UsageError(const QString& message) {
    std::fprintf(stderr, "quillet: %s\nTry 'quillet --help'.\n", qPrintable(message));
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
    const QByteArray display = qgetenv("DISPLAY");
    std::fprintf(stderr, "quillet: no display to show the window on (DISPLAY is %s)\n",
                 display.isEmpty() ? "not set" : ("\"" + display + "\"").constData());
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
    DescribeCommandLine(parser);
    // Help and version are answered before the display is opened, so that they also work
    // in a terminal without one. Qt's own options (-platform, ...) are known only to the
    // window application, which takes them out before the full parse below.
    {
        const QCoreApplication withoutDisplay(argc, argv);
        if (parser.parse(QCoreApplication::arguments())) AnswerHelpOrVersion(parser);
    }

    const QtMessageHandler previousHandler = qInstallMessageHandler(HoldStartMessage);
    QApplication application(argc, argv);
    qInstallMessageHandler(previousHandler);
    for (const QString& message : std::exchange(HeldStartMessages, {}))
        qWarning().noquote() << message;
    if (!parser.parse(QApplication::arguments())) return UsageError(parser.errorText());
    AnswerHelpOrVersion(parser);
    const QStringList paths = parser.positionalArguments();
    if (paths.size() > 1)
        return UsageError(QStringLiteral("one folder or file only, not %1").arg(paths.size()));
    QString startPath;
    if (!paths.isEmpty()) {
        const QFileInfo start(paths.first());
        if (!start.exists()) {
            std::fprintf(stderr, "quillet: %s: no such file or folder\n",
                         qPrintable(paths.first()));
            return MissingPathExitCode;
        }
        startPath = start.absoluteFilePath();
    }

    QuilletRegisterImageFormats();
    Quillet::InstallGermanTexts(application);
    QApplication::setApplicationDisplayName(QString::fromUtf8(Quillet::Texts::SApplicationTitle));
    QApplication::setDesktopFileName(QStringLiteral(QUILLET_DESKTOP_ID));
    QApplication::setWindowIcon(ApplicationIcon());
    Quillet::FormatSettings().DecimalSeparator = QLocale().decimalPoint().at(0).toLatin1();
    Quillet::TForm1 form(Quillet::TForm1::DefaultSettingsFile(), startPath);
    Quillet::Form1 = &form;
    form.show();
    return QApplication::exec();
}
