// tessoma: the webcam window.
#include "app/frmTessoma.h"
#include "platform/dshow.h"
#include "platform/os.h"
#include "platform/ui.h"

int main(int argc, char** argv) {
  tessoma::TakeVirtualCameraOption(argc, argv);
  tessoma::KeepFrameMemoryResident();
  tessoma::Application app(argc, argv);
  tessoma::RegisterDShowClasses();
  tessoma::frmTessoma window;
  window.Window().Show();
  return app.Run();
}
