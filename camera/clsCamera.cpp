#include "camera/clsCamera.h"

#include "camera/RaiseGraphFailure.h"

namespace tessoma {

clsCamera::clsCamera() : udtCall(std::make_unique<udtCallRecord>()) { InitializeNew(); }

// Members release their references in reverse order; the graph is not stopped.
clsCamera::~clsCamera() = default;

void clsCamera::InitializeNew() {
  ComPtr<IMediaControl> graph;
  RaiseIfFailed(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IMediaControl::kIID,
                                 graph.put_void()));
  objGraph = graph;
  objGraphBuilder = objGraph.Query<IGraphBuilder>();
  objCaptureFilter = nullptr;
  objCapturePin = nullptr;
}

std::int32_t clsCamera::GraphState(const std::int32_t& msTimeOut) {
  if (!objGraph) return 0;
  OAFilterState state = 0;
  RaiseIfGraphFailed(objGraph->GetState(msTimeOut, &state), objGraph.get());
  return state;
}

std::u16string clsCamera::GraphErrorText() const {
  return objGraph ? GetGraphErrorTextForUser(objGraph.get()) : std::u16string();
}

}  // namespace tessoma
