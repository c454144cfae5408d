// clsCamera::PauseCamera, ResumeCamera, StopCamera: change the graph's run state and wait for it.
#include <chrono>

#include "camera/RaiseGraphFailure.h"
#include "camera/clsCamera.h"

namespace tessoma {

namespace {
// A graph that keeps reporting another state without failing must not hang the window:
// a wait gives up after this long, as if the state query had failed.
constexpr std::chrono::milliseconds kStateWaitLimit{5000};

enum class WaitResult { Reached, Failed };

// Polls GetState with the time-out until it reports target. E_FAIL, or the limit, ends the
// wait as failed; any other failure is raised.
WaitResult WaitForState(IMediaControl* graph, std::int32_t msTimeOut, OAFilterState target) {
  const auto deadline = std::chrono::steady_clock::now() + kStateWaitLimit;
  for (;;) {
    OAFilterState state = -1;
    HRESULT hr = graph->GetState(msTimeOut, &state);
    if (hr == E_FAIL) return WaitResult::Failed;
    RaiseIfGraphFailed(hr, graph);
    if (state == target) return WaitResult::Reached;
    if (std::chrono::steady_clock::now() >= deadline) return WaitResult::Failed;
  }
}
}  // namespace

VARIANT_BOOL clsCamera::PauseCamera() {
  if (!objGraph) {
    Error = 200;
    return VARIANT_FALSE;
  }
  ComPtr<IMediaControl> graph = objGraph;
  RaiseIfGraphFailed(graph->Pause(), graph.get());
  if (WaitForState(graph.get(), 16, State_Paused) == WaitResult::Failed) {
    Error = 300;
    return VARIANT_FALSE;
  }
  return VARIANT_TRUE;
}

VARIANT_BOOL clsCamera::ResumeCamera() {
  if (!objGraph) {
    Error = 200;
    return VARIANT_FALSE;
  }
  ComPtr<IMediaControl> graph = objGraph;
  RaiseIfGraphFailed(graph->Run(), graph.get());
  if (WaitForState(graph.get(), 16, State_Running) == WaitResult::Failed) {
    Error = 400;
    return VARIANT_FALSE;
  }
  Error = 0;
  return VARIANT_TRUE;
}

void clsCamera::StopCamera() {
  if (!objGraph) return;
  {
    ComPtr<IMediaControl> graph = objGraph;
    RaiseIfGraphFailed(graph->Stop(), graph.get());
    (void)WaitForState(graph.get(), 40, State_Stopped);  // a failed wait ends the wait only
  }
  Error = 0;
  RaiseIfFailed(RequireObject(objVideoWindow)->put_Visible(OAFALSE));
  RaiseIfFailed(objVideoWindow->put_Owner(0));
  objVideoWindow = nullptr;
  objBasicVideo = nullptr;
  objGraph = nullptr;
}

}  // namespace tessoma
