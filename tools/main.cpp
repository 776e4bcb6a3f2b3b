// quillet-cli: Quillet's picture commands for the shell and for scripts.

#include "CliCommand.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace Quillet::Cli {

namespace {
std::vector<TCliCommand>& Registry() {
    static std::vector<TCliCommand> commands;
    return commands;
}
} // namespace

bool RegisterCommand(const TCliCommand& command) {
    Registry().push_back(command);
    return true;
}

const std::vector<TCliCommand>& Commands() {
    auto& commands = Registry();
    std::sort(commands.begin(), commands.end(),
              [](const TCliCommand& a, const TCliCommand& b) { return std::string(a.Name) < b.Name; });
    return commands;
}

bool WantsHelp(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

int ParseJSONAndFiles(const TCliCommand& command, const std::vector<std::string>& args, bool& json,
                      std::vector<std::string>& files) {
    json = false;
    for (const auto& arg : args) {
        if (arg == "--json")
            json = true;
        else if (arg.size() > 1 && arg[0] == '-')
            return UsageError(command, "unknown option " + arg);
        else
            files.push_back(arg);
    }
    return files.empty() ? UsageError(command, "no file given") : ecSuccess;
}

int UsageError(const TCliCommand& command, const std::string& message) {
    std::fprintf(stderr, "quillet-cli %s: %s\nTry 'quillet-cli %s --help'.\n", command.Name, message.c_str(),
                 command.Name);
    return ecUsage;
}

void ReportFileError(const std::string& fileName, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", fileName.c_str(), message.c_str());
}

} // namespace Quillet::Cli

namespace {
void PrintHelp(std::FILE* out) {
    std::fprintf(out, "Usage: quillet-cli COMMAND [ARGS...]\n\n"
                      "Quillet's picture commands for the shell and for scripts.\n\nCommands:\n");
    for (const auto& command : Quillet::Cli::Commands()) std::fprintf(out, "  %-10s %s\n", command.Name, command.Summary);
    std::fprintf(out, "\n'quillet-cli COMMAND --help' describes a command.\n"
                      "Exit status: 0 success, 1 a file failed, 2 usage error.\n");
}
} // namespace

int main(int argc, char** argv) {
    using namespace Quillet::Cli;
    if (argc < 2) {
        PrintHelp(stderr);
        return ecUsage;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintHelp(stdout);
        return ecSuccess;
    }
    for (const auto& command : Commands()) {
        if (name != command.Name) continue;
        const std::vector<std::string> args(argv + 2, argv + argc);
        if (WantsHelp(args)) {
            std::fputs(command.Usage, stdout);
            return ecSuccess;
        }
        try {
            return command.Run(args);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quillet-cli %s: %s\n", command.Name, e.what());
            return ecFileFailed;
        }
    }
    std::fprintf(stderr, "quillet-cli: unknown command '%s'\n", name.c_str());
    PrintHelp(stderr);
    return ecUsage;
}
