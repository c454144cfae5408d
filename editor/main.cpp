// tessoma-graph: the graph editor window, optionally opening a graph file.
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/frmGraph.h"
#include "platform/com/text.h"
#include "platform/dshow.h"
#include "platform/ui.h"

namespace {

// Scripts see these values and kUsage lists them, so change both together.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr char kUsage[] =
    "Usage: tessoma-graph [--virtual-camera] [FILE.grf]\n"
    "Edits camera graphs: registered filters with search, the graph drawn and edited,\n"
    "devices, graph files, filter chains, run/pause/stop with a log, and the graph as a\n"
    "gst-launch-1.0 line or Graphviz DOT.\n"
    "\n"
    "Options:\n"
    "  FILE.grf         the graph file to open\n"
    "  --virtual-camera use the Tessoma Virtual Camera, loaded from beside the program\n"
    "  --help, -h       show this text and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Exit status: 0 after the window closed, 1 without a display, 2 for wrong options.\n";

}  // namespace

// Arguments are handled before the display is checked, so --help, --version and the usage errors
// work without one.
int main(int argc, char** argv) {
  using namespace tessoma;
  (void)TakeVirtualCameraOption(argc, argv);
  const char* file = nullptr;
  bool optionsEnded = false;  // after "--", a file may be named like an option
  // There is no case for --virtual-camera here: if it were still in argv, it would be refused as
  // unknown.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone "-" is refused as an option too, while an empty argument falls through and counts as
    // the file.
    if (!optionsEnded && arg[0] == '-') {
      if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
        std::fputs(kUsage, stdout);
        return kExitOk;
      }
      if (!std::strcmp(arg, "--version")) {
        std::printf("tessoma-graph %s\n", TESSOMA_VERSION);
        return kExitOk;
      }
      // Only the first "--" is dropped: "-- -a.grf" opens -a.grf, and a second "--" would itself
      // be the file name.
      if (!std::strcmp(arg, "--")) {
        optionsEnded = true;
        continue;
      }
      std::fprintf(stderr, "tessoma-graph: unknown option %s\nTry 'tessoma-graph --help' for more information.\n", arg);
      return kExitUsage;
    }
    if (file) {
      std::fprintf(stderr, "tessoma-graph: one graph file at a time, not also %s\n", arg);
      return kExitUsage;
    }
    file = arg;
  }
  // Asked before the Application exists, so that a missing display ends in a message and status 1.
  if (const std::u16string problem = Application::DisplayProblem(); !problem.empty()) {
    std::fprintf(stderr, "tessoma-graph: %s; the window needs an X display\n", ToUtf8(problem).c_str());
    return kExitFailed;
  }

  // Qt sees only the program's name: every argument was the editor's own.
  int qtArgc = 1;
  // QApplication keeps referring to its argc and argv, so both are locals declared before app and
  // outlive it.
  char* qtArgv[] = {argv[0], nullptr};
  Application app(qtArgc, qtArgv);
  RegisterDShowClasses();
  // Declared after app so that it is destroyed first; Qt widgets must not outlive the application
  // object.
  frmGraph window;
  window.Window().Show();
  // The file named on the command line; its bytes name it whatever their encoding.
  if (file) window.OpenFile(FromUtf8(file));
  return app.Run();
}
