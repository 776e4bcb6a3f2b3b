#pragma once
// What quillet-cli and its command modules agree on: the one function a module exports,
// and the exit status.

// Runs the command argv[1] with its arguments argv[2..argc-1] and returns the exit status.
extern "C" {
using TCliModuleRun = int (*)(int argc, char** argv);
}
inline constexpr const char* CliModuleRunSymbol = "QuilletCliRun";

namespace Quillet::Cli {
// The exit status of quillet-cli and of every command.
enum TExitCode { ecSuccess = 0, ecFileFailed = 1, ecUsage = 2 };
} // namespace Quillet::Cli
