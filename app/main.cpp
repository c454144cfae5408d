// tessoma: the webcam window.
#include <cstdio>
#include <string>
#include <vector>

#include "app/WindowOptions.h"
#include "app/frmTessoma.h"
#include "platform/com.h"
#include "platform/dshow.h"
#include "platform/os.h"
#include "platform/ui.h"

int main(int argc, char** argv) {
  using namespace tessoma;
  // Taken out of the arguments first, so the window's own options see the rest.
  (void)TakeVirtualCameraOption(argc, argv);
  KeepFrameMemoryResident();
  const WindowOptionsResult parsed = ParseWindowOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.Options) {
    std::fprintf(stderr, "tessoma: %s\nTry 'tessoma --help' for more information.\n", parsed.Error.c_str());
    return kWindowExitUsage;
  }
  const WindowOptions& options = *parsed.Options;
  if (options.Help) {
    std::fputs(WindowUsage().c_str(), stdout);
    return kWindowExitOk;
  }
  if (options.Version) {
    std::fputs(WindowVersion().c_str(), stdout);
    return kWindowExitOk;
  }
  if (const std::u16string problem = Application::DisplayProblem(); !problem.empty()) {
    std::fprintf(stderr, "tessoma: %s; the window needs an X display\n", ToUtf8(problem).c_str());
    return kWindowExitFailed;
  }

  // Qt sees only the program's name: every argument was the window's own.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  Application app(qtArgc, qtArgv);
  RegisterDShowClasses();
  frmTessoma window(options);
  window.Window().Show();
  if (const std::optional<int> status = window.EndStatus()) {
    std::fprintf(stderr, "tessoma: %s\n", ToUtf8(window.EndMessage()).c_str());
    return *status;
  }
  return app.Run();
}
