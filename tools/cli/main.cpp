// tessoma-cli: the command-line companion of the Tessoma window.
#include <cstdio>
#include <map>
#include <string>

#include "platform/com.h"
#include "platform/dshow.h"
#include "platform/os.h"
#include "tools/cli/command.h"

namespace tessoma::cli {

namespace {
// Collects the subcommands that registrars in other source files add before main starts, then sets
// them up in name order and lets the parser run the chosen one. Callbacks write the exit status
// through a shared pointer to a local of main; usage errors and raised failures come back as
// exceptions and are turned into statuses here.
std::map<std::string, CommandSetup>& Commands() {
  // A local static is built on first use, so a registrar may run before this file's own globals
  // are initialized.
  static std::map<std::string, CommandSetup> commands;
  return commands;
}
}  // namespace

// A second registration under the same name replaces the first.
CommandRegistrar::CommandRegistrar(const char* name, CommandSetup setup) { Commands()[name] = std::move(setup); }

void PrintError(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

const CLI::Validator kGuidText(
    [](std::string& text) {
      // Only the success of the parse counts; the text itself is passed on unchanged, and an empty
      // result tells CLI11 that it is valid.
      GUID parsed;
      return FAILED(CLSIDFromString(FromUtf8(text).c_str(), &parsed)) ? "not an identifier in braces: '" + text + "'"
                                                                        : std::string();
    },
    "GUID");

namespace {
// The one shape of a failure: "tessoma-cli <command>: error <number in hexadecimal> (<source>): <description>".
std::string FailureLine(const CLI::App& app, const RaisedError& e) {
  std::string command = "tessoma-cli";
  // Down through the groups: "tessoma-cli graph run".
  for (const CLI::App* at = &app; !at->get_subcommands().empty();) {
    // get_subcommands() lists those met on the command line, so the walk ends at the innermost
    // one.
    at = at->get_subcommands().front();
    command += " " + at->get_name();
  }
  char number[16];
  // The cast shows a negative number as its bit pattern: -2147467259 prints as 80004005.
  std::snprintf(number, sizeof number, "%08X", static_cast<unsigned>(e.Number()));
  return command + ": error " + number + " (" + ToUtf8(e.Source()) + "): " + ToUtf8(e.Description());
}
}  // namespace

}  // namespace tessoma::cli

int main(int argc, char** argv) {
  tessoma::TakeVirtualCameraOption(argc, argv);
  tessoma::KeepFrameMemoryResident();
  using namespace tessoma;
  using namespace tessoma::cli;
  CLI::App app{"tessoma-cli: camera devices, snapshots, graph files and components from the command line"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("tessoma-cli ") + TESSOMA_VERSION);
  // Taken out of the arguments above; listed here so that --help shows it.
  app.add_flag("--virtual-camera")->description("Use the Tessoma Virtual Camera, loaded from beside the program");
  int status = kExitOk;
  for (auto& [name, setup] : Commands()) setup(app, &status);
  app.footer("Exit status 0 on success, 1 on failure, 2 for bad arguments. A failure prints one line on standard\n"
             "error: tessoma-cli <command>: error <number in hexadecimal> (<source>): <description>");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit() prints the message and returns 0 for --help and --version; its other codes all become
    // 2.
    int code = app.exit(e);
    return code == 0 ? kExitOk : kExitUsage;
  } catch (const RaisedError& e) {
    PrintError(FailureLine(app, e));
    return kExitFailure;
  }
  return status;
}
