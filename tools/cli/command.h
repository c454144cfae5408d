// Subcommands of tessoma-cli register themselves here; each lives in its own file.
#pragma once
#include <CLI/CLI.hpp>

#include <functional>
#include <string>

namespace tessoma::cli {

// Exit statuses shared by every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Adds the subcommand to app; the callback it installs returns the exit status through *status.
// A failure is raised (RaisedError) and reported by main, the same way for every subcommand.
using CommandSetup = std::function<void(CLI::App& app, int* status)>;

struct CommandRegistrar {
  CommandRegistrar(const char* name, CommandSetup setup);
};

// Writes UTF-8 text and a newline to standard error.
void PrintError(const std::string& text);

// A category or class identifier in braces; anything else is a usage error.
extern const CLI::Validator kGuidText;

}  // namespace tessoma::cli
