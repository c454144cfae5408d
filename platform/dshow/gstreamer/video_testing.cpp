/*
 * Answers tests' questions about a graph's video renderer. Each query goes from the graph's
 * IUnknown through FilterGraph::From to the renderer, and a graph without one gives zero or an
 * empty string, not an error.
 */
#include "platform/dshow/video_testing.h"

#include "platform/dshow/gstreamer/filter_graph.h"
#include "platform/dshow/gstreamer/renderer_testing.h"
#include "platform/dshow/gstreamer/video_output.h"
#include "platform/dshow/gstreamer/video_renderer.h"

namespace tessoma {

namespace {
dshow::VideoRenderer* RendererOf(IUnknown* graph) {
  auto g = dshow::FilterGraph::From(graph);
  return g ? g->Renderer() : nullptr;
}
}  // namespace

dshow::VideoRenderer* RendererForTesting(IUnknown* graph) { return RendererOf(graph); }

std::uint32_t VideoWindowIdForTesting(IUnknown* graph) {
  dshow::VideoRenderer* renderer = RendererOf(graph);
  return renderer ? renderer->Window().NativeId() : 0;
}

std::string VideoWindowSinkForTesting(IUnknown* graph) {
  dshow::VideoRenderer* renderer = RendererOf(graph);
  return renderer ? renderer->WindowSinkName() : std::string();
}

std::uint64_t FramesDrawnForTesting(IUnknown* graph) {
  dshow::VideoRenderer* renderer = RendererOf(graph);
  return renderer ? renderer->FramesDrawn() : 0;
}

ScopedVideoWindowSinkForTesting::ScopedVideoWindowSinkForTesting(std::string factory) {
  dshow::OverrideWindowSink(std::move(factory));
}

// Passes an empty value, not the factory set before, so scopes do not nest: the end of an inner
// one also drops the outer one's choice.
ScopedVideoWindowSinkForTesting::~ScopedVideoWindowSinkForTesting() { dshow::OverrideWindowSink({}); }

}  // namespace tessoma
