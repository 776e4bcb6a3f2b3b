#pragma once
// What quillet-cli and its command modules agree on: the one function a module exports.

// Runs the command argv[1] with its arguments argv[2..argc-1] and returns the exit status.
extern "C" {
using TCliModuleRun = int (*)(int argc, char** argv);
}
inline constexpr const char* CliModuleRunSymbol = "QuilletCliRun";
// What the function returns for a command that the next module in quillet-cli's table
// runs instead; the module has touched no file then.
inline constexpr int CliModuleHandsOn = -1;
