// The camera's wait for a graph state: GetState polled with a time-out per poll.
#pragma once
#include <chrono>

#include "camera/RaiseGraphFailure.h"
#include "platform/dshow.h"

namespace tessoma {

enum class WaitResult { Reached, Failed };

// A graph that keeps reporting another state without failing must not hang the window:
// a wait gives up after this long, as if the state query had failed.
inline constexpr std::chrono::milliseconds kStateWaitLimit{5000};

// Polls GetState with the time-out until it reports target. E_FAIL, or the limit, ends the
// wait as failed; any other failure is raised.
inline WaitResult WaitForState(IMediaControl* graph, std::int32_t msTimeOut, OAFilterState target) {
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

}  // namespace tessoma
