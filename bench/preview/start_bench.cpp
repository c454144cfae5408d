// Start: from the StartCamera call to the first frame drawn in the video window, with the
// virtual camera at 1280x720 and the preview hosted in a Qt window as the main window hosts
// it. Each start has a new camera object. Prints "start median ms: X" (median of 10 starts),
// then the same start taken apart into its steps, each a median over 10 starts of its own,
// to show what dominates. Exits 1 when the 250 ms target is missed or nothing was drawn.
#include <benchmark/benchmark.h>

#include <map>

#include "bench/preview/preview_host.h"

namespace {

using namespace tessoma;
using namespace tessoma::bench;

constexpr int kStarts = 10;
constexpr double kTargetMs = 250;
constexpr auto kFirstFrameTimeout = std::chrono::seconds(10);

PreviewHost* gHost = nullptr;
std::vector<double> gStarts;
std::string gSink;
// Phase name -> milliseconds per start, in the order the start goes through them.
std::vector<std::string> gPhaseOrder;
std::map<std::string, std::vector<double>> gPhases;

void BM_Start(benchmark::State& state) {
  for (auto _ : state) {
    auto camera = std::make_unique<clsCamera>();
    const auto start = Clock::now();
    try {
      (void)camera->StartCamera(gHost->hWnd(), gHost->Width(), gHost->Height(), gHost->CameraIndex());
    } catch (const RaisedError& e) {
      state.SkipWithError(e.what());
      break;
    }
    gSink = VideoWindowSinkForTesting(clsCameraTestAccess::Graph(*camera).get());
    auto drawn = WaitForFramesDrawn(clsCameraTestAccess::Graph(*camera).get(), 1, kFirstFrameTimeout);
    if (!drawn) {
      state.SkipWithError("no frame was drawn into the video window");
      break;
    }
    const double ms = Ms(*drawn - start);
    gStarts.push_back(ms);
    state.SetIterationTime(ms / 1e3);
    camera.reset();
    DoEvents();
  }
}

// The start's own steps, through the same calls StartCamera makes.
class Phases {
 public:
  void Mark(const std::string& name) {
    const auto now = Clock::now();
    if (gPhases.find(name) == gPhases.end()) gPhaseOrder.push_back(name);
    gPhases[name].push_back(Ms(now - last_));
    last_ = now;
  }

 private:
  Clock::time_point last_ = Clock::now();
};

template <typename T>
ComPtr<T> View(const ComPtr<IMediaControl>& graph) {
  return graph.As<T>();
}

void BM_StartPhases(benchmark::State& state) {
  for (auto _ : state) {
    auto camera = std::make_unique<clsCamera>();
    const ComPtr<IMediaControl> graph = clsCameraTestAccess::Graph(*camera);
    const auto start = Clock::now();
    Phases phases;
    std::shared_ptr<Collection> filters;
    Variant names = camera->GetDevicesInCategory(kVideoInputCategory, filters);
    phases.Mark("device enumeration");

    const std::u16string name = names.AsArray()[static_cast<std::size_t>(gHost->CameraIndex())].AsString();
    ComPtr<IBaseFilter> filter = filters->Item(gHost->CameraIndex() + 1).AsObject().As<IBaseFilter>();
    if (!filter || FAILED(clsCameraTestAccess::GraphBuilder(*camera)->AddFilter(filter.get(), name.c_str()))) {
      state.SkipWithError("AddFilter failed");
      break;
    }
    phases.Mark("AddFilter");

    ComPtr<IUnknown> entries;
    graph->get_FilterCollection(entries.put());
    ComPtr<IPinInfo> capture;
    for (const auto& entry : CollectionItems<IFilterInfo>(entries.get())) {
      ComPtr<IUnknown> pins;
      entry->get_Pins(pins.put());
      for (const auto& pin : CollectionItems<IPinInfo>(pins.get())) {
        Bstr pinName;
        pin->get_Name(pinName.put());
        if (EqualsNoCase(pinName.str(), u"capture")) capture = pin;
      }
    }
    phases.Mark("filter and pin lookups");
    if (!capture || FAILED(capture->Render())) {
      state.SkipWithError("Render failed");
      break;
    }
    phases.Mark("Render");

    auto window = View<IVideoWindow>(graph);
    camera->SetLocalPreviewBoxTo(gHost->hWnd(), window.get(), gHost->Width(), gHost->Height());
    phases.Mark("SetLocalPreviewBoxTo");

    std::int32_t w = 0, h = 0;
    auto video = View<IBasicVideo2>(graph);
    if (FAILED(video->get_VideoWidth(&w)) || FAILED(video->get_VideoHeight(&h)) || w != 1280 || h != 720) {
      state.SkipWithError("the video size query failed or the camera is not at 1280x720");
      break;
    }
    phases.Mark("video size query");

    std::int32_t style = 0;
    window->put_FullScreenMode(OAFALSE);
    window->put_Left(0);
    window->put_Top(0);
    window->put_Width(gHost->Width());
    window->put_Height(gHost->Height());
    window->get_WindowStyle(&style);
    window->put_WindowStyle(static_cast<std::int32_t>(static_cast<std::uint32_t>(style) & 0xFFB3FFFFu));
    window->put_Owner(gHost->hWnd());
    window->put_Visible(OATRUE);
    phases.Mark("video window settings");

    if (FAILED(graph->Run())) {
      state.SkipWithError("Run failed");
      break;
    }
    phases.Mark("Run call");
    if (!WaitForFramesDrawn(graph.get(), 1, kFirstFrameTimeout)) {
      state.SkipWithError("no frame was drawn into the video window");
      break;
    }
    phases.Mark("running to the first frame drawn");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    camera.reset();
    DoEvents();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  PreviewHost host;
  if (!host.SetUp("start_bench")) {
    std::printf("start median ms: not measured\n");
    return 1;
  }
  gHost = &host;

  benchmark::RegisterBenchmark("Start/1280x720", BM_Start)
      ->UseManualTime()
      ->Iterations(kStarts)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("StartPhases/1280x720", BM_StartPhases)
      ->UseManualTime()
      ->Iterations(kStarts)
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();

  if (gStarts.size() != static_cast<std::size_t>(kStarts)) {
    std::printf("start median ms: not measured\n");
    return 1;
  }
  const double median = Median(gStarts);
  std::printf("start median ms: %.1f\n", median);
  std::printf("  (window sink %s, video window %dx%d)\n", gSink.c_str(), host.Width(), host.Height());
  std::printf("  (fastest %.1f, slowest %.1f; target %.0f)\n", *std::min_element(gStarts.begin(), gStarts.end()),
              *std::max_element(gStarts.begin(), gStarts.end()), kTargetMs);
  double sum = 0;
  for (const std::string& phase : gPhaseOrder) sum += Median(gPhases[phase]);
  for (const std::string& phase : gPhaseOrder) {
    const double m = Median(gPhases[phase]);
    std::printf("start phase %-34s median ms: %6.1f  (%4.1f%%)\n", (phase + ":").c_str(), m, sum > 0 ? 100 * m / sum : 0);
  }
  return median <= kTargetMs ? 0 : 1;
}
