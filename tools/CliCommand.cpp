// The command side of quillet-cli: the commands a module holds, and how it runs them.

#include "CliCommand.h"
#include "CliModule.h"
#include "CliTexts.h"
#include "ProgressLine.h"
#include "platform/Exception.h"
#include "platform/FileOps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

namespace Quillet::Cli {

namespace {

std::vector<TCliCommand>& Registry() {
    static std::vector<TCliCommand> commands;
    return commands;
}

struct TErrorWords {
    TErrorCode Code;
    const char* Text; // "%s" stands for the error's fact
};

constexpr TErrorWords ErrorWords[] = {
    {TErrorCode::erReadError, Texts::SDataEndsEarly},
    {TErrorCode::erJPEGTruncated, Texts::SJPEGTruncated},
    {TErrorCode::erExifUnreadable, Texts::SExifUnreadable},
    {TErrorCode::erInvalidJPEGHeader, Texts::SInvalidJPEGHeader},
    {TErrorCode::erJPEGSegmentTooLarge, Texts::SJPEGSegmentTooLarge},
    {TErrorCode::erInvalidXMPPacket, Texts::SInvalidXMPPacket},
    {TErrorCode::erInvalidXMPOperation, Texts::SInvalidXMPOperation},
    {TErrorCode::erInvalidTiffData, Texts::SInvalidTiffData},
    {TErrorCode::erNotOnlyASCII, Texts::SNotOnlyASCII},
    {TErrorCode::erTagAlreadyExists, Texts::STagAlreadyExists},
    {TErrorCode::erIllegalEditOfExifData, Texts::SIllegalEditOfExifData},
    {TErrorCode::erInvalidMakerNoteFormat, Texts::SInvalidMakerNoteFormat},
    {TErrorCode::erInvalidExifData, Texts::SInvalidExifData},
    {TErrorCode::erExifBlockDamaged, Texts::SExifBlockDamaged},
    {TErrorCode::erThumbnailTooLarge, Texts::SThumbnailTooLarge},
    {TErrorCode::erThumbnailNotDecodable, Texts::SThumbnailNotDecodable},
    {TErrorCode::erThumbnailNotEncodable, Texts::SThumbnailNotEncodable},
};

// Set from the command's --verbose before it runs.
bool VerboseErrors = false;

// What a developer needs beside the words: the engine's message, and for data that ends
// early, where it ended.
std::string TechnicalDetail(const Exception& error) {
    const std::string offset = std::to_string(error.Fact());
    switch (error.Code()) {
    case TErrorCode::erJPEGTruncated:
        return Format(Texts::SJPEGTruncatedAt, {error.Message(), offset});
    case TErrorCode::erExifUnreadable:
        return Format(Texts::SExifUnreadableAt, {error.Message(), offset});
    default:
        return error.Message();
    }
}

} // namespace

bool RegisterCommand(const TCliCommand& command) {
    Registry().push_back(command);
    return true;
}

int UsageError(const char* commandName, const std::string& message) {
    PrintUsageError(*FindCommandSpec(commandName), message);
    return ecUsage;
}

std::string ErrorText(const std::exception& error) {
    const auto* own = dynamic_cast<const Exception*>(&error);
    if (!own) return error.what();
    for (const TErrorWords& words : ErrorWords) {
        if (words.Code != own->Code()) continue;
        const std::string text = Format(words.Text, {own->FactText()});
        return VerboseErrors ? Format(Texts::SErrorDetail, {text, TechnicalDetail(*own)}) : text;
    }
    return error.what();
}

std::string ErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return ErrorText(e);
    }
}

void ReportFileError(const std::string& fileName, const std::string& message) {
    std::fflush(stdout);
    // System errors name their file already.
    if (message.starts_with(fileName + ": "))
        std::fprintf(stderr, "%s\n", message.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", fileName.c_str(), message.c_str());
}

void ReportFileError(const std::string& fileName, const std::exception& error) {
    ReportFileError(fileName, ErrorText(error));
}

std::string TextValue(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                char escape[5];
                std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out;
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
        progress.Show(
            Format(CountForm(int64_t(files.size()), Texts::SFilesDoneOne, Texts::SFilesDone),
                   {std::to_string(i), std::to_string(files.size())}));
        try {
            work(files[i]);
        } catch (const std::exception& e) {
            progress.Finish();
            ReportFileError(files[i], e);
            anyFailed = true;
        }
    }
    return anyFailed ? ecFileFailed : ecSuccess;
}

} // namespace Quillet::Cli

// argv[1] is one of this module's commands: quillet-cli only calls a module for its own,
// after it has answered --help and usage errors itself.
extern "C" __attribute__((visibility("default"))) int QuilletCliRun(int argc, char** argv) {
    using namespace Quillet::Cli;
    const auto& commands = Registry();
    const auto command = std::find_if(commands.begin(), commands.end(), [&](const TCliCommand& c) {
        return argc > 1 && std::strcmp(c.Name, argv[1]) == 0;
    });
    const TCliCommandSpec* spec = argc > 1 ? FindCommandSpec(argv[1]) : nullptr;
    if (command == commands.end() || !spec) {
        std::fprintf(stderr, "quillet-cli: %s\n",
                     Quillet::Format(Texts::SUnknownCommand, {argc > 1 ? argv[1] : ""}).c_str());
        return ecUsage;
    }
    TParsedArgs args;
    if (const std::string error = ParseArgs(*spec, {argv + 2, argv + argc}, args); !error.empty())
        return UsageError(spec->Name, error);
    if (args.Help) {
        PrintCommandHelp(*spec, stdout);
        return ecSuccess;
    }
    // The reasons of failed system calls in the words of the rest of the output.
    Quillet::UseGermanSystemErrorTexts(true);
    VerboseErrors = args.Has("--verbose");
    try {
        return command->Run(args);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "quillet-cli %s: %s\n", command->Name, ErrorText(e).c_str());
        return ecFileFailed;
    }
}
