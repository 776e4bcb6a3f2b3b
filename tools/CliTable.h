#pragma once
// The one table of quillet-cli's commands: their names, modules, options and help. The
// program's help, each command's help, the argument parser, the manual page's command
// section and the bash completion are all made from it, so none of them can tell another
// story than the parser. No Qt and no engine here: the program itself links this alone.

#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace Quillet::Cli {

struct TCliOption {
    const char* Name;  // "--json"
    const char* Value; // the value's placeholder ("MUSTER", "REFERENZ GLEICHZEITIG"), or null
    const char* Help;  // one line
    const char* Choices = nullptr; // the values the completion offers, separated by spaces
};

// What a command's operands are, for the completion.
enum class TOperandKind { okFiles, okFolder };

struct TCliCommandSpec {
    const char* Name;
    const char* Module;  // the module that runs the command
    const char* Summary; // one line for the program's help
    const char* Usage;   // the forms after "quillet-cli NAME ", one per line
    const char* Description;
    std::span<const TCliOption> Options;
    TOperandKind Operands;
};

// Sorted by name, as the help lists them.
std::span<const TCliCommandSpec> CommandSpecs();
const TCliCommandSpec* FindCommandSpec(const std::string& name);

// The number of values an option takes: the words of its placeholder.
int ValueCount(const TCliOption& option);

// The arguments of one command, read after its table row.
struct TParsedArgs {
    std::map<std::string, std::vector<std::string>> Options; // name -> its values
    std::vector<std::string> Operands;
    bool Help = false;

    bool Has(const std::string& option) const { return Options.count(option) != 0; }
    const std::string& Value(const std::string& option, size_t index = 0) const {
        return Options.at(option).at(index);
    }
};

// Reads args after spec: "--" ends the options, "--name=value" gives a one-value option its
// value, "-h" and "--help" ask for help. An argument that begins with "-" is an option,
// but for "-" alone and a negative whole number ("-1"), which are operands. Returns an empty text,
// or the German reason of a usage error.
std::string ParseArgs(const TCliCommandSpec& spec, const std::vector<std::string>& args,
                      TParsedArgs& parsed);

// The help texts: the program's, one command's, and the usage hint of an error.
void PrintProgramHelp(std::FILE* out);
void PrintCommandHelp(const TCliCommandSpec& spec, std::FILE* out);
// Prints "quillet-cli NAME: message" and the hint to the command's help on stderr.
void PrintUsageError(const TCliCommandSpec& spec, const std::string& message);

// The manual page's command section (troff) and the bash completion script.
std::string ManualPageCommands();
std::string BashCompletion();

} // namespace Quillet::Cli
