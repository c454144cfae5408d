// clsCamera::CloseCamera and the preview's health: letting go of a failed or vanished
// camera so that a new start finds the host window free.
#include "camera/clsCamera.h"
#include "platform/dshow/graph_errors.h"

namespace tessoma {

namespace {
// Each view of a graph may be the last one holding a window in the host: every one is
// stopped and taken out, and a step that fails does not keep the next from running.
void LetGo(IUnknown* view) {
  if (!view) return;
  HRESULT hr = S_OK;
  ComPtr<IUnknown> unknown(view);
  if (ComPtr<IMediaControl> control = unknown.As<IMediaControl>(&hr)) (void)control->Stop();
  if (ComPtr<IVideoWindow> window = unknown.As<IVideoWindow>(&hr)) {
    (void)window->put_Visible(OAFALSE);
    (void)window->put_Owner(0);
  }
}
}  // namespace

bool clsCamera::CameraBusy() const { return objGraph && IsGraphDeviceBusy(objGraph.get()); }

std::uint64_t clsCamera::FramesArrived() const { return objGraph ? GetGraphFramesArrived(objGraph.get()) : 0; }

void clsCamera::CloseCamera() {
  LetGo(objVideoWindow.get());
  LetGo(objBasicVideo.get());
  LetGo(objGraph.get());
  LetGo(objGraphBuilder.get());
  objCapturePin = nullptr;
  objCaptureFilter = nullptr;
  objVideoWindow = nullptr;
  objBasicVideo = nullptr;
  objGraph = nullptr;
  objGraphBuilder = nullptr;
}

}  // namespace tessoma
