// quillet-cli: Quillet's picture commands for the shell and for scripts.
//
// This program only knows the commands by name and loads the module that runs them: the
// commands on a JPEG file's metadata live in a module without Qt, those on a folder in one
// over Qt Core, preview and convert in one over Qt Gui. Help and the metadata commands so
// start without any Qt, and nothing but preview and convert loads Qt Gui, its display
// plugins and DBus.

#include "CliModule.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

struct TCommandEntry {
    const char* Name;
    const char* Summary; // one line for the program's --help
    const char* Module;
};

constexpr const char* MetadataModule = "quillet-cli-metadata.so";
constexpr const char* FolderModule = "quillet-cli-folder.so";
constexpr const char* PixelsModule = "quillet-cli-pixels.so";

// Sorted by name, as --help lists them.
constexpr TCommandEntry CommandTable[] = {
    {"check", "list the pictures of a folder whose capture time is doubtful", FolderModule},
    {"comment", "print or set the comment of JPEG pictures", MetadataModule},
    {"convert", "convert a picture into another format (PCX, PNG, BMP, ...)", PixelsModule},
    {"get", "show the typed EXIF properties of JPEG files", MetadataModule},
    {"list", "list the pictures of a folder with capture time and turn", FolderModule},
    {"preview", "write the preview of a picture as PNG", PixelsModule},
    {"rename", "give the pictures of a folder numbered names", FolderModule},
    {"report", "print the properties report of a picture", FolderModule},
    {"rotate", "turn JPEG pictures by quarter turns (lossless)", MetadataModule},
    {"segments", "list the marker segments of JPEG files", MetadataModule},
    {"settime", "give pictures a new capture time", MetadataModule},
    {"tags", "list the EXIF tags of JPEG files", MetadataModule},
};

using Quillet::Cli::ecFileFailed;
using Quillet::Cli::ecUsage;

void PrintHelp(std::FILE* out) {
    std::fputs("Usage: quillet-cli COMMAND [ARGS...]\n\n"
               "Quillet's picture commands for the shell and for scripts.\n\nCommands:\n",
               out);
    for (const auto& command : CommandTable)
        std::fprintf(out, "  %-10s %s\n", command.Name, command.Summary);
    std::fputs("\n'quillet-cli COMMAND --help' describes a command.\n"
               "Exit status: 0 success, 1 a file failed, 2 usage error.\n",
               out);
}

// The module beside this program (the build tree) or in its library folder (installed).
// Found from the program's own path only: neither the working folder nor the environment
// decides which code is loaded.
void* LoadModule(const char* module) {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "quillet-cli: cannot find its own program file: %s\n",
                     std::strerror(errno));
        return nullptr;
    }
    self[length] = '\0';
    *std::strrchr(self, '/') = '\0';
    char path[PATH_MAX + 64];
    const char* error = nullptr;
    for (const char* folder : {"", "/" QUILLET_CLI_MODULE_DIR}) {
        std::snprintf(path, sizeof path, "%s%s/%s", self, folder, module);
        if (::access(path, F_OK) != 0) continue;
        if (void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL)) return handle;
        error = ::dlerror();
        break;
    }
    std::fprintf(stderr, "quillet-cli: cannot load %s: %s\n", module,
                 error ? error : "not installed beside the program");
    return nullptr;
}

int RunInModule(const char* moduleName, int argc, char** argv) {
    void* module = LoadModule(moduleName);
    if (!module) return ecFileFailed;
    const auto run = reinterpret_cast<TCliModuleRun>(::dlsym(module, CliModuleRunSymbol));
    if (!run) {
        std::fprintf(stderr, "quillet-cli: %s: %s\n", moduleName, ::dlerror());
        return ecFileFailed;
    }
    // The module stays loaded until the process ends: Qt keeps state in it until exit.
    return run(argc, argv);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintHelp(stderr);
        return ecUsage;
    }
    const char* name = argv[1];
    if (!std::strcmp(name, "--help") || !std::strcmp(name, "-h") || !std::strcmp(name, "help")) {
        PrintHelp(stdout);
        return 0;
    }
    if (!std::strcmp(name, "--version")) {
        std::printf("quillet-cli %s\n", QUILLET_VERSION);
        return 0;
    }
    for (const auto& command : CommandTable) {
        if (std::strcmp(name, command.Name) == 0) return RunInModule(command.Module, argc, argv);
    }
    std::fprintf(stderr, "quillet-cli: unknown command '%s'\n", name);
    PrintHelp(stderr);
    return ecUsage;
}
