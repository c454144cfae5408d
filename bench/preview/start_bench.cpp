// Start: from the StartCamera call to the first frame drawn in the video window, against the
// bare GStreamer pipeline with the same source, scaler, converter and sink drawing into a
// plain X window of the same size in the same host window, from its first call to its first
// frame drawn. The virtual camera runs at 640x480, 1280x720 and 1920x1080 in turn; in each,
// rounds alternate the two sides in a turning order, each start with a new camera object or
// a new pipeline and window. Prints per size
//
//   start ratio WxH: R          (median start over median bare start)
//   start phase WxH <step> median ms: X
//   bare phase WxH <step> median ms: X
//
// the phases being each step of the start taken on its own (the calls StartCamera makes) and
// of the bare pipeline. Exits 1 when a ratio is above 1.25 or nothing was drawn.
#include <gst/base/gstbasesink.h>
#include <gst/gst.h>
#include <gst/video/videooverlay.h>
#include <xcb/xcb.h>

#include <benchmark/benchmark.h>

#include <map>

#include "bench/preview/preview_host.h"
#include "bench/preview/rendered_frames.h"
#include "platform/gst/handle.h"

namespace {

using namespace tessoma;
using namespace tessoma::bench;

constexpr int kRounds = 21;
constexpr int kPhaseStarts = 9;
constexpr double kTargetRatio = 1.25;
constexpr auto kFirstFrameTimeout = std::chrono::seconds(10);

struct Size {
  int width, height;
  std::string Text() const { return std::to_string(width) + "x" + std::to_string(height); }
};
constexpr Size kSizes[] = {{640, 480}, {1280, 720}, {1920, 1080}};

PreviewHost* gHost = nullptr;
std::string gSink;  // the renderer's window sink, which the bare pipeline uses too

struct Results {
  std::vector<double> camera, bare;
  std::vector<std::string> order, bareOrder;
  std::map<std::string, std::vector<double>> phases, barePhases;
};
std::map<std::string, Results> gResults;

// Step name -> milliseconds per start, in the order the start goes through them.
class Phases {
 public:
  Phases(std::vector<std::string>& order, std::map<std::string, std::vector<double>>& into)
      : order_(order), into_(into) {}
  void Mark(const std::string& name) {
    const auto now = Clock::now();
    if (into_.find(name) == into_.end()) order_.push_back(name);
    into_[name].push_back(Ms(now - last_));
    last_ = now;
  }

 private:
  std::vector<std::string>& order_;
  std::map<std::string, std::vector<double>>& into_;
  Clock::time_point last_ = Clock::now();
};

// ---- the camera ----------------------------------------------------------------------

std::optional<double> CameraStart() {
  auto camera = std::make_unique<clsCamera>();
  const auto start = Clock::now();
  (void)camera->StartCamera(gHost->hWnd(), gHost->Width(), gHost->Height(), gHost->CameraIndex());
  auto drawn = WaitForFramesDrawn(clsCameraTestAccess::Graph(*camera).get(), 1, kFirstFrameTimeout);
  if (!drawn) return std::nullopt;
  if (gSink.empty()) gSink = VideoWindowSinkForTesting(clsCameraTestAccess::Graph(*camera).get());
  camera.reset();
  return Ms(*drawn - start);
}

template <typename T>
ComPtr<T> View(const ComPtr<IMediaControl>& graph) {
  return graph.As<T>();
}

// The start's own steps, through the same calls StartCamera makes; false when one failed.
bool CameraPhases(const Size& size, Results& r) {
  auto camera = std::make_unique<clsCamera>();
  const ComPtr<IMediaControl> graph = clsCameraTestAccess::Graph(*camera);
  Phases phases(r.order, r.phases);
  std::shared_ptr<Collection> filters;
  Variant names = camera->GetDevicesInCategory(kVideoInputCategory, filters);
  phases.Mark("device enumeration");

  const std::u16string name = names.AsArray()[static_cast<std::size_t>(gHost->CameraIndex())].AsString();
  ComPtr<IBaseFilter> filter = filters->Item(gHost->CameraIndex() + 1).AsObject().As<IBaseFilter>();
  if (!filter || FAILED(clsCameraTestAccess::GraphBuilder(*camera)->AddFilter(filter.get(), name.c_str())))
    return false;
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
  if (!capture || FAILED(capture->Render())) return false;
  phases.Mark("Render");

  auto window = View<IVideoWindow>(graph);
  camera->SetLocalPreviewBoxTo(gHost->hWnd(), window.get(), gHost->Width(), gHost->Height());
  phases.Mark("SetLocalPreviewBoxTo");

  std::int32_t w = 0, h = 0;
  auto video = View<IBasicVideo2>(graph);
  if (FAILED(video->get_VideoWidth(&w)) || FAILED(video->get_VideoHeight(&h)) || w != size.width ||
      h != size.height)
    return false;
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

  if (FAILED(graph->Run())) return false;
  phases.Mark("Run call");
  if (!WaitForFramesDrawn(graph.get(), 1, kFirstFrameTimeout)) return false;
  phases.Mark("running to the first frame drawn");
  camera.reset();
  return true;
}

// ---- the bare pipeline ---------------------------------------------------------------

gst::Element Make(const char* factory) { return gst::Element::Ref(gst_element_factory_make(factory, nullptr)); }


// A plain X window on a connection of its own, a child of the host at (0, 0) with the video
// window's size, as the renderer's window is; then the source, the scaler to that size, the
// converter and the sink drawing into it. Phases into `phases` when given.
std::optional<double> BareStart(Phases* phases) {
  const auto start = Clock::now();
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return std::nullopt;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  const xcb_window_t id = xcb_generate_id(c);
  const std::uint32_t values[] = {screens.data->black_pixel};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, id, static_cast<xcb_window_t>(gHost->hWnd()), 0, 0,
                    static_cast<std::uint16_t>(gHost->Width()), static_cast<std::uint16_t>(gHost->Height()), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screens.data->root_visual, XCB_CW_BACK_PIXEL, values);
  xcb_map_window(c, id);
  xcb_flush(c);
  if (phases) phases->Mark("X window");

  gst::Element pipeline = gst::Element::Ref(gst_pipeline_new(nullptr));
  gst::Element source = Make("tessomavcamsrc"), convert = Make("videoconvert"), sink = Make(gSink.c_str());
  const bool scales = gSink == "ximagesink";
  gst::Element scale = scales ? Make("videoscale") : gst::Element(), size = scales ? Make("capsfilter") : gst::Element();
  std::optional<double> ms;
  if (source && convert && sink && (!scales || (scale && size))) {
    g_object_set(sink.get(), "handle-events", FALSE, "force-aspect-ratio", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline.get()), source.get(), convert.get(), sink.get(), nullptr);
    bool linked = false;
    if (scales) {
      g_object_set(scale.get(), "add-borders", FALSE, nullptr);
      gst::Caps caps = gst::Caps::Adopt(gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, gHost->Width(), "height",
                                                            G_TYPE_INT, gHost->Height(), "pixel-aspect-ratio",
                                                            GST_TYPE_FRACTION, 1, 1, nullptr));
      g_object_set(size.get(), "caps", caps.get(), nullptr);
      gst_bin_add_many(GST_BIN(pipeline.get()), scale.get(), size.get(), nullptr);
      linked = gst_element_link_many(source.get(), scale.get(), size.get(), convert.get(), sink.get(), nullptr);
    } else {
      linked = gst_element_link_many(source.get(), convert.get(), sink.get(), nullptr);
    }
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink.get()), id);
    if (phases) phases->Mark("elements");
    if (linked && gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
      if (phases) phases->Mark("set to playing");
      const auto deadline = Clock::now() + kFirstFrameTimeout;
      while (Rendered(sink.get()) < 1 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::microseconds(250));
      if (Rendered(sink.get()) >= 1) ms = Ms(Clock::now() - start);
      if (phases) phases->Mark("playing to the first frame drawn");
    }
  }
  gst_element_set_state(pipeline.get(), GST_STATE_NULL);
  xcb_destroy_window(c, id);
  xcb_flush(c);
  xcb_disconnect(c);
  return ms;
}

// ---- the rounds ----------------------------------------------------------------------

void Settle() {
  for (int i = 0; i < 3; ++i) DoEvents();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void BM_StartRatio(benchmark::State& state, Size size) {
  gHost->SetMode(size.Text());
  Results& r = gResults[size.Text()];
  // One of each first, so neither side pays for what the first start loads.
  if (!CameraStart() || !BareStart(nullptr)) {
    state.SkipWithError("no frame was drawn into the video window");
    return;
  }
  Settle();
  int round = 0;
  for (auto _ : state) {
    std::optional<double> camera, bare;
    if (round++ % 2 == 0) {
      camera = CameraStart();
      Settle();
      bare = BareStart(nullptr);
    } else {
      bare = BareStart(nullptr);
      Settle();
      camera = CameraStart();
    }
    Settle();
    if (!camera || !bare) {
      state.SkipWithError("no frame was drawn into the video window");
      return;
    }
    r.camera.push_back(*camera);
    r.bare.push_back(*bare);
    state.SetIterationTime(*camera / 1e3);
  }
  state.counters["bare_ms"] = Median(r.bare);
}

void BM_StartPhases(benchmark::State& state, Size size) {
  gHost->SetMode(size.Text());
  Results& r = gResults[size.Text()];
  int round = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    bool ok = true;
    if (round++ % 2 == 0) {
      ok = CameraPhases(size, r);
      Settle();
      Phases bare(r.bareOrder, r.barePhases);
      ok = ok && BareStart(&bare);
    } else {
      Phases bare(r.bareOrder, r.barePhases);
      ok = BareStart(&bare).has_value();
      Settle();
      ok = ok && CameraPhases(size, r);
    }
    Settle();
    if (!ok) {
      state.SkipWithError("a step of the start failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

void PrintPhases(const char* side, const std::string& size, const std::vector<std::string>& order,
                 std::map<std::string, std::vector<double>>& phases) {
  double sum = 0;
  for (const std::string& phase : order) sum += Median(phases[phase]);
  for (const std::string& phase : order) {
    const double m = Median(phases[phase]);
    std::printf("%s phase %s %-34s median ms: %6.1f  (%4.1f%%)\n", side, size.c_str(), (phase + ":").c_str(), m,
                sum > 0 ? 100 * m / sum : 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  PreviewHost host;
  if (!host.SetUp("start_bench")) {
    for (const Size& size : kSizes) std::printf("start ratio %s: not measured\n", size.Text().c_str());
    return 1;
  }
  gHost = &host;

  for (const Size& size : kSizes) {
    benchmark::RegisterBenchmark(("StartRatio/" + size.Text()).c_str(), BM_StartRatio, size)
        ->UseManualTime()
        ->Iterations(kRounds)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("StartPhases/" + size.Text()).c_str(), BM_StartPhases, size)
        ->UseManualTime()
        ->Iterations(kPhaseStarts)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();

  bool met = true;
  for (const Size& size : kSizes) {
    Results& r = gResults[size.Text()];
    if (r.camera.size() != static_cast<std::size_t>(kRounds) || Median(r.bare) <= 0) {
      std::printf("start ratio %s: not measured\n", size.Text().c_str());
      met = false;
      continue;
    }
    const double ratio = Median(r.camera) / Median(r.bare);
    std::printf("start ratio %s: %.2f\n", size.Text().c_str(), ratio);
    std::printf("  (start %.1f ms, bare %.1f ms, medians of %d rounds; window sink %s, video window %dx%d)\n",
                Median(r.camera), Median(r.bare), kRounds, gSink.c_str(), host.Width(), host.Height());
    PrintPhases("start", size.Text(), r.order, r.phases);
    PrintPhases("bare ", size.Text(), r.bareOrder, r.barePhases);
    met = met && ratio <= kTargetRatio;
  }
  return met ? 0 : 1;
}
