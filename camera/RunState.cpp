// clsCamera::PauseCamera, ResumeCamera, StopCamera: change the graph's run state and wait for it.
#include "camera/WaitForState.h"
#include "camera/CameraStatus.h"
#include "camera/clsCamera.h"

namespace tessoma {

// Success leaves Error at its earlier value, so a caller goes by the return value; ResumeCamera,
// by contrast, sets kOk.
VARIANT_BOOL clsCamera::PauseCamera() {
  if (!objGraph) {
    Error = camera_status::kNoGraph;
    return VARIANT_FALSE;
  }
  ComPtr<IMediaControl> graph = objGraph;
  RaiseIfGraphFailed(graph->Pause(), graph.get());
  // Each poll waits up to 16 ms. E_FAIL ends the wait at once, and a graph still short of pause
  // after 5000 ms counts as failed too.
  if (WaitForState(graph.get(), 16, State_Paused) == WaitResult::Failed) {
    Error = camera_status::kNotPaused;
    return VARIANT_FALSE;
  }
  return VARIANT_TRUE;
}

VARIANT_BOOL clsCamera::ResumeCamera() {
  if (!objGraph) {
    Error = camera_status::kNoGraph;
    return VARIANT_FALSE;
  }
  ComPtr<IMediaControl> graph = objGraph;
  RaiseIfGraphFailed(graph->Run(), graph.get());
  if (WaitForState(graph.get(), 16, State_Running) == WaitResult::Failed) {
    Error = camera_status::kNotRunning;
    return VARIANT_FALSE;
  }
  Error = camera_status::kOk;
  return VARIANT_TRUE;
}

void clsCamera::StopCamera() {
  if (!objGraph) return;
  {
    ComPtr<IMediaControl> graph = objGraph;
    RaiseIfGraphFailed(graph->Stop(), graph.get());
    (void)WaitForState(graph.get(), 40, State_Stopped);  // a failed wait ends the wait only
  }
  Error = camera_status::kOk;
  // The window is hidden before it loses its owner, since a visible window without one would show
  // up on the desktop. The references go last because these calls still need them.
  RaiseIfFailed(RequireObject(objVideoWindow)->put_Visible(OAFALSE));
  RaiseIfFailed(objVideoWindow->put_Owner(0));
  objVideoWindow = nullptr;
  objBasicVideo = nullptr;
  objGraph = nullptr;
}

}  // namespace tessoma
