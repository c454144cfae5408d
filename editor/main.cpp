// tessoma-graph: the graph editor window, optionally opening a graph file.
#include "editor/frmGraph.h"
#include "platform/dshow.h"
#include "platform/com/text.h"
#include "platform/ui.h"

int main(int argc, char** argv) {
  tessoma::TakeVirtualCameraOption(argc, argv);
  tessoma::Application app(argc, argv);
  tessoma::RegisterDShowClasses();
  tessoma::frmGraph window;
  window.Window().Show();
  // The file named on the command line; its bytes name it whatever their encoding.
  if (argc > 1) window.OpenFile(tessoma::FromUtf8(argv[1]));
  return app.Run();
}
