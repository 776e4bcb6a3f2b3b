#pragma once
// The commands of quillet-cli. Each command lives in a file of its own and registers
// itself with QUILLET_CLI_COMMAND in the module that runs it; quillet-cli's table names
// the module of each command.

#include "CliModule.h"

#include <functional>
#include <string>
#include <vector>

namespace Quillet::Cli {

struct TCliCommand {
    const char* Name;
    const char* Usage; // the command's own --help text
    int (*Run)(const std::vector<std::string>& args);
};

bool RegisterCommand(const TCliCommand& command);

// Splits "[--json] FILE..." into the flag and the files; returns ecUsage (after saying why)
// for an unknown option or no file, else ecSuccess.
int ParseJSONAndFiles(const TCliCommand& command, const std::vector<std::string>& args, bool& json,
                      std::vector<std::string>& files);

// Prints "quillet-cli NAME: message" and the usage hint on stderr; returns ecUsage.
int UsageError(const TCliCommand& command, const std::string& message);
// One line on stderr naming the file and the error.
void ReportFileError(const std::string& fileName, const std::string& message);

// Settles the interrupted saves in the folder of a file that is about to be rewritten, once
// per folder in this process: a batch of files of one folder lists that folder once, not
// once for every file.
void SettleSavesBeside(const std::string& fileName);

// Runs work on each file in turn, with a progress line on a terminal for long batches. A
// file whose work raises is named on stderr with the error, and the other files go on.
// Returns ecFileFailed when any file failed, else ecSuccess.
int ForEachFile(const std::vector<std::string>& files,
                const std::function<void(const std::string& fileName)>& work);

} // namespace Quillet::Cli

#define QUILLET_CLI_COMMAND(ident, ...)                                                            \
    static const bool ident##Registered = ::Quillet::Cli::RegisterCommand({__VA_ARGS__})
