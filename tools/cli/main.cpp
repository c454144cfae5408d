// tessoma-cli: the command-line companion of the Tessoma window.
#include <cstdio>
#include <map>
#include <string>

#include "platform/dshow.h"
#include "platform/os.h"
#include "tools/cli/command.h"

namespace tessoma::cli {

namespace {
std::map<std::string, CommandSetup>& Commands() {
  static std::map<std::string, CommandSetup> commands;
  return commands;
}
}  // namespace

CommandRegistrar::CommandRegistrar(const char* name, CommandSetup setup) { Commands()[name] = std::move(setup); }

void PrintError(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

}  // namespace tessoma::cli

int main(int argc, char** argv) {
  tessoma::TakeVirtualCameraOption(argc, argv);
  tessoma::KeepFrameMemoryResident();
  using namespace tessoma::cli;
  CLI::App app{"tessoma-cli: camera devices, snapshots and components from the command line"};
  app.require_subcommand(1);
  // Taken out of the arguments above; listed here so that --help shows it.
  app.add_flag("--virtual-camera")->description("Use the Tessoma Virtual Camera, loaded from beside the program");
  int status = kExitOk;
  for (auto& [name, setup] : Commands()) setup(app, &status);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? kExitOk : kExitUsage;
  }
  return status;
}
