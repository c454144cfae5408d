// For benchmarks whose floor does the renderer's own work: the renderer behind a graph, to
// read its latest frame as the source gave it and convert it with the converter that
// GetCurrentImage uses. Any view of a graph manager will do as `graph`.
#pragma once
#include "platform/com/unknown.h"
#include "platform/dshow/gstreamer/video_renderer.h"

namespace tessoma {

// Null without a renderer. Valid while the graph holds it.
[[nodiscard]] dshow::VideoRenderer* RendererForTesting(IUnknown* graph);

}  // namespace tessoma
