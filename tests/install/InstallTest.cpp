// What `cmake --install` puts on a system: the files a desktop and Debian expect, accepted
// by the desktop's own validators, and manual pages and completion that know every command.

#include "StagedInstall.h"

#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <map>
#include <set>

using namespace QuilletTest;

namespace {

const std::string DesktopId = "io.github.quillet.quillet";

std::string Output(const std::string& command) {
    std::string output;
    EXPECT_EQ(RunCommand(command, &output), 0) << command;
    return output;
}

std::string Cli() {
    return ShellQuote(Staged("usr/bin/quillet-cli"));
}

// The commands of `quillet-cli --help` with the options their own --help names.
std::map<std::string, std::set<std::string>> CliCommandsAndOptions() {
    std::map<std::string, std::set<std::string>> commands;
    const QString help = QString::fromStdString(Output(Cli() + " --help"));
    const QString list = help.section(QStringLiteral("Befehle:\n"), 1).section("\n\n", 0, 0);
    for (const QString& line : list.split('\n', Qt::SkipEmptyParts)) {
        const std::string name = line.trimmed().section(' ', 0, 0).toStdString();
        const QString usage = QString::fromStdString(Output(Cli() + " " + name + " --help"));
        auto& options = commands[name];
        for (const auto& match :
             QRegularExpression(QStringLiteral("--[a-z][a-z-]*")).globalMatch(usage))
            if (match.captured() != QStringLiteral("--help"))
                options.insert(match.captured().toStdString());
    }
    return commands;
}

// The text of each command's part of the quillet-cli manual page, by command name.
std::map<std::string, std::string> ManualPageCommandSections() {
    const std::string page =
        Output("zcat " + ShellQuote(Staged("usr/share/man/man1/quillet-cli.1.gz")));
    std::map<std::string, std::string> sections;
    std::string* current = nullptr;
    for (QString line : QString::fromStdString(page).split('\n')) {
        line.replace(QStringLiteral("\\-"), QStringLiteral("-"));
        if (line.startsWith(QStringLiteral(".SH"))) current = nullptr;
        if (line.startsWith(QStringLiteral(".SS"))) {
            const QString heading = line.mid(3).trimmed().remove('"');
            current = &sections[heading.section(' ', 0, 0).toStdString()];
        }
        if (current) *current += line.toStdString() + "\n";
    }
    return sections;
}

// What bash completion offers after `quillet-cli WORDS...`, the last word being completed.
std::set<std::string> CompletionsFor(const std::string& words) {
    const std::string script =
        "source /usr/share/bash-completion/bash_completion; source " +
        ShellQuote(Staged("usr/share/bash-completion/completions/quillet-cli")) +
        "; COMP_WORDS=(quillet-cli " + words +
        "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1));"
        " COMP_LINE=\"${COMP_WORDS[*]}\"; COMP_POINT=${#COMP_LINE}; _quillet_cli;"
        " printf '%s\\n' \"${COMPREPLY[@]}\"";
    std::set<std::string> offered;
    for (const QString& line : QString::fromStdString(Output("bash -c " + ShellQuote(script)))
                                   .split('\n', Qt::SkipEmptyParts))
        offered.insert(line.toStdString());
    return offered;
}

} // namespace

TEST(StagedInstall, HoldsTheProgramsAndWhatTheDesktopAndDebianLookFor) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(StagedInstall()))
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), StagedInstall()).string());
    std::set<std::string> expected = {
        "usr/bin/quillet",
        "usr/bin/quillet-cli",
        // quillet-cli's commands: on metadata without Qt, on folders over Qt Core, with
        // pixels over Qt Gui.
        "usr/lib/quillet/quillet-cli-metadata.so",
        "usr/lib/quillet/quillet-cli-folder.so",
        "usr/lib/quillet/quillet-cli-pixels.so",
        "usr/share/applications/" + DesktopId + ".desktop",
        "usr/share/metainfo/" + DesktopId + ".metainfo.xml",
        "usr/share/icons/hicolor/scalable/apps/" + DesktopId + ".svg",
        "usr/share/man/man1/quillet.1.gz",
        "usr/share/man/man1/quillet-cli.1.gz",
        "usr/share/bash-completion/completions/quillet-cli",
        "usr/share/doc/quillet/copyright",
        "usr/share/doc/quillet/changelog.gz",
    };
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string png = "usr/share/icons/hicolor/" + std::to_string(size) + "x" +
                                std::to_string(size) + "/apps/" + DesktopId + ".png";
        expected.insert(png);
        EXPECT_EQ(QImage(QString::fromStdString(Staged(png))).size(), QSize(size, size)) << png;
    }
    EXPECT_EQ(files, expected);
    for (const char* program : {"usr/bin/quillet", "usr/bin/quillet-cli"})
        EXPECT_EQ(fs::status(Staged(program)).permissions() & fs::perms::all, fs::perms(0755))
            << program;
}

TEST(StagedInstall, TheDesktopsValidatorsAcceptIt) {
    const struct {
        const char* Tool;
        std::string Command;
    } checks[] = {
        {"desktop-file-validate",
         "desktop-file-validate " + Staged("usr/share/applications/" + DesktopId + ".desktop")},
        {"appstreamcli", "appstreamcli validate --no-net --pedantic " +
                             Staged("usr/share/metainfo/" + DesktopId + ".metainfo.xml")},
        {"man", "LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 " +
                    Staged("usr/share/man/man1/quillet.1.gz") + " 2>&1 >/dev/null"},
        {"man", "LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 " +
                    Staged("usr/share/man/man1/quillet-cli.1.gz") + " 2>&1 >/dev/null"},
    };
    std::string missing;
    for (const auto& check : checks) {
        if (!HaveTool(check.Tool)) {
            missing += std::string(" ") + check.Tool;
            continue;
        }
        std::string output;
        EXPECT_EQ(RunCommand(check.Command + " 2>&1", &output), 0) << check.Command << "\n"
                                                                   << output;
        // The validators speak only of problems, apart from appstreamcli's verdict line.
        const QString said = QString::fromStdString(output);
        EXPECT_FALSE(said.contains(QRegularExpression(QStringLiteral("^[EWIP]: |warning|error"),
                                                      QRegularExpression::MultilineOption)))
            << check.Command << "\n"
            << output;
        if (std::string(check.Tool) == "desktop-file-validate") {
            EXPECT_EQ(output, "");
        }
    }
    if (!missing.empty()) GTEST_SKIP() << "validators missing:" << missing;
}

TEST(StagedInstall, ManualPageAndCompletionKnowEveryCommandAndOption) {
    const auto commands = CliCommandsAndOptions();
    ASSERT_GE(commands.size(), 11u);
    const auto manual = ManualPageCommandSections();
    for (const auto& [command, options] : commands) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(manual.count(command)) << "no section in quillet-cli(1)";
        for (const auto& option : options)
            EXPECT_NE(manual.at(command).find(option), std::string::npos)
                << option << " missing in quillet-cli(1)";
    }
    if (!fs::exists("/usr/share/bash-completion/bash_completion"))
        GTEST_SKIP() << "bash-completion missing: completion not checked";
    std::set<std::string> names = {"help", "--help", "--version"};
    for (const auto& [command, options] : commands)
        names.insert(command);
    EXPECT_EQ(CompletionsFor("''"), names);
    for (const auto& [command, options] : commands) {
        std::set<std::string> expected = options;
        expected.insert("--help");
        EXPECT_EQ(CompletionsFor(command + " --"), expected) << command;
    }
}

TEST(StagedInstall, EveryPlaceNamesTheSameVersion) {
    const std::string version = Output(ShellQuote(Staged("usr/bin/quillet")) + " --version");
    ASSERT_EQ(version.rfind("quillet ", 0), 0u) << version;
    const std::string number = version.substr(8, version.find('\n') - 8);
    EXPECT_NE(Output("zcat " + ShellQuote(Staged("usr/share/man/man1/quillet.1.gz")) + " | head -3")
                  .find("\"Quillet " + number + "\""),
              std::string::npos);
    EXPECT_EQ(
        Output("zcat " + ShellQuote(Staged("usr/share/doc/quillet/changelog.gz")) + " | head -1")
            .rfind("quillet (" + number + ") ", 0),
        0u);
    // The newest release of the metainfo is the first one listed.
    const std::string metainfo =
        Output("cat " + ShellQuote(Staged("usr/share/metainfo/" + DesktopId + ".metainfo.xml")));
    const auto firstRelease = metainfo.find("<release ");
    ASSERT_NE(firstRelease, std::string::npos);
    EXPECT_EQ(metainfo.find("version=\"" + number + "\"", firstRelease),
              metainfo.find("version=", firstRelease));
}

TEST(InstalledProgram, AnswersTheCommandLineWithoutADisplay) {
    const std::string quillet = ShellQuote(Staged("usr/bin/quillet"));
    const std::string withoutDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
    std::string output;
    ASSERT_EQ(RunCommand(withoutDisplay + quillet + " --help", &output), 0);
    // German as the window, Qt's own parts too.
    EXPECT_NE(output.find("Aufruf: "), std::string::npos) << output;
    EXPECT_NE(output.find("Optionen:"), std::string::npos) << output;
    EXPECT_NE(output.find("[ORDNER | DATEI]"), std::string::npos) << output;
    EXPECT_NE(output.find("--version"), std::string::npos) << output;
    ASSERT_EQ(RunCommand(withoutDisplay + quillet + " -v", &output), 0);
    EXPECT_EQ(output.rfind("quillet ", 0), 0u) << output;

    // A path that is not there, or two of them, is refused before any window opens.
    TTempDir dir;
    EXPECT_EQ(RunCommand("QT_QPA_PLATFORM=offscreen " + quillet + " " + ShellQuote(dir / "fehlt") +
                             " 2>&1",
                         &output),
              1);
    EXPECT_NE(output.find(dir / "fehlt" + ": Datei oder Ordner nicht gefunden"), std::string::npos)
        << output;
    EXPECT_EQ(RunCommand("QT_QPA_PLATFORM=offscreen " + quillet + " " +
                             ShellQuote(dir.Path().string()) + " " +
                             ShellQuote(dir.Path().string()) + " 2>&1",
                         &output),
              2);
    EXPECT_NE(output.find("'quillet --help' zeigt die Hilfe."), std::string::npos) << output;
}
