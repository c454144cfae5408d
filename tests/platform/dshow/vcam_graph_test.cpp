// The project's virtual camera, found by the real device monitor, in a real graph.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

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

}  // namespace
}  // namespace tessoma::testing
