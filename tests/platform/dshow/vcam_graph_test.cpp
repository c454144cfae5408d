// The project's virtual camera, found by the real device monitor, in a real graph.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/dshow/gstreamer/filter_graph.h"
#include "platform/dshow/gstreamer/size_hold.h"
#include "platform/dshow/video_testing.h"
#include "tests/platform/dshow/dshow_fixture.h"
#include "tests/support/VirtualCameraState.h"

namespace tessoma::testing {
namespace {

class dshowVirtualCamera : public DshowTest {
 protected:
  // The camera is told apart from other video inputs of the machine by its name.
  static std::optional<std::size_t> VirtualCamera() {
    auto monikers = Monikers(CLSID_VideoInputDeviceCategory);
    for (std::size_t i = 0; i < monikers.size(); ++i)
      if (FriendlyName(monikers[i].get()) == u"Tessoma Virtual Camera") return i;
    return std::nullopt;
  }
};

TEST_F(dshowVirtualCamera, ListedRenderedAndRunningWithItsDefaultSize) {
  std::optional<std::size_t> index = VirtualCamera();
  ASSERT_TRUE(index) << "the virtual camera is not on GST_PLUGIN_PATH";
  ComPtr<IMediaControl> graph = NewGraph();
  ComPtr<IFilterInfo> camera = AddCamera(graph.get(), *index);
  ASSERT_TRUE(camera);
  // Of the class of its source element, as its property bag says.
  ComPtr<IUnknown> filter;
  ASSERT_EQ(camera->get_Filter(filter.put()), S_OK);
  CLSID clsid{};
  EXPECT_EQ(filter.As<IBaseFilter>()->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, FilterClassIdForFactory(u"tessomavcamsrc"));
  auto pins = Pins(camera.get());
  ASSERT_EQ(pins.size(), 1u);
  EXPECT_EQ(ReadText([&](BSTR* b) { return pins[0]->get_Name(b); }), u"Capture");
  ASSERT_EQ(pins[0]->Render(), S_OK);

  auto video = graph.As<IBasicVideo2>();
  std::int32_t w = 0, h = 0;
  EXPECT_EQ(video->get_VideoWidth(&w), S_OK);
  EXPECT_EQ(video->get_VideoHeight(&h), S_OK);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_TRUE(SUCCEEDED(graph->Run()));
  EXPECT_EQ(WaitForState(graph.get(), State_Running), S_OK);
  std::int32_t size = 0;
  EXPECT_EQ(video->GetCurrentImage(&size, nullptr), S_OK);
  EXPECT_EQ(size, 40 + 640 * 480 * 4);
  EXPECT_EQ(graph->Stop(), S_OK);
}

// A camera left in MJPEG lists it first: Render decodes it once, in front of the renderer,
// and the size, the preview and the current image all come from the decoded frames.
TEST_F(dshowVirtualCamera, MjpegAt1080pIsDecodedOnceForPreviewAndImage) {
  ScopedVirtualCameraState state;
  state.Write("mode", "1920x1080 MJPG\n");
  std::optional<std::size_t> index = VirtualCamera();
  ASSERT_TRUE(index);
  ComPtr<IMediaControl> graph = NewGraph();
  ComPtr<IFilterInfo> camera = AddCamera(graph.get(), *index);
  ASSERT_TRUE(camera);
  ComPtr<IPinInfo> capture = PinNamed(camera.get(), u"Capture");
  ASSERT_EQ(capture->Render(), S_OK);
  EXPECT_EQ(FilterNames(graph.get()),
            (std::vector<std::u16string>{u"Tessoma Virtual Camera", u"JPEG image decoder", u"Video Renderer"}));
  ComPtr<IUnknown> type;
  ASSERT_EQ(capture->get_ConnectionMediaType(type.put()), S_OK);
  EXPECT_EQ(ReadText([&](BSTR* b) { return type.As<IMediaTypeInfo>()->get_Subtype(b); }),
            u"{47504A4D-0000-0010-8000-00AA00389B71}");

  // Known while stopped, before the decoder has seen a frame.
  auto video = graph.As<IBasicVideo2>();
  std::int32_t w = 0, h = 0;
  EXPECT_EQ(video->get_VideoWidth(&w), S_OK);
  EXPECT_EQ(video->get_VideoHeight(&h), S_OK);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);

  ASSERT_TRUE(SUCCEEDED(graph->Run()));
  ASSERT_EQ(WaitForState(graph.get(), State_Running), S_OK);
  std::int32_t size = 0;
  ASSERT_EQ(video->GetCurrentImage(&size, nullptr), S_OK);
  ASSERT_EQ(size, 40 + 1920 * 1080 * 4);
  std::vector<std::int32_t> dib(static_cast<std::size_t>(size) / 4);
  ASSERT_EQ(video->GetCurrentImage(&size, dib.data()), S_OK);
  std::int32_t header[3];
  std::memcpy(header, dib.data(), sizeof header);
  EXPECT_EQ(header[1], 1920);
  EXPECT_EQ(header[2], 1080);
  // The camera's picture: bright colour bars, not a flat or black frame.
  const auto* px = reinterpret_cast<const std::uint8_t*>(dib.data() + 10);
  std::uint64_t sum = 0;
  int lo = 255, hi = 0;
  for (std::size_t i = 0; i < std::size_t(1920) * 1080; i += 7) {
    const int luma = (px[i * 4] + 2 * px[i * 4 + 1] + px[i * 4 + 2]) / 4;
    sum += luma, lo = std::min(lo, luma), hi = std::max(hi, luma);
  }
  EXPECT_GT(sum / (std::size_t(1920) * 1080 / 7), 60u);
  EXPECT_GT(hi - lo, 100);

  // The preview draws the decoded frames (when there is a window to draw into).
  if (!VideoWindowSinkForTesting(graph.get()).empty()) {
    std::uint64_t drawn = 0;
    for (int i = 0; i < 300 && (drawn = FramesDrawnForTesting(graph.get())) < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(drawn, 3u);
  }
  EXPECT_EQ(graph->Stop(), S_OK);
}

// Formats the renderer's input has been given since the probe went on.
class FormatCount {
 public:
  explicit FormatCount(GstPad* pad) : pad_(pad) {
    id_ = gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
        [](GstPad*, GstPadProbeInfo* info, gpointer self) {
          if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_CAPS) ++static_cast<FormatCount*>(self)->count_;
          return GST_PAD_PROBE_OK;
        },
        this, nullptr);
  }
  ~FormatCount() { gst_pad_remove_probe(pad_, id_); }
  int Count() const { return count_; }

 private:
  GstPad* pad_;
  gulong id_ = 0;
  std::atomic<int> count_ = 0;
};

GstState PipelineState(IMediaControl* graph) {
  GstState current = GST_STATE_VOID_PENDING;
  gst_element_get_state(dshow::FilterGraph::From(graph)->Pipeline(), &current, nullptr, 0);
  return current;
}

// The size of a stopped graph is learnt by pausing it. A Run right after goes on from there,
// so the camera negotiates once; asked anything else, or left alone, the graph is stopped
// again as it said it was.
TEST_F(dshowVirtualCamera, SizeAskedWhileStoppedNegotiatesOnceForTheRunAfterIt) {
  std::optional<std::size_t> index = VirtualCamera();
  ASSERT_TRUE(index);
  auto rendered = [&] {
    ComPtr<IMediaControl> graph = NewGraph();
    ComPtr<IFilterInfo> camera = AddCamera(graph.get(), *index);
    EXPECT_EQ(PinNamed(camera.get(), u"Capture")->Render(), S_OK);
    return graph;
  };
  auto width = [](IMediaControl* graph) {
    std::int32_t w = 0;
    EXPECT_EQ(ComPtr<IMediaControl>(graph).As<IBasicVideo2>()->get_VideoWidth(&w), S_OK);
    return w;
  };

  {  // size, then Run: one format
    ComPtr<IMediaControl> graph = rendered();
    FormatCount formats(dshow::FilterGraph::From(graph.get())->Renderer()->Input());
    EXPECT_EQ(width(graph.get()), 640);
    EXPECT_TRUE(SUCCEEDED(graph->Run()));
    ASSERT_EQ(WaitForState(graph.get(), State_Running), S_OK);
    EXPECT_EQ(formats.Count(), 1);
    EXPECT_EQ(graph->Stop(), S_OK);
  }
  {  // size, then a look at the state: stopped, and so it is
    ComPtr<IMediaControl> graph = rendered();
    EXPECT_EQ(width(graph.get()), 640);
    OAFilterState state = -1;
    EXPECT_EQ(graph->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);
    EXPECT_LE(PipelineState(graph.get()), GST_STATE_READY);
  }
  {  // size, then nothing: stopped again on its own; a later Run negotiates afresh
    ComPtr<IMediaControl> graph = rendered();
    FormatCount formats(dshow::FilterGraph::From(graph.get())->Renderer()->Input());
    EXPECT_EQ(width(graph.get()), 640);
    EXPECT_EQ(PipelineState(graph.get()), GST_STATE_PAUSED);
    const auto deadline = std::chrono::steady_clock::now() + 3 * dshow::SizeHold::kLimit;
    while (PipelineState(graph.get()) != GST_STATE_READY && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(PipelineState(graph.get()), GST_STATE_READY);
    EXPECT_TRUE(SUCCEEDED(graph->Run()));
    ASSERT_EQ(WaitForState(graph.get(), State_Running), S_OK);
    EXPECT_EQ(formats.Count(), 2);
    EXPECT_EQ(graph->Stop(), S_OK);
  }
}

// A live graph shows each frame its latency after capture. The renderer's sinks add nothing
// to the camera's own (a frame at 30 fps), which would delay the first frame and every other.
TEST_F(dshowVirtualCamera, RendererAddsNothingToTheCamerasLatency) {
  std::optional<std::size_t> index = VirtualCamera();
  ASSERT_TRUE(index);
  ComPtr<IMediaControl> graph = NewGraph();
  ComPtr<IFilterInfo> camera = AddCamera(graph.get(), *index);
  ASSERT_EQ(PinNamed(camera.get(), u"Capture")->Render(), S_OK);
  ASSERT_TRUE(SUCCEEDED(graph->Run()));
  ASSERT_EQ(WaitForState(graph.get(), State_Running), S_OK);
  GstQuery* query = gst_query_new_latency();
  ASSERT_TRUE(gst_element_query(dshow::FilterGraph::From(graph.get())->Pipeline(), query));
  gboolean live = FALSE;
  GstClockTime min = 0;
  gst_query_parse_latency(query, &live, &min, nullptr);
  gst_query_unref(query);
  EXPECT_TRUE(live);
  EXPECT_EQ(min, GST_SECOND / 30);
  EXPECT_EQ(graph->Stop(), S_OK);
}

}  // namespace
}  // namespace tessoma::testing
