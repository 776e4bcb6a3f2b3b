#pragma once
// The commands of quillet-cli. Each command lives in a file of its own and registers its
// run function with QUILLET_CLI_COMMAND in the module that runs it; its name, options and
// help stand in the one table of CliTable.cpp.

#include "CliModule.h"
#include "CliTable.h"

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace Quillet::Cli {

struct TCliCommand {
    const char* Name;
    int (*Run)(const TParsedArgs& args);
};

bool RegisterCommand(const TCliCommand& command);

// Prints "quillet-cli NAME: message" and the hint to the command's help on stderr;
// returns ecUsage.
int UsageError(const char* commandName, const std::string& message);

// The error in the command line's words: an engine or codec error by its code, any other
// by its message, which is German already. With --verbose (VerboseErrors) an engine error's
// words are followed by its own message and the place where its data ran out.
std::string ErrorText(const std::exception& error);
std::string ErrorText(const std::exception_ptr& error);

// One line on stderr naming the file and the error.
void ReportFileError(const std::string& fileName, const std::string& message);
void ReportFileError(const std::string& fileName, const std::exception& error);

// A value for the text output, on one line: a backslash, line breaks, tabs and the other
// control bytes escaped as \\, \n, \r, \t and \xHH. Other bytes stay as they are.
std::string TextValue(const std::string& bytes);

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

#define QUILLET_CLI_COMMAND(ident, name, run)                                                      \
    static const bool ident##Registered = ::Quillet::Cli::RegisterCommand({name, run})
