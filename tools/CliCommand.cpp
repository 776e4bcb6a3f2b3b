// The command side of quillet-cli: the commands a module holds, and how it runs them.

#include "CliCommand.h"
#include "CliModule.h"
#include "ProgressLine.h"
#include "platform/FileOps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <set>

namespace Quillet::Cli {

namespace {
std::vector<TCliCommand>& Registry() {
    static std::vector<TCliCommand> commands;
    return commands;
}

bool WantsHelp(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(),
                       [](const std::string& a) { return a == "--help" || a == "-h"; });
}
} // namespace

bool RegisterCommand(const TCliCommand& command) {
    Registry().push_back(command);
    return true;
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
    std::fprintf(stderr, "quillet-cli %s: %s\nTry 'quillet-cli %s --help'.\n", command.Name,
                 message.c_str(), command.Name);
    return ecUsage;
}

void ReportFileError(const std::string& fileName, const std::string& message) {
    // System errors name their file already.
    if (message.starts_with(fileName + ": "))
        std::fprintf(stderr, "%s\n", message.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", fileName.c_str(), message.c_str());
}

void SettleSavesBeside(const std::string& fileName) {
    static std::set<std::string> settled;
    // The folder as the name gives it (empty: the working folder); two spellings of one
    // folder only settle it twice.
    const std::string folder = std::filesystem::path(fileName).parent_path().string();
    if (settled.insert(folder).second) FinishInterruptedSaves(folder);
}

int ForEachFile(const std::vector<std::string>& files,
                const std::function<void(const std::string& fileName)>& work) {
    TProgressLine progress;
    bool anyFailed = false;
    for (size_t i = 0; i < files.size(); ++i) {
        progress.Show(std::to_string(i) + "/" + std::to_string(files.size()) + " files");
        try {
            work(files[i]);
        } catch (const std::exception& e) {
            progress.Finish();
            ReportFileError(files[i], e.what());
            anyFailed = true;
        }
    }
    return anyFailed ? ecFileFailed : ecSuccess;
}

} // namespace Quillet::Cli

// argv[1] is one of this module's commands: quillet-cli only calls a module for its own.
extern "C" __attribute__((visibility("default"))) int QuilletCliRun(int argc, char** argv) {
    using namespace Quillet::Cli;
    const auto& commands = Registry();
    const auto command = std::find_if(commands.begin(), commands.end(), [&](const TCliCommand& c) {
        return argc > 1 && std::strcmp(c.Name, argv[1]) == 0;
    });
    if (command == commands.end()) {
        std::fprintf(stderr, "quillet-cli: unknown command '%s'\n", argc > 1 ? argv[1] : "");
        return ecUsage;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (WantsHelp(args)) {
        std::fputs(command->Usage, stdout);
        return ecSuccess;
    }
    try {
        return command->Run(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillet-cli %s: %s\n", command->Name, e.what());
        return ecFileFailed;
    }
}
