// A graph whose filter posted an error: GetState fails until the graph is stopped, and the
// error reads as "<filter name>: <cause>" for the user.
#include <chrono>
#include <thread>

#include "platform/dshow/graph_errors.h"
#include "support/VirtualCameraState.h"
#include "tests/platform/dshow/dshow_fixture.h"

namespace tessoma::testing {
namespace {

class dshowGraphErrors : public DshowTest {};

TEST_F(dshowGraphErrors, FailedFilterNamesItselfAndFailsGetStateUntilStopped) {
  ComPtr<IMediaControl> graph = NewGraph();
  EXPECT_EQ(GetGraphErrorTextForUser(graph.get()), u"");
  ComPtr<IFilterInfo> source = AddFactory(graph.get(), u"filesrc");
  ASSERT_TRUE(source);
  const std::u16string name = ReadText([&](BSTR* b) { return source->get_Name(b); });
  Bstr missing(u"/nonexistent/tessoma/none.avi");
  ASSERT_EQ(source->put_Filename(missing.get()), S_OK);
  ASSERT_EQ(PinNamed(source.get(), u"Output")->Render(), S_OK);

  EXPECT_EQ(graph->Run(), E_FAIL);
  const std::u16string text = GetGraphErrorTextForUser(graph.get());
  // The filter's own words follow its name ("Resource not found.", in the user's language).
  EXPECT_EQ(text.rfind(name + u": ", 0), 0u) << ToUtf8(text);
  EXPECT_GT(text.size(), name.size() + 2) << ToUtf8(text);
  OAFilterState state = -1;
  EXPECT_EQ(graph->GetState(0, &state), E_FAIL);
  // Views of the same graph answer the same.
  EXPECT_EQ(GetGraphErrorTextForUser(graph.As<IVideoWindow>().get()), text);

  // Stopping gets the graph over it, and the next start fails afresh.
  EXPECT_EQ(graph->Stop(), S_OK);
  EXPECT_EQ(GetGraphErrorTextForUser(graph.get()), u"");
  EXPECT_EQ(graph->GetState(0, &state), S_OK);
  EXPECT_EQ(state, State_Stopped);
  EXPECT_EQ(graph->Run(), E_FAIL);
  EXPECT_EQ(GetGraphErrorTextForUser(graph.get()), text);
  EXPECT_EQ(graph->Stop(), S_OK);
}

// Unplugged while running: GStreamer itself would let the graph pause and report paused,
// with the frame from before the unplug still on show.
TEST_F(dshowGraphErrors, CameraUnpluggedWhileRunningFailsGetStateUntilStopped) {
  ScopedVirtualCameraState state;
  std::optional<std::size_t> index;
  auto monikers = Monikers(CLSID_VideoInputDeviceCategory);
  for (std::size_t i = 0; i < monikers.size(); ++i)
    if (FriendlyName(monikers[i].get()) == u"Tessoma Virtual Camera") index = i;
  ASSERT_TRUE(index) << "the virtual camera is not on GST_PLUGIN_PATH";
  ComPtr<IMediaControl> graph = NewGraph();
  ComPtr<IFilterInfo> camera = AddCamera(graph.get(), *index);
  ASSERT_EQ(PinNamed(camera.get(), u"Capture")->Render(), S_OK);
  ASSERT_TRUE(SUCCEEDED(graph->Run()));
  ASSERT_EQ(WaitForState(graph.get(), State_Running), S_OK);

  state.Set("unplugged");
  OAFilterState s = -1;
  for (int poll = 0; poll < 300 && SUCCEEDED(graph->GetState(0, &s)); ++poll)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(graph->GetState(0, &s), E_FAIL);
  EXPECT_EQ(GetGraphErrorTextForUser(graph.get()),
            u"Tessoma Virtual Camera: Device \"Tessoma Virtual Camera\" was disconnected.");
  EXPECT_TRUE(SUCCEEDED(graph->Pause()));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(graph->GetState(2000, &s), E_FAIL);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

  EXPECT_EQ(graph->Stop(), S_OK);
  EXPECT_EQ(graph->GetState(1000, &s), S_OK);
  EXPECT_EQ(s, State_Stopped);
  EXPECT_EQ(GetGraphErrorTextForUser(graph.get()), u"");
  // Still unplugged: starting again fails at once, for the same reason.
  EXPECT_EQ(graph->Run(), E_FAIL);
  EXPECT_NE(GetGraphErrorTextForUser(graph.get()).find(u"Tessoma Virtual Camera: "), std::u16string::npos);
  EXPECT_EQ(graph->Stop(), S_OK);
}

TEST_F(dshowGraphErrors, ObjectsThatAreNoGraphHaveNoErrorText) {
  EXPECT_EQ(GetGraphErrorTextForUser(nullptr), u"");
  ComPtr<IMediaControl> graph = NewGraph();
  ComPtr<IFilterInfo> source = AddFactory(graph.get(), u"fakesrc");
  ASSERT_TRUE(source);
  ComPtr<IUnknown> filter;
  ASSERT_EQ(source->get_Filter(filter.put()), S_OK);
  EXPECT_EQ(GetGraphErrorTextForUser(filter.get()), u"");
}

}  // namespace
}  // namespace tessoma::testing
