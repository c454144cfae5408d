// The project's virtual camera, found by the real device monitor, in a real graph.
#include "tests/platform/dshow/dshow_fixture.h"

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

}  // namespace
}  // namespace tessoma::testing
