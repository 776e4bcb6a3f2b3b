#pragma once
// The commands of quillet-cli. Each command lives in a file of its own and registers
// itself with QUILLET_CLI_COMMAND; main() dispatches on the first argument.

#include <string>
#include <vector>

namespace Quillet::Cli {

// Exit status of every command.
enum TExitCode { ecSuccess = 0, ecFileFailed = 1, ecUsage = 2 };

struct TCliCommand {
    const char* Name;
    const char* Summary;  // one line for the program's --help
    const char* Usage;    // the command's own --help text
    int (*Run)(const std::vector<std::string>& args);
};

bool RegisterCommand(const TCliCommand& command);
const std::vector<TCliCommand>& Commands();

// Splits "[--json] FILE..." into the flag and the files; returns ecUsage (after saying why)
// for an unknown option or no file, else ecSuccess.
int ParseJSONAndFiles(const TCliCommand& command, const std::vector<std::string>& args, bool& json,
                      std::vector<std::string>& files);

// True when args holds "--help" or "-h".
bool WantsHelp(const std::vector<std::string>& args);
// Prints "quillet-cli NAME: message" and the usage hint on stderr; returns ecUsage.
int UsageError(const TCliCommand& command, const std::string& message);
// One line on stderr naming the file and the error.
void ReportFileError(const std::string& fileName, const std::string& message);

} // namespace Quillet::Cli

#define QUILLET_CLI_COMMAND(ident, ...)                                                            \
    static const bool ident##Registered = ::Quillet::Cli::RegisterCommand({__VA_ARGS__})
