// Test seams of the renderer's on-screen window: its native id, the sink drawing into it
// and how many frames it drew, and a choice of sink. For tests and benchmarks only; any
// view of a graph manager will do as `graph`. User-interface thread.
#pragma once
#include <cstdint>
#include <string>

#include "platform/com/unknown.h"

namespace tessoma {

// The X window id of the graph's video window; 0 without a renderer or when it draws off screen.
[[nodiscard]] std::uint32_t VideoWindowIdForTesting(IUnknown* graph);
// The element factory drawing into that window ("ximagesink", "glimagesink"); empty when none.
[[nodiscard]] std::string VideoWindowSinkForTesting(IUnknown* graph);
// Frames drawn into the window since the renderer was made.
[[nodiscard]] std::uint64_t FramesDrawnForTesting(IUnknown* graph);

// While alive, renderers made draw with this element factory, whatever the display offers;
// afterwards the display decides again.
class ScopedVideoWindowSinkForTesting final {
 public:
  explicit ScopedVideoWindowSinkForTesting(std::string factory);
  ~ScopedVideoWindowSinkForTesting();
  ScopedVideoWindowSinkForTesting(const ScopedVideoWindowSinkForTesting&) = delete;
  ScopedVideoWindowSinkForTesting& operator=(const ScopedVideoWindowSinkForTesting&) = delete;
};

}  // namespace tessoma
