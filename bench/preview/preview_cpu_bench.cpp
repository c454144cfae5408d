// Preview cost: process CPU seconds per second of preview, the virtual camera at 1280x720 and
// 30 fps shown in the video window of a Qt window as the main window shows it, against the
// bare GStreamer pipeline with the same source, scaler, converter and sink drawing into a
// window of the same size, in the same run. Rounds alternate the two so drift hits both.
// Prints "preview cpu ratio 1280x720: R" (median against median), and what each window sink
// costs bare, which is how the renderer's choice of sink is judged. Exits 1 when R > 1.15.
#include <gst/base/gstbasesink.h>
#include <gst/gst.h>
#include <gst/video/videooverlay.h>
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include "bench/preview/preview_host.h"
#include "bench/preview/rendered_frames.h"
#include "platform/gst/handle.h"

namespace {

using namespace tessoma;
using namespace tessoma::bench;

constexpr int kRounds = 5;
constexpr auto kWarmUp = std::chrono::seconds(1);
constexpr auto kMeasured = std::chrono::seconds(5);
constexpr double kTargetRatio = 1.15;

PreviewHost* gHost = nullptr;
std::string gSink;  // the renderer's window sink, which the bare pipeline uses too
std::vector<double> gRenderer, gBare;
std::vector<std::pair<std::string, double>> gSinkCosts;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Lets the preview run for a while with the window's events handled as the program's loop would.
void Run(std::chrono::steady_clock::duration how_long) {
  for (const auto end = Clock::now() + how_long; Clock::now() < end;) {
    DoEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

struct Cost {
  double cpuPerSecond = 0;
  double fps = 0;
};

template <typename Frames>
Cost Measure(Frames frames) {
  Run(kWarmUp);
  const std::uint64_t framesBefore = frames();
  const double cpuBefore = CpuSeconds();
  const auto wallBefore = Clock::now();
  Run(kMeasured);
  const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
  return {(CpuSeconds() - cpuBefore) / wall, static_cast<double>(frames() - framesBefore) / wall};
}

std::optional<Cost> RendererCost() {
  auto camera = std::make_unique<clsCamera>();
  (void)camera->StartCamera(gHost->hWnd(), gHost->Width(), gHost->Height(), gHost->CameraIndex());
  const ComPtr<IMediaControl> graph = clsCameraTestAccess::Graph(*camera);
  if (!graph || !WaitForFramesDrawn(graph.get(), 5, std::chrono::seconds(10))) return std::nullopt;
  gSink = VideoWindowSinkForTesting(graph.get());
  Cost cost = Measure([&] { return FramesDrawnForTesting(graph.get()); });
  camera->StopCamera();
  return cost;
}

// The renderer's chain for that sink, without the tee, the queues and the kept frame.
std::string BareDescription(const std::string& sink) {
  const std::string size = "video/x-raw,width=" + std::to_string(gHost->Width()) +
                           ",height=" + std::to_string(gHost->Height()) + ",pixel-aspect-ratio=1/1";
  const std::string props = " name=sink handle-events=false force-aspect-ratio=false";
  if (sink == "ximagesink")
    return "tessomavcamsrc ! videoscale add-borders=false ! " + size + " ! videoconvert ! ximagesink" + props;
  return "tessomavcamsrc ! videoconvert ! " + sink + props;
}


std::optional<Cost> BareCost(const std::string& sinkName) {
  gst::Error error;
  gst::Element pipeline = gst::Element::Ref(gst_parse_launch(BareDescription(sinkName).c_str(), error.put()));
  if (!pipeline || error) {
    std::printf("preview_cpu_bench: bare pipeline: %s\n", error ? error->message : "not made");
    return std::nullopt;
  }
  gst::Element sink = gst::Element::Adopt(gst_bin_get_by_name(GST_BIN(pipeline.get()), "sink"));
  gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink.get()), static_cast<guintptr>(gHost->hWnd()));
  std::optional<Cost> cost;
  if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Rendered(sink.get()) < 5 && Clock::now() < deadline) Run(std::chrono::milliseconds(20));
    if (Rendered(sink.get()) >= 5) cost = Measure([&] { return Rendered(sink.get()); });
  }
  gst_element_set_state(pipeline.get(), GST_STATE_NULL);
  return cost;
}

void BM_PreviewCpu(benchmark::State& state) {
  for (auto _ : state) {
    std::optional<Cost> renderer = RendererCost();
    if (!renderer) {
      state.SkipWithError("the camera's preview drew no frame");
      break;
    }
    std::optional<Cost> bare = BareCost(gSink);
    if (!bare) {
      state.SkipWithError("the bare pipeline drew no frame");
      break;
    }
    gRenderer.push_back(renderer->cpuPerSecond);
    gBare.push_back(bare->cpuPerSecond);
    state.SetIterationTime(renderer->cpuPerSecond);
    state.counters["renderer_fps"] = renderer->fps;
    state.counters["bare_fps"] = bare->fps;
    state.counters["bare_cpu_s_per_s"] = bare->cpuPerSecond;
  }
}

// Each sink the renderer could choose, bare, as the grounds for the choice.
void BM_SinkChoice(benchmark::State& state) {
  for (auto _ : state) {
    for (const char* sink : {"ximagesink", "glimagesink"}) {
      if (!gst::ElementFactory::Adopt(gst_element_factory_find(sink))) continue;
      if (std::optional<Cost> cost = BareCost(sink)) {
        gSinkCosts.emplace_back(sink, cost->cpuPerSecond);
        state.counters[std::string(sink) + "_cpu_s_per_s"] = cost->cpuPerSecond;
        state.counters[std::string(sink) + "_fps"] = cost->fps;
      }
    }
    state.SetIterationTime(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  PreviewHost host;
  if (!host.SetUp("preview_cpu_bench")) {
    std::printf("preview cpu ratio 1280x720: not measured\n");
    return 1;
  }
  gHost = &host;

  benchmark::RegisterBenchmark("PreviewCpu/1280x720", BM_PreviewCpu)->UseManualTime()->Iterations(kRounds);
  benchmark::RegisterBenchmark("PreviewCpu/SinkChoice", BM_SinkChoice)->UseManualTime()->Iterations(1);
  benchmark::RunSpecifiedBenchmarks();

  for (const auto& [sink, cost] : gSinkCosts)
    std::printf("bare pipeline cpu s/s 1280x720 with %s: %.3f\n", sink.c_str(), cost);
  if (gRenderer.size() != static_cast<std::size_t>(kRounds) || Median(gBare) <= 0) {
    std::printf("preview cpu ratio 1280x720: not measured\n");
    return 1;
  }
  const double ratio = Median(gRenderer) / Median(gBare);
  std::printf("preview cpu ratio 1280x720: %.2f\n", ratio);
  std::printf("  (renderer %.3f s/s, bare %.3f s/s, window sink %s, window %dx%d)\n", Median(gRenderer), Median(gBare),
              gSink.c_str(), host.Width(), host.Height());
  return ratio <= kTargetRatio ? 0 : 1;
}
