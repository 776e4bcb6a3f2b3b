// quillet-cli: Quillet's picture commands for the shell and for scripts.
//
// This program only knows the commands by name and loads the module that runs them: the
// commands on a JPEG file's metadata live in a module without Qt, those on a folder in one
// over Qt Core, preview and convert in one over Qt Gui. Help and the metadata commands so
// start without any Qt, and nothing but preview and convert loads Qt Gui, its display
// plugins and DBus.

#include "CliModule.h"
#include "CliTable.h"
#include "CliTexts.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace Quillet::Cli;
using Quillet::Format;

// The module beside this program (the build tree) or in its library folder (installed).
// Found from the program's own path only: neither the working folder nor the environment
// decides which code is loaded.
void* LoadModule(const char* module) {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "quillet-cli: %s\n",
                     Format(Texts::SNoOwnProgramFile, {std::strerror(errno)}).c_str());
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
    std::fprintf(
        stderr, "quillet-cli: %s\n",
        Format(Texts::SModuleNotLoaded, {module, error ? error : Texts::SModuleNotInstalled})
            .c_str());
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

int UnknownCommand(const char* name) {
    std::fprintf(stderr, "quillet-cli: %s\n", Format(Texts::SUnknownCommand, {name}).c_str());
    PrintProgramHelp(stderr);
    return ecUsage;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintProgramHelp(stderr);
        return ecUsage;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || (name == "help" && argc == 2)) {
        PrintProgramHelp(stdout);
        return ecSuccess;
    }
    if (name == "--version") {
        std::printf("quillet-cli %s\n", QUILLET_VERSION);
        return ecSuccess;
    }
    if (name == "help") {
        const TCliCommandSpec* spec = FindCommandSpec(argv[2]);
        if (!spec) return UnknownCommand(argv[2]);
        PrintCommandHelp(*spec, stdout);
        return ecSuccess;
    }
    const TCliCommandSpec* spec = FindCommandSpec(name);
    if (!spec) return UnknownCommand(argv[1]);
    // Help and usage errors are answered here, without loading a module.
    TParsedArgs args;
    if (const std::string error = ParseArgs(*spec, {argv + 2, argv + argc}, args); !error.empty()) {
        PrintUsageError(*spec, error);
        return ecUsage;
    }
    if (args.Help) {
        PrintCommandHelp(*spec, stdout);
        return ecSuccess;
    }
    return RunInModule(spec->Module, argc, argv);
}
